// A plug-in file for the host's editor tests: the product with the panel editor in place of its own,
// so the window shows the same picture on every run. While its window is open, a thread of the editor
// posts the messages 1 to 100 to a radio of the editor's, a few milliseconds apart, and asks for a
// repaint after each; the radio writes each one it receives on the GUI thread to standard error as
// "message N".

#include "editor/RTASEditor.h"
#include "foundation/Message.h"
#include "foundation/ProductDescription.h"
#include "limiter/product/PluginInfo.h"
#include "platform/PlugInEntryPoints.h"
#include "plugin/host/PTProcess.h"
#include "plugin/host/RTASGroup.h"
#include "tests/editor/PanelEditor.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace
{

class Printer : public zevo::Radio
{
public:
    bool receive(zevo::Message& message) override
    {
        std::fprintf(stderr, "message %d\n", int(message.getId()));
        return true;
    }
};

class PostingPanel : public zevo::test::PanelEditor
{
public:
    static constexpr int32_t messages = 100;

    using PanelEditor::PanelEditor;
    ~PostingPanel() override { stopPosting(); }

    void open(zevo::platform::WindowHandle parent, const zevo::Rect& bounds) override
    {
        PanelEditor::open(parent, bounds);
        stopPosting();
        stop_.store(false);
        poster_ = std::thread([this] {
            for (int32_t id = 1; id <= messages && !stop_.load(); ++id)
            {
                postMessage(zevo::Message(nullptr, id), &printer_);
                addDirtyRect(zevo::Rect(0, 0, 1, 1));
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    void close() override
    {
        stopPosting();
        PanelEditor::close();
    }

private:
    void stopPosting()
    {
        stop_.store(true);
        if (poster_.joinable())
            poster_.join();
    }

    Printer printer_;
    std::atomic<bool> stop_{false};
    std::thread poster_;
};

class PanelInfo : public Vantrel::Limiter::PluginInfo
{
public:
    zevo::Editor* createEditor(zevo::Plugin* plugin, zevo::Module* module) override
    {
        return new PostingPanel(plugin, module, "Threshold");
    }
};

// The host's first open, as the product's plug-in file does it, with this description.
std::unique_ptr<zevo::platform::CEffectGroup> createGroup()
{
    if (!zevo::getProductDescription())
        zevo::setProductDescription(new PanelInfo);
    zevo::PTProcess::setViewFactory(&zevo::RTASEditor::create);
    return zevo::RTASGroup::create();
}

} // namespace

ZEVO_PLUGIN_ENTRY_POINTS(&createGroup)

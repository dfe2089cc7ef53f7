#pragma once

// The editor view over the binding's test product, whose description makes the panel editor (its
// control bound to "Gain"), and a host's port on a window of the headless system.

#include "editor/RTASEditor.h"
#include "tests/editor/PanelEditor.h"
#include "tests/plugin/host/BindingFixtures.h"

#include <memory>

namespace zevo::test
{

class EditorViewTest : public BindingTest
{
protected:
    EditorViewTest()
    {
        PTProcess::setViewFactory(&RTASEditor::create);
        BindingInfo::makeEditor = [](Plugin* plugin, Module* module) { return new PanelEditor(plugin, module); };
        PanelEditor::made = 0;
        PanelEditor::gone = 0;
    }
    ~EditorViewTest() override { PTProcess::setViewFactory(nullptr); }

    // The view the host asks the process for.
    static std::unique_ptr<RTASEditor> openView(platform::HostedProcess& process)
    {
        return std::unique_ptr<RTASEditor>(dynamic_cast<RTASEditor*>(process.createView()));
    }
    static PanelEditor& editorOf(RTASEditor& view) { return *dynamic_cast<PanelEditor*>(view.getOwnedEditor()); }

    platform::ViewPort port_; // a port on no window: the editor's window is a top-level headless one
};

} // namespace zevo::test

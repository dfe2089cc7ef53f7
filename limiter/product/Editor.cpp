#include "limiter/product/Editor.h"

#include "controls/Control.h"
#include "documents/Settings.h"
#include "foundation/Message.h"
#include "plugin/HostInterface.h"
#include "plugin/Plugin.h"

#include <string>

namespace Vantrel::Limiter
{

using namespace zevo;

Editor::Editor(zevo::Plugin* plugin, zevo::Module* module, bool) : zevo::Editor(plugin, module) {}

Editor::~Editor()
{
    // "Bypass" may change on the host's thread while the editor goes.
    cutConnections();
    // The meters' refresh timer ticks on its own thread and reaches the editor through them: they go
    // while the editor is still whole.
    clearControls();
}

void Editor::init()
{
    doubleMeter(inputMeter, "Inputs", false);
    doubleMeter(attenuationMeter, "Metering", true);
    doubleMeter(outputMeter, "Outputs", false);
    // Nothing else tells the editor of the bypass; the answer to a new listener dims the groups of a
    // plug-in that is bypassed already.
    tuneIn(std::string("Bypass"));
    zevo::Editor::init();
}

void Editor::doubleMeter(const char* name, const char* section, bool downwards)
{
    auto* meter = dynamic_cast<Control*>(findControl(name, 0));
    if (!meter)
        return;
    Settings* tree = dynamic_cast<Settings*>(getSettings());
    meter->setSettings(tree ? tree->findSection(section, 0) : nullptr);
    auto* copy = dynamic_cast<Control*>(cloneControl(meter));
    if (!copy)
        return;
    const Rect local = copy->getLocalRect();
    copy->moveBy(downwards ? Point(0, local.height()) : Point(local.width(), 0));
    // A mono configuration has no second section: the copy then finds its parameter as a control
    // without a section of its own does.
    copy->setSettings(tree ? tree->findSection(section, 1) : nullptr);
}

int32_t Editor::outputChannelCount() const
{
    const zevo::Plugin* plugin = getOwner();
    HostInterface* host = plugin ? plugin->getHost() : nullptr;
    return host ? host->getIOConfig().getOutputChannelCount() : 0;
}

bool Editor::receive(Message& message)
{
    if (const auto* change = message.as<ParameterMessage>();
        change && change->getId() == ParameterMessage::idChanged && change->getName() == "Bypass")
    {
        const bool active = !change->getValue().asBool();
        const int32_t outputs = outputChannelCount();
        for (int32_t i = 0; i < outputs; ++i)
            for (const char* group : {inputGroup, outputGroup})
                if (auto* control = dynamic_cast<Control*>(findControl(group, i)))
                    control->setOpacity(active ? 1.0f : dimmedOpacity);
        return true;
    }
    return zevo::Editor::receive(message);
}

} // namespace Vantrel::Limiter

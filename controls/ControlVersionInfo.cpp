/*
 * Shows one of two texts from the plug-in's info, chosen by whether the control's parameter is
 * nonzero. The constructor makes the first choice, and a change message for that parameter makes
 * it again through refreshText().
 */
#include "controls/ControlVersionInfo.h"

#include "documents/Parameter.h"
#include "foundation/Message.h"
#include "plugin/PluginInfo.h"

namespace zevo
{

ControlVersionInfo::ControlVersionInfo(Editor* editor, const Rect& bounds) : ControlText(editor, "", bounds)
{
    // A virtual call in a constructor runs this class's version, not an override further down.
    refreshText();
}

ControlVersionInfo::~ControlVersionInfo()
{
    cutConnections(); // before this class ends under a running scroll tick
}

void ControlVersionInfo::refreshText()
{
    const PluginInfo* info = getPluginInfo();
    if (!info)
    {
        setText("");
        return;
    }
    const Parameter* parameter = getParameter();
    if (parameter && parameter->getFloatValue() != 0.0f)
        setText(info->getAboutText());
    else
        setText(info->getPluginName() + " " + info->getVersionText() + ".");
}

bool ControlVersionInfo::receive(Message& message)
{
    const auto* change = message.as<ParameterMessage>();
    const Parameter* parameter = getParameter();
    // Matched by name; other messages go on to the text control.
    if (change && change->getId() == ParameterMessage::idChanged && parameter && change->getName() == parameter->getName())
    {
        refreshText();
        return true;
    }
    return ControlText::receive(message);
}

} // namespace zevo

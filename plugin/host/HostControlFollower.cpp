/*
 * Carries parameter changes to the host controls: the follower tunes in to the plug-in's
 * parameters when built, receive writes each changed value, and the destructor tunes out again.
 * Plug-in and process are held by reference, so both must outlive it.
 */
#include "plugin/host/HostControlFollower.h"

#include "documents/Parameter.h"
#include "platform/CProcess.h"
#include "plugin/Plugin.h"
#include "plugin/host/RTASParameter.h"

namespace zevo
{

HostControlFollower::HostControlFollower(Plugin& plugin, platform::CProcess& process)
    : plugin_(plugin), process_(process)
{
    for (int32_t i = 0; i < plugin_.getParameterCount(); ++i)
        if (Parameter* parameter = plugin_.getParameter(i))
            tuneIn(parameter);
}

HostControlFollower::~HostControlFollower()
{
    for (int32_t i = 0; i < plugin_.getParameterCount(); ++i)
        if (Parameter* parameter = plugin_.getParameter(i))
            tuneOut(parameter);
}

bool HostControlFollower::receive(Message& message)
{
    const auto* change = message.as<ParameterMessage>();
    if (!change || change->getId() != ParameterMessage::idChanged)
        return false;
    const auto* parameter = dynamic_cast<const Parameter*>(change->getSource());
    if (!parameter)
        return false;
    // Control ids start at 1, so parameter 0 belongs to control 1. A parameter without a control
    // still counts as handled.
    if (platform::CProcessControl* control = process_.getLibraryControl(parameter->getIndex() + 1))
        control->setValue(RTASParameter::normalizedToControl(change->getNormalized()));
    return true;
}

} // namespace zevo

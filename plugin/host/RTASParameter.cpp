/*
 * Presents a plug-in parameter as a host control and converts between the two value ranges. The
 * host counts in signed 32-bit integers and the parameter in 0 to 1; controlToNormalized and
 * normalizedToControl are the one place for that mapping, which PTProcess uses too. Text typed in
 * the host is tried out on copies, so the real parameter does not change.
 */
#include "plugin/host/RTASParameter.h"

#include "documents/Parameter.h"
#include "documents/ParameterManager.h"
#include "foundation/Message.h"
#include "plugin/PluginInfo.h"

#include <algorithm>
#include <cmath>

namespace zevo
{

namespace
{

constexpr double controlSpan = 4294967295.0; // 2^32 - 1, so both ends map exactly
constexpr double controlOffset = 2147483648.0;

} // namespace

// The parameter must not be null, as the methods use it unchecked; PTProcess::createHostControls
// skips missing ones.
RTASParameter::RTASParameter(Parameter* parameter, int32_t, int32_t) : parameter_(parameter) {}

int32_t RTASParameter::getId()
{
    return parameter_->getIndex() + 1;
}

void RTASParameter::getName(char* buffer, int32_t size, int32_t)
{
    // Without this test a size of 0 would turn size - 1 into 4294967295 as an unsigned length.
    if (size < 1)
        return;
    copyText(parameter_->getFittingName(uint32_t(size - 1)), buffer, size);
}

void RTASParameter::getValueText(char* buffer, int32_t size, int32_t)
{
    copyText(parameter_->getValueText(), buffer, size);
}

bool RTASParameter::isAutomatable()
{
    const PluginInfo* info = getPluginInfo();
    // The bypass parameter counts as automatable even without the flag.
    if (info && parameter_->getName() == info->getBypassName())
        return true;
    return parameter_->testFlags(Parameter::flagAutomatable) != 0;
}

bool RTASParameter::getValueForText(const std::string& text, int32_t& value, std::string& shown)
{
    const ParameterManager copier(nullptr);
    std::unique_ptr<Parameter> low;
    std::unique_ptr<Parameter> high;
    try
    {
        low = copier.createCopy(parameter_);
        high = copier.createCopy(parameter_);
    }
    catch (const Error&)
    {
        return false;
    }
    if (!low || !high)
        return false;
    for (Parameter* copy : {low.get(), high.get()})
        copy->setBroadcast(Parameter::broadcastAlways);
    // The copies start at opposite ends and get the same text. Text that sets a value brings both
    // to the same place; text that is not understood leaves them at 0 and 1, and the mismatch
    // reports the failure.
    low->setNormalized(0.0f, ParameterMessage::originHost);
    high->setNormalized(1.0f, ParameterMessage::originHost);
    low->setValueText(text, ParameterMessage::originHost);
    high->setValueText(text, ParameterMessage::originHost);
    if (low->getNormalized() != high->getNormalized())
        return false;
    value = normalizedToControl(low->getNormalized());
    // What the host will see once it sets that value.
    low->setNormalized(float(controlToNormalized(value)), ParameterMessage::originHost);
    shown = low->getValueText();
    return true;
}

double RTASParameter::controlToNormalized(int32_t value)
{
    // -2147483648 gives 0 and 2147483647 gives 1.
    return (double(value) + controlOffset) / controlSpan;
}

int32_t RTASParameter::normalizedToControl(double normalized)
{
    // NaN would pass through clamp and make the integer cast undefined, so it counts as 0.
    const double x = std::isnan(normalized) ? 0.0 : std::clamp(normalized, 0.0, 1.0);
    // nearbyint rounds as the floating-point environment says: ties to even by default.
    const double scaled = std::nearbyint(x * controlSpan - controlOffset);
    return int32_t(std::clamp(scaled, -controlOffset, controlOffset - 1.0));
}

} // namespace zevo

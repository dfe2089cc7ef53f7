/*
 * Lets the host drive one plug-in process by names and texts instead of ids and raw values. Names
 * are looked up in lists read from the process at each call, so nothing is cached here and the
 * process stays the only holder of values and state. A parameter change goes from name to control
 * id, from text to control value, and only then to the process. Names, texts and states that do
 * not fit end in a HostError. Controls and chunks are counted from 1, programs from 0.
 */
#include "host/HostInstance.h"

#include "host/HostError.h"
#include "platform/AsciiCase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace Vantrel::Host
{

using namespace zevo::platform;

namespace
{

// Size in chars of the buffers handed to the controls; arrays and size arguments must keep using
// the same constant.
constexpr int32_t textSize = 128;

int32_t channelsOf(int32_t stem)
{
    return stem == stemFormatStereo ? 2 : 1;
}

// The number a text starts with, and the decimals it was written with.
bool leadingNumber(const std::string& text, double& number, int& decimals)
{
    const char* start = text.c_str();
    while (*start == ' ')
        ++start;
    char* end = nullptr;
    number = std::strtod(start, &end);
    // strtod leaves end at start when no number was found, and it also reads "inf" and "nan",
    // which the range check could not compare.
    if (end == start || !std::isfinite(number))
        return false;
    const std::string written(start, size_t(end - start));
    const size_t point = written.find('.');
    // For "-6.25 dB" the number is "-6.25": size 5, point at 2, so 5 - 2 - 1 = 2 decimals.
    decimals = point == std::string::npos ? 0 : int(written.size() - point - 1);
    return true;
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

} // namespace

// The type is kept by reference and must outlive the instance; the process is owned.
HostInstance::HostInstance(HostedEffectType& type, int32_t sampleRate) : type_(type), sampleRate_(sampleRate)
{
    process_.reset(type.createInstance(sampleRate));
    if (!process_)
        throw HostError("the plug-in could not create an instance of " + type.getName() + " at " +
                        std::to_string(sampleRate) + " Hz (see its log)");
}

HostInstance::~HostInstance() = default;

int32_t HostInstance::getInputChannels() const
{
    return channelsOf(type_.getInputStem());
}

int32_t HostInstance::getOutputChannels() const
{
    return channelsOf(type_.getOutputStem());
}

int32_t HostInstance::getLatency() const
{
    // Stays 0 if the process leaves it untouched; a negative answer is raised to 0 below.
    int32_t latency = 0;
    process_->getLatency(latency);
    return std::max(latency, 0);
}

std::vector<ParameterInfo> HostInstance::getParameters() const
{
    std::vector<ParameterInfo> parameters;
    int16_t count = 0;
    if (process_->getControlCount(count) != noError)
        return parameters;
    // The wider counter lets the loop end even at the largest int16_t count.
    for (int32_t id = 1; id <= count; ++id)
    {
        HostedControl* control = process_->getControl(id);
        // An id without a control is skipped, so a position in the list is not an id.
        if (!control)
            continue;
        std::array<char, textSize> name{};
        std::array<char, textSize> text{};
        control->getName(name.data(), textSize, 0);
        control->getValueText(text.data(), textSize, 0);
        parameters.push_back({id, name.data(), text.data(), control->isAutomatable(), control->getValue()});
    }
    return parameters;
}

int32_t HostInstance::findParameter(const std::string& name) const
{
    std::vector<std::string> names;
    // Names are collected on the way, so the error below can list them all. With duplicates the
    // lowest id wins.
    for (const ParameterInfo& parameter : getParameters())
    {
        if (lowerAscii(parameter.name) == lowerAscii(name))
            return parameter.id;
        names.push_back(parameter.name);
    }
    throw HostError("unknown parameter '" + name + "' (the parameters are: " + joined(names) + ")");
}

int32_t HostInstance::getValueFor(int32_t controlId, const std::string& text, std::string& shown) const
{
    HostedControl* control = process_->getControl(controlId);
    std::array<char, textSize> name{};
    if (control)
        control->getName(name.data(), textSize, 0);
    // A missing control is reported like a bad text, with an empty name.
    int32_t value = 0;
    if (!control || !control->getValueForText(text, value, shown))
        throw HostError(std::string(name.data()) + ": '" + text + "' is not a value of this parameter");
    // A number outside the range comes back as the nearest end: say so rather than use it.
    double asked = 0.0;
    double got = 0.0;
    int askedDecimals = 0;
    int shownDecimals = 0;
    // Values shown as words have no leading number and skip the range check.
    if (leadingNumber(text, asked, askedDecimals) && leadingNumber(shown, got, shownDecimals))
    {
        // Half a unit of the last shown decimal allows for display rounding. "-6.04" shown as
        // "-6.0" differs by 0.04, within 0.05, and passes; "-70" shown as "-60.0" differs by 10
        // and is refused.
        const double tolerance = 0.5 * std::pow(10.0, -shownDecimals) + 1e-9 * std::fabs(asked);
        if (std::fabs(asked - got) > tolerance)
            throw HostError(std::string(name.data()) + ": " + text + " is out of range (the nearest value is " +
                            shown + ")");
    }
    return value;
}

std::string HostInstance::setParameter(const std::string& name, const std::string& text)
{
    // Both lookups throw before the control is touched, so a failed call changes nothing.
    const int32_t id = findParameter(name);
    std::string shown;
    const int32_t value = getValueFor(id, text, shown);
    process_->updateControlValue(id, value);
    std::array<char, textSize> now{};
    process_->getControl(id)->getValueText(now.data(), textSize, 0);
    return now.data();
}

std::vector<std::string> HostInstance::getPrograms() const
{
    std::vector<std::string> names;
    int32_t count = 0;
    process_->getProgramCount(count);
    // The position in the list is the program's index, which selectProgram relies on.
    for (int32_t i = 0; i < count; ++i)
    {
        std::string name;
        process_->getProgramName(i, name);
        names.push_back(name);
    }
    return names;
}

std::string HostInstance::selectProgram(const std::string& name)
{
    const std::vector<std::string> names = getPrograms();
    for (size_t i = 0; i < names.size(); ++i)
    {
        // "Drums/Punch" has its slash at 5, so the leaf is "Punch"; the first program matching by
        // full name or leaf is taken.
        const size_t slash = names[i].find_last_of('/');
        const std::string leaf = slash == std::string::npos ? names[i] : names[i].substr(slash + 1);
        if (lowerAscii(names[i]) == lowerAscii(name) || lowerAscii(leaf) == lowerAscii(name))
        {
            process_->selectProgram(int32_t(i));
            return names[i];
        }
    }
    throw HostError("unknown preset '" + name + "' (the presets are: " + joined(names) + ")");
}

std::vector<uint8_t> HostInstance::saveState() const
{
    uint32_t type = 0;
    int32_t count = 0;
    process_->getChunkCount(count);
    // Only the first chunk type is used, and a type of 0 counts as none.
    if (count < 1 || process_->getChunkType(1, type) != noError || type == 0)
        throw HostError("the plug-in keeps no state");
    int32_t size = 0;
    process_->getChunkSize(type, size);
    if (size <= 0)
        throw HostError("the plug-in gave no state");
    std::vector<uint8_t> chunk(static_cast<size_t>(size));
    process_->getChunk(type, chunk.data(), size);
    return chunk;
}

void HostInstance::loadState(const std::vector<uint8_t>& chunk, const std::string& source)
{
    uint32_t type = 0;
    process_->getChunkType(1, type);
    int32_t before = 0;
    int32_t after = 0;
    // Success is judged by the change count, so it has to be read on both sides of setChunk.
    process_->getChangeCount(before);
    process_->setChunk(type, chunk.data(), int32_t(std::min<size_t>(chunk.size(), INT32_MAX)));
    process_->getChangeCount(after);
    // Every state the plug-in takes counts as a change; one it refuses leaves the count alone.
    if (after == before)
        throw HostError(source + ": the plug-in did not take this state (another product, version or a damaged file)");
}

} // namespace Vantrel::Host

/*
 * Connects the framework's pins and parameter calls to the limiter core, which holds the
 * parameters, programs and meters. Audio arrives as pins or as plain buffers; both routes flush
 * denormals and end in the core's processReplacing. Read-outs turn a failed query into a fixed
 * fallback value, so their callers see no status.
 */
#include "limiter/effect/Q47.h"

#include "limiter/core/Q47Status.h"
#include "plugin/audio/FlushDenormals.h"
#include "plugin/audio/SampleRateSource.h"

#include <algorithm>

namespace zevo
{

namespace
{

float pluginSampleRate(Radio* owner)
{
    // A null owner, or a plug-in that is no SampleRateSource, leaves source null and gives 44100.
    const auto* source = owner ? dynamic_cast<const SampleRateSource*>(owner->getPlugin()) : nullptr;
    return static_cast<float>(source ? source->getSampleRate() : 44100);
}

} // namespace

// status_ must stay declared before core_: its initialiser then runs first and cannot overwrite
// what the core's constructor stores through the pointer.
Q47::Q47(Radio* owner) : StereoEffect(owner), core_(pluginSampleRate(owner), &status_) {}

Q47::~Q47() = default;

int32_t Q47::getLatency() const
{
    return core_.getLatency();
}

void Q47::reset()
{
    core_.setProgram(core_.getProgram());
}

int32_t Q47::processStereo(IOPin& pin)
{
    return processStereo(pin, pin);
}

int32_t Q47::processStereo(const IOPin& input, IOPin& output)
{
    // Denormal input would cost the core a multiple of its time.
    const FlushDenormals flush;
    const Channel* inLeft = input.getChannelForSpeaker(1);
    const Channel* inRight = input.getChannelForSpeaker(3);
    Channel* outLeft = output.getChannelForSpeaker(1);
    Channel* outRight = output.getChannelForSpeaker(3);
    if (!inLeft || !inRight || !outLeft || !outRight)
        return Q47Status::deadParameter;
    // Never more frames than any of the four buffers holds.
    const int32_t frames = std::max(
        std::min({input.getLength(), inRight->getSize(), outLeft->getSize(), outRight->getSize()}), 0);
    // The frame count is settled before this call because, when processing in place, output is the
    // input pin too and its length changes here.
    output.setLength(frames);
    const float* inputs[2] = {inLeft->getData(), inRight->getData()};
    float* outputs[2] = {outLeft->getData(), outRight->getData()};
    return core_.processReplacing(inputs, outputs, frames);
}

int32_t Q47::processBuffers(const float* const inputs[2], float* const outputs[2], int32_t frames)
{
    const FlushDenormals flush;
    // The fourth argument selects the overload that calls the core; without it this function would
    // call itself.
    return processBuffers(inputs, outputs, frames, flush);
}

int32_t Q47::setParameter(int32_t index, float value)
{
    return core_.setParameter(index, value);
}

float Q47::getParameterValue(int32_t index) const
{
    Q47ParameterInfo info;
    // info is read only after success, so a failed query never exposes its contents.
    return core_.getParameterInfo(index, &info) == Q47Status::success ? info.value : 0.0f;
}

float Q47::getParameterPlain(int32_t index) const
{
    Q47ParameterInfo info;
    return core_.getParameterInfo(index, &info) == Q47Status::success ? info.plain : 0.0f;
}

float Q47::setParameterPlain(int32_t index, float plain)
{
    core_.setParameterPlain(index, plain);
    // The status of the set is dropped; reading back returns what the core now holds, not a
    // conversion of the argument.
    return getParameterValue(index);
}

float Q47::toNormalized(int32_t index, float plain) const
{
    return core_.toNormalized(index, plain);
}

float Q47::toPlain(int32_t index, float value) const
{
    return core_.toPlain(index, value);
}

float Q47::getMeter(int32_t index) const
{
    float value = 0.0f; // left alone for an index out of range
    core_.getMeter(index, &value);
    return value;
}

float Q47::getLinearMeter(int32_t index) const
{
    const Q47State* state = core_.getState();
    // The state is read directly here, so both a missing state and the index range are checked
    // before the call.
    return state && index >= 0 && index < Q47State::meterCount ? state->getMeter(index) : 0.0f;
}

float Q47::getIndicator() const
{
    float value = 0.0f;
    core_.getIndicator(0, &value);
    return value;
}

int32_t Q47::getFavoriteProgram(int32_t slot) const
{
    int32_t program = 0; // left alone for a slot out of range
    core_.getFavorite(slot, &program);
    return program;
}

int32_t Q47::setProgram(int32_t program)
{
    return core_.setProgram(program);
}

int32_t Q47::getProgram() const
{
    return core_.getProgram();
}

} // namespace zevo

/*
 * Keeps an effect's settings and leads the pin and in-place calls down to the per-channel
 * process() of a derived effect. A setter that changes a setting calls update(), which transmits a
 * message to the listeners. activate() and deactivate() track whether the effect runs by what
 * start() and stop() answer.
 */
#include "plugin/audio/Effect.h"

#include "plugin/audio/FlushDenormals.h"
#include "plugin/audio/SampleRateSource.h"

#include <algorithm>

namespace zevo
{

Effect::Effect(Radio* parent) : Radio(parent) {}

Effect::~Effect()
{
    objects_.clear();
}

void Effect::setFlags(uint32_t mask, bool on)
{
    const uint32_t current = getFlags();
    if (on && (current & mask) == 0)
        flags_.store(current | mask);
    else if (!on && (current & mask) != 0)
        flags_.store(current & ~mask);
    else
        return;
    update();
}

uint32_t Effect::getFlags() const
{
    return flags_.load();
}

void Effect::setSampleRate(int32_t rate)
{
    // exchange() stores and hands back the old value in one step, so the comparison is with
    // exactly the value that was replaced.
    if (sampleRate_.exchange(rate) != rate)
        update();
}

void Effect::setBlockSize(int32_t size)
{
    if (blockSize_.exchange(size) != size)
        update();
}

int32_t Effect::getLatency() const
{
    return 0;
}

void Effect::setValueA(float value)
{
    if (!(valueA_.exchange(value) == value))
        update();
}

void Effect::setValueB(float value)
{
    if (!(valueB_.exchange(value) == value))
        update();
}

void Effect::reset()
{
    onReset();
}

void Effect::onReset() {}

bool Effect::start()
{
    return false;
}

bool Effect::stop()
{
    return false;
}

int32_t Effect::prepareOutput(Channel&)
{
    return 0;
}

int32_t Effect::processInPlace(IOPin& pin)
{
    // Input and output are the same pin here, so a derived process() must cope with writing over
    // its own input.
    return process(pin, pin);
}

int32_t Effect::process(const IOPin& input, IOPin& output)
{
    const FlushDenormals flush;
    int32_t result = 0;
    for (int32_t i = 0; i < input.getChannelCount(); ++i)
    {
        Channel* out = output.getChannel(i);
        if (!out)
            break; // an output pin narrower than the input: its missing channels get nothing
        // Only errors survive the minimum: results of 512 and -2 give -2, while two results of 512
        // give 0.
        result = std::min(result, process(*input.getChannel(i), *out));
    }
    return result;
}

int32_t Effect::processInPlace(Channel& channel)
{
    return process(channel, channel);
}

void Effect::update()
{
    PluginMessage notice(this, PluginMessage::idEffectUpdated);
    transmit(notice);
}

float Effect::getHostSampleRate()
{
    // The cast yields null both without a plug-in and for one that is no SampleRateSource; either
    // way the default rate applies.
    if (const auto* source = dynamic_cast<const SampleRateSource*>(getPlugin()))
        return static_cast<float>(source->getSampleRate());
    return 44100.0f;
}

void Effect::activate()
{
    running_ = start();
}

bool Effect::deactivate()
{
    if (!running_)
        return false;
    // A failed stop() leaves the effect marked as running, so deactivate() can be tried again.
    running_ = !stop();
    return !running_;
}

void* Effect::findObject(int32_t id) const
{
    const auto found = objects_.find(id);
    return found == objects_.end() ? nullptr : found->second;
}

void Effect::setObject(int32_t id, void* object)
{
    objects_[id] = object;
}

void Effect::removeObject(int32_t id)
{
    objects_.erase(id);
}

int32_t StereoEffect::process(const Channel&, Channel&)
{
    return 0;
}

} // namespace zevo

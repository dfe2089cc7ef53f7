#include "plugin/audio/VUMeter.h"

#include "foundation/System.h"

#include <cmath>

namespace zevo
{

namespace
{

const double tenth = std::pow(10.0, -1.0);
const double slowFallBase = std::pow(10.0, -1.2000000000000002);
constexpr double fastRiseBase = 0.19999999999999996;   // 1 - 0.8
constexpr double hundredthBase = 0.010000000000000009; // 1 - 0.99

// The logarithms of the parts that remain after one second: a block's ballistics then take an exp,
// which costs the audio thread a fraction of a pow.
const double fastRise = 200.0 * std::log(fastRiseBase);
const double fall0 = static_cast<double>(2.0f / 3.0f) * std::log(tenth);
const double fall1 = 0.5882352941176471 * std::log(tenth);
const double slowRise = 100.0 * std::log(0.8);
const double slowFall = 0.35714285714285715 * std::log(slowFallBase);
const double even4 = 3.3333333333333335 * std::log(hundredthBase);

// The parts of the difference to the new value that remain after dt seconds, rising and falling.
struct Remaining
{
    double rising;
    double falling;
};

Remaining remaining(int32_t mode, double dt)
{
    switch (mode)
    {
    case 0:
        return {std::exp(fastRise * dt), std::exp(fall0 * dt)};
    case 1:
        return {std::exp(fastRise * dt), std::exp(fall1 * dt)};
    case 2:
    case 3:
        return {std::exp(slowRise * dt), std::exp(slowFall * dt)};
    default: // 4; mode 5 is learnt from it
    {
        const double both = std::exp(even4 * dt);
        return {both, both};
    }
    }
}

} // namespace

VUMeter::VUMeter(Radio* parent)
    : Effect(parent), maximum_(static_cast<float>(std::pow(10.0, 0.30000000000000004))),
      lastTime_(System::getTime())
{
}

void VUMeter::setMode(int32_t value)
{
    mode_.store(value);
    level_.store(0.0f);
    peak_.store(0.0f);
    lastTime_.store(System::getTime());
}

VUMeter::Moment::Moment() : Moment(System::getTime()) {}

void VUMeter::Moment::learn(Known& known, int32_t mode, double dt)
{
    if (mode < 0 || mode > 4)
    {
        // Mode 5 falls by 99 % in 0.2 s and mode 4 moves by 99 % in 0.3 s: the one's part is the
        // other's to the power 1.5, so the meters of the two modes share one exp. Mode 5 rises at once.
        Known& even = known_[4];
        if (even.dt != dt)
            learn(even, 4, dt);
        const double part = even.parts[0];
        known = {dt, {part * std::sqrt(part), 0.0}};
        return;
    }
    const Remaining parts = zevo::remaining(mode, dt);
    known = {dt, {parts.falling, parts.rising}};
}

void VUMeter::update(float value)
{
    Moment moment;
    update(value, moment);
}

void VUMeter::reset()
{
    level_.store(0.0f);
    peak_.store(0.0f);
    holdCountdown_.store(0.0f);
}

int32_t VUMeter::prepareOutput(Channel& output)
{
    output.setLength(0);
    return 0;
}

float VUMeter::detectBlock(const float* samples, int32_t count) const
{
    float accumulated = 0.0f;
    for (int32_t i = 0; i < count; ++i)
        accumulated = detect(accumulated, samples[i]);
    return accumulated;
}

int32_t VUMeter::processInPlace(Channel& channel)
{
    update(detectBlock(channel.getData(), channel.getLength()));
    return channel.getLength();
}

int32_t VUMeter::analyse(const Channel& channel, Moment& moment)
{
    update(detectBlock(channel.getData(), channel.getLength()), moment);
    return channel.getLength();
}

int32_t VUMeter::process(const Channel& input, Channel& output)
{
    update(detectBlock(input.getData(), input.getLength()));
    output.copySamples(input);
    return output.getLength();
}

float VUMeterPeak::detect(float accumulated, float sample) const
{
    const float magnitude = std::fabs(sample);
    return magnitude > accumulated ? magnitude : accumulated;
}

float VUMeterPeak::detectBlock(const float* samples, int32_t count) const
{
    float accumulated = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const float magnitude = std::fabs(samples[i]);
        accumulated = magnitude > accumulated ? magnitude : accumulated;
    }
    return accumulated;
}

} // namespace zevo

#pragma once

#include "plugin/audio/Effect.h"
#include "plugin/audio/FiniteSetting.h"
#include "realtime/RelaxedAtomic.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstddef>
#include <cstdint>


namespace zevo
{

// Turns blocks or single values into a meter reading with level ballistics and a held peak. The
// ballistics run on wall-clock time (System::getTime), so the meter moves alike whatever the block
// size and however irregularly it is fed; a meter that is not fed keeps its reading.
//
// Modes: 0 and 1 rise to within 20 % in 5 ms and fall to 10 % in 1.5 s and 1.7 s; 2 and 3 rise by
// 20 % per 10 ms and fall to 10^-1.2 in 2.8 s; 4 moves 99 % of the way in 0.3 s both ways; 5 (and
// every other value) follows rises at once and falls by 99 % in 0.2 s.
//
// Threads: fed on the audio thread, read on any; the readings are relaxed atomics.
class VUMeter : public Effect
{
public:
    // One reading of the clock for the meters fed together (one block's, say): it computes the
    // ballistics of each mode, direction and time step once for all of them, the same as each meter
    // would alone. It belongs to the thread that feeds, for one moment.
    class Moment
    {
    public:
        // Now, by System::getTime.
        Moment();
        explicit Moment(double now) : now_(now) {}

        double getTime() const { return now_; }
        // The part of a difference that remains after dt seconds.
        double remaining(int32_t mode, bool rising, double dt)
        {
            // Both directions are learnt at once: which one the meters of a block take follows the
            // signal, and a branch on it would be mispredicted.
            Known& known = known_[size_t(mode >= 0 && mode < 6 ? mode : 5)];
            if (known.dt != dt)
                learn(known, mode, dt);
            // An index, not a branch, for the same reason.
            return known.parts[rising ? 1 : 0];
        }

    private:
        // Only dt is set up front: a moment is made every block, and the parts are read only once
        // they have been learnt.
        struct Known
        {
            double dt = -1.0; // none yet
            double parts[2];  // falling, rising
        };

        void learn(Known& known, int32_t mode, double dt);

        double now_;
        // By mode (every other mode as 5).
        std::array<Known, 6> known_;
    };

    explicit VUMeter(Radio* parent = nullptr);

    using Effect::process;
    using Effect::processInPlace;
    using Effect::update;

    // Also clears level and peak and restarts the clock.
    void setMode(int32_t mode);
    int32_t getMode() const { return mode_.load(); }
    float getLevel() const { return level_.load(); }
    virtual float getPeak() const { return peak_.load(); }
    // A time that is not finite counts as 0.
    void setHoldTime(float seconds) { holdTime_.store(finiteSetting(seconds)); }
    float getHoldTime() const { return holdTime_.load(); }

    // Feeds one value, clamped to [0, 10^0.3] (NaN counts as 0), now.
    void update(float value);
    // The same at the moment.
    inline void update(float value, Moment& moment);
    // Level, peak and hold countdown back to 0.
    void reset() override;
    // The meter writes no samples: the output's length becomes 0.
    int32_t prepareOutput(Channel& output) override;
    // Feeds the detector's result over the channel's samples, which stay as they are.
    int32_t processInPlace(Channel& channel) override;
    // The same analysis of the input, which is then copied to the output.
    int32_t process(const Channel& input, Channel& output) override;
    int32_t analyse(Channel& channel) { return processInPlace(channel); }
    // The same at the moment.
    int32_t analyse(const Channel& channel, Moment& moment);
    // The same on bare samples.
    void analyse(const float* samples, int32_t count, Moment& moment) { update(detectBlock(samples, count), moment); }

    // The detector: the next accumulated value after one sample.
    virtual float detect(float accumulated, float sample) const = 0;

protected:
    // The detector over a block, starting from 0.
    virtual float detectBlock(const float* samples, int32_t count) const;

private:
    inline float ballistics(float value, double dt, Moment& moment) const;

    RelaxedAtomic<int32_t> mode_{5};
    RelaxedAtomic<float> level_{0.0f};
    RelaxedAtomic<float> peak_{0.0f};
    RelaxedAtomic<float> holdTime_{1.0f};
    RelaxedAtomic<float> holdCountdown_{0.0f};
    const float maximum_;
    RelaxedAtomic<double> lastTime_;
};

// The block's absolute peak.
class VUMeterPeak final : public VUMeter
{
public:
    using VUMeter::VUMeter;

    // |sample| when it is above the accumulated value (a NaN sample keeps the accumulated one).
    float detect(float accumulated, float sample) const override;

protected:
    float detectBlock(const float* samples, int32_t count) const override;
};

// Inline: an engine feeds several meters every block.
inline float VUMeter::ballistics(float value, double dt, Moment& moment) const
{
    const float current = getLevel();
    const float difference = value - current;
    const double c = moment.remaining(getMode(), value > current, dt);
    const float next = static_cast<float>(current + (1.0 - c) * difference);
    // Long silence would decay into denormals, which read differently depending on the thread's
    // flush modes.
    return next < FLT_MIN ? 0.0f : next;
}

inline void VUMeter::update(float value, Moment& moment)
{
    const double now = moment.getTime();
    const double dt = std::max(now - lastTime_.load(), 0.0);
    if (value > maximum_)
        value = maximum_;
    if (!(value > 0.0f))
        value = 0.0f;
    level_.store(ballistics(value, dt, moment));
    lastTime_.store(now);

    // Selects rather than branches: whether a block's value is above the held peak follows the signal.
    const float countdown = static_cast<float>(holdCountdown_.load() - dt);
    const bool expired = countdown < 0.0f;
    const float held = peak_.load();
    const float higher = held < value ? value : held;
    peak_.store(expired ? value : higher);
    holdCountdown_.store(expired ? getHoldTime() : countdown);
}

} // namespace zevo

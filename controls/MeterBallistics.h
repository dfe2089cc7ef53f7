#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace zevo
{

// The level of a meter and its held peak, in decibels. Levels arrive on the thread that delivers the
// meter's parameter, the hold counts down on the refresh timer's thread and the drawing reads both on
// the GUI thread: each value is one atomic float, and each frame drawn uses their latest values.
class MeterBallistics
{
public:
    // Where the meter rests before the first level and after a reset.
    static constexpr float restDecibels = -112.0f;

    explicit MeterBallistics(float holdSeconds = 2.0f);
    MeterBallistics(const MeterBallistics& other);
    MeterBallistics& operator=(const MeterBallistics&) = delete;

    // A linear level. A level above the peak becomes the peak, held for the hold time anew.
    void takeLevel(float linear);
    // The hold counts down by the time since the last tick; once it has run out the peak falls to
    // minus infinity and the hold starts again. True when the peak fell.
    bool elapse(double seconds);
    void reset();

    float getLevel() const { return level_.load(std::memory_order_relaxed); }
    float getPeak() const { return peak_.load(std::memory_order_relaxed); }
    float getHoldRemaining() const { return holdRemaining_.load(std::memory_order_relaxed); }
    float getHoldTime() const { return holdTime_; }

    // 20 log10 of a linear level; minus infinity for 0, and for what is no level (negative, NaN), so
    // such a level shows as silence rather than a full meter.
    static float toDecibels(float linear);

private:
    std::atomic<float> level_{restDecibels};
    std::atomic<float> peak_{restDecibels};
    float holdTime_;
    std::atomic<float> holdRemaining_{0.0f};
};

// How a row of LEDs shows a level: one threshold in decibels per LED, the top LED first.
namespace meterLeds
{

// i × -3 dB for LED i, unless the skin gives values: LED i takes the i-th while there are values, and
// each further LED continues the last two linearly. With a single value the rest go on 3 dB apart.
std::vector<float> thresholds(int32_t count, const std::vector<float>& values);
// The LEDs lit from the bottom: the level, rounded to a whole decibel, lights each threshold it
// reaches from the last one up, and the count stops at the first it does not reach.
int32_t litCount(float levelDecibels, const std::vector<float>& thresholds);

} // namespace meterLeds

} // namespace zevo

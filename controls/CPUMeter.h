#pragma once

#include "controls/SeriesStats.h"
#include "foundation/FourCC.h"
#include "foundation/Radio.h"
#include "plugin/ActivityMeter.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace zevo
{

class Color;
class Timer;

// How much of the time an activity keeps its thread busy: the measured thread marks the activity's
// begin and end, and a refresh timer turns the busy time between two ticks into one load sample (a
// fraction, 1.0 = busy the whole time) ten times a second, kept in a window of samples.
//
// Threads: begin, end, pause and resume run on the one measured thread and neither lock nor allocate;
// the tick runs on the timer thread; readers on any thread. The busy time is a running total that only
// the measured thread writes and the tick only reads, so no stretch is lost or counted twice across a
// tick; a stretch still open at a tick counts in the sample after its end.
class CPUMeter : public Radio, public ActivityMeter
{
public:
    static constexpr uint32_t refreshTag = fourCC("CPUx");
    // Samples per second.
    static constexpr int32_t defaultRate = 10;

    // A window of that many samples (negative counts as 0); no bus parent, no timer until init.
    explicit CPUMeter(int32_t windowLength);
    // Rate, times and samples; a copy of a meter whose timer exists gets a running timer of its own.
    CPUMeter(const CPUMeter& other);
    CPUMeter& operator=(const CPUMeter&) = delete;
    ~CPUMeter() override;

    // Starts the refresh timer once; later calls do nothing.
    void init() override;
    // A refresh tick runs tick() and is handled; the rest goes to the bus node.
    bool receive(Message& message) override;

    void begin() override;
    void end() override;
    // Around a nested piece of work that should not count: pause before it, resume after it.
    void pause() { end(); }
    void resume() { begin(); }

    // One sample: the busy share of the time since the last tick; the first tick only starts the window.
    void tick();
    // A new window of n samples, all 0: not while the meter samples or is read.
    void setWindow(uint32_t n) { stats_.setSize(n); }
    double getAverage() const { return stats_.getAverage(); }
    double getPeak() const { return stats_.getPeak(); }
    const SeriesStats& getStats() const { return stats_; }
    bool hasRefreshTimer() const { return refreshTimer_ != nullptr; }

    // Green below 0.5, yellow below 0.75, red from there on; opaque.
    static Color getLoadColor(float load);

protected:
    // Stops and deletes the refresh timer and waits for a tick in progress; a class that overrides
    // receive calls it first in its destructor.
    void stopRefresh();

private:
    void startRefresh();

    std::unique_ptr<Timer> refreshTimer_;
    int32_t rate_ = defaultRate;
    std::atomic<double> lastBegin_{0.0};
    // The time of the last sample; 0 before the first tick.
    double windowStart_ = 0.0;
    // Every busy second measured so far (measured thread), and its value at the last sample (tick).
    std::atomic<double> busyTotal_{0.0};
    double busyAtWindowStart_ = 0.0;
    SeriesStats stats_;
};

} // namespace zevo

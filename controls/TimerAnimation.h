#pragma once

#include "foundation/CriticalSection.h"
#include "foundation/Timer.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace zevo
{

// A timer that, instead of the same message at every tick, sends a value moving in equal steps from a
// start to an end over a duration, and then stops: the value is the float in the first argument of
// its message. Ticks that come late catch up by the periods they missed, so the animation ends on time.
//
// Steps are at least 2 (the first and the last value) and the period at least one millisecond: a
// duration shorter than the steps gives ticks of a millisecond that catch up by the steps they cover,
// and a duration of 0 ends at the first tick. Setters and
// start and stop on the owner's thread; ticks on the timer queue's.
class TimerAnimation : public Timer
{
public:
    TimerAnimation(Radio* parent, const Message& message, float from, float to, int32_t steps, int32_t durationMs,
                   bool startNow);
    TimerAnimation(const TimerAnimation&) = delete;
    TimerAnimation& operator=(const TimerAnimation&) = delete;
    ~TimerAnimation() override;

    void setFrom(float from) { from_ = from; }
    void setTo(float to) { to_ = to; }
    // Takes effect with the next setDuration, as the period divides the duration by the steps.
    void setSteps(int32_t steps);
    void setDuration(int32_t durationMs);
    float getFrom() const { return from_; }
    float getTo() const { return to_; }
    int32_t getSteps() const { return steps_; }
    int32_t getCurrentStep() const { return step_; }

    // From the first step.
    void start() override;
    // Sends the end value at once and stops; a stopped animation sends nothing. The wait flag has no
    // use here: the last tick is this thread's own.
    void stop(bool wait) override;
    void fire() override;
    // The message the values travel in.
    void setMessage(const Message& message);

private:
    static int32_t validSteps(int32_t steps) { return steps < 2 ? 2 : steps; }
    void applyPeriod(int32_t durationMs);

    std::atomic<float> from_;
    std::atomic<float> to_;
    std::atomic<int32_t> steps_;
    std::atomic<int32_t> step_{0};
    // Milliseconds per step, which late ticks catch up by.
    std::atomic<double> stepMs_;
    std::atomic<double> lastTick_{0.0};
    // Counts the starts, so the last tick stops only the run it ended.
    std::atomic<uint32_t> generation_{0};
    // The message the values are written into; the timer sends a copy of it.
    CriticalSection messageLock_;
    std::unique_ptr<Message> message_ ZEVO_GUARDED_BY(messageLock_);
};

} // namespace zevo

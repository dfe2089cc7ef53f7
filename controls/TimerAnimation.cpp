#include "controls/TimerAnimation.h"

#include "foundation/System.h"
#include "platform/TimerQueue.h"

#include <algorithm>
#include <cmath>

namespace zevo
{

namespace
{

// The animations whose tick runs on this thread, innermost first: a listener may delete its animation
// from inside the tick, after which the tick must not touch it.
struct AnimationTick
{
    const TimerAnimation* animation;
    AnimationTick* outer;
    bool destroyed = false;
};
thread_local AnimationTick* innermostTick = nullptr;

int32_t periodFor(int32_t durationMs, int32_t steps)
{
    return std::max(durationMs / steps, 1);
}

// The time of one step: the period, unless the duration is shorter than the steps, when the
// millisecond ticks catch up by the fraction of a period that a step takes.
double stepFor(int32_t durationMs, int32_t steps)
{
    if (durationMs / steps >= 1)
        return double(durationMs / steps);
    return double(std::max(durationMs, 0)) / double(steps);
}

} // namespace

TimerAnimation::TimerAnimation(Radio* parent, const Message& message, float from, float to, int32_t steps,
                               int32_t durationMs, bool startNow)
    : Timer(parent, message, periodFor(durationMs, validSteps(steps)), false, false), from_(from), to_(to),
      steps_(validSteps(steps)), stepMs_(stepFor(durationMs, validSteps(steps))),
      message_(message.clone())
{
    if (startNow)
        start();
}

TimerAnimation::~TimerAnimation()
{
    bool insideOwnFiring = false;
    for (AnimationTick* current = innermostTick; current; current = current->outer)
        if (current->animation == this)
        {
            current->destroyed = true;
            insideOwnFiring = true;
        }
    // A tick on the queue's thread reads the members below; the timer's own destructor waits only
    // once they are gone.
    Timer::stop(false);
    if (!insideOwnFiring)
        platform::timerQueue().waitForCallbacks(this);
}

void TimerAnimation::setSteps(int32_t steps)
{
    steps_ = validSteps(steps);
}

void TimerAnimation::setDuration(int32_t durationMs)
{
    applyPeriod(durationMs);
}

void TimerAnimation::applyPeriod(int32_t durationMs)
{
    stepMs_ = stepFor(durationMs, steps_);
    setPeriod(double(periodFor(durationMs, steps_)));
}

void TimerAnimation::start()
{
    step_ = 0;
    ++generation_;
    lastTick_ = System::getTime();
    Timer::start();
}

void TimerAnimation::stop(bool)
{
    step_ = steps_ - 1;
    fire();
}

void TimerAnimation::setMessage(const Message& message)
{
    CriticalSection::Guard guard(messageLock_);
    message_.reset(message.clone());
}

void TimerAnimation::fire()
{
    if (!isRunning())
        return;
    const double now = System::getTime();
    const double elapsed = now - lastTick_.exchange(now);
    const int32_t steps = steps_;
    const double stepMs = stepMs_;
    const double missed = stepMs > 0.0 ? std::nearbyint(elapsed / stepMs * 1000.0) : double(steps);
    const int32_t step = int32_t(std::clamp(double(step_) + missed, 0.0, double(steps - 1)));
    const float from = from_;
    const float to = to_;
    const float value = from + (to - from) * float(step) / float(steps - 1);
    const bool last = step >= steps - 1;
    step_ = last ? 0 : step;
    {
        CriticalSection::Guard guard(messageLock_);
        message_->setValue(MessageValue::fromFloat(value));
        Timer::setMessage(*message_);
    }

    const uint32_t generation = generation_;
    AnimationTick frame{this, innermostTick};
    innermostTick = &frame;
    Timer::fire();
    innermostTick = frame.outer;
    // A listener that started the animation again keeps it running from its first step.
    if (!frame.destroyed && last && generation_ == generation)
        Timer::stop(false);
}

} // namespace zevo

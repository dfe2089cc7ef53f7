#include "foundation/Timer.h"

#include "foundation/Logger.h"
#include "foundation/System.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zevo
{

namespace
{

using platform::TimerQueue;

unsigned long address(const void* pointer)
{
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pointer));
}

} // namespace

Timer::Timer(Radio* parent, const Message& message, int32_t periodMs, bool oneShot, bool startNow)
    : Radio(parent), queue_(platform::timerQueue()), nominalPeriod_(double(periodMs)),
      period_(double(periodMs)), message_(message.clone()), oneShot_(oneShot)
{
    if (startNow)
        start();
}

Timer::Timer(const Timer& other)
    : Radio(other), queue_(other.queue_), nominalPeriod_(other.nominalPeriod_), period_(other.period_.load()),
      message_(nullptr), oneShot_(other.oneShot_.load())
{
    {
        CriticalSection::Guard guard(other.lock_);
        if (Message* kept = other.message_.load())
            message_ = kept->clone();
    }
    if (other.isRunning())
        start();
}

Timer::~Timer()
{
    oneShot_ = true;
    // A listener deleting the timer from inside its firing: that firing cannot be waited for.
    bool insideOwnFiring = false;
    for (const Firing* current = innermostFiring; current; current = current->outer)
        insideOwnFiring = insideOwnFiring || current->timer == this;
    if (const TimerQueue::Id timer = handle_.exchange(0))
        deletePlatformTimer(timer, !insideOwnFiring);
    // A firing that began before an earlier stop(false) has no handle left, but must not outlive us.
    if (!insideOwnFiring)
        queue_.waitForCallbacks(this);
    // No firing runs now but this thread's own: the connections go before the members do.
    cutConnections();

    Message* kept = message_.load();
    if (message_.compare_exchange_strong(kept, nullptr))
        delete kept;
    else
    {
        if (Logger* logger = getLogger())
            logger->log(3, "failed to delete object 0x%lx", address(message_.load()));
    }

    if (insideOwnFiring)
    {
        // Each of its deliveries on this thread holds the bus lock once; they end without touching us.
        for (Firing* current = innermostFiring; current; current = current->outer)
            if (current->timer == this)
            {
                current->destroyed = true;
                getLock().leave();
            }
    }
}

void Timer::tuneOut(Radio* station)
{
    Radio::tuneOut(station);
    if (getListeners().empty())
        stop(false);
}

uint32_t Timer::dueMilliseconds() const
{
    const double milliseconds = std::trunc(period_.load());
    if (!(milliseconds > 0.0))
        return 0;
    return uint32_t(std::min(milliseconds, double(TimerQueue::never - 1)));
}

void Timer::start()
{
    // Held while the platform timer is made, so a firing that comes at once finds the handle and the
    // times already set.
    CriticalSection::Guard guard(lock_);
    if (handle_.load())
        return;
    const bool once = oneShot_.load();
    const uint32_t due = dueMilliseconds();
    startTime_ = lastTime_ = System::getTime();
    running_ = true;
    const TimerQueue::Id timer =
        queue_.create(&Timer::onQueue, this, due, once ? 0 : due,
                      once ? TimerQueue::executeOnce : TimerQueue::executeInPersistentThread);
    if (!timer)
    {
        if (Logger* logger = getLogger())
            logger->log(3, "timer 0x%lx: the system made no timer, it will not fire", address(this));
        return;
    }
    handle_ = timer;
}

void Timer::restart()
{
    stop(false);
    start();
}

void Timer::stop(bool wait)
{
    const TimerQueue::Id current = handle_.load();
    if (!current)
        return;
    if (wait)
        oneShot_ = true;
    else
    {
        running_ = false;
        queue_.change(current, TimerQueue::never, 0);
    }
    if (const TimerQueue::Id timer = handle_.exchange(0))
        deletePlatformTimer(timer, wait);
}

void Timer::deletePlatformTimer(TimerQueue::Id timer, bool wait)
{
    // Pending means a callback is still running; the queue finishes the deletion by itself. Any other
    // failure will not change by trying again.
    if (queue_.remove(timer, wait) == TimerQueue::Removal::failed)
    {
        if (Logger* logger = getLogger())
            logger->log(3, "failed to delete timer %lu", static_cast<unsigned long>(timer));
    }
}

bool Timer::isRunning() const
{
    return handle_.load() != 0;
}

void Timer::onQueue(void* argument, bool timerFired)
{
    if (argument && timerFired)
        static_cast<Timer*>(argument)->fire();
}

void Timer::fire()
{
    if (!running_)
        return;
    std::unique_ptr<Message> delivery;
    TimerQueue::Id firing = 0;
    {
        CriticalSection::Guard guard(lock_);
        const double now = System::getTime();
        sinceLast_ = now - lastTime_;
        sinceStart_ = now - startTime_;
        lastTime_ = now;
        Message* kept = message_.load();
        if (kept)
        {
            if (auto* tick = kept->as<TimerMessage>())
                tick->setTimes(nominalPeriod_, sinceStart_, sinceLast_);
            // Listeners get a copy, so neither setMessage nor the timer's deletion pulls it from under
            // them.
            firing = handle_.load();
            if (firing)
                delivery.reset(kept->clone());
        }
    }
    if (!delivery)
    {
        stop(false);
        return;
    }
    const bool alive = deliver(*delivery);
    delivery.reset();
    // A listener that started the timer again gave it a new platform timer: that one is not done.
    if (alive && oneShot_ && handle_.load() == firing)
        stop(false);
}

thread_local Timer::Firing* Timer::innermostFiring = nullptr;

bool Timer::deliver(Message& delivery)
{
    Firing frame{this, innermostFiring};
    innermostFiring = &frame;

    // As transmit() does, but a listener may delete the timer on the way.
    getLock().enter();
    for (Radio* listener : getListeners())
    {
        if (hasListener(listener))
            listener->receive(delivery);
        if (frame.destroyed)
        {
            innermostFiring = frame.outer;
            return false;
        }
    }
    getLock().leave();

    innermostFiring = frame.outer;
    return true;
}

void Timer::setPeriod(double periodMs)
{
    period_ = periodMs;
    if (const TimerQueue::Id current = handle_.load())
    {
        const uint32_t due = dueMilliseconds();
        queue_.change(current, due, oneShot_ ? 0 : due);
    }
}

int32_t Timer::getPeriod() const
{
    return int32_t(std::lround(period_.load()));
}

void Timer::setMessage(const Message& newMessage)
{
    std::unique_ptr<Message> fresh(newMessage.clone());
    std::unique_ptr<Message> old;
    {
        CriticalSection::Guard guard(lock_);
        old.reset(message_.exchange(fresh.release()));
    }
}

} // namespace zevo

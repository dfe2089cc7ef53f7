#pragma once

#include "foundation/CriticalSection.h"
#include "foundation/Message.h"
#include "foundation/Radio.h"
#include "platform/TimerQueue.h"

#include <atomic>
#include <cstdint>

namespace zevo
{

// A bus node that transmits its message to its listeners after a period, once or every period, from the
// timer queue's thread (platform/TimerQueue.h): listeners receive on that thread and hand anything for
// the GUI to the editor. A TimerMessage is given the nominal period and the times since the start and
// the last firing just before each transmission.
//
// After stop(false) one firing that had already begun may still arrive. Deleting the timer waits for a
// firing in progress on another thread; a listener may also stop or delete the timer from inside its
// firing. Never stop with wait or delete a timer while holding a lock that one of its listeners takes.
class Timer : public Radio
{
public:
    // periodMs: the time to the first firing and between firings (negative counts as 0).
    Timer(Radio* parent, const Message& message, int32_t periodMs, bool oneShot = false,
          bool startNow = true);
    // The periods, the one-shot flag and the message; running when the original runs.
    Timer(const Timer& other);
    Timer& operator=(const Timer&) = delete;
    ~Timer() override;

    using Radio::tuneOut;
    // Tunes out of the station, then stops without waiting once no listener is left.
    void tuneOut(Radio* station) override;
    virtual void start();
    // stop(false), then start(): a whole new period from now.
    virtual void restart();
    // Without wait: disarmed at once, a firing in progress may still finish. With wait: returns once a
    // firing on another thread has finished, and makes the timer one-shot from then on.
    virtual void stop(bool wait);
    // True while a platform timer exists.
    virtual bool isRunning() const;
    // One firing; normally called from the queue.
    virtual void fire();

    // Milliseconds; a running timer fires one period from now and then every period.
    void setPeriod(double periodMs);
    // Rounded to whole milliseconds.
    int32_t getPeriod() const;
    void setMessage(const Message& message);
    bool isOneShot() const { return oneShot_.load(); }

private:
    // A delivery in progress, on the stack of the thread that runs it; the thread's deliveries form a
    // chain, innermost first.
    struct Firing
    {
        Timer* timer;
        Firing* outer;
        bool destroyed = false;
    };
    static thread_local Firing* innermostFiring;

    static void onQueue(void* argument, bool timerFired);
    // False when a listener deleted the timer meanwhile: then nothing of it may be touched, and the bus
    // lock stays held, which is why the lock analysis leaves it out.
    bool deliver(Message& message) ZEVO_NO_THREAD_SAFETY_ANALYSIS;
    void deletePlatformTimer(platform::TimerQueue::Id timer, bool wait);
    uint32_t dueMilliseconds() const;

    platform::TimerQueue& queue_;
    const double nominalPeriod_;
    std::atomic<double> period_;
    // Owned. A raw atomic pointer, as the destructor takes it back with a compare-and-swap and logs,
    // deleting nothing, when it finds another pointer than the one it read.
    std::atomic<Message*> message_;
    std::atomic<bool> oneShot_;
    std::atomic<bool> running_{false};
    std::atomic<platform::TimerQueue::Id> handle_{0};
    // Guards the times and the kept message against a firing; never held while calling out.
    mutable CriticalSection lock_;
    double startTime_ ZEVO_GUARDED_BY(lock_) = 0.0;
    double lastTime_ ZEVO_GUARDED_BY(lock_) = 0.0;
    double sinceStart_ ZEVO_GUARDED_BY(lock_) = 0.0;
    double sinceLast_ ZEVO_GUARDED_BY(lock_) = 0.0;
};

} // namespace zevo

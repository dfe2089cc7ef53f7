#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

namespace zevo::platform
{

// The stand-in for the system's timer queue: timers that call a function once or periodically on the
// queue's one dispatcher thread, timed by the process's time source (platform/Clock.h).
//
// Callbacks run one after the other, so a callback that blocks holds up every timer of the queue. The
// dispatcher thread starts with the first timer and ends when the last one is removed, so no thread of
// ours outlives the timers.
//
// With a manual clock nothing moves by itself: advance the clock, then settle() to have everything
// that is due by then run before it returns.
class TimerQueue
{
public:
    // timerFired is true when the timer, not a wait, caused the call (always here).
    using Callback = void (*)(void* argument, bool timerFired);
    // A timer of the queue; 0 is none.
    using Id = uint64_t;

    // The creation flags the callers pass: one firing only, and a thread that persists (every
    // callback runs on the dispatcher here).
    static constexpr uint32_t executeOnce = 0x8;
    static constexpr uint32_t executeInPersistentThread = 0x80;
    // A due time that never comes.
    static constexpr uint32_t never = 0xFFFFFFFFu;

    enum class Removal
    {
        done,
        pending, // its callback is still running; the timer goes when it returns
        failed,  // no such timer
    };

    TimerQueue();
    // Stops the dispatcher; timers that are left never fire.
    virtual ~TimerQueue();
    TimerQueue(const TimerQueue&) = delete;
    TimerQueue& operator=(const TimerQueue&) = delete;

    // First call after dueMs, then every periodMs (0: no repeat). 0 when the queue refuses.
    virtual Id create(Callback callback, void* argument, uint32_t dueMs, uint32_t periodMs, uint32_t flags);
    // New due time from now and new period; false for a timer that is gone or being removed.
    virtual bool change(Id timer, uint32_t dueMs, uint32_t periodMs);
    // Without wait, or on the dispatcher thread itself, a running callback is not waited for: the
    // answer is then pending. With wait on another thread, returns once the callback has returned.
    virtual Removal remove(Id timer, bool wait);
    // Returns once no callback with this argument is running, at once on the dispatcher thread.
    virtual void waitForCallbacks(const void* argument);

    // Has the dispatcher read the clock again and returns when everything due by then has run. At once
    // on the dispatcher thread or when there is no timer.
    void settle();
    bool isDispatcherThread() const;
    // True while the dispatcher thread exists.
    bool hasDispatcher() const;
    // Stops the dispatcher for good: nothing fires once it returns, creation is refused.
    void shutdown();

private:
    struct Entry
    {
        Callback callback;
        void* argument;
        int64_t dueAt; // nanoseconds of the time source
        int64_t period;
        bool once;
        bool inFlight = false;
        bool cancelled = false;
    };

    void run();
    void ensureDispatcher();
    // After the last timer went: lets the dispatcher end and joins it.
    void retireIdleDispatcher(std::unique_lock<std::mutex>& lock);
    std::map<Id, Entry>::iterator nextDue();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<Id, Entry> entries_;
    Id lastId_ = 0;
    std::thread dispatcher_;
    std::thread::id dispatcherId_;
    bool running_ = false;
    bool closed_ = false;
    const void* argumentInFlight_ = nullptr;
    uint64_t passesRequested_ = 0;
    uint64_t passesCompleted_ = 0;
};

// The process's timer queue: the default one unless another is installed.
TimerQueue& timerQueue();
// Installs a queue (tests); nullptr returns to the default one. The caller keeps it alive meanwhile.
void setTimerQueue(TimerQueue* queue);

} // namespace zevo::platform

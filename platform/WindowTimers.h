#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace zevo::platform
{

// A native window as the window stand-ins name it.
using WindowHandle = const void*;

// The stand-in for the system's window timers: each (window, id) pair has one timer whose ticks reach
// the window on the thread that runs the GUI loop, when that loop pumps them. A tick that is due and
// not yet pumped is not repeated: ticks never pile up. Timed by the process's time source.
class WindowTimers
{
public:
    // The shortest period the system allows.
    static constexpr uint32_t minimumPeriod = 10;

    // Sets the timer, or resets an existing one to the new period from now. False for no window.
    bool set(WindowHandle window, uint32_t id, uint32_t periodMs);
    // False when there is no such timer.
    bool kill(WindowHandle window, uint32_t id);
    // Every timer of the window (when it is destroyed).
    void killAll(WindowHandle window);

    using Delivery = std::function<void(WindowHandle window, uint32_t id)>;
    // Delivers one tick of every timer that is due, earliest first, on the calling thread, and answers
    // how many. A delivery may set and kill timers; one killed meanwhile gets no tick.
    int32_t pump(const Delivery& deliver);
    // Seconds until the next tick is due (0 when one is due), nullopt when there is no timer: how long
    // the GUI loop may sleep.
    std::optional<double> untilNext() const;

private:
    struct Timer
    {
        int64_t dueAt;
        int64_t period;
    };
    using Key = std::pair<WindowHandle, uint32_t>;

    mutable std::mutex mutex_;
    std::map<Key, Timer> timers_;
};

// The process's window timers.
WindowTimers& windowTimers();

} // namespace zevo::platform

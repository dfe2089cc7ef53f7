#pragma once

#include "platform/WindowTimers.h"

#include <cstdint>

namespace zevo
{

// A window timer: the window receives a timer event with id 275 every period, on the GUI thread, when
// the GUI loop pumps the window timers (platform/WindowTimers.h). The host's editor view drives the
// editor's idle loop with one.
class WindowTimer
{
public:
    static constexpr uint32_t timerId = 275;

    // The native handle of the editor's window.
    WindowTimer(platform::WindowHandle window, int32_t periodMs);
    WindowTimer(const WindowTimer&) = delete;
    WindowTimer& operator=(const WindowTimer&) = delete;
    virtual ~WindowTimer();

    platform::WindowHandle getWindow() const { return window_; }
    // 0 when the system made no timer.
    uint32_t getId() const { return id_; }

private:
    platform::WindowHandle window_;
    uint32_t id_ = 0;
};

} // namespace zevo

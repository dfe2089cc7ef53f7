#pragma once

#include "platform/ClickTracker.h"
#include "platform/WindowSystem.h"

#include <functional>
#include <map>
#include <memory>
#include <thread>

// Xlib's types, without its macros.
struct _XDisplay;
union _XEvent;

namespace zevo::platform
{

class X11Window;

// Windows on an X display: children of the window the stand-in host gives, drawn through Cairo's Xlib
// surfaces. The system belongs to the thread that made it, the GUI thread: only that thread may call
// into it or its windows, and only it talks to the display.
class X11WindowSystem : public WindowSystem
{
public:
    using XWindowId = unsigned long;

    // Opens the display (null: $DISPLAY); isOpen() tells whether that worked.
    explicit X11WindowSystem(const char* displayName = nullptr);
    ~X11WindowSystem() override;

    bool isOpen() const { return display_ != nullptr; }
    // The connection, for the host's own windows.
    _XDisplay* display() const { return display_; }
    static WindowHandle toHandle(XWindowId window) { return reinterpret_cast<WindowHandle>(window); }
    static XWindowId toWindowId(WindowHandle handle) { return XWindowId(reinterpret_cast<uintptr_t>(handle)); }

    WindowHandle focusedWindow() const override;

    // One turn of the GUI loop: handles the events that wait; when there were none, waits for one at
    // most `timeout` seconds (less when a window timer falls due sooner); then delivers the due window
    // timers. Answers the number of events handled; -1 off the GUI thread or without a display.
    int32_t processEvents(double timeout) override;

    // While set, every event reaches the interceptor first, and only those it declines (false) go on to
    // their windows: a modal menu takes the pointer and keyboard this way while the GUI loop turns.
    using Interceptor = std::function<bool(_XEvent& event)>;
    void setInterceptor(Interceptor interceptor) { interceptor_ = std::move(interceptor); }

protected:
    std::unique_ptr<NativeWindow> makeWindow(WindowHandle parent, const NativeRect& bounds,
                                             WindowProcedure& procedure) override;

private:
    friend class X11Window;
    void route(_XEvent& event);
    unsigned long cursorFor(CursorShape shape);

    _XDisplay* display_ = nullptr;
    std::thread::id gui_;
    std::map<CursorShape, unsigned long> cursors_;
    Interceptor interceptor_;
};

class X11Window : public NativeWindow
{
public:
    X11Window(X11WindowSystem& system, WindowProcedure& procedure, WindowHandle parent, const NativeRect& bounds);
    ~X11Window() override;

    bool isValid() const { return window_ != 0; }
    WindowHandle handle() const override { return X11WindowSystem::toHandle(window_); }
    void setBounds(const NativeRect& bounds) override;
    void setFocus() override;
    bool hasFocus() const override;
    NativePoint clientToScreen(NativePoint point) const override;
    std::optional<NativeRect> clientRectOnScreen() const override;
    void flush() override;

protected:
    void destroyNative() override;
    void passToParent(const WindowEvent& event) override;
    void showCursor(CursorShape shape) override;

private:
    friend class X11WindowSystem;
    void translate(_XEvent& event);
    void resizeSurface(int32_t width, int32_t height);

    X11WindowSystem& x11_;
    X11WindowSystem::XWindowId window_ = 0;
    void* visual_ = nullptr;
    ClickTracker clicks_;
    const _XEvent* current_ = nullptr; // the X event being translated
};

} // namespace zevo::platform

#pragma once

#include "platform/DrawContext.h"
#include "platform/Geometry.h"
#include "platform/Input.h"
#include "platform/WindowEvent.h"
#include "platform/WindowTimers.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace zevo::platform
{

class NativeWindow;
class WindowSystem;

// Where a native window's events go, on the thread that runs the GUI loop.
class WindowProcedure
{
public:
    virtual int64_t handleEvent(NativeWindow& window, const WindowEvent& event) = 0;

protected:
    ~WindowProcedure() = default;
};

// A child window of the system, the stand-in for a Win32 window: a drawing context held for the
// window's life, an update region that expose events grow and painting validates, a user-data slot,
// focus, capture, bounds and opacity. Events reach the procedure through dispatch, one at a time.
//
// Only the GUI thread (the one that runs the window system's loop) may call into a window.
class NativeWindow
{
public:
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;
    virtual ~NativeWindow();

    virtual WindowHandle handle() const = 0;
    WindowHandle parent() const { return parent_; }
    const std::string& className() const { return className_; }

    // The window's own drawing context: null when its surface could not be made.
    DrawContext* drawContext() const { return context_.get(); }

    void setUserData(void* value) { userData_ = value; }
    void* userData() const { return userData_; }

    // The update region, kept as its bounding rectangle: what waits to be painted.
    NativeRect updateRect() const { return update_; }
    void invalidate(const NativeRect& rect);
    void validate() { update_ = {}; }
    // Sends the paint event at once when something waits to be painted.
    void update();

    // Hands the event to the procedure; afterwards the window shows the cursor the program set
    // meanwhile (platform::setCursorShape).
    int64_t dispatch(const WindowEvent& event);
    // What the system does with an event the procedure passes on: painting validates the update
    // region, the wheel goes on to the parent; everything else answers 0.
    virtual int64_t defaultProcedure(const WindowEvent& event);
    // The last events (up to 64) that reached the default procedure, oldest first.
    const std::deque<WindowEvent>& passedOn() const { return passedOn_; }

    // In the parent's coordinates, as last set.
    NativeRect bounds() const { return bounds_; }
    virtual void setBounds(const NativeRect& bounds) = 0;
    virtual void setFocus() = 0;
    // True when the keyboard focus is on this window or its parent.
    virtual bool hasFocus() const = 0;
    virtual void setCapture() { capture_ = true; }
    virtual void releaseCapture() { capture_ = false; }
    bool hasCapture() const { return capture_; }
    // Whole-window opacity, 0 to 255 (recorded: a child window has none of its own under X).
    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    uint8_t opacity() const { return opacity_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // Leave tracking: the system reports every time the mouse leaves the window.
    virtual void trackLeave() {}
    virtual NativePoint clientToScreen(NativePoint point) const = 0;
    // The client area on the screen; nullopt when the system cannot say.
    virtual std::optional<NativeRect> clientRectOnScreen() const = 0;
    CursorShape shownCursor() const { return cursor_; }
    // Completes pending drawing and sends it to the display.
    virtual void flush();

    // Sends the destroy event and takes the window from the screen; the object may then be deleted.
    void destroy();
    bool isDestroyed() const { return destroyed_; }

protected:
    NativeWindow(WindowSystem& system, WindowProcedure& procedure, WindowHandle parent, const NativeRect& bounds);

    void setDrawContext(std::unique_ptr<DrawContext> context) { context_ = std::move(context); }
    void storeBounds(const NativeRect& bounds) { bounds_ = bounds; }
    virtual void showCursor(CursorShape shape) { cursor_ = shape; }
    // Takes the native window away (after the destroy event).
    virtual void destroyNative() = 0;
    // Passes the event being handled on to the parent window.
    virtual void passToParent(const WindowEvent& event) = 0;

private:
    friend class WindowSystem;

    WindowSystem& system_;
    WindowProcedure& procedure_;
    WindowHandle parent_;
    std::string className_;
    NativeRect bounds_;
    std::unique_ptr<DrawContext> context_;
    void* userData_ = nullptr;
    NativeRect update_;
    bool capture_ = false;
    uint8_t opacity_ = 255;
    bool enabled_ = true;
    bool destroyed_ = false;
    CursorShape cursor_ = CursorShape::Arrow;
    uint64_t cursorChanges_ = 0;
    std::deque<WindowEvent> passedOn_;
};

} // namespace zevo::platform

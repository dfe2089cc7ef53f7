#pragma once

#include "platform/ClickTracker.h"
#include "platform/Image.h"
#include "platform/WindowSystem.h"

#include <map>
#include <memory>
#include <vector>

namespace zevo::platform
{

class HeadlessWindow;

// Windows without a display: each one draws into an opaque image of its size. Tests and the stand-in
// host feed them events with HeadlessWindow::inject and its helpers and read back what they drew,
// which cursor, capture, focus and opacity they set, and what reached the default procedure.
class HeadlessWindowSystem : public WindowSystem
{
public:
    WindowHandle focusedWindow() const override { return focus_; }
    void setFocusedWindow(WindowHandle window) { focus_ = window; }

    // Where a parent's client area lies on the screen (default (0, 0)).
    void setScreenOrigin(WindowHandle parent, NativePoint origin) { origins_[parent] = origin; }
    NativePoint screenOrigin(WindowHandle parent) const;

    // The live headless window with that handle, or null.
    HeadlessWindow* findHeadless(WindowHandle handle) const;

protected:
    std::unique_ptr<NativeWindow> makeWindow(WindowHandle parent, const NativeRect& bounds,
                                             WindowProcedure& procedure) override;

private:
    friend class HeadlessWindow;
    WindowHandle focus_ = nullptr;
    std::map<WindowHandle, NativePoint> origins_;
};

class HeadlessWindow : public NativeWindow
{
public:
    HeadlessWindow(HeadlessWindowSystem& system, WindowProcedure& procedure, WindowHandle parent,
                   const NativeRect& bounds);
    ~HeadlessWindow() override;

    WindowHandle handle() const override { return this; }
    void setBounds(const NativeRect& bounds) override;
    void setFocus() override;
    bool hasFocus() const override;
    NativePoint clientToScreen(NativePoint point) const override;
    std::optional<NativeRect> clientRectOnScreen() const override;

    // What the window shows: its own pixels. Null when it could not be made.
    const Image* image() const { return image_.get(); }

    // Raw events, through the same procedure the system's events reach.
    int64_t inject(const WindowEvent& event);
    // A press of button 1 (left) or 3 (right); a second press within the double-click time and
    // distance arrives as a double click. Time from the process's time source.
    int64_t press(int32_t button, NativePoint point);
    int64_t release(int32_t button, NativePoint point);
    int64_t move(NativePoint point);
    // Notches away from the user are positive; the point is in client coordinates and arrives in screen
    // coordinates, as the system gives it.
    int64_t wheel(NativePoint point, int32_t notches);
    int64_t key(int32_t symbol, bool down);
    // The system moves the focus to this window, or away from it to none.
    void focusIn();
    void focusOut();
    int64_t leave();
    // The rectangle joins the update region and the window is asked to paint.
    int64_t expose(const NativeRect& rect);
    int64_t timer(uint32_t id);

    // Events the default procedure handed to the parent (the wheel).
    const std::vector<WindowEvent>& parentEvents() const { return toParent_; }
    bool isTrackingLeave() const { return trackingLeave_; }

    void trackLeave() override { trackingLeave_ = true; }

protected:
    void destroyNative() override;
    void passToParent(const WindowEvent& event) override { toParent_.push_back(event); }

private:
    void makeImage(int32_t width, int32_t height);

    HeadlessWindowSystem& headless_;
    std::unique_ptr<Image> image_;
    ClickTracker clicks_;
    std::vector<WindowEvent> toParent_;
    bool trackingLeave_ = false;
};

} // namespace zevo::platform

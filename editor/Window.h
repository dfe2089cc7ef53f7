#pragma once

#include "foundation/Message.h"
#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "platform/NativeWindow.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zevo
{

class WindowOwner;

// The editor's child window in the host's window. It registers its window class once per process (the
// maker's and the product's names), holds the window's drawing context for its life, and turns the
// system's events into WindowMessages for its owner: presses capture the mouse and take the focus,
// painting only queues the update rectangle with the owner (the owner's idle repaints), the timer runs
// the owner's idle. Events while no owner is stored go to the system's default handling.
//
// The owner sits in the native window's user-data slot: the editor clears it before deleting the
// window, so that late events find no owner. GUI thread only.
class Window : private platform::WindowProcedure
{
public:
    // No native window.
    Window();
    // A child window of the parent over the bounds (parent coordinates), shown at once.
    Window(platform::WindowHandle parent, const Rect& bounds, WindowOwner* owner);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();

    // Null when the window could not be made.
    platform::WindowHandle getHandle() const;
    platform::WindowHandle getParentHandle() const { return parent_; }
    platform::DrawContext* getDC() const;
    // As given at construction.
    Rect getBounds() const { return bounds_; }
    void setUserData(WindowOwner* owner);
    WindowOwner* getUserData() const;
    // The client area on the screen; all zero when the system cannot say.
    Rect getClientRectOnScreen() const;
    Point clientToScreen(const Point& point) const;
    // Moves and sizes the native window; the stored bounds stay.
    void setBounds(const Rect& bounds);
    // The whole window's opacity, a × 255 cut to a byte.
    void setAlpha(float alpha);
    // True when the keyboard focus is on this window or its parent.
    bool hasFocus() const;
    void setEnabled(bool enabled);

    const std::string& getClassName() const { return className_; }
    platform::NativeWindow* getNative() const { return native_.get(); }

private:
    int64_t handleEvent(platform::NativeWindow& window, const platform::WindowEvent& event) override;
    void dispatch(WindowOwner& owner, int32_t id, const Point& point, MessageValue value);

    platform::WindowHandle parent_ = nullptr;
    Rect bounds_;
    std::string className_;
    int32_t classUses_ = 0;
    std::unique_ptr<platform::NativeWindow> native_;
};

} // namespace zevo

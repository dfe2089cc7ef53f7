/*
 * Runs the part of a child window's life that does not depend on the window system: collecting the
 * update region, passing events to the procedure and tearing down. Derived classes supply the
 * native operations. Painting ends when the procedure passes the paint event to defaultProcedure
 * or validates itself; until then update keeps sending it.
 */
#include "platform/NativeWindow.h"

#include "platform/WindowSystem.h"

namespace zevo::platform
{

NativeWindow::NativeWindow(WindowSystem& system, WindowProcedure& procedure, WindowHandle parent,
                           const NativeRect& bounds)
    : system_(system), procedure_(procedure), parent_(parent), bounds_(bounds), cursorChanges_(cursorShapeChanges())
{
}

NativeWindow::~NativeWindow()
{
    if (!destroyed_)
        system_.windowGone(*this);
}

void NativeWindow::invalidate(const NativeRect& rect)
{
    // Clipped to the client area, whose origin is 0,0 wherever the window lies in its parent.
    const NativeRect client{0, 0, bounds_.width(), bounds_.height()};
    update_ = update_.unionWith(rect.intersection(client));
}

void NativeWindow::update()
{
    if (!update_.isEmpty())
        dispatch({WindowEvent::Kind::Paint});
}

int64_t NativeWindow::dispatch(const WindowEvent& event)
{
    const int64_t result = procedure_.handleEvent(*this, event);
    // The handler may have destroyed the window, which must then show no cursor.
    if (const uint64_t changes = cursorShapeChanges(); changes != cursorChanges_ && !destroyed_)
    {
        cursorChanges_ = changes;
        showCursor(cursorShape());
    }
    return result;
}

int64_t NativeWindow::defaultProcedure(const WindowEvent& event)
{
    passedOn_.push_back(event);
    if (passedOn_.size() > 64)
        passedOn_.pop_front();
    switch (event.kind)
    {
    case WindowEvent::Kind::Paint:
        validate();
        return 0;
    case WindowEvent::Kind::Wheel:
        passToParent(event);
        return 0;
    default:
        return 0;
    }
}

void NativeWindow::flush()
{
    if (context_)
        context_->flush();
}

void NativeWindow::destroy()
{
    if (destroyed_)
        return;
    // The handler still finds the handle and drawing context intact. Setting destroyed_ afterwards
    // keeps the destructor from reporting the window gone twice.
    dispatch({WindowEvent::Kind::Destroy});
    destroyed_ = true;
    windowTimers().killAll(handle());
    destroyNative();
    context_.reset();
    system_.windowGone(*this);
}

} // namespace zevo::platform

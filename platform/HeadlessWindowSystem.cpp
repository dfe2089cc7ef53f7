/*
 * Simulates windows in memory: each draws into its own Image, and simulated input is turned into
 * WindowEvents that reach the window's procedure through dispatch. The windows of one system share
 * its focus_ field, which setFocus, inject, focusIn and focusOut change before they dispatch, so a
 * handler that asks for the focus sees the new state. Screen positions are worked out from the
 * parent's registered origin plus the window's bounds.
 */
#include "platform/HeadlessWindowSystem.h"

#include "platform/Clock.h"

namespace zevo::platform
{

// A parent without a registered origin counts as lying at (0, 0); the lookup adds no entry.
NativePoint HeadlessWindowSystem::screenOrigin(WindowHandle parent) const
{
    const auto found = origins_.find(parent);
    return found == origins_.end() ? NativePoint{} : found->second;
}

// Also null when the handle belongs to another kind of window.
HeadlessWindow* HeadlessWindowSystem::findHeadless(WindowHandle handle) const
{
    return dynamic_cast<HeadlessWindow*>(find(handle));
}

std::unique_ptr<NativeWindow> HeadlessWindowSystem::makeWindow(WindowHandle parent, const NativeRect& bounds,
                                                               WindowProcedure& procedure)
{
    return std::make_unique<HeadlessWindow>(*this, procedure, parent, bounds);
}

HeadlessWindow::HeadlessWindow(HeadlessWindowSystem& system, WindowProcedure& procedure, WindowHandle parent,
                               const NativeRect& bounds)
    : NativeWindow(system, procedure, parent, bounds), headless_(system)
{
    makeImage(bounds.width(), bounds.height());
    invalidate({0, 0, bounds.width(), bounds.height()}); // a new window waits to be painted whole
}

HeadlessWindow::~HeadlessWindow()
{
    // Done here because the base destructor can no longer reach this class's override. It keeps
    // focus_ from pointing at a window that is gone.
    if (!isDestroyed())
        destroyNative();
}

// Replaces the image with a blank one; old pixels are not carried over. An existing DrawContext is
// kept and pointed at the new surface, so pointers to it survive a resize. A size that Image
// refuses, such as a width of 0, drops the context, and the next valid size makes a new one.
void HeadlessWindow::makeImage(int32_t width, int32_t height)
{
    image_ = Image::create(width, height, Image::Format::Opaque);
    if (!image_)
    {
        setDrawContext(nullptr);
        return;
    }
    if (DrawContext* context = drawContext())
        context->retarget(image_->surface(), width, height);
    else
        setDrawContext(std::make_unique<DrawContext>(image_->surface(), width, height));
}

void HeadlessWindow::destroyNative()
{
    if (headless_.focus_ == this)
        headless_.focus_ = nullptr;
}

void HeadlessWindow::setBounds(const NativeRect& bounds)
{
    // Compared before storeBounds overwrites the old size. A mere move keeps the image and what
    // was drawn in it.
    const bool resized = bounds.width() != this->bounds().width() || bounds.height() != this->bounds().height();
    storeBounds(bounds);
    if (resized)
        makeImage(bounds.width(), bounds.height());
}

void HeadlessWindow::setFocus()
{
    // As the system does: the window that loses the focus hears of it first, then the one that gains it.
    if (headless_.focus_ == this)
        return;
    // The focus may be on a handle that is no headless window, set through setFocusedWindow; then
    // nobody is told of the loss.
    HeadlessWindow* previous = headless_.findHeadless(headless_.focus_);
    headless_.focus_ = this;
    if (previous)
        previous->dispatch({WindowEvent::Kind::FocusLost});
    dispatch({WindowEvent::Kind::FocusGained});
}

bool HeadlessWindow::hasFocus() const
{
    // Focus on the parent counts as this window's too. The null test comes first, or a window
    // without a parent would claim the focus when nobody has it.
    return headless_.focus_ && (headless_.focus_ == this || headless_.focus_ == parent());
}

// With the parent's origin at (100, 50) and the window at (10, 20) inside it, the point (3, 4)
// becomes (113, 74).
NativePoint HeadlessWindow::clientToScreen(NativePoint point) const
{
    const NativePoint origin = headless_.screenOrigin(parent());
    return {point.x + origin.x + bounds().left, point.y + origin.y + bounds().top};
}

std::optional<NativeRect> HeadlessWindow::clientRectOnScreen() const
{
    const NativePoint topLeft = clientToScreen({0, 0});
    return NativeRect{topLeft.x, topLeft.y, topLeft.x + bounds().width(), topLeft.y + bounds().height()};
}

// Unlike setFocus, an injected FocusGained sends no FocusLost to the previous holder. An injected
// FocusLost leaves focus_ alone when another window holds it.
int64_t HeadlessWindow::inject(const WindowEvent& event)
{
    // The system moves the focus before it tells the window.
    if (event.kind == WindowEvent::Kind::FocusGained)
        headless_.focus_ = this;
    else if (event.kind == WindowEvent::Kind::FocusLost && headless_.focus_ == this)
        headless_.focus_ = nullptr;
    return dispatch(event);
}

int64_t HeadlessWindow::press(int32_t button, NativePoint point)
{
    // The double click takes the place of the second down event, so a quick pair of left presses
    // arrives as LeftDown, then LeftDoubleClick.
    const bool twice = clicks_.press(button, point, timeSource().seconds());
    WindowEvent event;
    event.point = point;
    if (button == 1)
        event.kind = twice ? WindowEvent::Kind::LeftDoubleClick : WindowEvent::Kind::LeftDown;
    else if (button == 3)
        event.kind = twice ? WindowEvent::Kind::RightDoubleClick : WindowEvent::Kind::RightDown;
    return dispatch(event);
}

int64_t HeadlessWindow::release(int32_t button, NativePoint point)
{
    WindowEvent event;
    event.point = point;
    if (button == 1)
        event.kind = WindowEvent::Kind::LeftUp;
    else if (button == 3)
        event.kind = WindowEvent::Kind::RightUp;
    return dispatch(event);
}

int64_t HeadlessWindow::move(NativePoint point)
{
    WindowEvent event{WindowEvent::Kind::MouseMove};
    event.point = point;
    return dispatch(event);
}

int64_t HeadlessWindow::wheel(NativePoint point, int32_t notches)
{
    WindowEvent event{WindowEvent::Kind::Wheel};
    event.point = clientToScreen(point);
    // One notch is 120 units, as on Windows: 2 notches give 240, and -1 gives -120.
    event.wheelDelta = notches * 120;
    return dispatch(event);
}

int64_t HeadlessWindow::key(int32_t symbol, bool down)
{
    WindowEvent event{down ? WindowEvent::Kind::KeyDown : WindowEvent::Kind::KeyUp};
    event.key = symbol;
    return dispatch(event);
}

void HeadlessWindow::focusIn()
{
    setFocus();
}

// Does nothing unless this very window holds the focus; focus on the parent is not enough, though
// hasFocus accepts it.
void HeadlessWindow::focusOut()
{
    if (headless_.focus_ != this)
        return;
    headless_.focus_ = nullptr;
    dispatch({WindowEvent::Kind::FocusLost});
}

// Sent whether or not trackLeave was called; isTrackingLeave tells if the window asked for it.
int64_t HeadlessWindow::leave()
{
    return dispatch({WindowEvent::Kind::MouseLeave});
}

int64_t HeadlessWindow::expose(const NativeRect& rect)
{
    invalidate(rect);
    return dispatch({WindowEvent::Kind::Paint});
}

// Delivers the event at once, without checking that a timer with this id was started.
int64_t HeadlessWindow::timer(uint32_t id)
{
    WindowEvent event{WindowEvent::Kind::Timer};
    event.timerId = id;
    return dispatch(event);
}

} // namespace zevo::platform

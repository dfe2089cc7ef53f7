/*
 * Runs windows over one Xlib connection. The event loop takes X events off the queue, offers each
 * to the interceptor, looks up the window by its X id and lets that window translate the event
 * into a WindowEvent for dispatch. Windows borrow the system's display and its cached cursors, so
 * they must be gone before the system closes the connection. A window keeps its Cairo surface at
 * the size of its X window, whether the change came from setBounds() or from the server.
 */
#include "platform/X11WindowSystem.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <cairo-xlib.h>
#include <poll.h>

// X.h names a query class "CursorShape"; ours is the platform's cursor enumeration.
#undef CursorShape

#include <algorithm>
#include <cmath>

namespace zevo::platform
{

namespace
{

// Calls that the server may refuse (focus on a window not yet viewable) run with errors ignored.
int ignoreErrors(Display*, XErrorEvent*)
{
    // Xlib ignores this result. Its default handler would end the process on the same error.
    return 0;
}

// Errors arrive asynchronously and the handler is process-wide. The first XSync lets errors of
// earlier requests reach the previous handler; the second waits until the server has answered the
// call's own requests, so that their errors arrive before the previous handler returns.
template <class Call>
void withErrorsIgnored(Display* display, Call call)
{
    XSync(display, False);
    auto previous = XSetErrorHandler(ignoreErrors);
    call();
    XSync(display, False);
    XSetErrorHandler(previous);
}

// The server sends a window only the event types selected here, so a new case in translate()
// usually needs its mask bit too. StructureNotifyMask brings ConfigureNotify.
constexpr long eventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                           EnterWindowMask | LeaveWindowMask | FocusChangeMask | KeyPressMask | KeyReleaseMask |
                           StructureNotifyMask;

} // namespace

X11WindowSystem::X11WindowSystem(const char* displayName)
    : display_(XOpenDisplay(displayName)), gui_(std::this_thread::get_id())
{
}

X11WindowSystem::~X11WindowSystem()
{
    // The cursors are freed while the connection they belong to is still open.
    if (!display_)
        return;
    for (const auto& [shape, cursor] : cursors_)
        XFreeCursor(display_, cursor);
    XCloseDisplay(display_);
}

WindowHandle X11WindowSystem::focusedWindow() const
{
    if (!display_)
        return nullptr;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    // None is 0 and PointerRoot is 1; neither is a window, so both answer null.
    return focus > PointerRoot ? toHandle(focus) : nullptr;
}

int32_t X11WindowSystem::processEvents(double timeout)
{
    if (!display_ || std::this_thread::get_id() != gui_)
        return -1;
    int32_t handled = 0;
    auto drain = [&]
    {
        // XPending counts the queued events without blocking, so XNextEvent is called only when
        // one is there. Events that arrive while others are being handled still belong to this
        // turn.
        while (XPending(display_))
        {
            XEvent event;
            XNextEvent(display_, &event);
            route(event);
            ++handled;
        }
    };
    XFlush(display_);
    drain();
    // The queue must be drained before the wait: events Xlib has already read from the socket no
    // longer make it readable, and poll would sleep although they are waiting.
    if (handled == 0)
    {
        // poll takes a negative time as "wait forever", hence the lower bound of 0.
        double wait = std::max(timeout, 0.0);
        if (const auto next = windowTimers().untilNext())
            wait = std::min(wait, *next);
        pollfd descriptor{ConnectionNumber(display_), POLLIN, 0};
        // Rounding up keeps the loop from waking just before a timer is due: 0.0123 seconds become
        // 13 ms, and 0.4 ms become 1 instead of a busy 0. The result of poll isn't needed, since
        // the second drain asks the queue itself.
        poll(&descriptor, 1, int(std::ceil(wait * 1000.0)));
        drain();
    }
    // Timers get their turn even when events kept the loop from waiting. The flush after them
    // sends the requests that handlers and timers have left in Xlib's buffer.
    pumpTimers();
    XFlush(display_);
    return handled;
}

void X11WindowSystem::route(XEvent& event)
{
    if (interceptor_ && interceptor_(event))
        return;
    // Events for an id that find() doesn't resolve to an X11Window are dropped here.
    if (auto* window = dynamic_cast<X11Window*>(find(toHandle(event.xany.window))))
        window->translate(event);
}

// Creates the cursor for a shape on first use and answers the cached one afterwards. The system
// owns it, so callers must not free it.
unsigned long X11WindowSystem::cursorFor(CursorShape shape)
{
    if (const auto found = cursors_.find(shape); found != cursors_.end())
        return found->second;
    // Also the fallback for a value outside the cases below.
    unsigned int glyph = XC_left_ptr;
    switch (shape)
    {
    case CursorShape::Arrow:
        glyph = XC_left_ptr;
        break;
    case CursorShape::Move:
        glyph = XC_fleur;
        break;
    case CursorShape::ResizeWestEast:
        glyph = XC_sb_h_double_arrow;
        break;
    case CursorShape::ResizeNorthSouth:
        glyph = XC_sb_v_double_arrow;
        break;
    case CursorShape::Hand:
        glyph = XC_hand2;
        break;
    case CursorShape::Wait:
        glyph = XC_watch;
        break;
    }
    const Cursor cursor = XCreateFontCursor(display_, glyph);
    cursors_[shape] = cursor;
    return cursor;
}

std::unique_ptr<NativeWindow> X11WindowSystem::makeWindow(WindowHandle parent, const NativeRect& bounds,
                                                          WindowProcedure& procedure)
{
    if (!display_ || std::this_thread::get_id() != gui_ || !parent)
        return nullptr;
    auto window = std::make_unique<X11Window>(*this, procedure, parent, bounds);
    // The constructor reports a failed creation only through a window id of 0.
    if (!window->isValid())
        return nullptr;
    return window;
}

X11Window::X11Window(X11WindowSystem& system, WindowProcedure& procedure, WindowHandle parent,
                     const NativeRect& bounds)
    : NativeWindow(system, procedure, parent, bounds), x11_(system)
{
    Display* display = x11_.display_;
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None; // nothing erases the window: the editor paints all of it
    attributes.event_mask = eventMask;
    window_ = 0;
    withErrorsIgnored(display,
                      [&]
                      {
                          // X refuses a window without width or height, so an empty rectangle
                          // still makes one of 1 by 1.
                          window_ = XCreateWindow(display, X11WindowSystem::toWindowId(parent), bounds.left,
                                                  bounds.top, unsigned(std::max(bounds.width(), 1)),
                                                  unsigned(std::max(bounds.height(), 1)), 0, CopyFromParent,
                                                  InputOutput, CopyFromParent, CWBackPixmap | CWEventMask,
                                                  &attributes);
                      });
    XWindowAttributes created{};
    if (!window_ || !XGetWindowAttributes(display, window_, &created))
    {
        window_ = 0;
        return;
    }
    // The visual was copied from the parent, so it is read back from the new window; the Cairo
    // surface must be created with the same one.
    visual_ = created.visual;
    XDefineCursor(display, window_, x11_.cursorFor(CursorShape::Arrow));
    XMapWindow(display, window_);
    // Needs window_ and visual_ set; this first call creates the draw context.
    resizeSurface(bounds.width(), bounds.height());
}

X11Window::~X11Window()
{
    // Done here because a virtual call from the base destructor would no longer reach this class's
    // destroyNative().
    if (!isDestroyed())
        destroyNative();
}

// The first call creates the surface and its draw context; later calls resize the same surface in
// place. The surface is at least 1 by 1, like the X window, while the context gets the size as
// given: for width 0 the surface has 1 and the context 0.
void X11Window::resizeSurface(int32_t width, int32_t height)
{
    if (DrawContext* context = drawContext())
    {
        cairo_xlib_surface_set_size(context->surface(), std::max(width, 1), std::max(height, 1));
        context->retarget(context->surface(), width, height);
        return;
    }
    cairo_surface_t* surface = cairo_xlib_surface_create(x11_.display_, window_, static_cast<Visual*>(visual_),
                                                         std::max(width, 1), std::max(height, 1));
    setDrawContext(std::make_unique<DrawContext>(surface, width, height));
    // Gives up the reference from creation; from here the surface lives through the draw context.
    cairo_surface_destroy(surface);
}

void X11Window::destroyNative()
{
    if (!window_)
        return;
    // Finishing detaches Cairo from the drawable, so it must come before the window is destroyed;
    // otherwise Cairo could still send requests for an id that is gone.
    if (DrawContext* context = drawContext())
        cairo_surface_finish(context->surface());
    XDestroyWindow(x11_.display_, window_);
    XFlush(x11_.display_);
    // The zero turns a second call, and later calls such as setBounds() or setFocus(), into
    // no-ops.
    window_ = 0;
}

void X11Window::setBounds(const NativeRect& bounds)
{
    if (!window_)
        return;
    XMoveResizeWindow(x11_.display_, window_, bounds.left, bounds.top, unsigned(std::max(bounds.width(), 1)),
                      unsigned(std::max(bounds.height(), 1)));
    // Compared before storeBounds() overwrites the old size. A pure move leaves the surface alone.
    const bool resized = bounds.width() != this->bounds().width() || bounds.height() != this->bounds().height();
    storeBounds(bounds);
    if (resized)
        resizeSurface(bounds.width(), bounds.height());
}

void X11Window::setFocus()
{
    if (!window_)
        return;
    // RevertToParent hands the focus to the parent if this window stops being viewable.
    withErrorsIgnored(x11_.display_, [&] { XSetInputFocus(x11_.display_, window_, RevertToParent, CurrentTime); });
}

bool X11Window::hasFocus() const
{
    const WindowHandle focus = x11_.focusedWindow();
    // Focus on the parent counts as well. The null test matters after destruction, when handle()
    // is null too and would equal an absent focus.
    return focus && (focus == handle() || focus == parent());
}

NativePoint X11Window::clientToScreen(NativePoint point) const
{
    if (!window_)
        return point;
    int x = 0, y = 0;
    ::Window child = 0;
    // The server works out the position, so it holds even when an ancestor has moved. A destroyed
    // window answers the point unchanged.
    XTranslateCoordinates(x11_.display_, window_, DefaultRootWindow(x11_.display_), point.x, point.y, &x, &y,
                          &child);
    return {x, y};
}

std::optional<NativeRect> X11Window::clientRectOnScreen() const
{
    if (!window_)
        return std::nullopt;
    const NativePoint topLeft = clientToScreen({0, 0});
    // The position comes from the server, the size from the stored bounds: an origin at 300, 200
    // and a size of 400 by 100 give 300, 200, 700, 300.
    return NativeRect{topLeft.x, topLeft.y, topLeft.x + bounds().width(), topLeft.y + bounds().height()};
}

void X11Window::flush()
{
    // The base class goes first so that requests it makes are already buffered when XFlush sends
    // them.
    NativeWindow::flush();
    XFlush(x11_.display_);
}

void X11Window::showCursor(CursorShape shape)
{
    NativeWindow::showCursor(shape);
    if (window_)
        XDefineCursor(x11_.display_, window_, x11_.cursorFor(shape));
}

void X11Window::passToParent(const WindowEvent&)
{
    // current_ is set only while translate() runs, so this works only from within dispatch, and
    // only for button presses.
    if (!current_ || current_->type != ButtonPress)
        return;
    // A copy, readdressed to the parent. Its coordinates become the parent's: x 5 in a window at
    // left 20 becomes 25. The root coordinates stay valid as they are.
    XEvent forwarded = *current_;
    forwarded.xbutton.window = X11WindowSystem::toWindowId(parent());
    forwarded.xbutton.x += bounds().left;
    forwarded.xbutton.y += bounds().top;
    forwarded.xbutton.subwindow = window_;
    XSendEvent(x11_.display_, forwarded.xbutton.window, False, ButtonPressMask, &forwarded);
}

// Fills a WindowEvent from the X event and dispatches it unless the case clears deliver. The
// window must outlast the dispatch, because current_ is reset afterwards.
void X11Window::translate(XEvent& event)
{
    current_ = &event;
    WindowEvent out;
    bool deliver = true;
    switch (event.type)
    {
    case Expose:
        // Each rectangle is invalidated at once but painting waits: events with counts 2, 1 and 0
        // add three areas and cause one Paint.
        invalidate({event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                    event.xexpose.y + event.xexpose.height});
        out.kind = WindowEvent::Kind::Paint;
        deliver = event.xexpose.count == 0; // the last of a series
        break;
    case ButtonPress:
    {
        const unsigned int button = event.xbutton.button;
        out.point = {event.xbutton.x, event.xbutton.y};
        if (button == Button1 || button == Button3)
        {
            // X reports no double clicks, so the tracker decides from button, place and time. X
            // time is in milliseconds: 1500 is passed as 1.5 seconds.
            const bool twice = clicks_.press(int32_t(button), out.point, event.xbutton.time / 1000.0);
            if (button == Button1)
                out.kind = twice ? WindowEvent::Kind::LeftDoubleClick : WindowEvent::Kind::LeftDown;
            else
                out.kind = twice ? WindowEvent::Kind::RightDoubleClick : WindowEvent::Kind::RightDown;
        }
        else if (button == Button4 || button == Button5)
        {
            // X reports wheel steps as presses of button 4 (up) and 5 (down). The point is in
            // screen coordinates here, unlike that of the other mouse events.
            out.kind = WindowEvent::Kind::Wheel;
            out.point = {event.xbutton.x_root, event.xbutton.y_root};
            out.wheelDelta = button == Button4 ? 120 : -120;
        }
        break;
    }
    case ButtonRelease:
        out.point = {event.xbutton.x, event.xbutton.y};
        if (event.xbutton.button == Button1)
            out.kind = WindowEvent::Kind::LeftUp;
        else if (event.xbutton.button == Button3)
            out.kind = WindowEvent::Kind::RightUp;
        else
            deliver = false; // the wheel's releases
        break;
    case MotionNotify:
        out.kind = WindowEvent::Kind::MouseMove;
        out.point = {event.xmotion.x, event.xmotion.y};
        break;
    case EnterNotify:
        out.kind = WindowEvent::Kind::MouseMove;
        out.point = {event.xcrossing.x, event.xcrossing.y};
        // Crossings caused by a grab starting or ending are not pointer movement.
        deliver = event.xcrossing.mode == NotifyNormal;
        break;
    case LeaveNotify:
        // While a button holds the mouse the window keeps it; it is gone once the button is released.
        out.kind = WindowEvent::Kind::MouseLeave;
        deliver = event.xcrossing.mode == NotifyUngrab ||
                  (event.xcrossing.mode == NotifyNormal &&
                   (event.xcrossing.state & (Button1Mask | Button3Mask)) == 0);
        break;
    case FocusIn:
    case FocusOut:
        out.kind = event.type == FocusIn ? WindowEvent::Kind::FocusGained : WindowEvent::Kind::FocusLost;
        // NotifyPointer concerns only the window under the pointer, and the grab modes come from a
        // keyboard grab; in neither case has the focus itself moved to or from this window.
        deliver = event.xfocus.detail != NotifyPointer && event.xfocus.mode != NotifyGrab &&
                  event.xfocus.mode != NotifyUngrab;
        break;
    case KeyPress:
    case KeyRelease:
        out.kind = event.type == KeyPress ? WindowEvent::Kind::KeyDown : WindowEvent::Kind::KeyUp;
        // Index 0 is the key without modifiers, so Shift+A gives the keysym of "a", and press and
        // release match even if Shift changes in between.
        out.key = int32_t(XLookupKeysym(&event.xkey, 0));
        break;
    case ConfigureNotify:
        // Catches size changes made outside setBounds(), which has already stored its own.
        if (event.xconfigure.width != bounds().width() || event.xconfigure.height != bounds().height())
        {
            storeBounds({event.xconfigure.x, event.xconfigure.y, event.xconfigure.x + event.xconfigure.width,
                         event.xconfigure.y + event.xconfigure.height});
            resizeSurface(event.xconfigure.width, event.xconfigure.height);
        }
        deliver = false;
        break;
    default:
        deliver = false;
        break;
    }
    if (deliver)
        dispatch(out);
    current_ = nullptr;
}

} // namespace zevo::platform

/*
 * Opens its own X connection, shows a fixed-size window on it and publishes the window's id and
 * the display's name in a port. Afterwards the owner calls the pump repeatedly, which drains the
 * events and watches for the window's end. The window is destroyed before the connection that
 * carries it is closed.
 */
#include "host/EditorWindow.h"

#include "host/HostError.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

namespace Vantrel::Host
{

EditorWindow::EditorWindow(const std::string& title, int32_t width, int32_t height)
{
    const char* name = std::getenv("DISPLAY");
    display_ = XOpenDisplay(name);
    if (!display_)
        throw HostError(std::string("no display to show the editor on") + (name ? std::string(" (") + name + ")" : " ($DISPLAY is not set)"));
    displayName_ = DisplayString(display_);
    const int screen = DefaultScreen(display_);
    // X refuses a window with a side of 0, hence the minimum of 1.
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, unsigned(std::max(width, 1)),
                                  unsigned(std::max(height, 1)), 0, BlackPixel(display_, screen),
                                  BlackPixel(display_, screen));
    XStoreName(display_, window_, title.c_str());
    // A window of the editor's size, which the user cannot resize.
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = std::max(width, 1);
    hints->min_height = hints->max_height = std::max(height, 1);
    XSetWMNormalHints(display_, window_, hints);
    XFree(hints);
    Atom wmDelete = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    // With this protocol set, the window manager's close button arrives as a client message for
    // the pump instead of ending the connection.
    XSetWMProtocols(display_, window_, &wmDelete, 1);
    deleteAtom_ = wmDelete;
    XSelectInput(display_, window_, StructureNotifyMask);
    XMapWindow(display_, window_);
    // Waits until the server has handled the requests, so the window exists before its id is
    // handed on.
    XSync(display_, False);
    port_.window = reinterpret_cast<void*>(uintptr_t(window_));
    // Points into the member string, which must stay unchanged as long as the port is used.
    port_.display = displayName_.c_str();
}

EditorWindow::~EditorWindow()
{
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

bool EditorWindow::pump(double timeout)
{
    // Events already read into Xlib's queue would not wake poll, so the queue is looked at first.
    if (XPending(display_) == 0)
    {
        pollfd descriptor{ConnectionNumber(display_), POLLIN, 0};
        // Rounding up keeps a short wait from becoming none: 0.0005 s gives 1 ms.
        poll(&descriptor, 1, int(std::ceil(std::max(timeout, 0.0) * 1000.0)));
    }
    while (XPending(display_) > 0)
    {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == ClientMessage && event.xclient.window == window_ &&
            Atom(event.xclient.data.l[0]) == Atom(deleteAtom_))
            closing_ = true;
        // closing_ is not set back, so later calls keep returning false.
        if (event.type == DestroyNotify && event.xdestroywindow.window == window_)
            closing_ = true;
    }
    return !closing_;
}

} // namespace Vantrel::Host

/*
 * Runs one modal text box by turning the window system's loop until the entry is confirmed or
 * cancelled. run places the window, grabs the pointer and keyboard, and installs handle as
 * interceptor; handle translates X events into text entry events, and apply passes them to
 * textEntryStep and acts on the step it gives. The outcome travels back through state_, which the
 * loop in run watches. request_ points to the caller's request while run lasts and also marks the
 * box as busy.
 */
#include "platform/X11TextEntry.h"

#include "platform/DrawContext.h"
#include "platform/Fonts.h"
#include "platform/TextEncoding.h"
#include "platform/X11WindowSystem.h"

#include <algorithm>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>

namespace zevo::platform
{

namespace
{

constexpr ColorRef paper = 0xFFFFFF;
constexpr ColorRef ink = 0x000000;
constexpr ColorRef selection = 0xD77800; // blue behind the selected text
constexpr ColorRef selectedInk = 0xFFFFFF;

std::shared_ptr<const ResolvedFont> boxFont()
{
    return resolveFont({"Arial", 12, 400, false, true});
}

// The character a key gives, as the box's loop sees it: Enter 13, Escape 27, backspace 8, else the
// typed character (Latin-1, which the framework's single-byte texts share); 0 for none.
int32_t characterOf(XKeyEvent& key)
{
    char text[8] = {};
    KeySym symbol = 0;
    const int length = XLookupString(&key, text, sizeof text, &symbol, nullptr);
    switch (symbol)
    {
    case XK_Return:
    case XK_KP_Enter:
        return 13;
    case XK_Escape:
        return 27;
    case XK_BackSpace:
        return 8;
    default:
        break;
    }
    // Unsigned, so that a Latin-1 letter such as 0xE9 stays 233 instead of turning negative and
    // failing the range check. Control characters, such as 1 from Ctrl+A, give 0.
    const auto c = static_cast<unsigned char>(text[0]);
    return length == 1 && c >= 0x20 && c != 0x7F ? c : 0;
}

} // namespace

X11TextEntry::X11TextEntry(X11WindowSystem& system) : system_(system)
{
}

X11TextEntry::~X11TextEntry() = default;

void X11TextEntry::paint()
{
    if (!buffer_ || !context_ || !request_)
        return;
    DrawContext& dc = *buffer_;
    // The drawing starts at 0, 0, so the request's label, suffix and field rectangles count from
    // the box's corner, while the box itself is in screen coordinates.
    const NativeRect all{0, 0, request_->box.width(), request_->box.height()};
    dc.fillRect(all, paper);
    dc.frameRect(all, ink);
    dc.setBackgroundOpaque(false);
    if (const auto font = boxFont())
    {
        dc.setTextColor(ink);
        dc.drawText(*font, ansiToUtf8(request_->labelText), request_->label, TextAlign::Centre);
        dc.drawText(*font, ansiToUtf8(request_->suffixText), request_->suffix, TextAlign::Centre);
        const std::string shown = ansiToUtf8(field_.text);
        const NativeRect& f = request_->field;
        // The text is right-aligned and leaves the last column to the caret. In a field from 10 to
        // 60, text 30 wide is lit from 29 to 59; text too wide for the field is lit from 11.
        const int32_t width = std::min(font->lineWidth(shown), f.width() - 2);
        if (field_.selected && !shown.empty())
        {
            dc.fillRect({f.right - 1 - width, f.top, f.right - 1, f.bottom}, selection);
            dc.setTextColor(selectedInk);
        }
        dc.drawText(*font, shown, {f.left, f.top, f.right - 1, f.bottom}, TextAlign::Right);
        if (!field_.selected)
            dc.fillRect({f.right - 1, f.top + 1, f.right, f.bottom - 1}, ink); // the caret, at the end
    }
    context_->copyFrom(dc, all, {0, 0});
    context_->flush();
    XFlush(system_.display());
}

void X11TextEntry::apply(const TextEntryEvent& event)
{
    switch (textEntryStep(event, request_->box))
    {
    // Only records the outcome; run takes the box down once the turn of the loop has ended.
    case TextEntryStep::Confirm:
        state_ = State::Confirmed;
        break;
    case TextEntryStep::Cancel:
        state_ = State::Cancelled;
        break;
    case TextEntryStep::Swallow:
        break;
    case TextEntryStep::Dispatch:
        if (event.kind == TextEntryEvent::Kind::Character)
        {
            field_.type(event.character);
            paint();
        }
        break;
    }
}

bool X11TextEntry::handle(XEvent& event)
{
    switch (event.type)
    {
    case Expose:
        if (event.xexpose.window != window_)
            return false;
        if (event.xexpose.count == 0)
            paint();
        return true;
    case KeyPress:
        if (const int32_t c = characterOf(event.xkey))
            apply(TextEntryEvent::typed(c));
        return true;
    case ButtonPress:
        // Root coordinates, because textEntryStep is given the box in screen coordinates.
        apply(TextEntryEvent::press({event.xbutton.x_root, event.xbutton.y_root}));
        return true;
    case FocusOut:
        // Only a real loss of the box's own focus; the grab's own notices are not one.
        if (event.xfocus.window != window_ || event.xfocus.mode != NotifyNormal)
            return false;
        apply({TextEntryEvent::Kind::FocusLost, 0, {}, true});
        return true;
    case DestroyNotify:
        if (event.xdestroywindow.window != window_)
            return false;
        // Cleared so that run does not destroy a window that is already gone, which X would report
        // as an error.
        window_ = 0;
        apply({TextEntryEvent::Kind::Close, 0, {}, true});
        return true;
    case KeyRelease:
    case ButtonRelease:
    case MotionNotify:
    case EnterNotify:
    case LeaveNotify:
        return true; // the box holds the pointer and the keyboard
    default:
        return false;
    }
}

bool X11TextEntry::run(const TextEntryRequest& request, std::string& text)
{
    Display* display = system_.display();
    const int32_t width = request.box.width();
    const int32_t height = request.box.height();
    // One box at a time, and only one with room for its text.
    if (!display || request_ || width <= 0 || height <= 0)
        return false;
    request_ = &request;
    field_.start(request.text, request.typedLimit);
    state_ = State::Running;

    XSetWindowAttributes attributes{};
    // Keeps the window manager from placing or decorating the box, so it lies exactly over
    // request.box.
    attributes.override_redirect = True;
    attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | FocusChangeMask | StructureNotifyMask;
    window_ = XCreateWindow(display, DefaultRootWindow(display), request.box.left, request.box.top, unsigned(width),
                            unsigned(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWEventMask, &attributes);
    // Repeats an 8-bit opacity in all four bytes: 128 becomes 0x80808080 and 255 becomes
    // 0xFFFFFFFF, fully opaque. It has to be an unsigned long because Xlib reads properties of
    // format 32 as an array of long, even where long has 64 bits.
    const unsigned long opacity = static_cast<unsigned long>(request.opacity) * 0x01010101ul;
    XChangeProperty(display, window_, XInternAtom(display, "_NET_WM_WINDOW_OPACITY", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&opacity), 1);
    XStoreName(display, window_, request.title.c_str());
    cairo_surface_t* surface =
        cairo_xlib_surface_create(display, window_, DefaultVisual(display, DefaultScreen(display)), width, height);
    context_ = std::make_unique<DrawContext>(surface, width, height);
    cairo_surface_destroy(surface);
    buffer_ = DrawContext::createMemory(width, height);
    XMapRaised(display, window_);
    XGrabPointer(display, window_, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, None, None, CurrentTime);
    XGrabKeyboard(display, window_, True, GrabModeAsync, GrabModeAsync, CurrentTime);
    paint();
    if (shown_)
        shown_(window_);

    system_.setInterceptor([this](XEvent& event) { return handle(event); });
    while (state_ == State::Running)
        if (system_.processEvents(0.05) < 0)
            state_ = State::Cancelled; // the loop cannot turn: nobody is there to finish the entry
    system_.setInterceptor({});
    XUngrabPointer(display, CurrentTime);
    XUngrabKeyboard(display, CurrentTime);
    // Both drawing contexts go before the window, since a Cairo surface must not outlive its
    // drawable. Clearing request_ afterwards lets the next run start.
    context_.reset();
    buffer_.reset();
    if (window_)
        XDestroyWindow(display, window_);
    window_ = 0;
    XFlush(display);
    request_ = nullptr;
    if (state_ != State::Confirmed)
        return false;
    // Reached only on confirmation, so a cancelled entry leaves the caller's text as it was. With
    // a limit of 8, a text of 12 bytes is cut to its first 8; a shorter one is kept whole.
    text = field_.text.substr(0, request.resultLimit);
    return true;
}

} // namespace zevo::platform

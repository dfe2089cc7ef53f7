/*
 * Runs a modal popup menu by turning the window system's loop until an answer is set. track opens
 * the outermost level, grabs the pointer and keyboard, and installs handle as interceptor, which
 * turns input into highlighting, sub-menus or a result. Levels, window contexts and memory buffers
 * are parallel vectors: open appends to each, closeFrom removes from each, and an index means the
 * same level in all of them. Entry rectangles are in screen coordinates, like the root coordinates
 * of the events; paint shifts them to the window.
 */
#include "platform/X11Menus.h"

#include "platform/DrawContext.h"
#include "platform/Fonts.h"
#include "platform/TextEncoding.h"
#include "platform/X11WindowSystem.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>

#include <algorithm>

namespace zevo::platform
{

namespace
{

constexpr ColorRef face = 0xF2F2F2;
constexpr ColorRef frame = 0x808080;
constexpr ColorRef ink = 0x000000;
constexpr ColorRef greyedInk = 0x9A9A9A;
constexpr ColorRef litFace = 0xFF9933; // blue behind the entry under the pointer
constexpr ColorRef highlightInk = 0xFFFFFF;
constexpr ColorRef rule = 0xC0C0C0;
constexpr int32_t markColumn = 22; // check marks left of the labels, arrows right of them
constexpr int32_t arrowColumn = 18;

std::shared_ptr<const ResolvedFont> menuFont()
{
    return resolveFont({"Verdana", 12, 400, false, true});
}

bool isPopup(const NativeMenu::Entry& entry)
{
    return entry.submenu != nullptr;
}

} // namespace

X11Menus::X11Menus(X11WindowSystem& system) : system_(system)
{
}

X11Menus::~X11Menus()
{
    closeFrom(0);
}

// The bounds check comes first so that callers can pass -1, for nothing highlighted or a miss by
// hit, without testing for it.
bool X11Menus::selectable(const Level& level, int32_t entry) const
{
    if (entry < 0 || size_t(entry) >= level.menu->entries().size())
        return false;
    const NativeMenu::Entry& e = level.menu->entries()[size_t(entry)];
    return !e.isSeparator && !e.disabled && !e.grayed;
}

void X11Menus::open(const NativeMenu& menu, NativePoint topLeft)
{
    Display* display = system_.display();
    const auto font = menuFont();
    // A label 100 pixels wide needs 22 + 100 + 18 + 4 = 144; narrower menus keep at least 80.
    // Three entries and a separator are 4 + 3 * 17 + 7 = 62 high.
    int32_t width = 80, height = 2 * margin;
    for (const NativeMenu::Entry& entry : menu.entries())
    {
        if (!entry.isSeparator && font)
            width = std::max(width, markColumn + font->lineWidth(ansiToUtf8(entry.text)) + arrowColumn + 2 * margin);
        height += entry.isSeparator ? separatorHeight : entryHeight;
    }
    // Kept on the screen, as the system keeps its menus.
    const int32_t screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int32_t screenHeight = DisplayHeight(display, DefaultScreen(display));
    // On a screen 1920 wide, a menu 144 wide asked for at 1900 moves to 1776. The outer max wins
    // when the menu is larger than the screen, so its top left corner stays visible.
    topLeft.x = std::max(0, std::min(topLeft.x, screenWidth - width));
    topLeft.y = std::max(0, std::min(topLeft.y, screenHeight - height));

    Level level;
    level.menu = &menu;
    level.bounds = {topLeft.x, topLeft.y, topLeft.x + width, topLeft.y + height};
    int32_t top = topLeft.y + margin;
    // Separators get a rectangle too, so that an index into these rectangles is also an index into
    // the menu's entries; hit, paint and the key handling rely on that.
    for (const NativeMenu::Entry& entry : menu.entries())
    {
        const int32_t h = entry.isSeparator ? separatorHeight : entryHeight;
        level.entries.push_back({topLeft.x + margin, top, topLeft.x + width - margin, top + h});
        top += h;
    }

    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.save_under = True;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
    level.window = XCreateWindow(display, DefaultRootWindow(display), topLeft.x, topLeft.y, unsigned(width),
                                 unsigned(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWSaveUnder | CWEventMask, &attributes);
    cairo_surface_t* surface = cairo_xlib_surface_create(display, level.window,
                                                         DefaultVisual(display, DefaultScreen(display)), width, height);
    contexts_.push_back(std::make_unique<DrawContext>(surface, width, height));
    cairo_surface_destroy(surface);
    buffers_.push_back(DrawContext::createMemory(width, height));
    levels_.push_back(level);
    XMapRaised(display, level.window);
    paint(levels_.size() - 1);
}

// Closes from the innermost level outwards until that many are left: 0 closes the whole menu,
// index + 1 keeps the level at index.
void X11Menus::closeFrom(size_t level)
{
    while (levels_.size() > level)
    {
        // The context goes before its window, because a Cairo surface must not outlive the
        // drawable it draws on.
        contexts_.pop_back();
        buffers_.pop_back();
        XDestroyWindow(system_.display(), levels_.back().window);
        levels_.pop_back();
    }
    if (system_.display())
        XFlush(system_.display());
}

void X11Menus::paint(size_t index)
{
    // Drawn in memory, as the editor's canvas draws, and copied to the window in one go.
    const Level& level = levels_[index];
    if (!buffers_[index])
        return;
    DrawContext& dc = *buffers_[index];
    const auto font = menuFont();
    const NativeRect all{0, 0, level.bounds.width(), level.bounds.height()};
    dc.fillRect(all, face);
    dc.frameRect(all, frame);
    dc.setBackgroundOpaque(false);
    const std::vector<NativeMenu::Entry>& entries = level.menu->entries();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const NativeMenu::Entry& entry = entries[i];
        const NativeRect r = level.entries[i].offsetBy(-level.bounds.left, -level.bounds.top);
        if (entry.isSeparator)
        {
            dc.fillRect({r.left + 4, r.top + 3, r.right - 4, r.top + 4}, rule);
            continue;
        }
        // The highlighted entry may be a separator or a disabled one, since highlight stores
        // whatever lies under the pointer; it is lit only when it can be chosen.
        const bool lit = int32_t(i) == level.highlighted && selectable(level, int32_t(i));
        const ColorRef color = !selectable(level, int32_t(i)) ? greyedInk : (lit ? highlightInk : ink);
        if (lit)
            dc.fillRect(r, litFace);
        dc.selectPen(color);
        dc.selectBrush(color);
        if (entry.checked && entry.radioCheck)
            dc.ellipse({r.left + 7, r.top + 5, r.left + 14, r.top + 12});
        else if (entry.checked)
        {
            dc.moveTo({r.left + 7, r.top + 8});
            dc.lineTo({r.left + 10, r.top + 11});
            dc.lineTo({r.left + 15, r.top + 5});
        }
        // The arrow is four columns, each one pixel wide and centred on the same row, 7, 5, 3 and
        // 1 pixels high, so it narrows to the right.
        if (isPopup(entry))
            for (int32_t k = 0; k < 4; ++k) // a small arrow
                dc.fillRect({r.right - 10 + k, r.top + 5 + k, r.right - 9 + k, r.top + 12 - k}, color);
        if (font)
        {
            dc.setTextColor(color);
            const int32_t top = r.top + (r.height() - font->height()) / 2;
            dc.drawText(*font, ansiToUtf8(entry.text), {r.left + markColumn, top, r.right - arrowColumn, r.bottom},
                        TextAlign::Left);
        }
    }
    contexts_[index]->copyFrom(dc, all, {0, 0});
    contexts_[index]->flush();
    XFlush(system_.display());
}

std::pair<int32_t, int32_t> X11Menus::hit(NativePoint screen) const
{
    // The innermost level lies on top.
    for (size_t i = levels_.size(); i-- > 0;)
    {
        const Level& level = levels_[i];
        const NativeRect& b = level.bounds;
        if (screen.x < b.left || screen.x >= b.right || screen.y < b.top || screen.y >= b.bottom)
            continue;
        for (size_t e = 0; e < level.entries.size(); ++e)
        {
            const NativeRect& r = level.entries[e];
            if (screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom)
                return {int32_t(i), int32_t(e)};
        }
        // On a level's margin but on no entry: the level is still reported, so a press there does
        // not dismiss the menu.
        return {int32_t(i), -1};
    }
    return {-1, -1};
}

// Runs on each pointer motion over an entry, so repainting, closing and notifying happen only when
// the entry changes. The last part runs even without a change: a sub-menu closed by Left, or one
// whose entry was reached with the arrow keys, opens once the pointer moves over that entry.
void X11Menus::highlight(size_t index, int32_t entry)
{
    // The deeper levels stay open only while their entry stays lit.
    const bool changed = levels_[index].highlighted != entry;
    if (changed)
    {
        levels_[index].highlighted = entry;
        paint(index);
        closeFrom(index + 1);
    }
    if (!selectable(levels_[index], entry))
        return;
    const NativeMenu::Entry& chosen = levels_[index].menu->entries()[size_t(entry)];
    if (changed && chosen.commandId != 0)
        levels_.front().menu->notifyHighlight(chosen.commandId);
    if (isPopup(chosen) && levels_.size() == index + 1)
    {
        // The sub-menu overlaps its parent by 2 pixels, and starting margin higher puts its first
        // entry level with the parent entry, unless open moves it to fit the screen.
        const NativeRect& at = levels_[index].entries[size_t(entry)];
        open(*chosen.submenu, {levels_[index].bounds.right - 2, at.top - margin});
    }
}

// Moves the highlight of the innermost level, wrapping at both ends and passing over entries that
// cannot be chosen. The loop makes at most count tries, so it also ends in a menu with nothing to
// choose.
void X11Menus::step(int32_t direction)
{
    Level& level = levels_.back();
    const auto count = int32_t(level.entries.size());
    if (count == 0)
        return;
    int32_t entry = level.highlighted;
    for (int32_t tries = 0; tries < count; ++tries)
    {
        // With nothing highlighted (-1) and 5 entries, up gives (5 - 1 + 5) % 5 = 4, the last, and
        // down gives (-1 + 1 + 5) % 5 = 0, the first. Adding count keeps the remainder from going
        // negative.
        entry = ((entry < 0 && direction < 0 ? count : entry) + direction + count) % count;
        if (selectable(level, entry))
            break;
    }
    level.highlighted = entry;
    paint(levels_.size() - 1);
}

void X11Menus::finish(uint32_t result)
{
    // Gone the moment it answers: the same turn of the loop still runs the window timers, and the
    // editor's idle must not find an answered menu open, holding the pointer and the keyboard.
    done_ = true;
    result_ = result;
    close();
}

// Runs twice for an answered menu, from finish and again at the end of track; the second time
// there is no grab and no level left. The call in track matters when the loop stops without an
// answer.
void X11Menus::close()
{
    XUngrabPointer(system_.display(), CurrentTime);
    XUngrabKeyboard(system_.display(), CurrentTime);
    closeFrom(0);
}

bool X11Menus::handle(XEvent& event)
{
    // Until track() returns, the input that was still on its way to the menu goes nowhere.
    if (done_)
        return event.type == MotionNotify || event.type == ButtonPress || event.type == ButtonRelease ||
               event.type == KeyPress || event.type == KeyRelease || event.type == EnterNotify ||
               event.type == LeaveNotify;
    for (size_t i = 0; i < levels_.size(); ++i)
        if (event.type == Expose && event.xexpose.window == levels_[i].window)
        {
            // The count tells how many more exposures of this window follow; painting on the last
            // one is enough because paint redraws the whole level.
            if (event.xexpose.count == 0)
                paint(i);
            return true;
        }
    switch (event.type)
    {
    case MotionNotify:
    {
        const auto [level, entry] = hit({event.xmotion.x_root, event.xmotion.y_root});
        if (level >= 0 && entry >= 0)
            highlight(size_t(level), entry);
        return true;
    }
    case ButtonPress:
        // A press outside every level dismisses the menu.
        if (hit({event.xbutton.x_root, event.xbutton.y_root}).first < 0)
            finish(0);
        return true;
    case ButtonRelease:
    {
        // The release of the press that opened the menu may fall anywhere; only one on an entry counts.
        const auto [level, entry] = hit({event.xbutton.x_root, event.xbutton.y_root});
        if (level >= 0 && selectable(levels_[size_t(level)], entry))
        {
            const NativeMenu::Entry& chosen = levels_[size_t(level)].menu->entries()[size_t(entry)];
            if (!isPopup(chosen))
                finish(chosen.commandId);
        }
        return true;
    }
    case KeyPress:
    {
        const KeySym key = XLookupKeysym(&event.xkey, 0);
        Level& last = levels_.back();
        if (key == XK_Escape)
            levels_.size() > 1 ? closeFrom(levels_.size() - 1) : finish(0);
        else if (key == XK_Up || key == XK_Down)
            step(key == XK_Up ? -1 : 1);
        else if (key == XK_Left && levels_.size() > 1)
            closeFrom(levels_.size() - 1);
        else if ((key == XK_Right || key == XK_Return || key == XK_KP_Enter) && selectable(last, last.highlighted))
        {
            const NativeMenu::Entry& chosen = last.menu->entries()[size_t(last.highlighted)];
            if (isPopup(chosen))
            {
                const NativeRect& at = last.entries[size_t(last.highlighted)];
                open(*chosen.submenu, {last.bounds.right - 2, at.top - margin});
            }
            else if (key != XK_Right)
                finish(chosen.commandId);
        }
        return true;
    }
    default:
        // The menu holds the pointer and the keyboard; everything else goes on as usual.
        return event.type == KeyRelease || event.type == EnterNotify || event.type == LeaveNotify;
    }
}

uint32_t X11Menus::track(const NativeMenu& menu, NativePoint screenPoint, WindowHandle)
{
    Display* display = system_.display();
    // A menu while a menu is open (from the editor's idle) cannot be answered: dismissed.
    if (!display || tracking_)
        return 0;
    tracking_ = true;
    done_ = false;
    result_ = 0;
    open(menu, screenPoint);
    // The grabs sit on the outermost window, which stays open until the menu is answered. X ends a
    // grab when its window goes, so the window of a sub-menu would not do.
    const ::Window grab = levels_.front().window;
    // Owner events is True, so events over the menu's other windows are reported relative to
    // those; handle therefore reads only root coordinates.
    XGrabPointer(display, grab, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, None, None, CurrentTime);
    XGrabKeyboard(display, grab, True, GrabModeAsync, GrabModeAsync, CurrentTime);
    system_.setInterceptor([this](XEvent& event) { return handle(event); });
    while (!done_)
        if (system_.processEvents(0.05) < 0)
            break;
    system_.setInterceptor({});
    close();
    tracking_ = false;
    return result_;
}

} // namespace zevo::platform

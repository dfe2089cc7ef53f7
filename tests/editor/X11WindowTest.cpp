// The editor's window on a real X server: an Xvfb the test starts on a display number of its own (the
// test is skipped, saying why, only when Xvfb cannot start). The window opens as the child of a host
// window, receives clicks, wheel turns and keys made by xdotool (through the X test extension, as a
// user's would arrive; sent events when xdotool is missing) through the translation table, repaints
// the region that was exposed, and shows exactly what the headless window shows for the same drawing.

#include "editor/Canvas.h"
#include "editor/PopupMenu.h"
#include "editor/Window.h"
#include "editor/WindowOwner.h"
#include "foundation/Radio.h"
#include "foundation/System.h"
#include "platform/Clock.h"
#include "platform/HeadlessWindowSystem.h"
#include "platform/X11Menus.h"
#include "platform/X11WindowSystem.h"
#include "tests/editor/TestImages.h"
#include "tests/support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace
{

using zevo::Canvas;
using zevo::Color;
using zevo::Font;
using zevo::Point;
using zevo::Rect;
using zevo::platform::X11WindowSystem;
using zevo::test::VirtualDisplay;

// The editor's part: dirty rectangles queued by the window, repainted at idle through a canvas.
class PaintingOwner : public zevo::Radio, public zevo::WindowOwner
{
public:
    std::function<void(Canvas&)> scene;
    Canvas* canvas = nullptr;
    std::vector<Rect> dirty;
    std::vector<Rect> painted;
    std::vector<int32_t> ids;
    std::vector<int64_t> values;

    std::function<void()> onIdle;
    int32_t idles = 0;

    Radio* getWindowListener() override { return this; }
    void addDirtyRect(const Rect& rect) override { dirty.push_back(rect); }
    void idle() override
    {
        ++idles;
        if (onIdle)
            onIdle();
        if (dirty.empty() || !canvas)
            return;
        Rect area;
        for (const Rect& r : dirty)
            area = area.unionWith(r);
        dirty.clear();
        canvas->beginPaint(area, true);
        scene(*canvas);
        canvas->endPaint();
        canvas->flush();
        painted.push_back(area);
    }
    bool receive(zevo::Message& message) override
    {
        if (const auto* window = message.as<zevo::WindowMessage>())
        {
            ids.push_back(window->getId());
            values.push_back(window->getValue().asInt64());
        }
        return true;
    }
    size_t count(int32_t id) const { return size_t(std::count(ids.begin(), ids.end(), id)); }
};

// A panel: background image, knob frames, text.
void drawPanel(Canvas& canvas, const Color& tint)
{
    static const auto background = zevo::test::makeBackground(240, 160);
    static const auto knob = zevo::test::makeKnobStrip(32, 5);
    canvas.drawBitmap(*background, background->getImageRect(), background->getImageRect());
    canvas.setBrushColor(tint);
    canvas.fillRect(Rect(4, 4, 40, 12));
    for (uint32_t i = 0; i < 5; ++i)
        canvas.drawBitmap(*knob, knob->getFrame(i), Rect(10 + 44 * int32_t(i), 40, 32, 32));
    canvas.setFont(Font("Verdana", 11, 0, 3, 9, 0));
    canvas.setTextColor(Color::white);
    canvas.drawText("Vantrel Limiter", Rect(0, 100, 240, 130), Font::alignCentre | Font::alignMiddle);
}

class X11WindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        zevo::System::setProductNames("Kelto", "Vantrel Limiter");
        if (!display.failure().empty())
            GTEST_SKIP() << "no X server for the visible window test: " << display.failure();
        x11.emplace(display.name().c_str());
        ASSERT_TRUE(x11->isOpen()) << "cannot open display " << display.name();
        zevo::platform::setWindowSystem(&*x11);
        Display* d = x11->display();
        host = XCreateSimpleWindow(d, DefaultRootWindow(d), 50, 40, 300, 220, 0, 0, 0x202020);
        XSelectInput(d, host, StructureNotifyMask);
        XMapWindow(d, host);
        ASSERT_TRUE(waitFor([&] { return viewable(host); })) << "the host window never showed";
    }
    void TearDown() override { zevo::platform::setWindowSystem(nullptr); }

    bool viewable(::Window window)
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(x11->display(), window, &attributes) && attributes.map_state == IsViewable;
    }

    // Turns the GUI loop until the condition holds (at most a few seconds).
    bool waitFor(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            x11->processEvents(0.02);
        }
        return true;
    }

    // The window's pixels as 0xRRGGBB, read back from the server.
    std::vector<uint32_t> screenshot(::Window window, int width, int height)
    {
        XSync(x11->display(), False);
        XImage* image = XGetImage(x11->display(), window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
        XDestroyImage(image);
        return pixels;
    }

    // Clicks, wheel and keys as a user makes them (xdotool), or as sent events when it is missing.
    void user(const std::string& actions, ::Window target, Point at)
    {
        if (std::system("command -v xdotool >/dev/null 2>&1") == 0)
        {
            int x = 0, y = 0;
            ::Window child = 0;
            XTranslateCoordinates(x11->display(), target, DefaultRootWindow(x11->display()), at.x, at.y, &x, &y,
                                  &child);
            const std::string command = "DISPLAY=" + display.name() + " xdotool mousemove " +
                                        std::to_string(x) + " " + std::to_string(y) + " " + actions;
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            return;
        }
        sendEvents(actions, target, at);
    }

    // The pointer to a point of the screen, with a click of the left button or without.
    void pointer(const zevo::platform::NativeRect& entry, bool click, ::Window target)
    {
        const Point centre((entry.left + entry.right) / 2, (entry.top + entry.bottom) / 2);
        if (std::system("command -v xdotool >/dev/null 2>&1") == 0)
        {
            const std::string command = "DISPLAY=" + display.name() + " xdotool mousemove " +
                                        std::to_string(centre.x) + " " + std::to_string(centre.y) +
                                        (click ? " click 1" : "");
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            XSync(x11->display(), False); // what it made is in our queue before the caller goes on
            return;
        }
        // Sent events carry the screen point the menu reads.
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(x11->display(), DefaultRootWindow(x11->display()), target, centre.x, centre.y, &x, &y,
                              &child);
        sendEvents(click ? "click 1" : "", target, Point(x, y), centre);
    }

    void sendEvents(const std::string& actions, ::Window target, Point at, std::optional<Point> screen = {})
    {
        Display* d = x11->display();
        const Point root = screen.value_or(at);
        auto button = [&](int type, unsigned int number)
        {
            XEvent event{};
            event.xbutton = {type, 0, True, d, target, DefaultRootWindow(d), 0, CurrentTime, at.x, at.y,
                             root.x, root.y, 0, number, True};
            XSendEvent(d, target, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        };
        XEvent motion{};
        motion.xmotion = {MotionNotify, 0, True, d, target, DefaultRootWindow(d), 0, CurrentTime, at.x, at.y,
                          root.x, root.y, 0, NotifyNormal, True};
        XSendEvent(d, target, False, PointerMotionMask, &motion);
        for (size_t found = actions.find("click "); found != std::string::npos;
             found = actions.find("click ", found + 1))
        {
            const unsigned int number = unsigned(actions[found + 6] - '0');
            button(ButtonPress, number);
            button(ButtonRelease, number);
        }
        if (actions.find("key") != std::string::npos)
        {
            XEvent event{};
            const KeySym symbol = actions.find("Escape") != std::string::npos ? XK_Escape : XK_a;
            event.xkey = {KeyPress, 0, True, d, target, DefaultRootWindow(d), 0, CurrentTime, at.x, at.y, root.x,
                          root.y, 0, XKeysymToKeycode(d, symbol), True};
            XSendEvent(d, target, False, KeyPressMask, &event);
        }
        XSync(d, False); // back in our queue before the caller goes on
    }

    VirtualDisplay display;
    std::optional<X11WindowSystem> x11;
    ::Window host = 0;
};

TEST_F(X11WindowTest, AChildOfTheHostWindowThatShowsWhatTheHeadlessWindowShows)
{
    PaintingOwner owner;
    Color tint = Color::red;
    owner.scene = [&](Canvas& canvas) { drawPanel(canvas, tint); };
    zevo::Window window(X11WindowSystem::toHandle(host), Rect(20, 30, 240, 160), &owner);
    ASSERT_NE(window.getHandle(), nullptr);
    const ::Window child = X11WindowSystem::toWindowId(window.getHandle());
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(x11->display(), child, &root, &parent, &children, &count);
    XFree(children);
    EXPECT_EQ(parent, host);

    Canvas canvas(Rect(20, 30, 240, 160));
    canvas.attachWindow(&window);
    owner.canvas = &canvas;
    // The server's first expose queues the whole window; the window timer's idle paints it.
    ASSERT_TRUE(waitFor([&] { return !owner.dirty.empty(); })) << "no expose arrived";
    zevo::platform::windowTimers().set(window.getHandle(), 275, 50);
    ASSERT_TRUE(waitFor([&] { return !owner.painted.empty(); })) << "the timer never ran the idle";
    EXPECT_EQ(owner.painted.front(), Rect(0, 0, 240, 160));

    // The same drawing without a display.
    zevo::test::TestSurface headless(240, 160);
    headless.canvas.beginPaint(Rect(0, 0, 240, 160), true);
    drawPanel(headless.canvas, tint);
    headless.canvas.endPaint();
    std::vector<uint32_t> expected;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 240; ++x)
            expected.push_back(headless.pixel(x, y));
    EXPECT_EQ(screenshot(child, 240, 160), expected);

    // An exposed region is repainted, and only it.
    tint = Color::blue;
    XClearArea(x11->display(), child, 10, 5, 20, 10, True);
    ASSERT_TRUE(waitFor([&] { return owner.painted.size() >= 2; }));
    EXPECT_EQ(owner.painted.back(), Rect(10, 5, 20, 10));
    const std::vector<uint32_t> after = screenshot(child, 240, 160);
    EXPECT_EQ(after[size_t(8 * 240 + 12)], 0x0000FFu); // inside: the new drawing
    EXPECT_EQ(after[size_t(8 * 240 + 6)], 0xFF0000u);  // outside: as it was
    zevo::platform::windowTimers().kill(window.getHandle(), 275);
}

TEST_F(X11WindowTest, ClicksWheelAndKeysPassTheTranslationTable)
{
    PaintingOwner owner;
    zevo::Window window(X11WindowSystem::toHandle(host), Rect(20, 30, 240, 160), &owner);
    const ::Window child = X11WindowSystem::toWindowId(window.getHandle());
    ASSERT_TRUE(waitFor([&] { return viewable(child); }));
    zevo::platform::NativeWindow& native = *window.getNative();

    user("click 1", child, Point(40, 50));
    ASSERT_TRUE(waitFor([&] { return owner.count(3002) == 1; }));
    EXPECT_EQ(owner.count(3000), 1u);
    EXPECT_FALSE(native.hasCapture()); // taken on the press, given back on the release
    EXPECT_TRUE(waitFor([&] { return window.hasFocus(); }));

    user("click 3", child, Point(40, 50));
    ASSERT_TRUE(waitFor([&] { return owner.count(3005) == 1; }));
    EXPECT_EQ(owner.count(3003), 1u);

    user("click 4 click 5", child, Point(40, 50));
    ASSERT_TRUE(waitFor([&] { return owner.count(3011) >= 1; }));
    waitFor([&] { return owner.count(3011) == 2; });
    const auto wheel = std::find(owner.ids.begin(), owner.ids.end(), 3011) - owner.ids.begin();
    EXPECT_EQ(owner.values[size_t(wheel)], 120);
    bool wheelPassedOn = false;
    for (const auto& event : native.passedOn())
        wheelPassedOn = wheelPassedOn || event.kind == zevo::platform::WindowEvent::Kind::Wheel;
    EXPECT_TRUE(wheelPassedOn); // and on to the host's window

    user("key a", child, Point(40, 50));
    EXPECT_TRUE(waitFor(
        [&]
        {
            for (const auto& event : native.passedOn())
                if (event.kind == zevo::platform::WindowEvent::Kind::KeyDown && event.key == XK_a)
                    return true;
            return false;
        }))
        << "the key did not reach the window's default handling";
    EXPECT_GE(owner.count(3006), 1u); // the pointer's moves

    // Two quick presses of the left button: the second is a double click.
    if (std::system("command -v xdotool >/dev/null 2>&1") == 0)
    {
        owner.ids.clear();
        user("click --repeat 2 --delay 80 1", child, Point(60, 50));
        ASSERT_TRUE(waitFor([&] { return owner.count(3002) == 2; }));
        std::vector<int32_t> presses;
        for (int32_t id : owner.ids)
            if (id >= 3000 && id <= 3002)
                presses.push_back(id);
        EXPECT_EQ(presses, (std::vector<int32_t>{3000, 3002, 3001, 3002}));
    }
}

TEST_F(X11WindowTest, ADrawnMenuPicksAnEntryWhileTheEditorIdles)
{
    using Item = zevo::PopupMenu::Item;
    PaintingOwner owner;
    zevo::Window window(X11WindowSystem::toHandle(host), Rect(20, 30, 240, 160), &owner);
    const ::Window child = X11WindowSystem::toWindowId(window.getHandle());
    ASSERT_TRUE(waitFor([&] { return viewable(child); }));
    zevo::platform::X11Menus menus(*x11);
    zevo::platform::setPopupMenus(&menus);
    zevo::platform::windowTimers().set(window.getHandle(), 275, 50);

    zevo::Radio target;
    zevo::PopupMenu menu(1);
    menu.addItem(Item(&target, 1004, "Show tooltips", Item::flagChecked));
    zevo::PopupMenu* modes = menu.addSubmenu(Item(&target, 0, "Knob mode", 0));
    modes->addItem(Item(&target, 0, "Linear", Item::flagRadio | Item::flagChecked));
    modes->addItem(Item(&target, 1, "Circular", Item::flagRadio));
    menu.addSeparator();
    menu.addItem(Item(&target, 1008, "Send crash report", Item::flagDisabled));

    // The editor's idle goes on while the menu is open: it moves the pointer onto "Knob mode", looks at
    // the lit entry, then clicks "Circular" in the sub-menu.
    uint32_t lit = 0;
    owner.onIdle = [&]
    {
        const auto& levels = menus.levels();
        if (levels.size() == 1 && levels[0].highlighted != 1)
            pointer(levels[0].entries[1], false, levels[0].window);
        else if (levels.size() == 2)
        {
            XImage* image = XGetImage(x11->display(), levels[0].window, 10, levels[0].entries[1].top -
                                      levels[0].bounds.top + 8, 1, 1, AllPlanes, ZPixmap);
            lit = uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF;
            XDestroyImage(image);
            pointer(levels[1].entries[1], true, levels[1].window);
        }
    };
    const int32_t idlesBefore = owner.idles;
    Item* picked = menu.show(&window, Point(30, 40), 0, true);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->text, "Circular");
    EXPECT_EQ(modes->getItem(1)->flags, Item::flagRadio | Item::flagChecked);
    EXPECT_EQ(modes->getItem(0)->flags, Item::flagRadio);
    EXPECT_EQ(lit, 0x3399FFu); // the entry under the pointer was drawn lit
    EXPECT_GE(owner.idles - idlesBefore, 2);
    EXPECT_TRUE(menus.levels().empty());

    // Escape and a press outside dismiss it; a disabled entry cannot be picked.
    const std::vector<std::function<void()>> dismissals = {
        [&] { sendEvents("key Escape", menus.levels()[0].window, Point(5, 5)); },
        [&]
        {
            const auto& level = menus.levels()[0];
            pointer({level.bounds.right + 20, level.bounds.bottom + 20, level.bounds.right + 21,
                     level.bounds.bottom + 21},
                    true, level.window);
        },
    };
    for (const auto& dismiss : dismissals)
    {
        owner.onIdle = [&]
        {
            if (!menus.levels().empty())
                dismiss();
        };
        EXPECT_EQ(menu.show(&window, Point(30, 40), 0, true), nullptr);
    }
    int32_t clicks = 0;
    owner.onIdle = [&]
    {
        if (menus.levels().empty())
            return;
        if (clicks++ == 0)
            pointer(menus.levels()[0].entries[3], true, menus.levels()[0].window); // disabled: nothing
        else
            sendEvents("key Escape", menus.levels()[0].window, Point(5, 5));
    };
    EXPECT_EQ(menu.show(&window, Point(30, 40), 0, true), nullptr);
    EXPECT_EQ(clicks, 2);
    zevo::platform::setPopupMenus(nullptr);
    zevo::platform::windowTimers().kill(window.getHandle(), 275);
}

// The turn of the GUI loop that takes a menu's answer goes on to the window timers that are due: by
// then the menu is gone, so the editor's idle never finds an answered menu still open.
TEST_F(X11WindowTest, TheIdleThatFollowsAMenusAnswerFindsTheMenuClosed)
{
    using Item = zevo::PopupMenu::Item;
    zevo::platform::ManualClock clock(100.0);
    zevo::platform::setTimeSource(&clock);
    PaintingOwner owner;
    zevo::Window window(X11WindowSystem::toHandle(host), Rect(20, 30, 240, 160), &owner);
    const ::Window child = X11WindowSystem::toWindowId(window.getHandle());
    ASSERT_TRUE(waitFor([&] { return viewable(child); }));
    zevo::platform::X11Menus menus(*x11);
    zevo::platform::setPopupMenus(&menus);
    zevo::platform::windowTimers().set(window.getHandle(), 275, 50);

    zevo::Radio target;
    zevo::PopupMenu menu(1);
    menu.addItem(Item(&target, 1004, "Show tooltips", 0));
    struct Case
    {
        const char* what;
        std::function<void(const zevo::platform::X11Menus::Level&)> answer;
        const char* picked;
    };
    const Case cases[] = {
        {"Escape", [&](const auto& level) { sendEvents("key Escape", level.window, Point(5, 5)); }, nullptr},
        {"a click on the entry", [&](const auto& level) { pointer(level.entries[0], true, level.window); },
         "Show tooltips"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        int32_t idlesWithTheMenuOpen = 0;
        owner.onIdle = [&]
        {
            if (menus.levels().empty())
                return;
            ++idlesWithTheMenuOpen;
            c.answer(menus.levels()[0]);
            clock.advance(0.05); // the next tick falls in the turn that takes the answer
        };
        clock.advance(0.05);
        Item* picked = menu.show(&window, Point(30, 40), 0, true);
        EXPECT_EQ(picked ? picked->text : "(none)", c.picked ? c.picked : "(none)");
        EXPECT_EQ(idlesWithTheMenuOpen, 1);
    }
    zevo::platform::setPopupMenus(nullptr);
    zevo::platform::windowTimers().kill(window.getHandle(), 275);
    zevo::platform::setTimeSource(nullptr);
}

} // namespace

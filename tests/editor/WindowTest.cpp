/*
 * Drives editor windows on a headless window system and checks what reaches their owner. A test
 * makes native events, the window turns them into numbered messages, dirty rectangles or idle
 * calls, and the recording owner keeps these for the assertions. The window finds its owner
 * through its user data, so clearing that sends the same events to the default handling instead.
 * Time moves only when a test advances the clock, which decides double clicks and timer ticks.
 */
#include "editor/Window.h"

#include "editor/WindowOwner.h"
#include "foundation/Radio.h"
#include "foundation/System.h"
#include "platform/Clock.h"
#include "platform/HeadlessWindowSystem.h"
#include "platform/Input.h"
#include "tests/editor/HeadlessWindowTest.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{

using namespace zevo;
using namespace zevo::test;
using platform::HeadlessWindow;
using platform::WindowEvent;
using Kind = platform::WindowEvent::Kind;

// An owner that keeps what its window hands it.
class RecordingOwner : public Radio, public WindowOwner
{
public:
    // Copies of a message's fields, taken during delivery so that a test can read them after
    // receive has returned.
    struct Received
    {
        int32_t id;
        Point point;
        int64_t value;
        int32_t button;
        bool fromThisEditor;
    };

    Radio* getWindowListener() override { return this; }
    void addDirtyRect(const Rect& rect) override { dirty.push_back(rect); }
    void idle() override { ++idles; }
    bool receive(Message& message) override
    {
        // A message of another type leaves no record but gets the same answer, true.
        if (const auto* window = message.as<WindowMessage>())
            received.push_back({window->getId(), window->getPoint(), window->getValue().asInt64(),
                                window->getButton(), window->getEditor() == this});
        return true;
    }
    std::vector<int32_t> ids() const
    {
        std::vector<int32_t> out;
        for (const Received& r : received)
            out.push_back(r.id);
        return out;
    }

    std::vector<Received> received;
    std::vector<Rect> dirty;
    int32_t idles = 0;
};

class WindowTest : public HeadlessWindowTest
{
protected:
    // Needs a window that was opened on the headless system: the result of the cast is
    // dereferenced unchecked.
    HeadlessWindow& native(const Window& window) { return *dynamic_cast<HeadlessWindow*>(window.getNative()); }

    // Belongs to the fixture, so it outlives the windows, which are locals of the test bodies.
    RecordingOwner owner;
};

TEST_F(WindowTest, AChildWindowOverItsBoundsWithItsOwnerInTheUserData)
{
    Window window(&host_, Rect(10, 20, 300, 200), &owner);
    ASSERT_NE(window.getHandle(), nullptr);
    EXPECT_EQ(window.getParentHandle(), &host_);
    EXPECT_EQ(window.getUserData(), &owner);
    EXPECT_EQ(window.getBounds(), Rect(10, 20, 300, 200));
    ASSERT_NE(window.getDC(), nullptr);
    EXPECT_EQ(native(window).image()->width(), 300);
    EXPECT_TRUE(native(window).isTrackingLeave());
    // Shown at once: the whole window waits for the owner's next repaint.
    EXPECT_EQ(owner.dirty, std::vector<Rect>{Rect(0, 0, 300, 200)});
    EXPECT_EQ(platform::cursorShape(), platform::CursorShape::Arrow);

    // A window that was never opened answers with null handles and an empty rectangle.
    Window none;
    EXPECT_EQ(none.getHandle(), nullptr);
    EXPECT_EQ(none.getDC(), nullptr);
    EXPECT_EQ(none.getClientRectOnScreen(), Rect());
}

TEST_F(WindowTest, TheTranslationTable)
{
    // One row per native event. An empty capture leaves the capture unchecked, because that event
    // does not decide it.
    struct Case
    {
        const char* what;
        WindowEvent event;
        std::vector<int32_t> ids; // dispatched
        int64_t result;
        bool passedOn;            // reached the default procedure
        std::optional<bool> capture; // afterwards, when the event decides it
    };
    auto at = [](Kind kind, int32_t x, int32_t y)
    {
        WindowEvent event(kind);
        event.point = {x, y};
        return event;
    };
    const Case cases[] = {
        {"left press", at(Kind::LeftDown, 5, 6), {3000}, 0, false, true},
        {"left double click", at(Kind::LeftDoubleClick, 5, 6), {3001}, 0, false, true},
        {"left release", at(Kind::LeftUp, 5, 6), {3002}, 0, false, false},
        {"right press", at(Kind::RightDown, 5, 6), {3003}, 0, false, true},
        {"right double click", at(Kind::RightDoubleClick, 5, 6), {3004}, 0, false, true},
        {"right release", at(Kind::RightUp, 5, 6), {3005}, 0, false, false},
        {"move", at(Kind::MouseMove, 5, 6), {3006}, 0, false, {}},
        {"focus gained", Kind::FocusGained, {3007}, 0, false, {}},
        {"focus lost", Kind::FocusLost, {3008}, 0, false, {}},
        {"mouse gone", Kind::MouseLeave, {3008}, 0, false, {}},
        {"measure item", Kind::MeasureItem, {3016}, 0, false, {}},
        {"draw item", Kind::DrawItem, {3017}, 0, false, {}},
        {"erase", Kind::EraseBackground, {}, 1, false, {}},
        {"set cursor", Kind::SetCursor, {}, 1, false, {}},
        {"activate", Kind::Activate, {}, 0, false, {}},
        {"capture changed", Kind::CaptureChanged, {}, 0, false, {}},
        {"timer", Kind::Timer, {}, 0, false, {}},
        {"key", Kind::KeyDown, {}, 0, true, {}},
        {"dropped files", Kind::DropFiles, {}, 0, true, {}},
        {"painting with nothing to paint", Kind::Paint, {}, 0, true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingOwner recorder;
        Window window(&host_, Rect(0, 0, 50, 40), &recorder);
        HeadlessWindow& w = native(window);
        // Opening marks the whole window for repainting; without this the paint row would have
        // something to paint and would not be passed on.
        w.validate();
        w.focusIn(); // a press on a window without the focus would bring 3007 first
        // Drops the 3007 that focusIn brought, so the ids compared below come from the injected
        // event alone.
        recorder.received.clear();
        // A release row expects no capture afterwards, which would prove nothing unless the window
        // held the capture before.
        if (c.capture && !*c.capture)
            w.setCapture();
        EXPECT_EQ(w.inject(c.event), c.result);
        EXPECT_EQ(recorder.ids(), c.ids);
        // The window is new for each row, so the count starts at zero and the steps above must not
        // pass anything on themselves.
        EXPECT_EQ(w.passedOn().size(), c.passedOn ? 1u : 0u);
        if (c.capture)
        {
            EXPECT_EQ(w.hasCapture(), *c.capture);
        }
        if (!c.ids.empty())
        {
            EXPECT_TRUE(recorder.received[0].fromThisEditor);
            // Ids 3000 to 3002 carry button 1, ids 3003 to 3005 carry 4, and the others 0. A right
            // release, 3005, therefore expects 4.
            const int32_t button = c.ids[0] <= 3002 ? 1 : (c.ids[0] <= 3005 ? 4 : 0);
            EXPECT_EQ(recorder.received[0].button, button);
        }
        if (c.ids == std::vector<int32_t>{3000} || c.ids == std::vector<int32_t>{3006})
        {
            EXPECT_EQ(recorder.received[0].point, Point(5, 6));
        }
        // The timer row dispatches no message; its one effect is a single idle call.
        EXPECT_EQ(recorder.idles, c.event.kind == Kind::Timer ? 1 : 0);
    }
}

TEST_F(WindowTest, PressesTakeTheFocusAndDoubleClicksAreTold)
{
    Window window(&host_, Rect(0, 0, 80, 60), &owner);
    HeadlessWindow& w = native(window);
    EXPECT_FALSE(window.hasFocus());
    // The window has no focus yet, so this press brings 3007 before its 3000.
    w.press(1, {10, 10});
    EXPECT_TRUE(window.hasFocus());
    w.release(1, {10, 10});
    clock_.advance(0.3);
    w.press(1, {13, 12}); // within 500 ms and 4 pixels
    w.release(1, {13, 12});
    clock_.advance(0.3);
    // Only 0.3 s later and at the same point, so time and distance alone would make it another
    // double click; it still has to count as 3000.
    w.press(1, {13, 12}); // the press after a double click starts afresh
    clock_.advance(0.6);
    w.press(1, {13, 12}); // too late
    clock_.advance(0.1);
    // Five pixels from the last press at x 13, one more than the limit, though only 0.1 s later.
    w.press(1, {18, 12}); // too far
    clock_.advance(0.1);
    w.press(3, {18, 12}); // another button
    clock_.advance(0.1);
    // Same button and point after 0.1 s, so the right button gets its own double click, 3004.
    w.press(3, {18, 12});
    EXPECT_EQ(owner.ids(), (std::vector<int32_t>{3007, 3000, 3002, 3001, 3002, 3000, 3000, 3000, 3003, 3004}));

    // The focus on the host's window counts as the editor's.
    system_.setFocusedWindow(&host_);
    EXPECT_TRUE(window.hasFocus());
}

TEST_F(WindowTest, PaintingOnlyQueuesTheUpdateRectangle)
{
    Window window(&host_, Rect(0, 0, 80, 60), &owner);
    // Forgets the whole-window rectangle that opening queued.
    owner.dirty.clear();
    HeadlessWindow& w = native(window);
    // The native rectangle holds edges: {10, 10, 20, 30} is 10 wide and 20 high. A Rect from two
    // points reads the same way, while a Rect from four numbers takes x, y, width and height.
    EXPECT_EQ(w.expose({10, 10, 20, 30}), 1);
    EXPECT_EQ(owner.dirty, std::vector<Rect>{Rect(Point(10, 10), Point(20, 30))});
    EXPECT_TRUE(w.updateRect().isEmpty()); // validated
    EXPECT_TRUE(w.passedOn().empty());
    // Nothing drawn before the owner's idle: the window's pixels are as they were.
    w.image()->beginAccess();
    // Pixel (15, 15) lies inside the exposed area, and a pixel takes four bytes, hence the offset
    // of 60.
    EXPECT_EQ(w.image()->row(15)[15 * 4], 0);
}

TEST_F(WindowTest, TheWheelInScreenCoordinatesAndOnToTheParent)
{
    system_.setScreenOrigin(&host_, {100, 50});
    Window window(&host_, Rect(10, 20, 80, 60), &owner);
    HeadlessWindow& w = native(window);
    w.wheel({5, 6}, 1);
    w.wheel({5, 6}, -1);
    ASSERT_EQ(owner.received.size(), 2u);
    EXPECT_EQ(owner.received[0].id, 3011);
    // Host origin plus window position plus local point: 100 + 10 + 5 = 115 and 50 + 20 + 6 = 76.
    EXPECT_EQ(owner.received[0].point, Point(115, 76));
    EXPECT_EQ(owner.received[0].value, 120); // high word 0
    EXPECT_EQ(owner.received[1].value, -120); // high word -1
    // Telling the owner does not use a turn up: both turns also go to the default handling and to
    // the parent.
    EXPECT_EQ(w.parentEvents().size(), 2u);
    EXPECT_EQ(w.passedOn().size(), 2u);
    EXPECT_EQ(window.getClientRectOnScreen(), Rect(110, 70, 80, 60));
}

TEST_F(WindowTest, WithoutAnOwnerEventsGoToTheDefaultHandling)
{
    Window window(&host_, Rect(0, 0, 80, 60), &owner);
    // The owner stays alive and was attached at first, so an event that still found it would show
    // in its records.
    window.setUserData(nullptr);
    HeadlessWindow& w = native(window);
    w.press(1, {1, 1});
    w.release(1, {1, 1});
    w.move({2, 2});
    w.wheel({2, 2}, 1);
    w.focusOut();
    w.expose({0, 0, 5, 5});
    // The timer is answered with 0 and not passed on. The seven events counted below are focus
    // gained, press, release, move, wheel, focus lost and paint.
    EXPECT_EQ(w.timer(275), 0);
    EXPECT_TRUE(owner.received.empty());
    EXPECT_EQ(owner.idles, 0);
    EXPECT_FALSE(w.hasCapture());
    // The press gave the window the focus, so the focus event went that way too.
    EXPECT_EQ(w.passedOn().size(), 7u);
    EXPECT_TRUE(w.updateRect().isEmpty()); // the default painting validates
}

TEST_F(WindowTest, TheWindowTimerRunsTheOwnersIdle)
{
    Window window(&host_, Rect(0, 0, 80, 60), &owner);
    platform::windowTimers().set(window.getHandle(), 275, 50);
    // The interval is in milliseconds and the clock in seconds, so this makes exactly one tick
    // due.
    clock_.advance(0.05);
    EXPECT_EQ(system_.pumpTimers(), 1);
    EXPECT_EQ(owner.idles, 1);
    native(window).timer(7); // any timer
    EXPECT_EQ(owner.idles, 2);

    // A window's timers go with it.
    platform::WindowHandle handle = nullptr;
    {
        Window brief(&host_, Rect(0, 0, 1, 1), &owner);
        handle = brief.getHandle();
        platform::windowTimers().set(handle, 275, 50);
    }
    // The handle serves only as a key here, as its window is gone. False means no such timer was
    // left; the first window's timer with the same id 275 is untouched, as the next line shows.
    EXPECT_FALSE(platform::windowTimers().kill(handle, 275));
    EXPECT_TRUE(platform::windowTimers().kill(window.getHandle(), 275));
}

TEST_F(WindowTest, TheCursorTheControlsSetIsShown)
{
    struct SettingOwner : RecordingOwner
    {
        // The shape is set while the move is being delivered, and the native window must show it
        // by the time move returns.
        bool receive(Message& message) override
        {
            System::setCursor(9); // the hand, as a control does on hover
            return RecordingOwner::receive(message);
        }
    } setter;
    Window window(&host_, Rect(0, 0, 80, 60), &setter);
    native(window).move({3, 3});
    EXPECT_EQ(native(window).shownCursor(), platform::CursorShape::Hand);
}

TEST_F(WindowTest, OpacityAndBounds)
{
    Window window(&host_, Rect(10, 10, 80, 60), &owner);
    window.setAlpha(0.5f);
    // Half of 255 is 127.5, and the fraction is cut off.
    EXPECT_EQ(native(window).opacity(), 127);
    window.setAlpha(1.0f);
    EXPECT_EQ(native(window).opacity(), 255);
    // Resizes the native window and its image, but not the bounds the window was created with.
    window.setBounds(Rect(0, 0, 120, 90));
    EXPECT_EQ(native(window).bounds(), (platform::NativeRect{0, 0, 120, 90}));
    EXPECT_EQ(native(window).image()->width(), 120);
    EXPECT_EQ(window.getBounds(), Rect(10, 10, 80, 60)); // the stored bounds stay
    window.setEnabled(false);
    EXPECT_FALSE(native(window).isEnabled());
}

TEST_F(WindowTest, TwoEditorsShareOneWindowClass)
{
    // Must exist before the first window, whose opening writes the registration text.
    LogCapture log(1);
    // Held by pointer so that the test chooses when each window is destroyed.
    auto first = std::make_unique<Window>(&host_, Rect(0, 0, 10, 10), &owner);
    ASSERT_EQ(log.texts().size(), 1u);
    EXPECT_TRUE(log.texts()[0].starts_with("registering window class 'Kelto Vantrel Limiter' for "));
    auto second = std::make_unique<Window>(&host_, Rect(0, 0, 10, 10), &owner);
    EXPECT_EQ(log.texts().size(), 1u); // registered once
    EXPECT_EQ(system_.windowsOfClass("Kelto Vantrel Limiter"), 2);
    first.reset(); // its attempt to unregister is refused: the other window still uses the class
    EXPECT_TRUE(system_.isClassRegistered("Kelto Vantrel Limiter"));
    second.reset();
    EXPECT_FALSE(system_.isClassRegistered("Kelto Vantrel Limiter"));
    // Neither the refused attempt to unregister nor the successful one added a text.
    EXPECT_EQ(log.texts().size(), 1u);
}

TEST_F(WindowTest, LateEventsAfterTheOwnerWasClearedFindNoOwner)
{
    auto window = std::make_unique<Window>(&host_, Rect(0, 0, 10, 10), &owner);
    window->setUserData(nullptr); // the editor's close
    native(*window).move({1, 1});
    // Destroyed while the owner still exists, so events caused by the destruction itself would be
    // recorded too.
    window.reset();
    EXPECT_TRUE(owner.received.empty());
}

} // namespace

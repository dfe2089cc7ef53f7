// The text-entry box on a real X server (an Xvfb of the test's own; skipped, saying why, when it
// cannot start): keys and clicks reach it as sent events while its loop turns the window system.

#include "platform/TextEntry.h"
#include "platform/X11TextEntry.h"
#include "platform/X11WindowSystem.h"
#include "tests/support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace
{

using zevo::platform::TextEntryRequest;
using zevo::platform::X11TextEntry;
using zevo::platform::X11WindowSystem;

class X11TextEntryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here leaves x11_ empty; the test bodies dereference it unchecked and rely on
        // not being run then.
        if (!display_.failure().empty())
            GTEST_SKIP() << "no X server for the text entry test: " << display_.failure();
        x11_.emplace(display_.name().c_str());
        ASSERT_TRUE(x11_->isOpen()) << "cannot open display " << display_.name();
        // The box holds edges, so it is 160 by 16 pixels.
        request_.box = {100, 80, 260, 96};
        request_.field = {0, 1, 160, 15};
        request_.text = "-6.0";
    }

    // Sends a press and a release with no modifier held, so the symbol must be one its key gives
    // unshifted.
    void key(::Window window, KeySym symbol)
    {
        Display* d = x11_->display();
        for (const int type : {KeyPress, KeyRelease})
        {
            XEvent event{};
            event.xkey = {type, 0, True, d, window, DefaultRootWindow(d), 0, CurrentTime, 1, 1, 101, 81, 0,
                          XKeysymToKeycode(d, symbol), True};
            XSendEvent(d, window, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
        }
    }
    void click(::Window window, int x, int y)
    {
        Display* d = x11_->display();
        XEvent event{};
        // The point goes into the root coordinates and the window-relative ones stay 0, so callers
        // pass screen positions.
        event.xbutton = {ButtonPress, 0, True, d, window, DefaultRootWindow(d), 0, CurrentTime, 0, 0, x, y, 0, 1, True};
        XSendEvent(d, window, False, ButtonPressMask, &event);
    }

    // Declared before the connection, so it is destroyed after it and the server outlives its
    // client.
    zevo::test::VirtualDisplay display_;
    std::optional<X11WindowSystem> x11_;
    TextEntryRequest request_;
};

TEST_F(X11TextEntryTest, TypedTextIsConfirmedWithEnter)
{
    X11TextEntry entry(*x11_);
    std::string typedBeforeEnter;
    // Must be set before run, which returns only once the entry is confirmed or cancelled.
    entry.setShown(
        [&](unsigned long window)
        {
            // The first key replaces the prefilled "-6.0", then the text goes "4", "42", "4",
            // "41".
            for (const KeySym symbol : {XK_4, XK_2, XK_BackSpace, XK_1})
                key(window, symbol);
            click(window, 120, 90); // inside: dropped
            key(window, XK_Return);
        });
    // Goes in as the prefilled text and comes back as the typed one.
    std::string text = request_.text;
    EXPECT_TRUE(entry.run(request_, text));
    EXPECT_EQ(text, "41");
}

TEST_F(X11TextEntryTest, EscapeAndClicksOutsideCancel)
{
    struct Case
    {
        const char* what;
        bool escape;
    };
    for (const Case& c : {Case{"Escape", true}, Case{"a click outside", false}})
    {
        SCOPED_TRACE(c.what);
        X11TextEntry entry(*x11_);
        entry.setShown(
            [&](unsigned long window)
            {
                // Types something first, so that cancelling has an edit to discard and the
                // unchanged "-6.0" means something.
                key(window, XK_9);
                // The point (10, 10) lies left of and above the box, which starts at (100, 80).
                c.escape ? key(window, XK_Escape) : click(window, 10, 10);
            });
        std::string text = request_.text;
        EXPECT_FALSE(entry.run(request_, text));
        EXPECT_EQ(text, "-6.0");
    }
}

} // namespace

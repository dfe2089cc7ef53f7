/*
 * Drives the tooltip control with hand-made hover and gesture messages instead of real mouse
 * input, and steps a manual clock to reach its delays. A typical test hovers a control, advances
 * the time and then reads visibility, text, text parts and rectangle. The clock is installed
 * before the editor opens and removed after the fixture's tear-down, so the timers in between run
 * on it. The last test adds a second thread that changes the value while the first tracks and lets
 * go.
 */
#include "controls/ControlHelp.h"

#include "platform/Clock.h"
#include "platform/TimerQueue.h"
#include "tests/controls/ControlFixtures.h"
#include "tests/controls/SwitchTree.h"
#include "tests/support/TestSurface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace
{

using namespace zevo;
using test::PlainControl;

// The tooltip of an open editor over the "Gain" tree, its timers on a manual clock.
class Help : public test::ControlTest
{
protected:
    void SetUp() override
    {
        // The clock goes in before the editor and the tooltip exist, so that no timer of theirs
        // starts from real time.
        platform::setTimeSource(&clock_);
        ControlTest::SetUp();
        ASSERT_TRUE(tree_.loaded());
        Editor& editor = openEditor(Rect(0, 0, 400, 300), tree_.module());
        help_ = new ControlHelp(&editor, Rect());
        root_->addChild(help_);
        editor.addControl(help_);
        gain_ = root_->add(Rect(100, 50, 40, 100), "gain");
        gain_->setParameterName("Gain");
        gain_->setTooltip("Output level");
        takeDirty();
    }
    void TearDown() override
    {
        ControlTest::TearDown();
        // clock_ dies with the fixture, so the global time source has to let go of it, but only
        // after the tear-down above.
        platform::setTimeSource(nullptr);
    }
    // Due timers fire, then the editor repaints and delivers what waited for its thread.
    void advance(double seconds)
    {
        // The order counts: moving the clock makes timers due, settle() lets them run, and idle()
        // then delivers what they left for the editor's thread. With 0 seconds no new time passes,
        // but waiting deliveries still arrive.
        clock_.advance(seconds);
        platform::timerQueue().settle();
        editor_->idle();
    }
    void hover(Control* control)
    {
        // The cast fixes which base address the message carries as a plain pointer, since whoever
        // reads it back has to name the same type.
        ControlMessage entered(editor_.get(), ControlMessage::idMouseEntered, Point(),
                               MessageValue::fromPointer(static_cast<EditorControl*>(control)));
        help_->receive(entered);
    }
    void leave(Control* control)
    {
        ControlMessage left(editor_.get(), ControlMessage::idMouseLeft, Point(),
                            MessageValue::fromPointer(static_cast<EditorControl*>(control)));
        help_->receive(left);
    }

    platform::ManualClock clock_{40.0};
    test::SwitchTree tree_;
    ControlHelp* help_ = nullptr;
    PlainControl* gain_ = nullptr;
};

TEST_F(Help, StartsHiddenAndTakesNoPress)
{
    EXPECT_FALSE(help_->isVisible());
    EXPECT_EQ(help_->getZOrder(), 1);
    EXPECT_NE(help_->getFlags() & Control::flagClickThrough, 0u);
    EXPECT_EQ(help_->getFlags() & Control::flagEditable, 0u);
    EXPECT_TRUE(editor_->hasListener(help_)) << "it hears the editor's hover notices";
}

TEST_F(Help, AfterOneAndAHalfSecondsOfHoverTheTooltipShowsBesideTheControl)
{
    hover(gain_);
    EXPECT_EQ(help_->getTrackedControl(), gain_);
    EXPECT_TRUE(tree_.parameter("Gain")->hasListener(help_)) << "it follows the control's parameter";
    // 1.4 s falls short of the 1.5 s delay; the next 0.1 s completes it.
    advance(1.4);
    EXPECT_FALSE(help_->isVisible());
    advance(0.1);
    ASSERT_TRUE(help_->isVisible());
    EXPECT_EQ(help_->getText(), "Gain = -3.0 dB\r\nOutput level");
    EXPECT_EQ(help_->getValuePart(), "Gain = -3.0 dB");
    EXPECT_EQ(help_->getTooltipPart(), "\r\nOutput level");
    // 40 wide and 100 high: beside it, to the right, centred on it.
    const Rect tip = help_->getAbsoluteRect();
    EXPECT_EQ(tip.left, 140);
    // Comparing top plus bottom, here 50 + 150 = 200, avoids halving; the tolerance of 1 covers a
    // tip of odd height.
    EXPECT_LE(std::abs((tip.top + tip.bottom) - (50 + 150)), 1);

    // Leaving hides it half a second later.
    leave(gain_);
    EXPECT_EQ(help_->getTrackedControl(), nullptr);
    EXPECT_FALSE(tree_.parameter("Gain")->hasListener(help_));
    advance(0.4);
    EXPECT_TRUE(help_->isVisible());
    advance(0.1);
    EXPECT_FALSE(help_->isVisible());
}

TEST_F(Help, ValueChangesShowTheValueAtOnceEvenWithTooltipsOff)
{
    // Disabling holds back the hover delay only. The tooltip goes on listening to the parameter,
    // which is why the change below still brings it up.
    help_->disable();
    hover(gain_);
    advance(2.0);
    EXPECT_FALSE(help_->isVisible()) << "no delayed tooltip while disabled";
    tree_.parameter("Gain")->setFloatValue(6.0f, ParameterMessage::originEditor);
    advance(0.0);
    ASSERT_TRUE(help_->isVisible());
    EXPECT_EQ(help_->getText(), "Gain = 6.0 dB");
    EXPECT_EQ(help_->getValuePart(), "Gain = 6.0 dB");
    EXPECT_EQ(help_->getTooltipPart(), "");

    // A control that does not show its value leaves the tooltip as it was.
    gain_->clearFlags(Control::flagShowValue);
    tree_.parameter("Gain")->setFloatValue(3.0f, ParameterMessage::originEditor);
    EXPECT_EQ(help_->getText(), "Gain = 6.0 dB");

    // Told to hide, it goes half a second later.
    ControlMessage hide(nullptr, Control::idHideTooltip);
    EXPECT_TRUE(help_->receive(hide));
    advance(0.5);
    EXPECT_FALSE(help_->isVisible());
}

TEST_F(Help, AControlWithoutTextsShowsNothing)
{
    PlainControl* plain = root_->add(Rect(10, 10, 20, 20), "plain");
    hover(plain);
    EXPECT_EQ(help_->getTrackedControl(), plain);
    EXPECT_TRUE(plain->hasListener(help_)) << "without a parameter it follows the control itself";
    advance(1.5);
    EXPECT_FALSE(help_->isVisible());
    EXPECT_EQ(help_->getText(), "");

    // A tooltip alone has no value part.
    plain->setTooltip("Only a tip");
    // A fresh hover starts the delay again, now with a text to show.
    hover(plain);
    advance(1.5);
    ASSERT_TRUE(help_->isVisible());
    EXPECT_EQ(help_->getText(), "Only a tip");
    EXPECT_EQ(help_->getValuePart(), "");
    EXPECT_EQ(help_->getTooltipPart(), "Only a tip");
}

TEST_F(Help, AValueAloneDrawsItsWhiteStripAboveTheGreyArea)
{
    gain_->setTooltip("");
    hover(gain_);
    advance(1.5);
    ASSERT_TRUE(help_->isVisible());
    EXPECT_EQ(help_->getTooltipPart(), "\r\n") << "not empty, so the grey area is drawn";
    const Rect tip = help_->getAbsoluteRect();
    ASSERT_GT(tip.height(), 16);

    test::TestSurface surface(400, 300);
    // Moves the canvas origin to the tip's place, so that the pixels below can be read in editor
    // coordinates although render() draws in local ones.
    surface.canvas.offsetOrigin(tip.topLeft());
    help_->render(surface.canvas, help_->getLocalRect());
    EXPECT_EQ(surface.pixel(tip.left + 1, tip.top + 7), 0xFFFFFFu) << "the value strip";
    // The bottom edge lies just past the last row, so bottom - 2 is the row above the lowest one.
    EXPECT_EQ(surface.pixel(tip.left + 1, tip.bottom - 2), 0x646464u) << "the grey area";
    EXPECT_EQ(surface.pixel(tip.left, tip.top + 7), 0x000000u) << "the frame";
}

TEST_F(Help, WhileAControlHoldsTheMouseANewTipShowsTheValueOnly)
{
    hover(gain_);
    ControlMessage pressed(editor_.get(), ControlMessage::idGestureBegin, Point(120, 70),
                           MessageValue::fromPointer(static_cast<EditorControl*>(gain_)));
    // From here until the gesture ends the tooltip line is left out of the text. The press point
    // is kept too, for the placement at the mouse further down.
    help_->receive(pressed);
    ControlMessage tipChanged(gain_, Control::idShowTooltip);
    EXPECT_TRUE(help_->receive(tipChanged));
    EXPECT_EQ(help_->getText(), "Gain = -3.0 dB");
    EXPECT_EQ(help_->getTooltipPart(), "");

    ControlMessage released(editor_.get(), ControlMessage::idGestureEnd, Point(120, 70),
                            MessageValue::fromPointer(static_cast<EditorControl*>(gain_)));
    help_->receive(released);
    EXPECT_TRUE(help_->receive(tipChanged));
    EXPECT_EQ(help_->getText(), "Gain = -3.0 dB\r\nOutput level");

    // Placed "at the mouse", the tip goes 16 right of and 8 below the last press.
    gain_->setTooltipPlacement(Control::tooltipAtMouse);
    editor_->idle();
    // 120 + 16 = 136 and 70 + 8 = 78.
    EXPECT_EQ(help_->getAbsoluteRect().topLeft(), Point(136, 78));
}

// A value changing on another thread while the editor's thread tracks and lets go of the control: the
// tracking never holds the help's lock while it tunes in or out, so neither waits on the other.
TEST_F(Help, TrackingWhileTheValueChangesOnAnotherThread)
{
    std::atomic<bool> stop{false};
    Parameter* gain = tree_.parameter("Gain");
    // The lambda captures by reference, so stop and gain must outlive the join below. Only EXPECT
    // checks belong in between: a failed ASSERT would return early and destroy a joinable
    // std::thread, which ends the process.
    std::thread automation([&] {
        for (int i = 0; !stop.load(); ++i)
            gain->setFloatValue(float(i % 48 - 24), ParameterMessage::originHost);
    });
    // Two locks taken in opposite order would show as a test that hangs here, not as a failed
    // check.
    for (int i = 0; i < 300; ++i)
    {
        hover(gain_);
        help_->cancel();
    }
    stop.store(true);
    automation.join();
    EXPECT_EQ(help_->getTrackedControl(), nullptr);
}

} // namespace

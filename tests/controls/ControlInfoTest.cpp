/*
 * Checks which line the info overlay writes into its text display: standing lines at level 0 that
 * take turns, transient messages at higher levels that cover them, and the value of a tracked
 * control. Texts are added and removed by an owner's address, the highest level in use wins, and
 * the rotation pauses while something covers it. The tests step a manual clock and read the result
 * back from the display control, not from the overlay.
 */
#include "controls/ControlInfo.h"

#include "controls/ControlText.h"
#include "foundation/Timer.h"
#include "platform/Clock.h"
#include "platform/TimerQueue.h"
#include "tests/controls/ControlFixtures.h"
#include "tests/controls/SwitchTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace zevo;
using test::PlainControl;

// Only the addresses matter: they tell the owners apart, so the equal values do no harm.
const int ownerA = 0, ownerB = 0, learn = 0;

// The overlay of an open editor, its display a text control of the tree, its timers on a manual clock.
class InfoOverlay : public test::ControlTest
{
protected:
    void SetUp() override
    {
        platform::setTimeSource(&clock_);
        ControlTest::SetUp();
        ASSERT_TRUE(tree_.loaded());
        Editor& editor = openEditor(Rect(0, 0, 300, 100), tree_.module());
        display_ = new ControlText(&editor, "", Rect(0, 80, 300, 20));
        root_->addChild(display_);
        // The overlay is owned by the fixture and not added to the root, unlike the display, so it
        // has to be destroyed by hand in TearDown().
        info_ = std::make_unique<ControlInfo>(&editor, Rect());
        info_->setDisplay(display_);
    }
    void TearDown() override
    {
        // The overlay points at the display and the editor, so it goes first; the clock goes last
        // because timers read it until then.
        info_.reset();
        ControlTest::TearDown();
        platform::setTimeSource(nullptr);
    }
    void advance(double seconds)
    {
        // No idle pass of the editor follows, so the tests also show that due timers write to the
        // display directly.
        clock_.advance(seconds);
        platform::timerQueue().settle();
    }
    std::string shown() const { return display_->getText(); }
    // A control bound to "Gain" that shows its value.
    PlainControl* gainControl()
    {
        auto* control = root_->add(Rect(10, 10, 40, 40), "gain");
        control->setParameterName("Gain");
        return control;
    }

    platform::ManualClock clock_{30.0};
    test::SwitchTree tree_;
    ControlText* display_ = nullptr;
    std::unique_ptr<ControlInfo> info_;
};

TEST_F(InfoOverlay, StandingLinesTakeTurnsEverySevenAndAHalfSeconds)
{
    info_->addText(&ownerA, "A", 0);
    EXPECT_EQ(shown(), "A");
    info_->addText(&ownerA, "B", 0);
    EXPECT_EQ(shown(), "B");
    info_->startTimer();
    advance(7.5);
    EXPECT_EQ(shown(), "A");
    advance(7.5);
    EXPECT_EQ(shown(), "B");
    // Two turns over two lines end where they began, with B up and the list in the order of
    // adding.
    EXPECT_EQ(info_->getTexts(0), (std::vector<std::string>{"A", "B"}));

    // A single standing line stays.
    info_->removeText(&ownerA);
    info_->addText(&ownerB, "C", 0);
    advance(7.5);
    EXPECT_EQ(shown(), "C");
}

TEST_F(InfoOverlay, ATransientMessageHidesTheStandingLinesUntilItGoes)
{
    info_->addText(&ownerA, "A", 0);
    info_->addText(&ownerA, "B", 0);
    info_->startTimer();
    info_->addText(&learn, "MIDI learn : Gain", 1);
    EXPECT_EQ(shown(), "MIDI learn : Gain");
    info_->addText(&ownerB, "urgent", 3);
    EXPECT_EQ(shown(), "urgent");
    // 7.5 s would be one full turn. The list must still read A, B afterwards, and B must come back
    // once levels 3 and 1 are empty.
    advance(7.5);
    EXPECT_EQ(shown(), "urgent");
    EXPECT_EQ(info_->getTexts(0), (std::vector<std::string>{"A", "B"})) << "the rotation waited";
    info_->removeText(&ownerB);
    EXPECT_EQ(shown(), "MIDI learn : Gain");
    info_->removeText(&learn);
    EXPECT_EQ(shown(), "B");

    // Removing what is not there still shows the current message.
    display_->setText("elsewhere");
    info_->removeText(&learn);
    EXPECT_EQ(shown(), "B");
    // Removing the last texts leaves the display as it is.
    info_->removeText(&ownerA);
    EXPECT_EQ(shown(), "B");
}

TEST_F(InfoOverlay, ATimedMessageLeavesByItself)
{
    info_->addText(&ownerA, "standing", 0);
    // The last argument is the lifetime in milliseconds: 9.9 s leaves the message up, and the next
    // 0.1 s reaches 10000.
    info_->addText(&learn, "MIDI learn : Gain", 1, 10000);
    EXPECT_EQ(shown(), "MIDI learn : Gain");
    advance(9.9);
    EXPECT_EQ(shown(), "MIDI learn : Gain");
    advance(0.1);
    EXPECT_EQ(shown(), "standing");
    EXPECT_TRUE(info_->getTexts(1).empty());
}

TEST_F(InfoOverlay, ThePressedControlsValueShowsUntilFourSecondsAfterTheRelease)
{
    info_->addText(&ownerA, "A", 0);
    info_->addText(&ownerA, "B", 0);
    info_->startTimer();
    PlainControl* gain = gainControl();
    ASSERT_NE(gain->getParameter(), nullptr);

    info_->trackControl(gain);
    EXPECT_EQ(shown(), "Gain = -3.0 dB");
    gain->getParameter()->setFloatValue(6.0f, ParameterMessage::originEditor);
    EXPECT_EQ(shown(), "Gain = 6.0 dB");
    // A long press keeps the value up, and the rotation waits.
    advance(8.0);
    EXPECT_EQ(shown(), "Gain = 6.0 dB");
    EXPECT_EQ(info_->getTexts(0), (std::vector<std::string>{"A", "B"}));

    info_->untrack();
    EXPECT_EQ(info_->getTrackedControl(), nullptr);
    EXPECT_FALSE(gain->getParameter()->hasListener(info_.get()));
    // The overlay no longer listens to the parameter, so this change must not replace the 6.0 dB
    // that lingers for 4 s.
    gain->getParameter()->setFloatValue(1.0f, ParameterMessage::originEditor);
    EXPECT_EQ(shown(), "Gain = 6.0 dB");
    advance(3.9);
    EXPECT_EQ(shown(), "Gain = 6.0 dB");
    advance(0.1);
    EXPECT_EQ(shown(), "B");
}

TEST_F(InfoOverlay, AControlWithoutAParameterOrValueTextShowsNothingNew)
{
    info_->addText(&ownerA, "A", 0);
    auto* plain = root_->add(Rect(0, 0, 10, 10));
    info_->trackControl(plain);
    EXPECT_EQ(info_->getTrackedControl(), nullptr);
    EXPECT_TRUE(info_->getReturnTimer()->isRunning()) << "the return timer restarts";
    EXPECT_EQ(shown(), "A");

    PlainControl* gain = gainControl();
    gain->clearFlags(Control::flagShowValue);
    // The control is tracked even though its value text is empty; only the writing is skipped.
    info_->trackControl(gain);
    EXPECT_EQ(info_->getTrackedControl(), gain);
    gain->getParameter()->setFloatValue(2.0f, ParameterMessage::originEditor);
    EXPECT_EQ(shown(), "A") << "an empty value text leaves the display";
}

TEST_F(InfoOverlay, WithoutADisplayNothingIsWrittenAndTheTimersStop)
{
    info_->addText(&ownerA, "A", 0);
    info_->startTimer();
    info_->setDisplay(nullptr);
    EXPECT_FALSE(info_->getRotationTimer()->isRunning());
    // The text is still accepted without a display, but the control that was the display keeps its
    // A.
    info_->addText(&ownerA, "B", 0);
    EXPECT_EQ(shown(), "A");
    EXPECT_EQ(info_->getDisplay(), nullptr);
    // Only a text control can be the display.
    info_->setDisplay(root_);
    EXPECT_EQ(info_->getDisplay(), nullptr);
}

TEST_F(InfoOverlay, ACopyHasTheTextsAndTimersOfItsOwn)
{
    info_->addText(&ownerA, "A", 0);
    info_->addText(&learn, "L", 2);
    std::unique_ptr<Control> copy(info_->clone());
    // The cast to a reference throws if clone() returns another type, which fails the test at
    // once.
    auto& copied = dynamic_cast<ControlInfo&>(*copy);
    EXPECT_EQ(copied.getTexts(0), std::vector<std::string>{"A"});
    EXPECT_EQ(copied.getTexts(2), std::vector<std::string>{"L"});
    EXPECT_EQ(copied.getDisplay(), display_);
    ASSERT_NE(copied.getRotationTimer(), nullptr);
    EXPECT_NE(copied.getRotationTimer(), info_->getRotationTimer());
    // The copy shares the display but not the lists: it falls back from L to its own A and writes
    // that, while the original still holds L.
    copied.removeText(&learn);
    EXPECT_EQ(shown(), "A");
    EXPECT_EQ(info_->getTexts(2), std::vector<std::string>{"L"});
}

} // namespace

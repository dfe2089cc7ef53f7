#include "controls/Control.h"

#include "controls/TimerAnimation.h"
#include "documents/Parameter.h"
#include "documents/Settings.h"
#include "editor/PopupMenu.h"
#include "foundation/Message.h"
#include "foundation/MidiNames.h"
#include "plugin/MidiMapper.h"
#include "plugin/Module.h"
#include "platform/Input.h"
#include "platform/NativeMenu.h"
#include "platform/TextEntry.h"
#include "tests/controls/ControlFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace zevo;
using test::PlainControl;

// A hover animation that notes its starts instead of running on the timer thread.
class HeldAnimation : public TimerAnimation
{
public:
    // The tick message it would send carries the hover tag, the same one the tests put on the
    // ticks they deliver by hand. The 20 is the number of steps that the period checks divide by.
    explicit HeldAnimation(Radio* listener)
        : TimerAnimation(nullptr, TimerMessage(listener, TimerMessage::idTick, Control::hoverTag), 0.0f, 1.0f, 20, 500,
                         false)
    {
    }
    // Counting replaces the timer, so the range and period set by the control stay readable and no
    // tick arrives from another thread.
    void start() override { ++starts; }
    int32_t starts = 0;
};

// A control whose MIDI learn commands go to a mapper of its own and whose hover runs an animation.
class LearningControl : public PlainControl
{
public:
    LearningControl(Editor* editor, const Rect& bounds) : PlainControl(editor, bounds), mapper_(nullptr) {}
    MidiMapper<Parameter*>* getMidiMapper() const override { return &mapper_; }
    MidiMapper<Parameter*>& mapper() { return mapper_; }

    // Puts the animation in the member that the base control uses for hovering and turns the
    // highlight on, without which ticks are ignored. The returned pointer is for looking only; the
    // test does not delete it.
    HeldAnimation* animate()
    {
        auto* animation = new HeldAnimation(this);
        hoverAnimation_ = animation;
        setHoverHighlight(true);
        return animation;
    }

private:
    // Mutable because the const getter hands out a pointer through which the mapping can be
    // changed.
    mutable MidiMapper<Parameter*> mapper_;
};

// Fixture with an open editor of 200 by 100 and no pressed keys. Its helpers call receive() on the
// control itself, so the editor's own search for the control under the mouse plays no part.
class ControlInput : public test::ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        ASSERT_TRUE(modules_.loaded());
        openEditor(Rect(0, 0, 200, 100), modules_.module());
        // The simulated key state is global, so it is cleared both before and after each test; a
        // key left down would make the next press start a move.
        platform::releaseAllKeys();
    }
    void TearDown() override
    {
        platform::releaseAllKeys();
        // The editor goes before the base tear-down, while the module tree it was opened on still
        // exists.
        editor_.reset();
        ControlTest::TearDown();
    }

    // Adds the control to the tree and to the editor before naming its parameter. An empty name
    // leaves it unbound.
    LearningControl* addLearning(const Rect& bounds, const std::string& parameter = "")
    {
        auto* control = new LearningControl(editor_.get(), bounds);
        root_->addChild(control);
        editor_->addControl(control);
        if (!parameter.empty())
            control->setParameterName(parameter);
        return control;
    }
    Parameter* parameter(const std::string& name) { return modules_.find(name); }

    // Sends any window message that has a position, not just presses: the tests use it for hover,
    // double-click and repaint messages as well. The point counts from the control's own corner,
    // so (5, 5) lies inside a control placed at (10, 10).
    static bool press(Control& control, int32_t id, const Point& point)
    {
        WindowMessage message(nullptr, id, 0, point, MessageValue());
        return control.receive(message);
    }
    // The message holds a pointer to the movement, so a local copy is passed; it is valid only
    // until receive() returns.
    static bool dragBy(Control& control, const Point& movement)
    {
        Point moved = movement;
        WindowMessage message(nullptr, Control::idDragStep, 0, Point(), MessageValue::fromPointer(&moved));
        return control.receive(message);
    }
    // Sends the number of a chosen menu entry, as the menu would after a click.
    static bool command(Control& control, int32_t entry)
    {
        ControlMessage message(nullptr, Control::idMenuCommand, Point(), MessageValue::fromInt64(entry));
        return control.receive(message);
    }
    // Reports a change without touching the parameter itself, so a test can use names that do not
    // exist. The first word of the value is what the alternate reverse key reads; the visibility
    // rule goes by the normalized value.
    static bool parameterChanged(Control& control, const std::string& name, float normalized, int32_t first = 0)
    {
        ParameterMessage message(nullptr, ParameterMessage::idChanged, name, 0, MessageValue::fromWords(first, 0),
                                 normalized, ParameterMessage::originHost);
        return control.receive(message);
    }

    // Each parameter serves a case: Gain runs to both sides of zero and has a unit, Amount runs
    // from 0 to 1, and Mode has five choices and is not marked automatable. Five choices make four
    // steps, so one step of Mode is 0.25 in normalized terms.
    test::ModuleTree modules_{R"(
<Gain class="ParameterValue" type="float" name="Gain" minval="-24" defval="0" maxval="24" value="-3" automatable="true" scope="module" unit="dB" />
<Amount class="ParameterValue" type="float" name="Amount" minval="0" defval="0" maxval="1" automatable="true" scope="module" />
<Mode class="ParameterEnum" type="integer" name="Mode" scope="module"><values>
<choice value="0" display="A" /><choice value="1" display="B" /><choice value="2" display="C" />
<choice value="3" display="D" /><choice value="4" display="E" /></values></Mode>
)"};
};

TEST_F(ControlInput, PressesOfTheAcceptedButtonsOnADraggableControl)
{
    PlainControl* control = root_->add(Rect(10, 10, 50, 50));
    control->setFlags(Control::flagDraggable, 0);
    EXPECT_FALSE(press(*control, WindowMessage::idRightDown, Point(5, 6)));
    EXPECT_TRUE(press(*control, WindowMessage::idLeftDown, Point(5, 6)));
    EXPECT_EQ(control->getDragPoint(), Point(5, 6));
    // The default refuses the right button above; with this setting the same message is accepted
    // and replaces the stored drag point.
    control->setMouseButtons(5);
    EXPECT_TRUE(press(*control, WindowMessage::idRightDown, Point(7, 8)));
    EXPECT_EQ(control->getDragPoint(), Point(7, 8));

    PlainControl* fixed = root_->add(Rect(100, 10, 50, 50));
    EXPECT_FALSE(press(*fixed, WindowMessage::idLeftDown, Point(5, 6))) << "not draggable";
}

TEST_F(ControlInput, AltControlShiftMoveAnyControlAndTheParentKeepsIt)
{
    PlainControl* control = root_->add(Rect(10, 10, 50, 50));
    // First the same press and drag without keys: the control is not draggable, so both are
    // refused and it stays put.
    EXPECT_FALSE(press(*control, WindowMessage::idLeftDown, Point(5, 5)));
    EXPECT_FALSE(dragBy(*control, Point(10, 0)));
    EXPECT_EQ(control->getBounds(), Rect(10, 10, 50, 50));

    // The virtual key codes of Shift, Control and Alt. With all three down, a control without the
    // draggable flag can be moved.
    for (int32_t key : {16, 17, 18})
        platform::setKeyDown(key, true);
    EXPECT_TRUE(press(*control, WindowMessage::idLeftDown, Point(5, 5)));
    EXPECT_TRUE(dragBy(*control, Point(10, 5)));
    EXPECT_EQ(control->getBounds(), Rect(20, 15, 50, 50));
    // After a step the drag point holds the movement of that step and no longer the press at (5,
    // 5).
    EXPECT_EQ(control->getDragPoint(), Point(10, 5));
    // 20 + 500 would put the control far outside. The left edge stops at 150, since 150 + 50
    // reaches the width of 200.
    EXPECT_TRUE(dragBy(*control, Point(500, 0)));
    EXPECT_EQ(control->getBounds(), Rect(150, 15, 50, 50)) << "touching the parent's right edge";
}

TEST_F(ControlInput, AThumbnailPressIsConsumedAndFocusOpensAndClosesIt)
{
    PlainControl* control = root_->add(Rect(0, 0, 100, 100));
    control->setThumbnailRect(Rect(0, 0, 25, 25));
    // Hiding a control that has a thumbnail rectangle switches it to the thumbnail instead of
    // making it disappear.
    control->setVisible(false);
    ASSERT_TRUE(control->getFlags() & Control::flagThumbnail);
    EXPECT_TRUE(press(*control, WindowMessage::idLeftDown, Point(3, 3)));
    EXPECT_TRUE(control->getFlags() & Control::flagThumbnail) << "the base re-sends the mode it is in";

    ControlMessage gained(nullptr, ControlMessage::idFocusGained);
    EXPECT_TRUE(control->receive(gained));
    EXPECT_FALSE(control->getFlags() & Control::flagThumbnail);
    EXPECT_EQ(control->getAbsoluteRect(), Rect(0, 0, 100, 100));
    ControlMessage lost(nullptr, ControlMessage::idFocusLost);
    EXPECT_TRUE(control->receive(lost));
    EXPECT_TRUE(control->getFlags() & Control::flagThumbnail);
    EXPECT_EQ(control->getAbsoluteRect(), Rect(0, 0, 25, 25));

    // The same two messages without a thumbnail rectangle: losing focus hides the control
    // completely and gaining it shows it again.
    PlainControl* plain = root_->add(Rect(0, 0, 10, 10));
    EXPECT_TRUE(plain->receive(lost));
    EXPECT_FALSE(plain->isVisible()) << "without a thumbnail focus shows and hides";
    EXPECT_TRUE(plain->receive(gained));
    EXPECT_TRUE(plain->isVisible());
}

TEST_F(ControlInput, TheVisibilityParameterShowsWithinHalfAStep)
{
    struct Case
    {
        float value;
        bool shown;
    };
    PlainControl* control = root_->add(Rect(0, 0, 10, 10));
    // The control is shown while Mode is near 0.5, its middle choice, as the normalized target
    // says.
    control->read(test::ControlTest::entry(
        "<visibility><parameter value=\"Mode\" /><normalized value=\"0.5\" /></visibility>"));
    // Half a step of Mode is 0.125. 0.4 and 0.6 are 0.1 away from 0.5 and match, 0.37 is 0.13 away
    // and does not, and 1.0 is 0.5 away. With this limit a neighbouring choice, 0.25 away, cannot
    // match.
    for (const Case& c : {Case{0.4f, true}, Case{0.6f, true}, Case{0.37f, false}, Case{0.5f, true}, Case{1.0f, false}})
    {
        // The message is consumed whether the control ends up shown or hidden.
        EXPECT_TRUE(parameterChanged(*control, "Mode", c.value));
        EXPECT_EQ(control->isVisible(), c.shown) << c.value;
    }

    PlainControl* dimmed = root_->add(Rect(0, 0, 10, 10));
    // With the disable action a mismatch leaves the control visible but dims it to 0.4 and
    // disables it; a match enables it again.
    dimmed->read(test::ControlTest::entry(
        "<visibility><parameter value=\"Mode\" /><normalized value=\"0.5\" /><action value=\"disable\" /></visibility>"));
    EXPECT_TRUE(parameterChanged(*dimmed, "Mode", 0.0f));
    EXPECT_TRUE(dimmed->isVisible());
    EXPECT_FALSE(dimmed->isEnabled());
    EXPECT_EQ(dimmed->getAlpha(), 0.4f);
    EXPECT_TRUE(parameterChanged(*dimmed, "Mode", 0.5f));
    EXPECT_TRUE(dimmed->isEnabled());

    PlainControl* missing = root_->add(Rect(0, 0, 10, 10));
    missing->read(test::ControlTest::entry("<visibility><parameter value=\"Nothing\" /></visibility>"));
    // The change is still consumed by name. Without a parameter there is no step to compare with,
    // and the control stays hidden.
    EXPECT_TRUE(parameterChanged(*missing, "Nothing", 0.0f));
    EXPECT_FALSE(missing->isVisible()) << "a parameter that does not exist never matches";
}

TEST_F(ControlInput, ParameterMessagesOfTheAlternateReverseKeyAndOfTheBoundParameter)
{
    PlainControl* control = root_->add(Rect(0, 0, 10, 10));
    control->read(test::ControlTest::entry("<altreverse value=\"Flip\" /><parameter value=\"Gain\" />"));
    // Only the low byte counts: 0x101 ends in 01 and turns the reverse on, while 0x100 ends in 00
    // and turns it off although the whole number is not zero.
    EXPECT_TRUE(parameterChanged(*control, "Flip", 0.0f, 0x101));
    EXPECT_TRUE(control->getAlternateReverse());
    EXPECT_TRUE(parameterChanged(*control, "Flip", 0.0f, 0x100));
    EXPECT_FALSE(control->getAlternateReverse()) << "the low byte";
    // Clears the dirty state left by the setup, so that the check below can only be met by the
    // Gain message.
    editor_->idle();
    EXPECT_TRUE(parameterChanged(*control, "Gain", 0.25f));
    EXPECT_TRUE(control->isDirty());
    // Amount is neither the reverse key nor the bound parameter, so the message is left for
    // others.
    EXPECT_FALSE(parameterChanged(*control, "Amount", 0.25f));
}

TEST_F(ControlInput, TheValueTextJoinsLabelValueAndUnit)
{
    PlainControl* control = root_->add(Rect(0, 0, 10, 10));
    control->setParameterName("Gain");
    ASSERT_TRUE(control->getParameter());
    EXPECT_EQ(control->getLabel(), "Gain");
    EXPECT_EQ(control->getValueText(), "Gain = " + parameter("Gain")->getText() + " dB");
    // Only the first two characters are compared, which leaves the number of decimals open.
    EXPECT_EQ(parameter("Gain")->getText().substr(0, 2), "-3");
    // An empty label empties the whole text; it does not leave a bare value behind an equals sign.
    control->setLabel("");
    EXPECT_EQ(control->getValueText(), "");
    control->setLabel("Gain");
    control->clearFlags(Control::flagShowValue);
    EXPECT_EQ(control->getValueText(), "");
}

TEST_F(ControlInput, MidiLearnCommandsWorkOnTheControllerOfTheParameter)
{
    LearningControl* control = addLearning(Rect(0, 0, 10, 10), "Gain");
    Parameter* gain = parameter("Gain");
    MidiMapper<Parameter*>& mapper = control->mapper();

    // The entry number carries the controller: the first controller entry plus 64 stands for
    // controller 64. The mapper must then answer both ways, from parameter to controller and back.
    EXPECT_TRUE(command(*control, Control::menuControllerFirst + 64));
    EXPECT_EQ(mapper.getController(gain), 64);
    EXPECT_EQ(mapper.getTarget(64), gain);

    // Invert is a toggle on the stored mode, 0 to 1 and back to 0, and works on the controller
    // that the parameter has at that moment.
    EXPECT_TRUE(command(*control, Control::menuInvert));
    EXPECT_EQ(mapper.getTargetMode(64), 1);
    EXPECT_TRUE(command(*control, Control::menuInvert));
    EXPECT_EQ(mapper.getTargetMode(64), 0);
    EXPECT_TRUE(command(*control, Control::menuRangeNegative));
    EXPECT_EQ(mapper.getRange(64), MidiMapper<Parameter*>::rangeNegative);

    // Choosing another controller moves the parameter: 7 takes it over and 64 is left without a
    // target.
    EXPECT_TRUE(command(*control, Control::menuControllerFirst + 7));
    EXPECT_EQ(mapper.getController(gain), 7) << "one controller per parameter";
    EXPECT_EQ(mapper.getTarget(64), nullptr);

    EXPECT_TRUE(command(*control, Control::menuForget));
    // -1 means that no controller is assigned.
    EXPECT_EQ(mapper.getController(gain), -1);
}

TEST_F(ControlInput, CommandsOfAClassOwnEntriesNeverReachTheAssignments)
{
    LearningControl* control = addLearning(Rect(0, 0, 10, 10), "Gain");
    Parameter* gain = parameter("Gain");
    // An existing assignment to controller 1 is the probe: if one of the numbers below were taken
    // for a learn command, it would change.
    command(*control, Control::menuControllerFirst + 1);
    for (int32_t own : {0, 1, 2, 3, 8, 9, 10, 11, 2000})
        EXPECT_FALSE(command(*control, own)) << own;
    EXPECT_EQ(control->mapper().getController(gain), 1);
    EXPECT_EQ(control->mapper().getTarget(1), gain);
}

TEST_F(ControlInput, TheHoverAnimationRunsFromTheLevelItReached)
{
    LearningControl* control = addLearning(Rect(10, 10, 20, 20));
    HeldAnimation* animation = control->animate();

    // A tick delivers the level as its value. 0.2 stands for a fade that is still on its way when
    // the mouse enters.
    TimerMessage tick(nullptr, TimerMessage::idTick, Control::hoverTag, MessageValue::fromFloat(0.2f));
    EXPECT_TRUE(control->receive(tick));
    EXPECT_EQ(control->getHoverLevel(), 0.2f);
    EXPECT_TRUE(press(*control, Control::idMouseEntered, Point(3, 3)));
    EXPECT_TRUE(control->isHovered());
    // The fade starts at the level reached, not at 0, so entering in the middle of a fade does not
    // make the highlight jump.
    EXPECT_EQ(animation->getFrom(), 0.2f);
    EXPECT_EQ(animation->getTo(), 1.0f);
    EXPECT_EQ(animation->getPeriod(), 200 / 20) << "200 ms over the animation's steps";
    EXPECT_EQ(animation->starts, 1);

    TimerMessage later(nullptr, TimerMessage::idTick, Control::hoverTag, MessageValue::fromFloat(0.8f));
    control->receive(later);
    EXPECT_TRUE(press(*control, Control::idMouseLeft, Point(3, 3)));
    EXPECT_FALSE(control->isHovered());
    EXPECT_EQ(animation->getFrom(), 0.8f);
    EXPECT_EQ(animation->getTo(), 0.0f);
    // Fading out takes longer than fading in: 800 / 20 gives 40 ms a step, against 200 / 20 = 10
    // ms on the way in.
    EXPECT_EQ(animation->getPeriod(), 800 / 20);
    EXPECT_EQ(animation->starts, 2);

    // A level past the end is limited, so 1.5 is stored as 1.0.
    TimerMessage beyond(nullptr, TimerMessage::idTick, Control::hoverTag, MessageValue::fromFloat(1.5f));
    control->receive(beyond);
    EXPECT_EQ(control->getHoverLevel(), 1.0f);
    // The control is 20 wide, so x = 30 lies beyond its right edge.
    EXPECT_FALSE(press(*control, Control::idMouseEntered, Point(30, 3))) << "outside the control";

    control->setHoverHighlight(false);
    // Reuses the tick with 0.2; the level has to stay at the 1.0 from before.
    control->receive(tick);
    EXPECT_EQ(control->getHoverLevel(), 1.0f) << "without the highlight the ticks change nothing";
}

TEST_F(ControlInput, HoverAnswers)
{
    PlainControl* control = root_->add(Rect(10, 10, 40, 40));
    PlainControl* child = control->add(Rect(20, 20, 10, 10));
    EXPECT_TRUE(press(*control, Control::idMouseEntered, Point(5, 5)));
    EXPECT_TRUE(control->isHovered());
    EXPECT_TRUE(press(*control, Control::idMouseOver, Point(5, 5)));
    // The child covers 20 to 30 in both directions within the control, so (25, 25) belongs to it,
    // while (5, 5) is the control's own area.
    EXPECT_FALSE(press(*control, Control::idMouseOver, Point(25, 25))) << "over the child";
    EXPECT_TRUE(press(*control, Control::idMouseLeft, Point(5, 5)));
    EXPECT_FALSE(control->isHovered());
    control->clearFlags(Control::flagFocusable);
    EXPECT_FALSE(press(*control, Control::idMouseEntered, Point(5, 5)));
    // The child is there only to cover part of the control; the cast keeps the compiler from
    // warning about an unused variable.
    static_cast<void>(child);

    // Starts from a state with nothing to repaint, so the dirty flag below must come from the
    // repaint message, even though that is answered with false.
    editor_->idle();
    EXPECT_FALSE(press(*control, Control::idRepaint, Point()));
    EXPECT_TRUE(control->isDirty());
}

TEST_F(ControlInput, ADragOverAChildThatTakesItLightsOnlyTheChild)
{
    PlainControl* parent = root_->add(Rect(0, 0, 100, 100));
    PlainControl* child = parent->add(Rect(50, 50, 20, 20));
    // Both controls take drops of kind 2, so the parent could accept the drag over the child's
    // area too; the test shows that the child goes first.
    for (PlainControl* control : {parent, child})
    {
        control->setFlags(Control::flagAcceptsDrops, 0);
        control->setDropKinds(2);
    }
    const auto over = [](Control& control, const Point& point, int32_t kind)
    {
        WindowMessage message(nullptr, Control::idDragOver, 0, point, MessageValue::fromWords(kind, 0));
        return control.receive(message);
    };
    EXPECT_TRUE(over(*parent, Point(10, 10), 2));
    EXPECT_TRUE(parent->getFlags() & Control::flagDropHover);
    // (55, 55) lies in the child, which spans 50 to 70. The message goes to the parent, which
    // passes it on, puts out its own light and reports the child's answer.
    EXPECT_TRUE(over(*parent, Point(55, 55), 2));
    EXPECT_FALSE(parent->getFlags() & Control::flagDropHover);
    EXPECT_TRUE(child->getFlags() & Control::flagDropHover);
    // Kind 4 is refused, yet the message still has an effect: the point has left the child, so the
    // child's light must go out.
    EXPECT_FALSE(over(*parent, Point(10, 10), 4)) << "a kind it does not take";
    EXPECT_FALSE(child->getFlags() & Control::flagDropHover) << "the children are told the drag left them";
    // x = 150 is outside the parent, which is 100 wide, so even the right kind is refused.
    EXPECT_FALSE(over(*parent, Point(150, 10), 2));

    // Lights the parent again, so that the leave message has something to put out.
    over(*parent, Point(10, 10), 2);
    WindowMessage left(nullptr, Control::idDragLeft, 0);
    EXPECT_FALSE(parent->receive(left));
    EXPECT_FALSE(parent->getFlags() & Control::flagDropHover);
}

TEST_F(ControlInput, UnknownMessagesAreNotConsumed)
{
    PlainControl* control = root_->add(Rect(0, 0, 10, 10));
    MidiMessage midi(nullptr, MidiMessage::idNoteOn, nullptr, 60);
    EXPECT_FALSE(control->receive(midi));
    SystemMessage system(nullptr, SystemMessage::idSampleRate);
    EXPECT_FALSE(control->receive(system));
    WindowMessage move(nullptr, WindowMessage::idMouseMove, 0);
    EXPECT_FALSE(control->receive(move));
    // An unassigned number is still accepted when it comes as a control message, unlike the three
    // kinds of message above.
    ControlMessage other(nullptr, 42);
    EXPECT_TRUE(control->receive(other)) << "control messages are accepted";
}

TEST_F(ControlInput, SetTooltipTellsTheListeners)
{
    PlainControl* control = root_->add(Rect(0, 0, 10, 10));
    class Listener : public Radio
    {
    public:
        // Cut here, while receive() and the list still exist; by the time the base destructor
        // runs, both belong to an object that is already gone.
        ~Listener() override { cutConnections(); }
        bool receive(Message& message) override
        {
            ids.push_back(message.getId());
            return true;
        }
        std::vector<int32_t> ids;
    } listener;
    listener.tuneIn(control);
    control->setTooltip("Drive");
    // An empty tooltip is announced as a request to hide, a non-empty one as a request to show.
    control->setTooltip("");
    EXPECT_EQ(listener.ids, (std::vector<int32_t>{Control::idShowTooltip, Control::idHideTooltip}));
    listener.tuneOut(control);
}

TEST_F(ControlInput, TheMidiLearnEntriesFollowTheParameterAndItsController)
{
    LearningControl* gain = addLearning(Rect(0, 0, 10, 10), "Gain");
    // Builds a new menu for each call, so entries of an earlier state cannot mix with the current
    // ones, and copies the result before the menu is destroyed.
    const auto entriesOf = [](Control& control)
    {
        PopupMenu menu(1);
        control.showContextMenu(&menu, Point(1, 1));
        return platform::MenuSnapshot::of(menu.getNative(), {}, nullptr);
    };
    const auto texts = [](const std::vector<platform::MenuSnapshot::Line>& lines)
    {
        // Separators have no text of their own and become "-", so that their place in the submenu
        // is compared too.
        std::vector<std::string> result;
        for (const platform::MenuSnapshot::Line& line : lines)
            result.push_back(line.isSeparator ? "-" : line.text);
        return result;
    };

    platform::MenuSnapshot unassigned = entriesOf(*gain);
    EXPECT_EQ(unassigned.labels(), (std::vector<std::string>{"Learn...", "Forget", "MIDI Controllers", "MIDI Range"}));
    // With no controller assigned there is nothing to forget and no range to set, so both entries
    // are shown but cannot be chosen.
    EXPECT_TRUE(unassigned.find({"Forget"})->disabled);
    EXPECT_TRUE(unassigned.find({"MIDI Range"})->disabled);
    // The three range choices are offered because Gain runs to both sides of zero. Amount, from 0
    // to 1, gets Invert alone further down.
    EXPECT_EQ(texts(unassigned.find({"MIDI Range"})->submenu),
              (std::vector<std::string>{"Positive", "Full", "Negative", "-", "Invert"}))
        << "a parameter from -24 to 24";
    EXPECT_TRUE(unassigned.find({"MIDI Range", "Full"})->checked) << "no mode stored";
    const std::vector<platform::MenuSnapshot::Line>& controllers = unassigned.find({"MIDI Controllers"})->submenu;
    ASSERT_FALSE(controllers.empty());
    for (const platform::MenuSnapshot::Line& line : controllers)
        EXPECT_FALSE(line.text.empty());
    EXPECT_TRUE(unassigned.find({"MIDI Controllers", getControllerName(7)}));

    command(*gain, Control::menuControllerFirst + 7);
    command(*gain, Control::menuInvert);
    platform::MenuSnapshot assigned = entriesOf(*gain);
    // The entries keep their order after an assignment; only the second one changes, naming the
    // controller it would forget.
    EXPECT_EQ(assigned.labels()[1], "Forget (" + getControllerText(7) + ")");
    EXPECT_FALSE(assigned.find({"MIDI Range"})->disabled);
    EXPECT_TRUE(assigned.find({"MIDI Controllers", getControllerName(7)})->checked);
    EXPECT_TRUE(assigned.find({"MIDI Range", "Invert"})->checked);

    LearningControl* amount = addLearning(Rect(0, 0, 10, 10), "Amount");
    EXPECT_EQ(texts(entriesOf(*amount).find({"MIDI Range"})->submenu), std::vector<std::string>{"Invert"})
        << "a parameter from 0 to 1";

    // Without the learn flag the control adds no entries at all, even though Amount is
    // automatable.
    amount->clearFlags(Control::flagLearn);
    EXPECT_TRUE(entriesOf(*amount).labels().empty());
    LearningControl* mode = addLearning(Rect(0, 0, 10, 10), "Mode");
    EXPECT_TRUE(entriesOf(*mode).labels().empty()) << "not automatable";
}

TEST_F(ControlInput, TheMenuGoesOnToTheParentInItsCoordinates)
{
    // Records the point it is asked with and goes no further, so the call that climbs from the
    // child can be checked at the parent.
    class MenuProbe : public PlainControl
    {
    public:
        MenuProbe(Editor* editor) : PlainControl(editor, Rect(20, 30, 100, 50)) {}
        void showContextMenu(PopupMenu*, const Point& point) override { points.push_back(point); }
        std::vector<Point> points;
    };
    auto* probe = new MenuProbe(editor_.get());
    root_->addChild(probe);
    PlainControl* child = probe->add(Rect(5, 6, 10, 10));
    PopupMenu menu(1);
    child->showContextMenu(&menu, Point(1, 2));
    // The child sits at (5, 6) in the probe, so its point (1, 2) becomes (6, 8) there.
    EXPECT_EQ(probe->points, std::vector<Point>{Point(6, 8)});
}

TEST_F(ControlInput, TheTooltipNamesTheLearntController)
{
    LearningControl* control = addLearning(Rect(0, 0, 10, 10));
    control->read(test::ControlTest::entry("<tooltip value=\"Input level\" /><parameter value=\"Gain\" />"));
    EXPECT_EQ(control->getTooltipText(), "Input level");
    // The assignment is made directly in the mapper, and the tooltip text picks it up when it is
    // next asked for; nothing has to be refreshed.
    control->mapper().assign(7, parameter("Gain"));
    EXPECT_EQ(control->getTooltipText(), "Input level\r\nMIDI Remote: 7: Main Volume");
    // The controller line needs the learn flag as well as an assignment; the assignment itself
    // stays in place here.
    control->clearFlags(Control::flagLearn);
    EXPECT_EQ(control->getTooltipText(), "Input level");
}

TEST_F(ControlInput, ADoubleClickEditsTheValueAsText)
{
    platform::ScriptedTextEntries entries;
    platform::setTextEntries(&entries);
    PlainControl* control = root_->add(Rect(40, 30, 60, 40));
    control->setParameterName("Gain");
    // The answer has to be queued before the double-click, because the box opens and is answered
    // within that one message.
    entries.answerText("-12");
    EXPECT_FALSE(press(*control, WindowMessage::idLeftDoubleClick, Point(10, 10))) << "the editor goes on";
    EXPECT_EQ(parameter("Gain")->getFloatValue(), -12.0f);
    ASSERT_EQ(entries.shown().size(), 1u);

    entries.answerEscape();
    press(*control, WindowMessage::idLeftDoubleClick, Point(10, 10));
    // The box was opened and counted, but Escape leaves the value from the first entry.
    EXPECT_EQ(parameter("Gain")->getFloatValue(), -12.0f) << "cancelled";

    control->clearFlags(Control::flagTextEntry);
    entries.answerText("3");
    press(*control, WindowMessage::idLeftDoubleClick, Point(10, 10));
    // The count stays at the two boxes opened before, so the queued "3" was never asked for.
    EXPECT_EQ(entries.shown().size(), 2u) << "no box without text entry";
    // The hook points at a local object and must not outlive it.
    platform::setTextEntries(nullptr);
}

} // namespace

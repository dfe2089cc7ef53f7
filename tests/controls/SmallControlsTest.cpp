/*
 * Drives the small controls by handing window messages straight to them and then compares the
 * control with the parameter behind it. Controls are added to the tree, given the settings, and
 * then read their entry, which names the parameter. Changes also come from the other side, through
 * the parameter with a host or framework origin, to see that the controls follow. The scrollbar
 * tests need no parameters and watch the bounds of the bar and its target instead.
 */
#include "controls/ControlRadioButtons.h"
#include "controls/ControlScrollbar.h"
#include "controls/ControlValueButton.h"
#include "controls/ControlValueButtonChoice.h"
#include "controls/ControlValueDisplay.h"
#include "documents/ParameterEnum.h"
#include "documents/ParameterValue.h"
#include "tests/controls/ButtonFixtures.h"
#include "tests/controls/ControlFixtures.h"

#include <gtest/gtest.h>

namespace zevo
{
namespace
{

// Each test gets its own parameter tree and an editor of 200 by 400. Controls made with new are
// handed to a parent by addChild and not deleted by the tests.
class SmallControlsTest : public test::ControlTest
{
protected:
    // Whole numbers from -20 to 100 and from 0 to 9, and three switches, the first on.
    test::ButtonTree tree_{
        "<Count class=\"ParameterValue\" type=\"integer\" name=\"Count\" minval=\"-20\" defval=\"7\" maxval=\"100\" "
        "scope=\"module\" />"
        "<Digit class=\"ParameterValue\" type=\"integer\" name=\"Digit\" minval=\"0\" defval=\"0\" maxval=\"9\" "
        "scope=\"module\" />"
        "<A class=\"ParameterValue\" type=\"bool\" name=\"A\" value=\"true\" scope=\"module\" />"
        "<B class=\"ParameterValue\" type=\"bool\" name=\"B\" scope=\"module\" />"
        "<C class=\"ParameterValue\" type=\"bool\" name=\"C\" scope=\"module\" />"};

    void SetUp() override
    {
        ControlTest::SetUp();
        openEditor(Rect(0, 0, 200, 400));
    }
    // Calls receive directly, without the editor finding the control under the pointer, so a test
    // chooses the receiver itself. The result is the control's own answer: true when it took the
    // message, false when it passes it on.
    static bool window(Control& control, int32_t id, Point point = Point(2, 2), MessageValue value = {})
    {
        WindowMessage message(nullptr, id, 0, point, value);
        return control.receive(message);
    }
};

TEST_F(SmallControlsTest, ChoiceButtonStepsAtThePressAndWraps)
{
    // The image is 16 by 80, but its third rectangle is 16 by 16. The button starts with an empty
    // Rect and takes its size from that rectangle, which has to be set before read().
    installImages({{"choices", 16, 80, 0x808080}});
    resources_->getBitmap("choices")->setThirdRect(Rect(0, 0, 16, 16));
    ASSERT_TRUE(tree_.loaded());
    // "Mode" is not among the entries listed in this fixture, so it has to come from ButtonTree
    // itself. The cast also makes sure that it is an enumeration of int32_t, the type the button
    // is made for.
    auto* mode = dynamic_cast<ParameterEnum<int32_t>*>(tree_.find("Mode"));
    ASSERT_TRUE(mode);
    auto* button = new ControlValueButtonChoice<int32_t>(editor_.get(), Rect());
    root_->addChild(button);
    button->setSettings(tree_.get());
    button->read(entry("<handle value=\"choices\" /><parameter value=\"Mode\" />"));
    EXPECT_EQ(button->getBounds(), Rect(0, 0, 16, 16)); // the handle's sub-rectangle

    // The index starts at 1, so the first press gives 2 and the second wraps to 0. The releases
    // between them do not step.
    ASSERT_EQ(mode->getChoiceIndex(), 1u);
    window(*button, WindowMessage::idLeftDown);
    EXPECT_EQ(mode->getChoiceIndex(), 2u); // at the press
    EXPECT_TRUE(button->isShownPressed());
    window(*button, WindowMessage::idLeftUp);
    window(*button, WindowMessage::idLeftDown);
    window(*button, WindowMessage::idLeftUp);
    EXPECT_EQ(mode->getChoiceIndex(), 0u); // after the last, the first

    // A float enumeration is not this member's: unbound, a press changes nothing.
    auto* other = new ControlValueButtonChoice<float>(editor_.get(), Rect(0, 0, 10, 10));
    root_->addChild(other);
    other->setSettings(tree_.get());
    other->setParameterName("Mode");
    EXPECT_EQ(other->getParameter(), nullptr);
}

TEST_F(SmallControlsTest, DisplayWidthFromTheRangeAndZerosInFront)
{
    ASSERT_TRUE(tree_.loaded());
    // Makes a display with a fixed size and the given extra keys, so that the cases differ in
    // their parameter and range alone.
    auto make = [&](const std::string& keys)
    {
        auto* display = new ControlValueDisplay(editor_.get());
        root_->addChild(display);
        display->setSettings(tree_.get());
        display->read(entry("<width value=\"40\" /><height value=\"12\" />" + keys));
        return display;
    };
    ControlValueDisplay* count = make("<parameter value=\"Count\" />");
    // The width is that of the longer end of the range: "-20" and "100" both take 3 characters.
    // The sign uses up one of them, so -5 is shown as "-05" and not "-005".
    EXPECT_EQ(count->getDigits(), 3);
    EXPECT_EQ(count->getDisplayText(), "007");
    tree_.find("Count")->setFloatValue(-5.0f, ParameterMessage::originHost);
    EXPECT_EQ(count->getDisplayText(), "-05");
    ControlValueDisplay* digit = make("<parameter value=\"Digit\" />");
    EXPECT_EQ(digit->getDigits(), 1);
    // A value of 0 is shown as dashes over the full width, here a single one because the range 0
    // to 9 needs one digit.
    EXPECT_EQ(digit->getDisplayText(), "-");
    ControlValueDisplay* wide = make("<parameter value=\"Digit\" /><digits value=\"4\" /><minval value=\"1\" />"
                                     "<maxval value=\"5\" />");
    // The digits key overrides the width of 1 that the range would give. The parameter's 0 lies
    // below the display's own lowest value of 1 and still reads as dashes.
    EXPECT_EQ(wide->getDisplayText(), "----");
    EXPECT_EQ(wide->getLowest(), 1);
    EXPECT_EQ(wide->getHighest(), 5);
    // Without a parameter there is nothing to show, so the text is empty rather than dashes.
    EXPECT_EQ(make("")->getDisplayText(), "");
}

TEST_F(SmallControlsTest, RadioGroupKeepsOneButtonOn)
{
    ASSERT_TRUE(tree_.loaded());
    auto* group = new ControlRadioButtons(editor_.get(), Rect(0, 0, 90, 20));
    root_->addChild(group);
    std::vector<ControlValueButton<bool>*> buttons;
    // "A" starts on in the tree and the other two off, so the group begins with exactly one button
    // on.
    for (const char* name : {"A", "B", "C"})
    {
        auto* button = new ControlValueButton<bool>(editor_.get());
        group->addChild(button);
        button->setSettings(tree_.get());
        button->read(entry("<width value=\"20\" /><height value=\"20\" /><parameter value=\"" + std::string(name) + "\" />"));
        buttons.push_back(button);
    }
    group->addChild(new test::PlainControl(editor_.get(), Rect(70, 0, 10, 10))); // no parameter: skipped
    // The group is initialised after its buttons have been added and bound to their parameters.
    // From then on the button that is on stays on when clicked, as isStayOn() shows.
    group->init();
    // Reads the parameter and not the button, so the checks below see what the group did to the
    // values themselves.
    auto value = [&](const char* name) { return dynamic_cast<ParameterValue<bool>*>(tree_.find(name))->getValue(); };
    EXPECT_TRUE(buttons[0]->isStayOn());

    window(*buttons[1], WindowMessage::idLeftDown);
    window(*buttons[1], WindowMessage::idLeftUp);
    EXPECT_FALSE(value("A"));
    EXPECT_TRUE(value("B"));
    EXPECT_FALSE(value("C"));
    EXPECT_EQ(group->getCurrent(), buttons[1]);

    // Clicking B again changes nothing.
    EXPECT_FALSE(window(*buttons[1], WindowMessage::idLeftDown));
    EXPECT_TRUE(value("B"));

    window(*buttons[2], WindowMessage::idLeftDown);
    window(*buttons[2], WindowMessage::idLeftUp);
    // The group remembers one step back: after B and then C, C is current and B is previous. The
    // automation step below relies on this pair.
    EXPECT_EQ(group->getCurrent(), buttons[2]);
    EXPECT_EQ(group->getPrevious(), buttons[1]);

    // Automation switches the current one off: the one before comes back and is current.
    tree_.find("C")->setNormalized(0.0f, ParameterMessage::originHost);
    EXPECT_TRUE(value("B"));
    EXPECT_FALSE(value("C"));
    EXPECT_EQ(group->getCurrent(), buttons[1]);

    // The framework switching the current one on again brings no second button on.
    tree_.find("B")->setNormalized(1.0f, ParameterMessage::originFramework);
    EXPECT_FALSE(value("C"));
    EXPECT_FALSE(value("A"));
}

TEST_F(SmallControlsTest, ScrollbarMovesItsTargetAndStaysOnScreen)
{
    auto* target = new test::PlainControl(editor_.get(), Rect(0, 0, 100, 300));
    root_->addChild(target);
    // The bar is a child of the control it scrolls, so it would move away with its target. To
    // stand still on screen it shifts by the opposite amount within the target.
    auto* scrollbar = new ControlScrollbar(target, editor_.get(), Rect(89, 0, 10, 100));
    target->addChild(scrollbar);
    scrollbar->setContentSize(300);
    // The thumb takes the share of the content that is in view: 100 x 100 / 300 = 33 rows.
    EXPECT_EQ(scrollbar->getThumbRect(), Rect(0, 0, 10, 33));

    scrollbar->scrollBy(150);
    EXPECT_EQ(scrollbar->getOffset(), -150);
    EXPECT_EQ(target->getBounds(), Rect(0, -150, 100, 300));
    // The target's top is -150 and the bar's top within it is 150, which add up to 0 on screen.
    // The thumb starts at 150 x 100 / 300 = 50.
    EXPECT_EQ(scrollbar->getBounds(), Rect(89, 150, 10, 100));
    EXPECT_EQ(scrollbar->getThumbRect(), Rect(0, 50, 10, 33));
    scrollbar->scrollBy(500);
    EXPECT_EQ(target->getBounds(), Rect(0, -200, 100, 300)); // up by 200, not 500
    scrollbar->scrollTo(0);
    EXPECT_EQ(target->getBounds(), Rect(0, 0, 100, 300));
    scrollbar->scrollBy(-50);
    EXPECT_EQ(target->getBounds(), Rect(0, 0, 100, 300));

    // Presses beside the thumb page by 90 and are not taken; the wheel moves 20 a notch.
    scrollbar->scrollTo(100);
    // At offset -100 the thumb starts at row 33, so row 95 lies below it and pages down to -190.
    // Row 0 then lies above the thumb and pages back up to -100.
    EXPECT_FALSE(window(*scrollbar, WindowMessage::idLeftDown, Point(5, 95)));
    EXPECT_EQ(scrollbar->getOffset(), -190);
    EXPECT_FALSE(window(*scrollbar, WindowMessage::idLeftDown, Point(5, 0)));
    EXPECT_EQ(scrollbar->getOffset(), -100);
    EXPECT_TRUE(window(*scrollbar, WindowMessage::idMouseWheel, Point(5, 5), MessageValue::fromInt64(120)));
    EXPECT_EQ(scrollbar->getOffset(), -80);
    EXPECT_TRUE(window(*scrollbar, WindowMessage::idMouseWheel, Point(5, 5), MessageValue::fromInt64(-120)));
    EXPECT_EQ(scrollbar->getOffset(), -100);

    // The content shrinks below the view: back to the top; every window message is then passed on.
    scrollbar->setContentSize(80);
    // The content size is told to the bar alone, yet the target moves too: the bar corrects its
    // offset by scrolling the target back.
    EXPECT_EQ(scrollbar->getOffset(), 0);
    EXPECT_EQ(target->getBounds().top, 0);
    EXPECT_FALSE(window(*scrollbar, WindowMessage::idMouseWheel, Point(5, 5), MessageValue::fromInt64(120)));
    EXPECT_FALSE(window(*scrollbar, WindowMessage::idLeftUp));
    scrollbar->setContentSize(0);
    // No content means no share to work out, so the thumb is empty instead of the result of a
    // division by zero.
    EXPECT_EQ(scrollbar->getThumbRect(), Rect());
}

TEST_F(SmallControlsTest, ScrollbarOfAControlMadeOnceAlongItsEdge)
{
    auto* target = new test::PlainControl(editor_.get(), Rect(0, 0, 100, 300));
    root_->addChild(target);
    target->createScrollbar(1);
    ControlScrollbar* scrollbar = target->getScrollbar(1);
    ASSERT_TRUE(scrollbar);
    // The bar is 10 wide and leaves one column free at the right: 100 - 10 - 1 = 89. It runs along
    // the whole height of the target.
    EXPECT_EQ(scrollbar->getBounds(), Rect(89, 0, 10, 300));
    EXPECT_EQ(scrollbar->getClipMode(), Control::clipNone);
    EXPECT_EQ(scrollbar->getTarget(), target);
    target->createScrollbar(1);
    // A second call for the same index keeps the existing bar and adds no child, so pointers to it
    // stay good. Index 0 is a separate place and remains empty.
    EXPECT_EQ(target->getScrollbar(1), scrollbar);
    EXPECT_EQ(target->getChildren().size(), 1u);
    EXPECT_EQ(target->getScrollPosition(1), 0.0f);
    EXPECT_EQ(target->getScrollbar(0), nullptr);
}

TEST_F(SmallControlsTest, ResizingAControlGivesItsScrollbarTheNewContentSize)
{
    auto* target = new test::PlainControl(editor_.get(), Rect(0, 0, 100, 100));
    root_->addChild(target);
    target->createScrollbar(1);
    ControlScrollbar* scrollbar = target->getScrollbar(1);
    ASSERT_TRUE(scrollbar);
    // Nothing here calls setContentSize: the bar has to learn the new height of 300 from setSize,
    // or it would go on believing that the content fits.
    target->setSize(Rect(0, 0, 100, 300));
    EXPECT_EQ(scrollbar->getContentSize(), 300);
    EXPECT_TRUE(scrollbar->canScroll());
}

} // namespace
} // namespace zevo

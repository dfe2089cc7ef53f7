/*
 * Drives enumeration controls with mouse messages and checks the choice, the frame or the pixels
 * that follow. Controls made for the same name act on one parameter in the shared tree, so a test
 * sets the index it starts from where that matters. A button steps when it is pressed, not when it
 * is released, and leaving or entering while it is pressed undoes or repeats that step. The last
 * test covers the base class, which picks a choice from the height of the point.
 */
#include "controls/ControlEnumButton.h"

#include "foundation/Message.h"
#include "tests/controls/EnumFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

namespace
{

using namespace zevo;
using Button = ControlEnumButton<int32_t>;

// The default point (5, 5) lies inside the 20 by 20 buttons most tests here use.
WindowMessage mouse(int32_t id, const Point& point = Point(5, 5))
{
    return WindowMessage(nullptr, id, nullptr, point, MessageValue());
}

class EnumButton : public test::EnumControlTest
{
protected:
    // Sends a whole press, with the release that matches the button that went down. Both messages
    // must be taken, even by a button that has no parameter to change.
    void press(Button& button, int32_t id = WindowMessage::idLeftDown)
    {
        WindowMessage down = mouse(id);
        EXPECT_TRUE(button.receive(down));
        WindowMessage up = mouse(id == WindowMessage::idLeftDown ? WindowMessage::idLeftUp : WindowMessage::idRightUp);
        EXPECT_TRUE(button.receive(up));
    }
};

TEST_F(EnumButton, PressesStepThroughTheChoicesOrToggleTheValue)
{
    ASSERT_TRUE(tree_.loaded());
    struct Case
    {
        std::string keys;
        int32_t start;
        std::vector<int32_t> after; // the choice after each press
    };
    // Without a value key the index goes up by one and wraps after the last of three choices: 0,
    // 1, 2, 0. With value 2 a press switches between 2 and 0, so starting from 1 the second press
    // gives 0 and not the 1 it began with.
    const Case cases[] = {
        {"", 0, {1, 2, 0, 1}},
        {"<value value=\"2\" />", 0, {2, 0, 2}},
        {"<value value=\"2\" />", 1, {2, 0}},
    };
    for (const Case& c : cases)
    {
        Button* button = make<Button>(Rect(0, 0, 20, 20), "Mode", c.keys);
        // The parameter still holds the index the previous case ended on, so it is set after the
        // new button is bound to it.
        tree_.choices("Mode").setIndex(c.start, 0);
        for (size_t i = 0; i < c.after.size(); ++i)
        {
            // The right button steps as the left one does.
            press(*button, i % 2 ? WindowMessage::idRightDown : WindowMessage::idLeftDown);
            EXPECT_EQ(button->getIndex(), c.after[i]) << c.keys << " press " << i;
        }
    }
}

TEST_F(EnumButton, LeavingWhilePressedTakesTheStepBackAndEnteringAppliesItAgain)
{
    Button* button = make<Button>(Rect(0, 0, 20, 20), "Mode");
    ParameterEnum<int32_t>& mode = tree_.choices("Mode");
    mode.setIndex(1, 0);

    // The index goes from 1 to 2 on the press, back to 1 on leaving, to 2 on entering and to 1 on
    // leaving again, where the release keeps it.
    WindowMessage down = mouse(WindowMessage::idLeftDown);
    button->receive(down);
    EXPECT_EQ(mode.getChoiceIndex(), 2u);
    WindowMessage left = mouse(Control::idMouseLeft);
    EXPECT_TRUE(button->receive(left));
    EXPECT_EQ(mode.getChoiceIndex(), 1u);
    WindowMessage entered = mouse(Control::idMouseEntered);
    EXPECT_TRUE(button->receive(entered));
    EXPECT_EQ(mode.getChoiceIndex(), 2u);
    button->receive(left);
    WindowMessage up = mouse(WindowMessage::idLeftUp);
    button->receive(up);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(mode.getChoiceIndex(), 1u); // released outside: as before the press

    // Not pressed, entering and leaving change nothing.
    button->receive(entered);
    button->receive(left);
    EXPECT_EQ(mode.getChoiceIndex(), 1u);
}

TEST_F(EnumButton, AnotherKindOfParameterCountsAsNone)
{
    Button* onValue = make<Button>(Rect(0, 0, 20, 20), "Level");
    EXPECT_EQ(onValue->getEnumParameter(), nullptr);
    press(*onValue);
    EXPECT_EQ(onValue->getIndex(), 0);
    // A text enumeration is not one of this button's type either.
    Button* onTexts = make<Button>(Rect(0, 0, 20, 20), "Name");
    EXPECT_EQ(onTexts->getEnumParameter(), nullptr);
    // The same name binds once the template type matches the text enumeration, which shows that
    // the type, not the name, kept the button above unbound.
    auto* textButton = make<ControlEnumButton<std::string>>(Rect(0, 0, 20, 20), "Name");
    ASSERT_NE(textButton->getEnumParameter(), nullptr);
    press(*onTexts);
    EXPECT_EQ(onTexts->getIndex(), 0);
    // The press helper takes the int32_t button only, so this one gets its message directly; the
    // press alone already moves the index to 1.
    WindowMessage down = mouse(WindowMessage::idLeftDown);
    textButton->receive(down);
    EXPECT_EQ(textButton->getIndex(), 1);
}

TEST_F(EnumButton, FramesOfTheHandleShowTheChoice)
{
    // 30 wide, three frames of 30: the sub-rectangle ends at 30.
    installStrips({{"strip", 30, 30, 3, "<bottom value=\"30\" />"}, {"tall", 30, 30, 1, "<bottom value=\"90\" />"}});
    Button* stepping = make<Button>(Rect(), "Mode", "<x value=\"10\" /><y value=\"10\" /><handle value=\"strip\" />");
    EXPECT_EQ(stepping->getFrameCount(), 3);
    EXPECT_EQ(stepping->getBounds(), Rect(10, 10, 30, 30)); // the frame's size
    struct Case
    {
        int32_t choice;
        uint32_t value;
        int32_t frame;
    };
    // With value 0 the frame is the choice itself. With value 2 the frame is 2 when that choice is
    // current and 0 otherwise, so choice 1 shows frame 0.
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {2, 2, 2}, {0, 2, 0}, {1, 2, 0}};
    for (const Case& c : cases)
    {
        stepping->setValue(c.value);
        tree_.choices("Mode").setIndex(c.choice, 0);
        EXPECT_EQ(stepping->getFrameIndex(), c.frame) << c.choice << " " << c.value;
        EXPECT_NEAR(redAt(Point(25, 25)), test::frameRed(c.frame), 1) << c.choice << " " << c.value;
    }

    // A sub-rectangle deeper than the image still gives one frame, not a division by zero.
    Button* tall = make<Button>(Rect(50, 10, 30, 30), "Mode", "<handle value=\"tall\" />");
    // In whole numbers 30 / 90 is 0, and the count must still come out as 1.
    EXPECT_EQ(tall->getFrameCount(), 1);
    EXPECT_NEAR(redAt(Point(60, 20)), test::frameRed(0), 1);
}

TEST_F(EnumButton, WithoutAHandleTheUpperChoicesAreOrange)
{
    Button* button = make<Button>(Rect(20, 20, 40, 20), "Pair");
    ParameterEnum<int32_t>& pair = tree_.choices("Pair");
    // A corner the label leaves alone.
    const Point corner(57, 37);
    pair.setIndex(0, 0);
    EXPECT_NE(test::shownPixel(*editor_, corner).green, 127);
    pair.setIndex(1, 0);
    const test::Pixel lit = test::shownPixel(*editor_, corner);
    EXPECT_EQ(lit.red, 255);
    EXPECT_EQ(lit.green, 127);
    EXPECT_EQ(lit.blue, 0);
    // Unbound, it draws nothing at all.
    button->setParameterName("");
    EXPECT_NE(test::shownPixel(*editor_, corner).green, 127);
}

TEST_F(EnumButton, ThePlainBaseChoosesByTheHeightOfThePoint)
{
    // The base's own handling, as a class that keeps it would have it.
    class ByHeight : public ControlEnum<int32_t>
    {
    public:
        using ControlEnum::ControlEnum;
        Control* clone() const override { return new ByHeight(*this); }
    };
    auto* control = make<ByHeight>(Rect(0, 0, 20, 30), "Mode");
    struct Case
    {
        int32_t id;
        int32_t y;
        int32_t choice;
    };
    // Three choices over a height of 30 get 10 pixels each: y 15 falls in the second and 29 in the
    // third. A drag may run outside the control, and -40 is held to the first choice.
    const Case cases[] = {{WindowMessage::idLeftDown, 0, 0},   {WindowMessage::idRightDown, 15, 1},
                          {Control::idDragStep, 29, 2},        {Control::idDragStep, -40, 0}};
    for (const Case& c : cases)
    {
        WindowMessage message = mouse(c.id, Point(3, c.y));
        EXPECT_TRUE(control->receive(message));
        EXPECT_EQ(control->getIndex(), c.choice) << c.y;
    }
    // The last case left index 0. Holding 7 to the range would have given 2, so reading 0 again
    // shows the call was ignored.
    control->setIndex(7, 2); // beyond the last choice: nothing
    EXPECT_EQ(control->getIndex(), 0);
    control->setIndex(-1, 2);
    EXPECT_EQ(control->getIndex(), 0);
}

} // namespace

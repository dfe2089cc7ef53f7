/*
 * Drives the value knob and the value LED through their real messages and checks the parameter
 * they write or the pixels they paint. Knob tests send a press and then drag steps, and read the
 * result back from the Gain parameter. The knob mode is kept in the editor, so it is set there and
 * not on the control. Drawing tests go the other way: they set the parameter as the host would,
 * repaint and sample a pixel.
 */
#include "controls/ControlValueKnob.h"
#include "controls/ControlValueLED.h"

#include "documents/Parameter.h"
#include "editor/Editor.h"
#include "editor/PopupMenu.h"
#include "tests/controls/ValueControlFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using namespace zevo;
using test::mouse;

// Places knobs bound to Gain in the shared fixture. The fixed size matters because the mouse
// points in the tests are chosen around the centre it gives.
class Knob : public test::ValueControlTest
{
protected:
    // 60 × 60 at (0, 0): the centre is (30, 30).
    ControlValueKnob* knob(const std::string& keys = "")
    {
        return place(new ControlValueKnob(editor_.get()), "Gain",
                     "<width value=\"60\" /><height value=\"60\" />" + keys);
    }
    float gain() const { return tree_.parameter("Gain").getNormalized(); }
};

// Screen y grows downward, so (60, 60) is lower right at 3/4 pi. Straight down gives +pi rather
// than -pi, and the centre itself, which has no direction, gives 0.
TEST_F(Knob, TheAngleRunsClockwiseFromStraightUp)
{
    const double pi = std::numbers::pi;
    const Point c(30, 30);
    struct Case
    {
        Point mouse;
        double angle;
    };
    for (const Case& k : {Case{{30, 0}, 0.0}, Case{{60, 30}, pi / 2}, Case{{0, 30}, -pi / 2}, Case{{30, 60}, pi},
                          Case{{60, 0}, pi / 4}, Case{{60, 60}, 3 * pi / 4}, Case{{0, 60}, -3 * pi / 4}, Case{c, 0.0}})
        EXPECT_NEAR(ControlValueKnob::angleFromCentre(c, k.mouse), k.angle, 1e-12) << k.mouse.x << "," << k.mouse.y;
}

TEST_F(Knob, InCircularModeTheMouseAnglePicksThePosition)
{
    editor_->setKnobMode(ControlValueKnob::modeCircular);
    struct Case
    {
        const char* keys;
        Point mouse;
        float expected;
    };
    // Straight up is position 0.5, and the angle is divided by the span between the minimum and
    // maximum angles, 270 degrees by default. At (60, 30) that is 0.5 + 90/270 = 0.833. Straight
    // down comes to 1.167, which is limited to 1, or becomes 0.167 when the knob wraps. With a
    // span of 90 degrees, (25, 25) is -45 degrees and gives 0.5 - 45/90 = 0.
    const std::vector<Case> cases = {
        {"", {30, 0}, 0.5f},
        {"", {60, 30}, 0.5f + 90.0f / 270.0f},
        {"", {30, 60}, 1.0f}, // 0.5 + 180/270, limited
        {"<wrap value=\"true\" />", {30, 60}, 0.5f + 180.0f / 270.0f - 1.0f},
        {"<minangle value=\"0\" /><maxangle value=\"90\" />", {30, 0}, 0.5f},
        {"<minangle value=\"0\" /><maxangle value=\"90\" />", {40, 20}, 1.0f}, // 45 degrees covers half the range
        {"<minangle value=\"0\" /><maxangle value=\"90\" />", {25, 25}, 0.0f},
    };
    for (const Case& c : cases)
    {
        ControlValueKnob* k = knob(c.keys);
        // A drag step counts only within a gesture, so each row presses first. The press lies
        // straight above the centre, at angle 0.
        WindowMessage press = mouse(WindowMessage::idLeftDown, {30, 10});
        k->receive(press);
        WindowMessage move = mouse(Control::idDragStep, c.mouse);
        EXPECT_TRUE(k->receive(move));
        EXPECT_NEAR(gain(), c.expected, 1e-5) << c.keys << " " << c.mouse.x << "," << c.mouse.y;
        delete k;
    }
}

// In relative mode only the turn since the press counts, so the press itself leaves the value
// where it was. The dead zone is taken off the turn, not just waited for, and the value therefore
// starts moving from where it stood without a jump.
TEST_F(Knob, InRelativeModeATurnMovesFromThePressBeyondADeadZone)
{
    editor_->setKnobMode(ControlValueKnob::modeCircularRelative);
    ControlValueKnob* k = knob();
    tree_.parameter("Gain").setNormalized(0.5f, ParameterMessage::originHost);
    // 10 degrees of 270 is 3.7 hundredths: inside the dead zone of 6.
    const auto at = [](double degrees) {
        // Gives the pixel on a circle of radius 25 at a clockwise angle from straight up. Rounding
        // to whole pixels shifts the angle slightly, which is why the checks below allow 2e-3.
        const double t = degrees * std::numbers::pi / 180.0;
        return Point(30 + int32_t(std::lround(25.0 * std::sin(t))), 30 - int32_t(std::lround(25.0 * std::cos(t))));
    };
    WindowMessage press = mouse(WindowMessage::idLeftDown, at(0));
    k->receive(press);
    WindowMessage small = mouse(Control::idDragStep, at(10));
    k->receive(small);
    EXPECT_FLOAT_EQ(gain(), 0.5f);
    WindowMessage quarter = mouse(Control::idDragStep, at(90));
    k->receive(quarter);
    // A quarter turn is 33.3 hundredths of the span; less the dead zone of 6 it adds 0.273, giving
    // about 0.773.
    EXPECT_NEAR(gain(), 0.5f + (90.0f / 270.0f * 100.0f - 6.0f) * 0.01f, 2e-3);
    // The release ends the first gesture, so the next press takes a new starting angle and value.
    WindowMessage release = mouse(WindowMessage::idLeftUp, at(90));
    k->receive(release);

    // Round past straight down, from the lower left to the lower right: no jump of a whole turn.
    tree_.parameter("Gain").setNormalized(0.5f, ParameterMessage::originHost);
    WindowMessage start = mouse(WindowMessage::idLeftDown, at(-150));
    k->receive(start);
    float last = gain();
    // The raw angle flips from -179 to 179 at the bottom. The turn has to be summed in small
    // steps, or the flip would look like 358 degrees the other way.
    for (double degrees : {-160.0, -170.0, -179.0, 179.0, 170.0, 160.0})
    {
        WindowMessage step = mouse(Control::idDragStep, at(degrees));
        k->receive(step);
        EXPECT_LE(gain(), last + 1e-6) << degrees; // turning anticlockwise lowers it, step by step
        last = gain();
    }
    // From -150 anticlockwise to 160 is 50 degrees, or 18.5 hundredths; less the dead zone of 6
    // the value ends near 0.375.
    EXPECT_NEAR(gain(), 0.5f - (50.0f / 270.0f * 100.0f - 6.0f) * 0.01f, 2e-3);
}

TEST_F(Knob, TheModeChosenInOneKnobsMenuAppliesToEveryKnob)
{
    ControlValueKnob* first = knob();
    ControlValueKnob* second = knob("<x value=\"100\" />");
    PopupMenu menu(1);
    first->showContextMenu(&menu, Point(5, 5));
    // Beside the MIDI learn sub-menus of every value control, the knob adds its modes.
    PopupMenu* found = nullptr;
    // The sub-menu is found by its first item, so the test does not depend on where the knob adds
    // it among the others.
    for (const auto& submenu : menu.getSubmenus())
        if (submenu->getItemCount() > 0 && submenu->getItem(0)->text == "Linear")
            found = submenu.get();
    ASSERT_NE(found, nullptr);
    PopupMenu& modes = *found;
    ASSERT_EQ(modes.getItemCount(), 3u);
    EXPECT_EQ(modes.getItem(0)->text, "Linear");
    // Linear is the checked item because the editor's mode has not been changed yet in this test.
    EXPECT_EQ(modes.getItem(0)->flags, PopupMenu::Item::flagChecked);
    EXPECT_EQ(modes.getItem(1)->flags, PopupMenu::Item::flagRadio);
    EXPECT_EQ(modes.getItem(2)->text, "Circular Relative");

    // The command goes to the first knob only; the second must follow because both read the mode
    // from the editor.
    ControlMessage chosen(nullptr, Control::idMenuCommand, Point(), MessageValue::fromInt64(ControlValueKnob::menuCircular));
    first->receive(chosen);
    EXPECT_EQ(editor_->getKnobMode(), ControlValueKnob::modeCircular);
    WindowMessage press = mouse(WindowMessage::idLeftDown, {30, 10});
    second->receive(press);
    // The second knob sits at x = 100, yet (60, 30) is still to the right of its centre: mouse
    // points are in the control's own coordinates.
    WindowMessage move = mouse(Control::idDragStep, {60, 30});
    second->receive(move);
    EXPECT_NEAR(gain(), 0.5f + 90.0f / 270.0f, 1e-5);
}

TEST_F(Knob, AStripShowsTheNearestFrameAndABareKnobAnArc)
{
    // Each of the 64 frames has its own shade of red, so one sampled pixel tells which frame was
    // drawn.
    std::vector<uint32_t> colours;
    for (uint32_t i = 0; i < 64; ++i)
        colours.push_back(i * 4 << 16);
    installStrips({{"Turn", 20, 20, colours}});
    ControlValueKnob* strip = place(new ControlValueKnob(editor_.get()), "Gain", "<handle value=\"Turn\" />");
    EXPECT_EQ(strip->getLocalRect(), Rect(0, 0, 30, 30)); // the larger of 30 × 30 and the frame
    struct Case
    {
        float position;
        uint32_t frame;
    };
    // Position times 63 is rounded to a frame: 0.5 gives 31.5 and shows frame 32, 0.25 gives 15.75
    // and shows frame 16.
    for (const Case& c : {Case{1.0f, 63}, Case{0.5f, 32}, Case{0.0f, 0}, Case{0.25f, 16}})
    {
        tree_.parameter("Gain").setNormalized(c.position, ParameterMessage::originHost);
        EXPECT_TRUE(test::alike(pixelAfterPaint({10, 10}), colours[c.frame])) << c.position;
    }
    delete strip;

    ControlValueKnob* drawn = place(new ControlValueKnob(editor_.get()), "Gain", "<x value=\"100\" />");
    EXPECT_EQ(drawn->getLocalRect(), Rect(0, 0, 30, 30));
    root_->setBackgroundColor(Color::white);
    tree_.parameter("Gain").setNormalized(0.5f, ParameterMessage::originHost);
    // Paints once; the reads that follow sample the same picture. The knob starts at x = 100, so x
    // = 115 is its middle column.
    pixelAfterPaint({0, 0});
    // The arc of (4, 4)-(26, 26) over the top, open at the bottom; the pointer straight up.
    EXPECT_EQ(pixel({115, 4}), 0x000000u);
    // Near the bottom of the same column the background shows through, in the gap between the two
    // ends of the arc.
    EXPECT_EQ(pixel({115, 25}), 0xFFFFFFu);
    EXPECT_EQ(pixel({115, 8}), 0x000000u);

    // Without a parameter nothing is drawn.
    ControlValueKnob* unbound = place(new ControlValueKnob(editor_.get()), "", "<x value=\"200\" />");
    EXPECT_EQ(pixelAfterPaint({215, 4}), 0xFFFFFFu);
    EXPECT_EQ(unbound->getMinimumAngle(), -135);
}

class Led : public test::ValueControlTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the strip is added to it. Frame 0 is the dark
        // lamp and frame 1 the lit one.
        test::ValueControlTest::SetUp();
        installStrips({{"Lamp", 16, 16, {0x000000, 0xFF0000}}});
    }
};

TEST_F(Led, TheLitFrameGlowsWithTheValue)
{
    ControlValueLED* led = place(new ControlValueLED(editor_.get()), "Gain",
                                 "<x value=\"10\" /><y value=\"10\" /><handle value=\"Lamp\" /><valueon value=\"1\" />");
    EXPECT_EQ(led->getLocalRect(), Rect(0, 0, 16, 16));
    EXPECT_FLOAT_EQ(led->getValueOn(), 1.0f);
    struct Case
    {
        float value;
        uint32_t red; // about
    };
    // The value sets how strongly the lit red frame covers the dark one, so 0.5 gives about half
    // of 0xFF. The lamp starts at (10, 10) and is 16 wide, which puts (18, 18) in its middle.
    for (const Case& c : {Case{0.5f, 0x80}, Case{1.0f, 0xFF}, Case{0.0f, 0x00}})
    {
        tree_.parameter("Gain").setNormalized(c.value, ParameterMessage::originHost);
        EXPECT_FLOAT_EQ(led->getBrightness(), c.value);
        EXPECT_TRUE(test::alike(pixelAfterPaint({18, 18}), c.red << 16)) << c.value;
    }
}

TEST_F(Led, OutOfRangeValuesClampAndOnlyTheBoundParameterLightsIt)
{
    ControlValueLED* led = place(new ControlValueLED(editor_.get()), "Gain",
                                 "<x value=\"10\" /><y value=\"10\" /><handle value=\"Lamp\" />");
    // Hands the message straight to the lamp instead of setting the parameter, so the lamp itself
    // has to cope with values outside 0 to 1.
    const auto send = [&](float normalized) {
        ParameterMessage message(nullptr, ParameterMessage::idChanged, "Gain", 0, MessageValue::fromFloat(normalized),
                                 normalized, ParameterMessage::originHost);
        led->receive(message);
    };
    send(2.0f);
    EXPECT_TRUE(test::alike(pixelAfterPaint({18, 18}), 0xFF0000u));
    send(-1.0f);
    EXPECT_TRUE(test::alike(pixelAfterPaint({18, 18}), 0x000000u));
    // Clears what the earlier messages marked for repainting, so the dirty flag checked next can
    // only come from the new value.
    takeDirty();
    send(0.3f);
    EXPECT_TRUE(led->isDirty());
    // Another parameter's value leaves the lamp alone.
    ParameterMessage other(nullptr, ParameterMessage::idChanged, "Level", 0, MessageValue::fromFloat(1.0f), 1.0f,
                           ParameterMessage::originHost);
    led->receive(other);
    EXPECT_FLOAT_EQ(led->getBrightness(), 0.3f);
    // A clone takes over the current brightness as well as the handle, so it looks the same before
    // any message reaches it. The caller owns it.
    ControlValueLED* copy = led->clone();
    EXPECT_FLOAT_EQ(copy->getBrightness(), 0.3f);
    EXPECT_EQ(copy->getHandle(), led->getHandle());
    delete copy;
}

} // namespace

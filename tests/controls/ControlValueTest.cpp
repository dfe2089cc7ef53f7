/*
 * Drives a text control with synthetic drags, wheel turns, keys and clicks, and checks the
 * normalized value its parameter ends up with. Most tests are tables: each row sets the parameter
 * as the host would, makes a fresh control through text(), sends it one gesture and compares the
 * result. The parameters live in the fixture's tree and outlast the controls, so every row has to
 * set its own starting value. The remaining tests call the position, curve and text methods
 * directly, or write the control's settings to a dictionary and read them back.
 */
#include "controls/ControlValue.h"

#include "documents/Dictionary.h"
#include "documents/Parameter.h"
#include "editor/Canvas.h"
#include "platform/Input.h"
#include "tests/controls/ValueControlFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace zevo;
using test::KeyHeld;
using test::mouse;

class ValueControl : public test::ValueControlTest
{
protected:
    // An empty parameter name leaves the control unbound, so it works on its own value. The keys
    // are XML elements in the form a control's entry has in a skin.
    ControlValueText* text(const std::string& parameter, const std::string& keys = "")
    {
        return place(new ControlValueText(editor_.get(), Rect(10, 10, 40, 20)), parameter, keys);
    }
    float normalized(const std::string& name) const { return tree_.parameter(name).getNormalized(); }
};

// The expected values follow from 1/400 of the range per pixel once 6 pixels are used up: 106 up
// leaves 100, which adds 0.25 to 0.5, and 46 down leaves 40, which takes off 0.1. With Shift the
// same 100 pixels add only 0.05. In the diagonal case, 7 up alone would pass the dead zone by one
// pixel, yet the value must stay at 0.5 because the sideways part is larger.
TEST_F(ValueControl, ADragMovesTheValueBeyondADeadZoneAlongOneAxis)
{
    struct Case
    {
        const char* what;
        Point to;
        bool horizontal;
        bool shift;
        float expected;
    };
    const std::vector<Case> cases = {
        {"inside the dead zone", {0, -3}, false, false, 0.5f},
        {"106 up: 100 beyond it", {0, -106}, false, false, 0.75f},
        {"down lowers it", {0, 46}, false, false, 0.4f},
        {"10 right, 7 up counts the horizontal part only", {10, -7}, false, false, 0.5f},
        {"Shift moves a fifth as far", {0, -106}, false, true, 0.55f},
        {"a horizontal control follows x", {106, 0}, true, false, 0.75f},
    };
    for (const Case& c : cases)
    {
        tree_.parameter("Gain").setNormalized(0.5f, ParameterMessage::originHost);
        ControlValueText* control = text("Gain");
        if (c.horizontal)
            control->setFlags(Control::flagHorizontal, 0, true);
        {
            // The inner block ends the life of this object before the checks and before the next
            // row. Key 0 stands for no key held.
            KeyHeld shift(c.shift ? ControlValue::keyShift : 0);
            dragThrough(*control, {{20, 20}, Point(20, 20) + c.to});
        }
        EXPECT_NEAR(normalized("Gain"), c.expected, 1e-6) << c.what;
        EXPECT_FALSE(control->isDragging()) << c.what;
        // Deleting the control in each pass keeps earlier ones, bound to the same parameter, from
        // taking part in later rows.
        delete control;
    }
}

TEST_F(ValueControl, ADragThatCrossesTheDetentIsHeldThere)
{
    struct Case
    {
        float start;
        int32_t up; // pixels; 6 of them are the dead zone
        float expected;
    };
    // The detent in the middle; drag speed 1 holds for 0.015 of travel.
    const std::vector<Case> cases = {
        {0.3f, 90, 0.5f},    // would reach 0.51
        {0.3f, 94, 0.505f},  // would reach 0.52: 0.015 short
        {0.3f, 66, 0.45f},   // stays below the detent
        {0.5f, 10, 0.51f},   // a drag that starts on the detent is not held
        {0.7f, -90, 0.5f},   // from above
    };
    for (const Case& c : cases)
    {
        tree_.parameter("Gain").setNormalized(c.start, ParameterMessage::originHost);
        ControlValueText* control = text("Gain", "<detent value=\"0\" />");
        // The entry gives the detent in the parameter's own units, while the control keeps it
        // normalized: 0 is the middle of this parameter.
        EXPECT_FLOAT_EQ(control->getDetent(), 0.5f);
        // y grows downwards, so moving up subtracts from it, and a negative distance drags down.
        dragThrough(*control, {{20, 100}, {20, 100 - c.up}});
        EXPECT_NEAR(normalized("Gain"), c.expected, 1e-5) << c.start << " " << c.up;
        delete control;
    }
}

// A wheel delta of 120 moves a continuous parameter by 0.025, but a stepped one by a whole step,
// since 0.025 would be lost between two steps. Four choices lie 1/3 apart, so the wrapping period
// is 4/3 and not 1: one step past 1.0 lands on 0.0, and one below 0.0 lands on 1.0. Without
// wrapping the value stops at the end.
TEST_F(ValueControl, TheWheelMovesAtLeastOneStepAndWrapsWhenAsked)
{
    struct Case
    {
        const char* parameter;
        const char* keys;
        float start;
        int64_t delta;
        float expected;
    };
    const std::vector<Case> cases = {
        {"Gain", "", 0.5f, 120, 0.525f},
        {"Gain", "", 0.5f, -240, 0.45f},
        {"Stepped", "", 0.5f, 120, 0.75f},    // five steps of 2.5 in 0 to 10: a quarter each
        {"Stepped", "", 1.0f, 120, 1.0f},
        {"Choice", "", 1.0f, 120, 1.0f},
        {"Choice", "<wrap value=\"true\" />", 1.0f, 120, 0.0f}, // past the last of four comes the first
        {"Choice", "<wrap value=\"true\" />", 0.0f, -120, 1.0f},
    };
    for (const Case& c : cases)
    {
        tree_.parameter(c.parameter).setNormalized(c.start, ParameterMessage::originHost);
        ControlValueText* control = text(c.parameter, c.keys);
        WindowMessage wheel = mouse(ControlValue::idWheel, {5, 5}, c.delta);
        EXPECT_TRUE(control->receive(wheel));
        EXPECT_NEAR(normalized(c.parameter), c.expected, 1e-6) << c.parameter << " " << c.keys << " " << c.delta;
        delete control;
    }
}

// Shift makes the arrow step ten times larger, 0.1 instead of 0.01, whereas it makes a drag finer.
// Keys the control does not take must return false and leave the value as it was.
TEST_F(ValueControl, ArrowKeysStepAutomatableParameters)
{
    struct Case
    {
        const char* parameter;
        int32_t key;
        bool shift;
        bool taken;
        float expected;
    };
    const std::vector<Case> cases = {
        {"Gain", ControlValue::keyUp, false, true, 0.51f}, // a continuous parameter moves by 0.01
        {"Gain", ControlValue::keyDown, true, true, 0.4f},
        {"Stepped", ControlValue::keyUp, false, true, 0.75f},
        {"Gain", 0x41, false, false, 0.5f},
        {"Fixed", ControlValue::keyUp, false, false, 0.5f},
    };
    for (const Case& c : cases)
    {
        tree_.parameter(c.parameter).setNormalized(0.5f, ParameterMessage::originHost);
        ControlValueText* control = text(c.parameter);
        int32_t event = c.key;
        // The message carries a pointer to the key code, so the local variable has to live until
        // receive() returns.
        WindowMessage key(nullptr, ControlValue::idKey, MessageValue::fromPointer(&event));
        KeyHeld shift(c.shift ? ControlValue::keyShift : 0);
        EXPECT_EQ(control->receive(key), c.taken) << c.parameter << " " << c.key;
        EXPECT_NEAR(normalized(c.parameter), c.expected, 1e-6) << c.parameter << " " << c.key;
        delete control;
    }
}

TEST_F(ValueControl, TheRangeCurveAndInversionMapPositionsAndValues)
{
    // The limits cut values off without stretching the scale: 0.9 reads as position 0.8, and
    // position 0.9 writes 0.8.
    ControlValueText* ranged = text("Gain", "<min value=\"0.2\" /><max value=\"0.8\" />");
    tree_.parameter("Gain").setNormalized(0.9f, ParameterMessage::originHost);
    EXPECT_FLOAT_EQ(ranged->getPosition(), 0.8f);
    ranged->setPosition(0.9f);
    EXPECT_FLOAT_EQ(normalized("Gain"), 0.8f);
    ranged->setPosition(0.1f); // the curve goes on below its first point, the value does not
    EXPECT_FLOAT_EQ(normalized("Gain"), 0.2f);

    // Three values are spread evenly over the positions 0, 0.5 and 1 and joined by straight lines.
    // Position 0.25 is halfway from 0 to 0.1, hence 0.05; value 0.55 is halfway from 0.1 to 1,
    // hence position 0.75. Beyond either end the curve stays at its end point.
    ControlValueText* curved = text("Gain", "<scaling><float value=\"0\" /><float value=\"0.1\" /><float value=\"1\" /></scaling>");
    ASSERT_EQ(curved->getCurve().size(), 3u);
    EXPECT_FLOAT_EQ(curved->getCurve()[1].first, 0.5f);
    EXPECT_FLOAT_EQ(curved->positionToValue(0.25f), 0.05f);
    EXPECT_FLOAT_EQ(curved->valueToPosition(0.55f), 0.75f);
    EXPECT_FLOAT_EQ(curved->curveValueAt(2.0f), 1.0f);
    EXPECT_FLOAT_EQ(curved->curvePositionOf(-1.0f), 0.0f);

    // One point makes no line, so the control falls back to the straight curve from 0 to 1.
    ControlValueText* single = text("Gain", "<scaling><float value=\"0.3\" /></scaling>");
    EXPECT_EQ(single->getCurve(), (std::vector<ControlValue::CurvePoint>{{0.0f, 0.0f}, {1.0f, 1.0f}}));
    // With equal limits the way from value to position has no span to divide by; position 0 is the
    // agreed answer.
    ControlValueText* flat = text("Gain", "<min value=\"0.4\" /><max value=\"0.4\" />");
    EXPECT_FLOAT_EQ(flat->positionToValue(0.7f), 0.4f);
    EXPECT_FLOAT_EQ(flat->valueToPosition(0.4f), 0.0f);

    tree_.parameter("Gain").setNormalized(0.5f, ParameterMessage::originHost);
    ControlValueText* inverted = text("Gain", "<invert value=\"true\" />");
    // 50 up leaves 44 pixels, or 0.11: the position rises to 0.61 while the parameter falls to 1 -
    // 0.61 = 0.39.
    dragThrough(*inverted, {{20, 100}, {20, 50}});
    EXPECT_NEAR(normalized("Gain"), 0.39f, 1e-6);
    EXPECT_NEAR(inverted->getPosition(), 0.61f, 1e-6);
}

TEST_F(ValueControl, EditsReachTheParameterAsTheEditorsAndUnboundControlsKeepTheirOwnValue)
{
    test::ValueRecorder recorder;
    // The recorder has to listen before the edit, or it would miss the message checked below.
    recorder.tuneIn(&tree_.parameter("Gain"));
    ControlValueText* bound = text("Gain");
    bound->setPosition(0.7f);
    // This must be an assertion that ends the test, because back() on an empty list is undefined.
    ASSERT_FALSE(recorder.sent().empty());
    EXPECT_FLOAT_EQ(recorder.sent().back().normalized, 0.7f);
    EXPECT_EQ(recorder.sent().back().origin, ParameterMessage::originEditor);

    ControlValueText* unbound = text("", "<wrap value=\"true\" />");
    unbound->setPosition(0.3f);
    EXPECT_FLOAT_EQ(unbound->getOwnValue(), 0.3f);
    EXPECT_FLOAT_EQ(unbound->getPosition(), 0.3f);
    unbound->setPosition(1.5f); // wrapped over a period of 1 without a step
    EXPECT_FLOAT_EQ(unbound->getOwnValue(), 0.5f);
    // Negative values wrap upwards by whole periods: -7.25 + 8 = 0.75.
    unbound->setPosition(-7.25f);
    EXPECT_FLOAT_EQ(unbound->getOwnValue(), 0.75f);
}

TEST_F(ValueControl, AControlClickAndAutoResetReturnToTheDefault)
{
    ControlValueText* gain = text("Gain");
    {
        KeyHeld control(ControlValue::keyControl);
        WindowMessage press = mouse(WindowMessage::idLeftDown, {5, 5});
        EXPECT_TRUE(gain->receive(press));
    }
    EXPECT_FLOAT_EQ(normalized("Gain"), 0.2f);
    EXPECT_FALSE(gain->isDragging());

    tree_.parameter("Choice").setNormalized(1.0f, ParameterMessage::originHost);
    ControlValueText* choice = text("Choice");
    {
        KeyHeld control(ControlValue::keyControl);
        WindowMessage press = mouse(WindowMessage::idLeftDown, {5, 5});
        EXPECT_TRUE(choice->receive(press));
    }
    // The press is taken even though the value is 1.0 before and after it.
    EXPECT_FLOAT_EQ(normalized("Choice"), 1.0f);

    tree_.parameter("Gain").setNormalized(0.9f, ParameterMessage::originHost);
    ControlValueText* reset = text("Gain", "<autoreset value=\"true\" />");
    // The drag alone would raise 0.9 by 24 pixels to 0.96, so ending at 0.2 shows the reset at
    // release.
    dragThrough(*reset, {{5, 50}, {5, 20}});
    EXPECT_FLOAT_EQ(normalized("Gain"), 0.2f);

    // Nothing editable takes no press, and "inc" steps at the press.
    ControlValueText* locked = text("Gain", "<editable value=\"false\" />");
    WindowMessage press = mouse(WindowMessage::idLeftDown, {5, 5});
    locked->receive(press);
    EXPECT_FALSE(locked->isDragging());
    tree_.parameter("Stepped").setNormalized(0.25f, ParameterMessage::originHost);
    ControlValueText* increment = text("Stepped", "<mousedown value=\"increment\" />");
    EXPECT_EQ(increment->getMouseDownMode(), ControlValue::mouseDownIncrement);
    WindowMessage step = mouse(WindowMessage::idLeftDown, {5, 5});
    increment->receive(step);
    // Checked before the button is released: the step of 0.25 belongs to the press. The hand
    // cursor then stays until the release.
    EXPECT_FLOAT_EQ(normalized("Stepped"), 0.5f);
    EXPECT_EQ(platform::cursorShape(), platform::CursorShape::Hand);
    WindowMessage up = mouse(WindowMessage::idLeftUp, {5, 5});
    increment->receive(up);
    EXPECT_EQ(platform::cursorShape(), platform::CursorShape::Arrow);
}

// The detent goes through a conversion each way: 0.25 is read as 0.75 normalized and must be
// written as 0.25 again, not as 0.75.
TEST_F(ValueControl, TheEntryWritesWhatItReads)
{
    ControlValueText* control =
        text("Gain", "<detent value=\"0.25\" /><dragspeed value=\"2\" /><stayon value=\"true\" /><wrap value=\"true\" />");
    EXPECT_FLOAT_EQ(control->getDetent(), 0.75f);
    Dictionary written("<dict><file-format value=\"0.7\" /></dict>");
    EXPECT_TRUE(control->write(written));
    float detent = 0.0f;
    float speed = 0.0f;
    bool stayOn = false;
    bool wrap = false;
    EXPECT_TRUE(written.get("detent", detent));
    EXPECT_TRUE(written.get("dragspeed", speed));
    EXPECT_TRUE(written.get("stayon", stayOn));
    EXPECT_TRUE(written.get("wrap", wrap));
    EXPECT_FLOAT_EQ(detent, 0.25f);
    EXPECT_FLOAT_EQ(speed, 2.0f);
    EXPECT_TRUE(stayOn);
    EXPECT_TRUE(wrap);
    // Read while unbound, the detent is left alone.
    ControlValueText* unbound = text("", "<detent value=\"0\" />");
    EXPECT_FLOAT_EQ(unbound->getDetent(), ControlValue::noDetent);
}

TEST_F(ValueControl, TheValueTextStandsBetweenItsPrefixAndPostfix)
{
    // Taken from the parameter, so the test does not depend on how numbers are formatted.
    const std::string shown = tree_.parameter("Gain").getText();
    EXPECT_EQ(text("Gain", "<prefix value=\"[\" /><postfix value=\"]\" />")->getShownText(), "[" + shown + "]");
    EXPECT_EQ(text("Gain", "<align value=\"right\" />")->getShownText(), shown);
    EXPECT_EQ(text("", "<prefix value=\"In \" />")->getShownText(), "In ");
    ControlValueText* centred = text("Gain", "<align value=\"center\" />");
    EXPECT_EQ(centred->getFont().getAlignment(), Font::alignCentre);
    // The clone never goes through place(), so the test deletes it itself.
    ControlValueText* copy = centred->clone();
    EXPECT_EQ(copy->getShownText(), shown);
    delete copy;
}

} // namespace

/*
 * Sends mouse, timer and parameter changes to value buttons bound to a shared parameter tree, then
 * compares the parameter's value with the button's look. make() builds each button from an entry
 * text, so the keys of the entry choose between toggle, push, latch and stay-on behaviour. Buttons
 * made within one test stay on the same root and share their parameter, so the value left by one
 * is the starting value of the next. Favourite buttons and links are checked for which presses
 * they refuse or let through.
 */
#include "controls/ControlFavoriteButton.h"
#include "controls/ControlURL.h"
#include "controls/ControlValueButton.h"
#include "documents/ParameterValue.h"
#include "platform/Input.h"
#include "platform/Shell.h"
#include "tests/controls/ButtonFixtures.h"
#include "tests/controls/ControlFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zevo
{
namespace
{

// The test tree's "Bypass" (bool), "Gain" (float, -24 to 24) and "Voices" (1 to 16).
class ValueButtonTest : public test::ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        ASSERT_TRUE(tree_.loaded());
        openEditor();
    }
    // Held keys belong to the platform layer and not to the fixture, so they are released here
    // before they can reach the next test.
    void TearDown() override
    {
        platform::releaseAllKeys();
        ControlTest::TearDown();
    }
    template <class Button>
    Button& make(const std::string& parameter, const std::string& keys = "")
    {
        auto* button = new Button(editor_.get());
        root_->addChild(button);
        button->setSettings(tree_.get());
        button->read(entry("<width value=\"20\" /><height value=\"10\" /><parameter value=\"" + parameter + "\" />" + keys));
        return *button;
    }
    template <class T>
    ParameterValue<T>& parameter(const std::string& name)
    {
        auto* found = dynamic_cast<ParameterValue<T>*>(tree_.find(name));
        EXPECT_TRUE(found) << name;
        return *found;
    }
    // The default point (3, 3) lies inside the 20 by 10 button that make() builds.
    static bool window(Control& control, int32_t id, Point point = Point(3, 3))
    {
        WindowMessage message(nullptr, id, 0, point, MessageValue());
        return control.receive(message);
    }
    // Returns the answer to the press, not to the release, since a button refuses at the press.
    static bool click(Control& control)
    {
        const bool taken = window(control, WindowMessage::idLeftDown);
        window(control, WindowMessage::idLeftUp);
        return taken;
    }

    test::ButtonTree tree_;
};

using BoolButton = ControlValueButton<bool>;

// The parameter changes at the release, so that a press can still be called off by dragging away.
TEST_F(ValueButtonTest, ToggleOnReleaseInsideOnly)
{
    BoolButton& button = make<BoolButton>("Bypass");
    ParameterValue<bool>& bypass = parameter<bool>("Bypass");
    EXPECT_TRUE(window(button, WindowMessage::idLeftDown));
    EXPECT_FALSE(bypass.getValue()); // not at the press
    EXPECT_TRUE(button.isShownPressed());
    EXPECT_TRUE(window(button, WindowMessage::idLeftUp));
    EXPECT_TRUE(bypass.getValue());
    EXPECT_EQ(button.getState(), 1);

    // Pressed, dragged out and released outside: nothing changes, and the old look is back at once.
    window(button, WindowMessage::idLeftDown);
    // idMouseLeft means that the pointer has left the control, not that the left button was used.
    // The release after it must not toggle, so the value stays on.
    EXPECT_TRUE(window(button, Control::idMouseLeft));
    EXPECT_FALSE(button.isShownPressed());
    window(button, WindowMessage::idLeftUp);
    EXPECT_TRUE(bypass.getValue());
}

// The three buttons work on the same value in turn. The push button is on only while held, and its
// release counts even outside the control, or the value could stick. The latch starts from off and
// is at off again after a full click. The stay-on button then turns it on and refuses the next
// press instead of turning it off.
TEST_F(ValueButtonTest, PushLatchAndStayOn)
{
    BoolButton& push = make<BoolButton>("Bypass", "<pushbutton value=\"true\" />");
    ParameterValue<bool>& bypass = parameter<bool>("Bypass");
    window(push, WindowMessage::idLeftDown);
    EXPECT_TRUE(bypass.getValue());
    window(push, Control::idMouseLeft);
    window(push, WindowMessage::idLeftUp); // wherever the mouse is
    EXPECT_FALSE(bypass.getValue());

    BoolButton& latch = make<BoolButton>("Bypass", "<latchbutton value=\"true\" />");
    EXPECT_TRUE(click(latch));
    EXPECT_FALSE(bypass.getValue());

    BoolButton& stayOn = make<BoolButton>("Bypass", "<stayon value=\"true\" />");
    EXPECT_TRUE(click(stayOn));
    EXPECT_TRUE(bypass.getValue());
    EXPECT_FALSE(click(stayOn)); // refused while on
    EXPECT_TRUE(bypass.getValue());
}

TEST_F(ValueButtonTest, AutoresetReturnsToZeroWithTheFrameworksOrigin)
{
    BoolButton& button = make<BoolButton>("Bypass", "<pushbutton value=\"true\" /><autoreset value=\"true\" />");
    ParameterValue<bool>& bypass = parameter<bool>("Bypass");
    // The value is already on before the press, so ending at off shows that the release really
    // resets it.
    bypass.setValue(true, ParameterMessage::originHost);
    window(button, WindowMessage::idLeftDown);
    window(button, WindowMessage::idLeftUp);
    EXPECT_FALSE(bypass.getValue());
}

// Without keys in the entry, the two values are the ends of the parameter's range. The state comes
// from whichever value is nearer: 0.5 is equally far from 0.25 and 0.75 and counts as on, while
// 0.4 is 0.15 from off and 0.35 from on.
TEST_F(ValueButtonTest, ValuesFromTheParameterThenTheEntry)
{
    auto& gain = make<ControlValueButton<float>>("Gain");
    EXPECT_EQ(gain.getOffValue(), -24.0f);
    EXPECT_EQ(gain.getOnValue(), 24.0f);
    auto& quarter = make<ControlValueButton<float>>("Gain", "<off value=\"0.25\" /><on value=\"0.75\" />");
    ParameterValue<float>& output = parameter<float>("Gain");
    output.setValue(0.5f, ParameterMessage::originHost);
    EXPECT_EQ(quarter.getState(), 1); // ties go to on
    output.setValue(0.4f, ParameterMessage::originHost);
    EXPECT_EQ(quarter.getState(), 0);

    // A parameter of another kind leaves the button unbound and inert.
    BoolButton& wrongKind = make<BoolButton>("Gain");
    EXPECT_EQ(wrongKind.getParameter(), nullptr);
    // The unbound button still takes the click, but the value of the float parameter must not
    // move.
    EXPECT_TRUE(click(wrongKind));
    EXPECT_FLOAT_EQ(output.getValue(), 0.4f);
}

// The "on" key can hold a number or an image name. "3" is read as the value, so both images still
// come from the handle's strip. "lit" is no number and becomes the image, which leaves the on
// value at the top of the range, 16.
TEST_F(ValueButtonTest, AnOnValueIsNoImageNameAndKeepsTheHandlesStrip)
{
    installImages({{"strip", 20, 20, 0x808080}, {"lit", 20, 10, 0xFFFF00}});
    resources_->getBitmap("strip")->setFrameRect(Rect(0, 0, 20, 10)); // two frames
    auto& button = make<ControlValueButton<int32_t>>("Voices", "<handle value=\"strip\" /><on value=\"3\" />");
    EXPECT_EQ(button.getOnValue(), 3);
    EXPECT_EQ(button.getOnImage(), resources_->getBitmap("strip"));
    EXPECT_EQ(button.getOffImage(), resources_->getBitmap("strip"));

    auto& named = make<ControlValueButton<int32_t>>("Voices", "<handle value=\"strip\" /><on value=\"lit\" />");
    EXPECT_EQ(named.getOnImage(), resources_->getBitmap("lit"));
    EXPECT_EQ(named.getOnValue(), 16);
}

// Each dimension takes the largest of the images on its own: the width 30 from "wide" and the
// height 12 from "up". The position still comes from the entry.
TEST_F(ValueButtonTest, SizeOfItsImagesWhenTheEntryGivesNone)
{
    installImages({{"up", 24, 12, 0x808080}, {"wide", 30, 8, 0x808080}});
    auto* button = new BoolButton(editor_.get());
    root_->addChild(button);
    button->read(entry("<x value=\"4\" /><y value=\"5\" /><up value=\"up\" /><down value=\"wide\" />"));
    EXPECT_EQ(button->getBounds(), Rect(4, 5, 30, 12));
}

// Blinking begins at the press, before the release changes the value, and goes on while the value
// is on. What starts it is the origin of the change: on from the host leaves the button steady, on
// from the editor makes it blink. Off stops it from either side.
TEST_F(ValueButtonTest, BlinksWhileOnFromTheEditorOnly)
{
    installImages({{"strip", 20, 40, 0x808080}});
    resources_->getBitmap("strip")->setFrameRect(Rect(0, 0, 20, 10)); // four frames
    // The slowest blinking, so that no real tick comes between the test's own.
    BoolButton& button = make<BoolButton>("Bypass", "<handle value=\"strip\" /><blink value=\"true\" />"
                                                    "<blinkfreq value=\"0.1\" />");
    ParameterValue<bool>& bypass = parameter<bool>("Bypass");
    EXPECT_TRUE(button.getOverImage());
    window(button, WindowMessage::idLeftDown);
    EXPECT_TRUE(button.isBlinking());
    window(button, WindowMessage::idLeftUp);
    EXPECT_TRUE(bypass.getValue());
    EXPECT_TRUE(button.isBlinking());
    // The phase is read first, so the test does not depend on which phase blinking begins with. A
    // tick has to flip it.
    const bool lit = button.isBlinkPhaseLit();
    TimerMessage tick(nullptr, TimerMessage::idTick, BoolButton::blinkTag);
    EXPECT_TRUE(button.receive(tick));
    EXPECT_NE(button.isBlinkPhaseLit(), lit);

    bypass.setValue(false, ParameterMessage::originHost); // off from anywhere stops it
    EXPECT_FALSE(button.isBlinking());
    bypass.setValue(true, ParameterMessage::originHost); // on from the host does not start it
    EXPECT_FALSE(button.isBlinking());
    bypass.setValue(false, ParameterMessage::originHost);
    bypass.setValue(true, ParameterMessage::originEditor);
    EXPECT_TRUE(button.isBlinking());
}

// Zero and a negative number would give no usable timer interval, and 1e9 far too short a one.
// They are brought into the limits, and the checks leave a margin of 5 percent on either side.
TEST_F(ValueButtonTest, BlinkFrequencyStaysWithinWhatATimerCanDo)
{
    for (const char* frequency : {"0", "-3", "1e9"})
    {
        BoolButton& button = make<BoolButton>("Bypass", std::string("<blinkfreq value=\"") + frequency + "\" />");
        EXPECT_GE(button.getBlinkFrequency(), BoolButton::slowestBlink * 0.95f) << frequency;
        EXPECT_LE(button.getBlinkFrequency(), BoolButton::fastestBlink * 1.05f) << frequency;
    }
}

// After the click the parameter holds the favourite's on value, 3, so it is the selected one and a
// further press is answered with false.
TEST_F(ValueButtonTest, FavouriteRefusesThePressOfTheSelectedFavourite)
{
    auto& favourite = make<ControlFavoriteButton>("Voices", "<off value=\"0\" /><on value=\"3\" />");
    ParameterValue<int32_t>& voices = parameter<int32_t>("Voices");
    EXPECT_EQ(favourite.getOnValue(), 3);
    EXPECT_TRUE(click(favourite));
    EXPECT_EQ(voices.getValue(), 3);
    EXPECT_FALSE(window(favourite, WindowMessage::idLeftDown));
}

// Web and mail addresses reach the launcher exactly once per press. A file address, a bare path, a
// script address and an empty text do not reach it. The press is answered with false in every
// case, so that whatever lies behind the link can still take it.
TEST_F(ValueButtonTest, LinkOpensOnlyWebAndMailAddressesAndLetsThePressThrough)
{
    std::vector<std::string> opened;
    // The replacement records the address instead of opening it, and returns true as a launcher
    // that succeeded would.
    platform::setUrlLauncher(
        [&opened](const std::string& url)
        {
            opened.push_back(url);
            return true;
        });
    struct Case
    {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://kelto.example/manual", true},
        {"mailto:support@kelto.example", true},
        {"", false},
        {"file:///home/user/.bashrc", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
    };
    for (const Case& c : cases)
    {
        opened.clear();
        auto* link = new ControlURL(editor_.get());
        root_->addChild(link);
        link->read(entry(std::string("<width value=\"20\" /><height value=\"10\" /><url value=\"") + c.url + "\" />"));
        WindowMessage press(nullptr, WindowMessage::idLeftDown, 0, Point(3, 3), MessageValue());
        EXPECT_FALSE(link->receive(press)) << c.url;
        EXPECT_EQ(opened, c.opens ? std::vector<std::string>{c.url} : std::vector<std::string>{}) << c.url;
    }
    // The launcher refers to the local list and must be taken out before that list goes. The
    // checks in the loop are EXPECT and not ASSERT, so a failing case still gets here.
    platform::setUrlLauncher(nullptr);
}

} // namespace
} // namespace zevo

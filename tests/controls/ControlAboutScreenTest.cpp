/*
 * Builds about screens inside a real editor and checks their text, visibility, fade and clicks. A
 * stub supplies the product's texts and a small parameter tree supplies the "About" switch. Each
 * test reads a screen from XML keys and then acts on it in one of two ways: by setting the
 * parameter, which reaches the screen through the tree, or by handing it a message directly. The
 * product description is global, so the fixture installs its own before the tree is checked and a
 * screen is built, and restores the earlier one last.
 */
#include "controls/ControlAboutScreen.h"

#include "controls/ControlContainer.h"
#include "documents/ParameterValue.h"
#include "plugin/PluginInfo.h"
#include "tests/controls/ControlFixtures.h"
#include "tests/controls/SwitchTree.h"
#include "tests/support/PluginInfoStub.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using namespace zevo;

// The product as the about screen asks for it.
class AboutInfo : public test::PluginInfoStub
{
public:
    // Holds three non-ASCII characters in UTF-8. The expected text further down shortens the two
    // led by C2 to one byte (C2 A9 to A9, C2 B5 to B5) and leaves C3 A9 as two bytes, so this one
    // string covers both cases. The space after each escape also matters, since a hex escape
    // swallows every hex digit that follows it.
    std::string about = "Credits \xC2\xA9 2026 Caf\xC3\xA9 \xC2\xB5";

    std::string getAboutText() const override { return about; }
    Font getFont(int32_t) const override { return Font("Verdana", 11, 0, 1, 9, 0); }
};

// Fixture with a product description, a switch tree and helpers that build a screen and a left
// press.
class AboutScreen : public test::ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // The call hands back the description that was installed before, which is kept for
        // TearDown. The pointer given here leads into the fixture, so it must not stay installed
        // once the fixture is gone.
        previousInfo_ = setProductDescription(&info_);
        // A fatal failure in SetUp skips the test body, so the tests can use the tree without
        // checking it again. TearDown still runs.
        ASSERT_TRUE(tree_.loaded());
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the base fixture is torn down while the stub is still installed,
        // so anything that asks for the product during that time still finds it.
        ControlTest::TearDown();
        setProductDescription(previousInfo_);
    }
    // An about screen of the open editor read from the keys; switched by "About".
    ControlAboutScreen* makeScreen(const std::string& keys)
    {
        // The editor is opened on the tree's module, which is what lets a later change of "About"
        // reach the screen. The screen joins the root and the editor before its keys are read.
        // Tests get a plain pointer and don't delete it.
        Editor& editor = openEditor(Rect(0, 0, 300, 200), tree_.module());
        auto* screen = new ControlAboutScreen(&editor, Rect(20, 20, 200, 100));
        root_->addChild(screen);
        editor.addControl(screen);
        screen->read(entry(keys));
        return screen;
    }
    static WindowMessage press(const Point& point)
    {
        return WindowMessage(nullptr, WindowMessage::idLeftDown, 0, point, {});
    }
    Parameter* about() const { return tree_.parameter("About"); }

    AboutInfo info_;
    ProductDescription* previousInfo_ = nullptr;
    test::SwitchTree tree_;
};

// The text rectangle counts from the screen's own corner: it reads back as (10, 30, 180, 60)
// although the screen stands at (20, 20).
const char* const switched =
    "<x value=\"20\" /><y value=\"20\" /><width value=\"200\" /><height value=\"100\" />"
    "<parameter value=\"About\" /><text><x value=\"10\" /><y value=\"30\" /><width value=\"180\" />"
    "<height value=\"60\" /></text>";

TEST_F(AboutScreen, TheTextIsTheProductsInSingleByteForms)
{
    EXPECT_EQ(ControlAboutScreen::buildText(), "Vantrel Limiter 1.0\nCopyright (c) 2010 Kelto. All rights reserved."
                                               "\n\nCredits \xA9 2026 Caf\xC3\xA9 \xB5");
    ControlAboutScreen* screen = makeScreen(switched);
    EXPECT_EQ(screen->getText(), ControlAboutScreen::buildText());
    EXPECT_EQ(screen->getTextRect(), Rect(10, 30, 180, 60));
    EXPECT_EQ(screen->getTriggerName(), "About");
    // These keys have no trigger element, and without one there is no hot spot at all.
    EXPECT_EQ(screen->getHotSpot(), nullptr);

    // A new skin builds it again; other notices of the resource cache do not.
    info_.about = "Other skin";
    ResourceMessage loaded(nullptr, ResourceMessage::idLoaded, "x");
    // The stub's text has already changed here, yet the screen still shows "Credits". The text is
    // therefore held by the screen and not fetched on each call; only the skin notice below
    // replaces it.
    EXPECT_FALSE(screen->receive(loaded));
    EXPECT_NE(screen->getText().find("Credits"), std::string::npos);
    ResourceMessage skin(nullptr, ResourceMessage::idSkinFolderSet, "Skins/Dark");
    EXPECT_TRUE(screen->receive(skin));
    EXPECT_NE(screen->getText().find("\n\nOther skin"), std::string::npos);
}

TEST_F(AboutScreen, TheSwitchShowsItFadingInOverFiftyFrames)
{
    ControlAboutScreen* screen = makeScreen(switched);
    EXPECT_FALSE(screen->isVisible()) << "hidden until switched on";
    about()->setFloatValue(1.0f, ParameterMessage::originEditor);
    ASSERT_TRUE(screen->isVisible());
    // The first step of the fade is set by the switch itself, before a frame has been drawn.
    EXPECT_FLOAT_EQ(screen->getOpacity(), 0.01f);

    // Each repaint of the editor is one frame, and asks for the next until the screen is opaque.
    int32_t frames = 0;
    // The limit of 60 ends the loop if the screen never stops asking for repaints; the count would
    // then be 60 and fail the check below.
    while (!editor_->getDirtyRects().empty() && frames < 60)
    {
        editor_->idle();
        ++frames;
    }
    EXPECT_EQ(frames, 50) << "opaque after 50 frames, then no more are asked for";
    EXPECT_FLOAT_EQ(screen->getOpacity(), 1.0f);

    about()->setFloatValue(0.0f, ParameterMessage::originEditor);
    // Switching off takes effect at once: no frame is run between the change and this check, so
    // there is no fading out.
    EXPECT_FALSE(screen->isVisible());
}

TEST_F(AboutScreen, AClickHidesItAndTurnsTheSwitchOffButTheHotSpotToggles)
{
    // One side of the + has to be a std::string, because two character pointers cannot be added.
    ControlAboutScreen* screen = makeScreen(std::string(switched) +
                                            "<trigger><x value=\"20\" /><y value=\"20\" /><width value=\"30\" />"
                                            "<height value=\"20\" /><visible value=\"false\" /></trigger>");
    ControlContainer* hotSpot = screen->getHotSpot();
    ASSERT_NE(hotSpot, nullptr);
    EXPECT_EQ(hotSpot->getBounds(), Rect(20, 20, 30, 20));
    about()->setFloatValue(1.0f, ParameterMessage::originEditor);
    ASSERT_TRUE(screen->isVisible());

    // The hot spot is tested at the screen's own corner: (5, 5) lies in its (0, 0, 30, 20).
    auto inside = press(Point(5, 5));
    // The hot spot starts hidden by its key. The first press inside shows it and the second hides
    // it again, and both are taken, so the screen stays up throughout.
    EXPECT_TRUE(screen->receive(inside));
    EXPECT_TRUE(hotSpot->getEffectiveFlags(Control::flagVisible, 0, Control::flagsOwn));
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(screen->receive(inside));
    EXPECT_FALSE(hotSpot->getEffectiveFlags(Control::flagVisible, 0, Control::flagsOwn));

    auto outside = press(Point(100, 60));
    // (100, 60) lies outside the 30 by 20 hot spot. The screen reports this press as not taken
    // even though it acts on it by hiding itself and switching the parameter off.
    EXPECT_FALSE(screen->receive(outside));
    EXPECT_FALSE(screen->isVisible());
    // The cast to a reference throws if "About" is not a switch, so a wrong parameter type fails
    // the test instead of passing unnoticed.
    EXPECT_FALSE(dynamic_cast<ParameterValue<bool>&>(*about()).getValue()) << "the switch went off with it";
    // So one more switch on shows it again.
    about()->setFloatValue(1.0f, ParameterMessage::originEditor);
    EXPECT_TRUE(screen->isVisible());

    // Copies share the hot spot.
    std::unique_ptr<Control> copy(screen->clone());
    // The pointers are compared, not the contents. The copy is destroyed at the end of the test
    // while the original is still in the editor.
    EXPECT_EQ(dynamic_cast<ControlAboutScreen&>(*copy).getHotSpot(), hotSpot);
}

TEST_F(AboutScreen, TheHotSpotIsDrawnAtTheScreensCorner)
{
    ControlAboutScreen* screen = makeScreen(std::string(switched) +
                                            "<trigger><x value=\"100\" /><y value=\"120\" /><width value=\"30\" />"
                                            "<height value=\"20\" /></trigger>");
    about()->setFloatValue(1.0f, ParameterMessage::originEditor);
    editor_->idle();
    // The trigger was read at (100, 120), so only drawing can have brought it to (20, 20), the
    // screen's corner in the editor. Its size of 30 by 20 is kept.
    EXPECT_EQ(screen->getHotSpot()->getBounds(), Rect(20, 20, 30, 20));
}

TEST_F(AboutScreen, WithoutASwitchNoParameterShowsIt)
{
    // Neither a parameter nor a trigger is named here, only one text key.
    ControlAboutScreen* screen = makeScreen("<text><x value=\"1\" /></text>");
    ParameterMessage on(nullptr, ParameterMessage::idChanged, "About", 0, MessageValue::fromBool(true), 1.0f,
                        ParameterMessage::originEditor);
    // The change is tried both ways: first as a message handed straight to the screen, then
    // through the parameter itself. The screen must ignore the name "About" in both cases, because
    // its keys never mentioned it.
    EXPECT_FALSE(screen->receive(on));
    about()->setFloatValue(1.0f, ParameterMessage::originEditor);
    EXPECT_FALSE(screen->isVisible());
    // The pointer entering is taken; a release is not.
    WindowMessage entered(nullptr, Control::idMouseEntered, 0, Point(), {});
    EXPECT_TRUE(screen->receive(entered));
    WindowMessage release(nullptr, WindowMessage::idLeftUp, 0, Point(), {});
    EXPECT_FALSE(screen->receive(release));
}

} // namespace

#include "controls/ControlText.h"
#include "controls/ControlVersionInfo.h"
#include "documents/ParameterValue.h"
#include "tests/controls/ButtonFixtures.h"
#include "tests/controls/ControlFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace zevo
{
namespace
{

const std::string longLine = "A line of text that is far wider than sixty pixels";

class ControlTextTest : public test::ControlTest
{
protected:
    // Outlives the editor and its controls, which stay bound to it until the end.
    test::ButtonTree tree_;

    static void tick(ControlText& text, int32_t count = 1)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            TimerMessage message(nullptr, TimerMessage::idTick, ControlText::scrollTag);
            EXPECT_TRUE(text.receive(message));
        }
    }
    ControlText& makeText(int32_t width, const std::string& keys = "<autoscroll value=\"true\" />")
    {
        auto* text = new ControlText(&openEditor(), "", Rect());
        root_->addChild(text);
        text->read(entry("<width value=\"" + std::to_string(width) + "\" /><height value=\"14\" />" + keys));
        return *text;
    }
};

TEST_F(ControlTextTest, WideTextScrollsTwoPixelsATickAndWrapsAround)
{
    ControlText& text = makeText(60);
    text.setText(longLine);
    ASSERT_GT(text.getTextWidth(), 60);
    EXPECT_TRUE(text.isScrolling());
    tick(text, 10);
    EXPECT_EQ(text.getScrollOffset(), -20);

    // The line repeats after its width and the gap of 50 pixels.
    const int32_t wrap = text.getTextWidth() + 50;
    int32_t expected = -20;
    for (int32_t i = 0; i < wrap; ++i)
    {
        tick(text);
        expected -= 2;
        if (expected <= -wrap)
            expected += wrap;
        ASSERT_EQ(text.getScrollOffset(), expected) << "tick " << 10 + i + 1;
    }
}

TEST_F(ControlTextTest, ScrollsOnlyWhileTheTextIsWiderAndAutoscrollIsOn)
{
    ControlText& wide = makeText(2000);
    wide.setText(longLine);
    EXPECT_FALSE(wide.isScrolling());

    ControlText& narrow = makeText(60);
    narrow.setText(longLine);
    tick(narrow, 3);
    narrow.setText("Hi");
    EXPECT_FALSE(narrow.isScrolling());
    EXPECT_EQ(narrow.getScrollOffset(), 0);
    narrow.setText(longLine);
    EXPECT_TRUE(narrow.isScrolling());

    ControlText& still = makeText(60, "");
    still.setText(longLine);
    EXPECT_FALSE(still.isScrolling());
}

TEST_F(ControlTextTest, TextGivenAtConstructionScrollsOnceTheEntryIsRead)
{
    Editor& editor = openEditor();
    auto* text = new ControlText(&editor, longLine, Rect());
    root_->addChild(text);
    text->read(entry("<width value=\"60\" /><height value=\"14\" /><autoscroll value=\"true\" />"));
    EXPECT_TRUE(text->isScrolling());
}

TEST_F(ControlTextTest, ACopyScrollsWithATimerOfItsOwn)
{
    ControlText& text = makeText(60);
    text.setText(longLine);
    std::unique_ptr<ControlText> copy(text.clone());
    EXPECT_TRUE(copy->isScrolling());
    EXPECT_EQ(copy->getText(), longLine);
    root_->removeChild(&text);
    delete &text;
    EXPECT_TRUE(copy->isScrolling());
    tick(*copy, 2);
    EXPECT_EQ(copy->getScrollOffset(), -4);
}

TEST_F(ControlTextTest, OwnColourOnlyFromAWellFormedValue)
{
    ControlText& red = makeText(60, "<textcolor value=\"#ff0000\" />");
    EXPECT_EQ(red.getOwnTextColor(), Color(255, 0, 0, 255));
    ControlText& black = makeText(60, "<textcolor value=\"red\" />");
    EXPECT_EQ(black.getOwnTextColor(), Color::black);
    EXPECT_EQ(black.getTextFont().getSize(), 12.0f); // the skin's "textsize" is not its
}

TEST_F(ControlTextTest, ShowsTheBoundParametersTextAfterEachChange)
{
    ASSERT_TRUE(tree_.loaded());
    ControlText& text = makeText(200, "");
    text.setSettings(tree_.get());
    text.setParameterName("Title");
    Parameter* title = tree_.find("Title");
    ASSERT_TRUE(title);
    title->setText("Second take", ParameterMessage::originHost);
    EXPECT_EQ(text.getText(), "Second take");
}

TEST_F(ControlTextTest, VersionLineOrAboutTextByItsParameter)
{
    test::NamedPluginInfo info;
    ASSERT_TRUE(tree_.loaded());
    auto* version = new ControlVersionInfo(&openEditor(), Rect(0, 0, 200, 14));
    root_->addChild(version);
    EXPECT_EQ(version->getText(), info.getPluginName() + " " + info.getVersionText() + ".");

    version->setSettings(tree_.get());
    version->setParameterName("Bypass");
    auto* bypass = dynamic_cast<ParameterValue<bool>*>(tree_.find("Bypass"));
    ASSERT_TRUE(bypass);
    bypass->setValue(true, ParameterMessage::originHost);
    EXPECT_EQ(version->getText(), "About the limiter");
    bypass->setValue(false, ParameterMessage::originHost);
    EXPECT_EQ(version->getText(), info.getPluginName() + " " + info.getVersionText() + ".");

    root_->removeChild(version);
    delete version;
}

} // namespace
} // namespace zevo

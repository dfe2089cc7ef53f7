/*
 * Checks a popup menu bound to an enumeration parameter by sending it window messages and reading
 * back what it did. Scripted menus replace the native ones: a test queues its answer first and
 * then clicks, because the results are checked right after the click returns. Labels and position
 * come from the recorded snapshots, the choice from the parameter in the shared tree, and the
 * drawn frame from a pixel of the editor.
 */
#include "controls/ControlEnumPopupMenu.h"

#include "editor/PopupMenu.h"
#include "editor/Window.h"
#include "foundation/Message.h"
#include "platform/NativeMenu.h"
#include "tests/controls/EnumFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

namespace
{

using namespace zevo;
using Menu = ControlEnumPopupMenu<int32_t>;
using platform::MenuSnapshot;

// The origins of the value messages a parameter sends.
class Origins : public Radio
{
public:
    ~Origins() override { cutConnections(); }
    bool receive(Message& message) override
    {
        // Changes with origin 7 are left out, so the counts in the tests cover the other origins;
        // a message that is not a ParameterMessage is passed over too.
        if (const auto* change = message.as<ParameterMessage>(); change && change->getOrigin() != 7)
            origins.push_back(change->getOrigin());
        return true;
    }
    std::vector<int32_t> origins;
};

class EnumPopupMenu : public test::EnumControlTest
{
protected:
    void SetUp() override
    {
        EnumControlTest::SetUp();
        // The registration is a bare pointer to a member, so TearDown clears it before the
        // fixture, and menus_ with it, is destroyed.
        platform::setPopupMenus(&menus_);
    }
    void TearDown() override
    {
        platform::setPopupMenus(nullptr);
        EnumControlTest::TearDown();
    }
    static bool click(Control& control, int32_t id = WindowMessage::idLeftDown)
    {
        WindowMessage down(nullptr, id, nullptr, Point(3, 3), MessageValue());
        return control.receive(down);
    }

    platform::ScriptedMenus menus_;
};

TEST_F(EnumPopupMenu, ListsEveryChoiceWithTheCurrentOneCheckedAtTheTopLeftCorner)
{
    Menu* menu = make<Menu>(Rect(50, 80, 60, 20), "Mode");
    ParameterEnum<int32_t>& mode = tree_.choices("Mode");
    // This change comes before origins is tuned in, so it is not recorded. With index 1 current,
    // the menu must open at y = 80 - 17 - 8 = 55 in the window.
    mode.setIndex(1, 0);
    Origins origins;
    origins.tuneIn(&mode);
    menus_.answerPath({"A dB"});
    EXPECT_TRUE(click(*menu));
    ASSERT_EQ(menus_.shown().size(), 1u);
    const MenuSnapshot& shown = menus_.shown()[0];
    EXPECT_EQ(shown.labels(), (std::vector<std::string>{"A dB", "B dB", "C dB"}));
    EXPECT_FALSE(shown.lines[0].checked);
    EXPECT_TRUE(shown.lines[1].checked);
    // The current entry lies under the corner: 17 pixels an entry and 8 of margin above it.
    const Point expected = editor_->getWindow()->clientToScreen(Point(50, 80 - 17 - 8));
    EXPECT_EQ(shown.point.x, expected.x);
    EXPECT_EQ(shown.point.y, expected.y);
    EXPECT_EQ(mode.getChoiceIndex(), 0u);
    // One choice gives one message, with origin 2; the dismissed click further down must add none.
    EXPECT_EQ(origins.origins, (std::vector<int32_t>{2}));

    // Dismissed: nothing changes. The right button opens it too.
    menus_.answerDismiss();
    EXPECT_TRUE(click(*menu, WindowMessage::idRightDown));
    EXPECT_EQ(menus_.shown().size(), 2u);
    EXPECT_EQ(mode.getChoiceIndex(), 0u);
    EXPECT_EQ(origins.origins.size(), 1u);
}

TEST_F(EnumPopupMenu, AnEmptyUnitStillGetsItsSpace)
{
    Menu* menu = make<Menu>(Rect(0, 0, 60, 20), "Pair");
    click(*menu);
    ASSERT_EQ(menus_.shown().size(), 1u);
    EXPECT_EQ(menus_.shown()[0].labels(), (std::vector<std::string>{"Off ", "On "}));
    EXPECT_EQ(menu->getChoiceLabel(1), "On ");

    // Without an enumeration the menu is empty and nothing is chosen.
    Menu* unbound = make<Menu>(Rect(0, 0, 60, 20), "Level");
    // The click is still taken and a menu still shown, so the count of menus rises to 2 although
    // this one has no lines.
    EXPECT_TRUE(click(*unbound));
    ASSERT_EQ(menus_.shown().size(), 2u);
    EXPECT_TRUE(menus_.shown()[1].lines.empty());
}

TEST_F(EnumPopupMenu, LiveMenusFollowTheHighlightedEntry)
{
    for (const bool live : {true, false})
    {
        // Both rounds bind a new menu to the same parameter, so the index is put back to 0 before
        // each click.
        Menu* menu = make<Menu>(Rect(0, 0, 60, 20), "Mode");
        menu->setFlags(Control::flagLive, 0, live);
        ParameterEnum<int32_t>& mode = tree_.choices("Mode");
        mode.setIndex(0, 0);
        // The user lights "B", then "C", and dismisses the menu.
        menus_.highlightPath({"B dB"});
        menus_.highlightPath({"C dB"});
        menus_.answerDismiss();
        // With the live flag the index follows the highlights to 2 and dismissing does not take it
        // back; without the flag it stays at 0.
        click(*menu);
        EXPECT_EQ(mode.getChoiceIndex(), live ? 2u : 0u) << live; // the last highlight stays
    }

    // A drawing request for an entry that is not lit changes nothing.
    Menu* menu = make<Menu>(Rect(0, 0, 60, 20), "Mode");
    menu->setFlags(Control::flagLive, 0, true);
    tree_.choices("Mode").setIndex(0, 0);
    Menu::DrawItem item;
    // This names the second entry, so acting on it would move the index from 0 to 1. The live flag
    // is on, which leaves the missing highlight as the reason nothing changes.
    item.itemData = 1;
    WindowMessage draw(nullptr, WindowMessage::idDrawItem, MessageValue::fromPointer(&item));
    EXPECT_TRUE(menu->receive(draw));
    EXPECT_EQ(tree_.choices("Mode").getChoiceIndex(), 0u);
}

TEST_F(EnumPopupMenu, MeasuresItsEntriesText)
{
    Menu* menu = make<Menu>(Rect(0, 0, 60, 20), "Mode");
    // The sizes start at 0 and the message carries a pointer to this struct, so a size above 0
    // shows that receive wrote its result back through it.
    Menu::MeasureItem narrow{0, 0, 0};
    WindowMessage measure(nullptr, WindowMessage::idMeasureItem, MessageValue::fromPointer(&narrow));
    EXPECT_TRUE(menu->receive(measure));
    EXPECT_GT(narrow.itemWidth, 0);
    EXPECT_GT(narrow.itemHeight, 0);
}

TEST_F(EnumPopupMenu, ShowsFramesWhileTheHandleHasThemAndTextBeyond)
{
    // Three frames of 20 by 10 serve a parameter with four choices: 0 to 2 have a frame each, 3
    // has none and falls back to text.
    installStrips({{"three", 20, 10, 3, "<frames value=\"3\" />"}});
    Menu* menu = make<Menu>(Rect(10, 10, 20, 10), "Four", "<handle value=\"three\" />");
    ParameterEnum<int32_t>& four = tree_.choices("Four");
    for (int32_t choice = 0; choice < 3; ++choice)
    {
        four.setIndex(choice, 0);
        EXPECT_NEAR(redAt(Point(15, 15)), test::frameRed(choice), 1) << choice;
    }
    four.setIndex(3, 0);
    // The text has no fixed expected colour, so the test asks only that this pixel differs from
    // each frame by more than the tolerance of 1 used above.
    const int32_t text = redAt(Point(15, 15));
    for (int32_t frame = 0; frame < 3; ++frame)
        EXPECT_GT(std::abs(text - test::frameRed(frame)), 1);

    // Without showing the choice, always the first frame.
    menu->setDisplayChoice(false);
    // Choice 1 has a frame of its own and choice 3 has none, yet both must show frame 0.
    for (int32_t choice : {1, 3})
    {
        four.setIndex(choice, 0);
        EXPECT_NEAR(redAt(Point(15, 15)), test::frameRed(0), 1) << choice;
    }
}

TEST_F(EnumPopupMenu, ReadsItsKeysAndTakesTheFrameSize)
{
    installStrips({{"three", 20, 10, 3, "<frames value=\"3\" />"}});
    // The bounds start empty: the keys give the place (5, 6) and the handle's frame gives the
    // size, 20 by 10.
    Menu* menu = make<Menu>(Rect(), "Mode", "<x value=\"5\" /><y value=\"6\" /><handle value=\"three\" /><displaychoice value=\"false\" />");
    EXPECT_FALSE(menu->getDisplayChoice());
    EXPECT_EQ(menu->getBounds(), Rect(5, 6, 20, 10));
    EXPECT_EQ(menu->getFlags() & Control::flagTextEntry, 0u);
    // A copy shares the handle and starts without a menu.
    click(*menu);
    // The original must hold a menu by now, or the null menu of the copy below would prove
    // nothing.
    ASSERT_NE(menu->getMenu(), nullptr);
    std::unique_ptr<Control> copy(menu->clone());
    auto* copied = dynamic_cast<Menu*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getMenu(), nullptr);
    EXPECT_EQ(copied->getHandle(), menu->getHandle());
    EXPECT_FALSE(copied->getDisplayChoice());
}

} // namespace

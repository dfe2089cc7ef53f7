/*
 * Builds menus and checks which ids and flags reach the native menu, where a menu is placed, and
 * what comes back when the user picks, lights or dismisses. An entry is known twice, by owner and
 * id to the program and by a native id to the system, and show() maps a pick from the second back
 * to the first. ScriptedMenus stands in for the screen: a test queues an answer, calls show(),
 * then reads the snapshots taken. With nothing queued, the menu counts as dismissed.
 */
#include "editor/PopupMenu.h"

#include "editor/Window.h"
#include "foundation/Message.h"
#include "foundation/Radio.h"
#include "platform/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

namespace
{

using namespace zevo;
using Item = PopupMenu::Item;
using platform::MenuSnapshot;

// Both backends are installed as pointers to members of the fixture, so TearDown clears them
// before those members are destroyed. host serves only through its address, as the window's
// parent.
class PopupMenuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        platform::setWindowSystem(&system);
        platform::setPopupMenus(&menus);
    }
    void TearDown() override
    {
        platform::setPopupMenus(nullptr);
        platform::setWindowSystem(nullptr);
    }

    platform::HeadlessWindowSystem system;
    platform::ScriptedMenus menus;
    Radio owner;
    Radio other;
    const int host = 0;
};

TEST_F(PopupMenuTest, NativeIdsRunThroughTheWholeTree)
{
    PopupMenu root(1);
    root.addItem(Item(&owner, 1004, "Show tooltips", 0));
    root.addItem(Item(&owner, 1005, "Next", 0));
    PopupMenu* skins = root.addSubmenu(Item(&owner, 1009, "Skins", 0));
    ASSERT_TRUE(skins);
    skins->addItem(Item(&owner, 1100, "default", 0));
    root.addItem(Item(&owner, 1006, "Last", 0));
    // One counter serves the whole tree, and a sub-menu takes its number when it is added, before
    // its entries: 1008 and 1009 for the first two entries, 1010 for Skins, 1011 for the entry in
    // it, 1012 for the root's next one. getItem() counts plain entries only, so index 2 is "Last".
    EXPECT_EQ(root.getItem(0)->nativeId, 1008);
    EXPECT_EQ(root.getItem(1)->nativeId, 1009);
    EXPECT_EQ(skins->getMenuId(), 1010); // the sub-menu took the next id
    EXPECT_EQ(skins->getItem(0)->nativeId, 1011);
    EXPECT_EQ(root.getItem(2)->nativeId, 1012);
    EXPECT_EQ(root.getItem(3), nullptr);
    EXPECT_EQ(root.getItemCount(), 3u); // the sub-menu is no entry
    EXPECT_EQ(skins->getParent(), &root);
    // Every plain entry has the round check mark.
    EXPECT_TRUE(root.getNative().entries()[0].radioCheck);
}

TEST_F(PopupMenuTest, SeparatorsNeverOpenAMenu)
{
    // A separator on an empty menu is dropped. A sub-menu counts as content, so the second menu
    // ends up with two native entries.
    PopupMenu empty(1);
    empty.addSeparator();
    EXPECT_TRUE(empty.getNative().entries().empty());
    PopupMenu withSubmenu(1);
    withSubmenu.addSubmenu(Item(&owner, 1, "Sub", 0));
    withSubmenu.addSeparator();
    EXPECT_EQ(withSubmenu.getNative().entries().size(), 2u);
    PopupMenu menu(1);
    menu.addItem(Item(&owner, 1, "One", 0));
    menu.addSeparator();
    menu.addItem(Item(&owner, 2, "Two", 0));
    EXPECT_EQ(MenuSnapshot::of(menu.getNative(), {}, nullptr).labels(), (std::vector<std::string>{"One", "-", "Two"}));
}

TEST_F(PopupMenuTest, FlagsReachTheSystemsMenu)
{
    struct Case
    {
        int32_t flags;
        bool checked, disabled, grayed;
    };
    // For a newly added entry the disabled flag also grays it, while the greyed flag alone leaves
    // disabled off.
    const Case cases[] = {
        {0, false, false, false},
        {Item::flagChecked, true, false, false},
        {Item::flagDisabled, false, true, true},
        {Item::flagGreyed, false, false, true},
        {Item::flagChecked | Item::flagGreyed | Item::flagRadio, true, false, true},
    };
    for (const Case& c : cases)
    {
        PopupMenu menu(1);
        menu.addItem(Item(&owner, 1, "entry", c.flags));
        const platform::NativeMenu::Entry& entry = menu.getNative().entries()[0];
        EXPECT_EQ(entry.checked, c.checked) << c.flags;
        EXPECT_EQ(entry.disabled, c.disabled) << c.flags;
        EXPECT_EQ(entry.grayed, c.grayed) << c.flags;
    }
    // Sub-menus take the check mark and the disabled flag, not the greyed one.
    PopupMenu menu(1);
    menu.addSubmenu(Item(&owner, 1, "greyed", Item::flagGreyed));
    menu.addSubmenu(Item(&owner, 2, "checked and disabled", Item::flagChecked | Item::flagDisabled));
    EXPECT_FALSE(menu.getNative().entries()[0].grayed);
    EXPECT_TRUE(menu.getNative().entries()[1].checked);
    EXPECT_TRUE(menu.getNative().entries()[1].disabled);

    // Changing the state of an entry: record and system's menu alike.
    PopupMenu changing(1);
    changing.addItem(Item(&owner, 1, "entry", 0));
    Item& entry = *changing.getItem(0);
    // setItemFlags() adds to the flags already there, so the two calls leave both set;
    // clearItemFlags() takes away only the bits named. Greying an existing entry also makes the
    // native one disabled, unlike the greyed flag given to addItem().
    changing.setItemFlags(entry, Item::flagChecked);
    changing.setItemFlags(entry, Item::flagGreyed);
    EXPECT_EQ(entry.flags, Item::flagChecked | Item::flagGreyed);
    EXPECT_TRUE(changing.getNative().entries()[0].checked);
    EXPECT_TRUE(changing.getNative().entries()[0].disabled);
    changing.clearItemFlags(entry, Item::flagGreyed);
    EXPECT_EQ(entry.flags, Item::flagChecked);
    EXPECT_FALSE(changing.getNative().entries()[0].disabled);
    EXPECT_TRUE(changing.getNative().entries()[0].checked);
}

TEST_F(PopupMenuTest, ShowPlacesTheEntryUnderThePointer)
{
    Window window(&host, Rect(0, 0, 200, 100), nullptr);
    PopupMenu menu(1);
    menu.addItem(Item(&owner, 1, "One", 0));
    EXPECT_EQ(menu.show(&window, Point(100, 20), 2, true), nullptr); // nothing scripted: dismissed
    ASSERT_EQ(menus.shown().size(), 1u);
    // (100, 20 − 2 × 17 − 8) = (100, −22) on the screen, clamped to 0.
    EXPECT_EQ(menus.shown()[0].point, (platform::NativePoint{100, 0}));
    EXPECT_EQ(menus.shown()[0].owner, window.getHandle());

    // The window's origin is added before the clamp: (300 + 100, 400 − 22) = (400, 378). The last
    // call gives 300 − 500 = −200, which becomes 0, and 400 − 8 = 392, as the 8 is taken off for
    // entry 0 too.
    system.setScreenOrigin(&host, {300, 400});
    menu.show(&window, Point(100, 20), 2, true);
    EXPECT_EQ(menus.shown()[1].point, (platform::NativePoint{400, 378}));
    menu.show(&window, Point(-500, 0), 0, true);
    EXPECT_EQ(menus.shown()[2].point, (platform::NativePoint{0, 392}));
}

TEST_F(PopupMenuTest, PickingAndDismissing)
{
    // The marks left by one pick are the starting point of the next, so the order of the steps
    // matters: Circular, once picked, stays checked to the end of the test.
    PopupMenu menu(1);
    menu.addItem(Item(&owner, 1004, "Show tooltips", Item::flagChecked));
    PopupMenu* modes = menu.addSubmenu(Item(&owner, 0, "Knob mode", 0));
    modes->addItem(Item(&other, 0, "Linear", Item::flagRadio | Item::flagChecked));
    modes->addItem(Item(&other, 1, "Circular", Item::flagRadio));
    modes->addItem(Item(&other, 2, "Relative", 0));

    // Dismissed: no entry, no flag changes.
    menus.answerDismiss();
    EXPECT_EQ(menu.show(nullptr, Point(0, 0), 0, true), nullptr);
    EXPECT_EQ(modes->getItem(0)->flags, Item::flagRadio | Item::flagChecked);

    // A radio entry with auto-check: it alone in its menu is checked; the parent menu keeps its marks.
    menus.answerPath({"Knob mode", "Circular"});
    Item* picked = menu.show(nullptr, Point(0, 0), 0, true);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->owner, &other);
    EXPECT_EQ(picked->id, 1);
    EXPECT_EQ(modes->getItem(0)->flags, Item::flagRadio);
    EXPECT_EQ(modes->getItem(1)->flags, Item::flagRadio | Item::flagChecked);
    EXPECT_TRUE(modes->getNative().entries()[1].checked);
    EXPECT_FALSE(modes->getNative().entries()[0].checked);
    EXPECT_EQ(menu.getItem(0)->flags, Item::flagChecked);

    // An entry without the radio flag changes no mark; neither does a radio entry without auto-check.
    menus.answerPath({"Knob mode", "Relative"});
    EXPECT_EQ(menu.show(nullptr, Point(0, 0), 0, true)->id, 2);
    EXPECT_EQ(modes->getItem(1)->flags, Item::flagRadio | Item::flagChecked);
    menus.answerPath({"Knob mode", "Linear"});
    // Linear is returned as picked but stays unmarked, so a caller that passes false has to set
    // the marks itself.
    EXPECT_EQ(menu.show(nullptr, Point(0, 0), 0, false)->id, 0);
    EXPECT_EQ(modes->getItem(0)->flags, Item::flagRadio);

    // What the menu showed, for the host or a test to look at.
    const MenuSnapshot& shown = menus.shown().back();
    EXPECT_EQ(shown.labels(), (std::vector<std::string>{"Show tooltips", "Knob mode"}));
    EXPECT_TRUE(shown.find({"Show tooltips"})->checked);
    EXPECT_EQ(shown.find({"Knob mode"})->submenu.size(), 3u);
    // Unknown ids, disabled entries and sub-menus cannot be picked.
    menus.answerId(4711);
    EXPECT_EQ(menu.show(nullptr, Point(0, 0), 0, true), nullptr);
    menu.setItemFlags(*menu.getItem(0), Item::flagDisabled);
    menus.answerPath({"Show tooltips"});
    EXPECT_EQ(menu.show(nullptr, Point(0, 0), 0, true), nullptr);
    menus.answerPath({"Knob mode"});
    EXPECT_EQ(menu.show(nullptr, Point(0, 0), 0, true), nullptr);
}

TEST_F(PopupMenuTest, FindingEntries)
{
    PopupMenu menu(1);
    menu.addItem(Item(&owner, 7, "seven", 0));
    PopupMenu* sub = menu.addSubmenu(Item(&owner, 0, "sub", 0));
    sub->addItem(Item(&other, 7, "other seven", 0));
    sub->addItem(Item(&other, 8, "eight", Item::flagChecked));

    // Native ids are 1008 for "seven", 1009 for the sub-menu, 1010 and 1011 for its entries.
    // Lookups by native id search the whole tree. Lookups by key compare owner and id together, so
    // 7 exists once for each owner, and 8 is not found under the first.
    EXPECT_EQ(menu.findItem(1008)->text, "seven");
    EXPECT_EQ(menu.findItem(1010)->text, "other seven");
    EXPECT_EQ(menu.findItem(1009), nullptr); // the sub-menu's own id is no entry
    // A sub-menu's own id leads to the sub-menu itself, not to the menu that contains it.
    EXPECT_EQ(menu.findMenuOfItem(1009), sub);
    EXPECT_EQ(menu.findMenuOfItem(1011), sub);
    EXPECT_EQ(menu.findMenuOfItem(1008), &menu);
    EXPECT_EQ(menu.findItemInMenu(&other, 7), nullptr); // this menu only
    EXPECT_EQ(menu.findItemByKey(&other, 7)->text, "other seven");
    EXPECT_EQ(menu.findMenuOfKey(&other, 8), sub);
    EXPECT_EQ(menu.findItemByKey(&owner, 8), nullptr);

    // Called on the root, this works in the sub-menu that holds the key: "other seven" gets the
    // mark and "eight" loses it.
    menu.checkExclusive(&other, 7);
    EXPECT_EQ(sub->getItem(0)->flags, Item::flagChecked);
    EXPECT_EQ(sub->getItem(1)->flags, 0);
    // The flag passed is not set by this call: the entry that carried the mark ends with no flags.
    sub->checkAllItems(Item::flagChecked);
    EXPECT_EQ(sub->getItem(0)->flags, 0);
}

TEST_F(PopupMenuTest, ASubmenusLabelIsFoundAmongTheLeadingSubmenus)
{
    // As in the presets menu: the folders first, then the plain entries.
    PopupMenu menu(1);
    PopupMenu* first = menu.addSubmenu(Item(&owner, 0, "Factory", 0));
    PopupMenu* second = menu.addSubmenu(Item(&owner, 0, "User", 0));
    menu.addItem(Item(&owner, 1, "Save", 0));
    // The sub-menu changes its own row in the parent's native menu. Two sub-menus were added, so
    // the first two positions are searched; this one is at position 1 and is found. Its link to
    // the sub-menu stays intact.
    second->setSubmenuText(Item(&owner, 0, "User (current)", 0), Item::flagChecked);
    EXPECT_EQ(menu.getNative().entries()[1].text, "User (current)");
    EXPECT_TRUE(menu.getNative().entries()[1].checked);
    EXPECT_EQ(menu.getNative().entries()[1].submenu, &second->getNative());
    EXPECT_EQ(menu.getNative().entries()[0].text, "Factory");

    // A sub-menu behind a plain entry lies beyond the first n positions: not found, nothing changes.
    PopupMenu late(1);
    // One sub-menu means one position is searched, and position 0 holds "Save", so the folder at
    // position 1 keeps its text.
    late.addItem(Item(&owner, 1, "Save", 0));
    PopupMenu* folder = late.addSubmenu(Item(&owner, 0, "Folder", 0));
    folder->setSubmenuText(Item(&owner, 0, "Renamed", 0), 0);
    EXPECT_EQ(late.getNative().entries()[1].text, "Folder");
    first->setSubmenuText(Item(&owner, 0, "Factory", 0), 0);
    menu.setSubmenuText(Item(&owner, 0, "root", 0), 0); // no parent: nothing
}

TEST_F(PopupMenuTest, WithoutABackendEveryMenuIsDismissed)
{
    platform::setPopupMenus(nullptr);
    PopupMenu menu(1);
    menu.addItem(Item(&owner, 1, "One", 0));
    EXPECT_EQ(menu.show(nullptr, Point(10, 10), 0, true), nullptr);
}

// Notes the entries a shown menu asks it to draw lit.
class LitEntries : public Radio
{
public:
    bool receive(Message& message) override
    {
        // itemData carries the id the entry was made with, not its native id. A state other than
        // selected is noted as −1, so it would show up in the comparison of the lists.
        if (message.getId() == WindowMessage::idDrawItem)
            if (const auto* item = static_cast<const PopupMenu::DrawItem*>(message.getValue().getPointer()))
                lit.push_back(item->itemState == PopupMenu::DrawItem::stateSelected ? item->itemData : -1);
        return true;
    }
    std::vector<int32_t> lit;
};

TEST_F(PopupMenuTest, EntriesTheUserLightsReachTheirOwners)
{
    LitEntries first;
    LitEntries second;
    PopupMenu root(1);
    root.addItem(Item(&first, 7, "Seven", 0));
    PopupMenu* more = root.addSubmenu(Item(&owner, 1, "More", 0));
    ASSERT_TRUE(more);
    more->addItem(Item(&second, 9, "Nine", 0));
    // The highlights are queued before show() and played while the menu is up. Each goes to the
    // owner of the lit entry, also for an entry inside a sub-menu; a path that matches nothing
    // reaches nobody.
    menus.highlightPath({"Seven"});
    menus.highlightPath({"More", "Nine"});
    menus.highlightPath({"Missing"});
    menus.answerDismiss();
    EXPECT_EQ(root.show(nullptr, Point(0, 0), 0, false), nullptr);
    EXPECT_EQ(first.lit, (std::vector<int32_t>{7}));
    EXPECT_EQ(second.lit, (std::vector<int32_t>{9}));
    // Only while shown.
    root.getNative().notifyHighlight(root.getItem(0)->nativeId);
    EXPECT_EQ(first.lit.size(), 1u);
}

} // namespace

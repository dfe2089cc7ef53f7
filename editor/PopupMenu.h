#pragma once

#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "platform/NativeMenu.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace zevo
{

namespace platform
{
class DrawContext;
}

class Radio;
class Window;

// A popup menu of the system: entries that remember who added them (the owner, who receives the
// choice) and the owner's id for them, separators and sub-menus. Entries get native ids 1000 + the
// root menu's counter, which starts at 8, so ids are unique within a menu tree. Shown modally; the
// entry picked comes back to the caller. GUI thread only.
class PopupMenu
{
public:
    class Item
    {
    public:
        static constexpr int32_t flagChecked = 1;
        static constexpr int32_t flagDisabled = 2;
        static constexpr int32_t flagGreyed = 4;
        // Picking it with auto-check checks it and unchecks its siblings.
        static constexpr int32_t flagRadio = 0x100;

        Item(Radio* itemOwner, int32_t itemId, std::string itemText, int32_t itemFlags);

        Radio* owner = nullptr;
        int32_t id = 0;
        std::string text;
        int32_t flags = 0;
        std::string secondText; // free for the owner
        int32_t value = 0;      // free for the owner
        int32_t nativeId = 0;   // given when the entry is added
    };

    // What a menu asks of the owner of an entry while it is shown, in the value's pointer of a window
    // message: the entry's size (3016) and its drawing (3017, also whenever the user lights the entry,
    // with the selected state and no context). The item data is the owner's id of the entry.
    struct MeasureItem
    {
        int32_t itemData = 0;
        int32_t itemWidth = 0;
        int32_t itemHeight = 0;
    };
    struct DrawItem
    {
        static constexpr int32_t stateSelected = 1;
        int32_t itemData = 0;
        int32_t itemState = 0;
        Rect itemRect;
        platform::DrawContext* context = nullptr;
    };

    // Root menus are built with 1; a sub-menu's id is the native id of its entry in the parent.
    explicit PopupMenu(int32_t menuId);
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;
    virtual ~PopupMenu();

    // A copy of the entry with the next native id, at the end of this menu.
    void addItem(const Item& item);
    // A sub-menu with the item's text (the item itself is no entry); null when the system refused it.
    PopupMenu* addSubmenu(const Item& item);
    // Not at the top of an empty menu.
    void addSeparator();
    Item* getItem(size_t index);
    size_t getItemCount() const { return items_.size(); }
    const std::vector<std::unique_ptr<PopupMenu>>& getSubmenus() const { return submenus_; }

    // Sets, respectively clears, the flags in the record and the entry's state in the system's menu.
    void setItemFlags(Item& entry, int32_t flags);
    void clearItemFlags(Item& entry, int32_t flags);
    // clearItemFlags on every entry of this menu (1: uncheck all).
    void checkAllItems(int32_t flags);
    // Relabels this sub-menu's entry in its parent (found among the parent's first n positions, n its
    // number of sub-menus: where the sub-menus stand ahead of the plain entries) with the flags.
    void setSubmenuText(const Item& item, int32_t flags);

    // The entry with the native id here or, depth first, in the sub-menus.
    Item* findItem(int32_t nativeId);
    // The menu with that id or holding an entry with it, depth first.
    PopupMenu* findMenuOfItem(int32_t nativeId);
    // The entry with the owner and id in this menu only.
    Item* findItemInMenu(const Radio* owner, int32_t id);
    Item* findItemByKey(const Radio* owner, int32_t id);
    PopupMenu* findMenuOfKey(const Radio* owner, int32_t id);
    // Unchecks every entry of the menu holding that entry, then checks it.
    void checkExclusive(const Radio* owner, int32_t id);

    // Shows the menu with the entry at `index` under the point (window coordinates): 17 pixels an
    // entry and 8 for the top margin, negative screen coordinates taken as 0. Answers the entry picked
    // or null when the menu was dismissed. With auto-check, a radio entry picked becomes the only
    // checked entry of its menu. Meanwhile every entry the user lights goes to its owner as a drawing
    // request in the selected state.
    Item* show(Window* window, const Point& point, int32_t index, bool autoCheck);

    // The next native id of the root menu.
    int32_t nextItemId();
    int32_t getMenuId() const { return menuId_; }
    PopupMenu* getParent() const { return parent_; }
    const platform::NativeMenu& getNative() const { return *native_; }

private:
    void applyState(const Item& entry);

    int32_t counter_ = 8;
    int32_t menuId_;
    std::unique_ptr<platform::NativeMenu> native_;
    PopupMenu* parent_ = nullptr;
    std::deque<Item> items_; // entries keep their addresses as the menu grows
    std::vector<std::unique_ptr<PopupMenu>> submenus_;
};

} // namespace zevo

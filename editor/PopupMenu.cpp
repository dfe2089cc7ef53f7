/*
 * Keeps a tree of menus in which an entry exists twice, as a record here and in the system's menu,
 * tied together by a native id drawn from the root's counter. Flag changes go into the record
 * first and are then pushed to the system's menu. While a menu is shown, the system reports lit
 * and picked entries by native id, and a search through the tree leads back to the record and its
 * owner.
 */
#include "editor/PopupMenu.h"

#include "editor/Window.h"
#include "foundation/Message.h"
#include "foundation/Radio.h"

#include <algorithm>

namespace zevo
{

namespace
{

using platform::NativeMenu;

// How a new entry's flags read in the system's menu.
uint32_t appendFlags(int32_t flags, bool withGreyed)
{
    // Flags 5 (checked and greyed) give checked and grayed, but only checked when withGreyed is
    // false; the disabled flag greys the entry in both cases.
    uint32_t native = 0;
    if (flags & PopupMenu::Item::flagChecked)
        native |= NativeMenu::checked;
    if (flags & PopupMenu::Item::flagDisabled)
        native |= NativeMenu::disabled | NativeMenu::grayed;
    if (withGreyed && (flags & PopupMenu::Item::flagGreyed))
        native |= NativeMenu::grayed;
    return native;
}

} // namespace

PopupMenu::Item::Item(Radio* itemOwner, int32_t itemId, std::string itemText, int32_t itemFlags)
    : owner(itemOwner), id(itemId), text(std::move(itemText)), flags(itemFlags)
{
}

PopupMenu::PopupMenu(int32_t menuId) : menuId_(menuId), native_(std::make_unique<NativeMenu>())
{
}

PopupMenu::~PopupMenu()
{
    submenus_.clear();
    for (const Item& item : items_)
        native_->removeCommand(uint32_t(item.nativeId));
}

int32_t PopupMenu::nextItemId()
{
    // In a fresh tree the first entry gets 1008, a sub-menu added next takes 1009 and an entry
    // inside that one 1010, because the sub-menu's own counter is left alone.
    PopupMenu* root = this;
    while (root->parent_)
        root = root->parent_;
    return 1000 + root->counter_++;
}

void PopupMenu::addItem(const Item& item)
{
    Item& entry = items_.emplace_back(item);
    entry.nativeId = nextItemId();
    native_->append(appendFlags(entry.flags, true), uint32_t(entry.nativeId), entry.text);
    native_->setRadioCheck(uint32_t(entry.nativeId));
}

PopupMenu* PopupMenu::addSubmenu(const Item& item)
{
    const int32_t nativeId = nextItemId();
    auto& submenu = submenus_.emplace_back(std::make_unique<PopupMenu>(nativeId));
    submenu->parent_ = this;
    // The greyed flag has no say here.
    if (!native_->appendPopup(appendFlags(item.flags, false), submenu->native_.get(), item.text))
        return nullptr;
    return submenu.get();
}

void PopupMenu::addSeparator()
{
    if (items_.empty() && submenus_.empty())
        return;
    native_->appendSeparator();
}

PopupMenu::Item* PopupMenu::getItem(size_t index)
{
    return index < items_.size() ? &items_[index] : nullptr;
}

void PopupMenu::applyState(const Item& entry)
{
    // The state is rebuilt from all the record's flags, so disabling a checked entry (1 becomes 3)
    // keeps its check mark. Disabled and greyed end in the same system state.
    uint32_t state = 0;
    if (entry.flags & Item::flagChecked)
        state |= NativeMenu::stateChecked;
    if (entry.flags & (Item::flagDisabled | Item::flagGreyed))
        state |= NativeMenu::stateDisabled;
    native_->setState(uint32_t(entry.nativeId), state, true);
}

void PopupMenu::setItemFlags(Item& entry, int32_t flags)
{
    entry.flags |= flags;
    applyState(entry);
}

void PopupMenu::clearItemFlags(Item& entry, int32_t flags)
{
    entry.flags &= ~flags;
    applyState(entry);
}

void PopupMenu::checkAllItems(int32_t flags)
{
    for (Item& entry : items_)
        clearItemFlags(entry, flags);
}

// The entry is recognised by its pointer to this menu's native menu, not by its text, so sub-menus
// with equal titles are told apart. A root menu has no such entry and changes nothing.
void PopupMenu::setSubmenuText(const Item& item, int32_t flags)
{
    if (!parent_)
        return;
    const std::vector<NativeMenu::Entry>& entries = parent_->native_->entries();
    const size_t positions = std::min(parent_->submenus_.size(), entries.size());
    for (size_t position = 0; position < positions; ++position)
        if (entries[position].submenu == native_.get())
        {
            parent_->native_->modifyPopup(position, appendFlags(flags, true), native_.get(), item.text);
            return;
        }
}

PopupMenu::Item* PopupMenu::findItem(int32_t nativeId)
{
    for (Item& entry : items_)
        if (entry.nativeId == nativeId)
            return &entry;
    for (const auto& submenu : submenus_)
        if (Item* found = submenu->findItem(nativeId))
            return found;
    return nullptr;
}

PopupMenu* PopupMenu::findMenuOfItem(int32_t nativeId)
{
    // A sub-menu's own id leads to the sub-menu itself, not to the parent that lists it.
    if (menuId_ == nativeId)
        return this;
    for (const Item& entry : items_)
        if (entry.nativeId == nativeId)
            return this;
    for (const auto& submenu : submenus_)
        if (PopupMenu* found = submenu->findMenuOfItem(nativeId))
            return found;
    return nullptr;
}

// Two owners may use the same id, so both must match; among duplicates the first one added wins.
PopupMenu::Item* PopupMenu::findItemInMenu(const Radio* owner, int32_t id)
{
    for (Item& entry : items_)
        if (entry.owner == owner && entry.id == id)
            return &entry;
    return nullptr;
}

PopupMenu::Item* PopupMenu::findItemByKey(const Radio* owner, int32_t id)
{
    PopupMenu* menu = findMenuOfKey(owner, id);
    return menu ? menu->findItemInMenu(owner, id) : nullptr;
}

PopupMenu* PopupMenu::findMenuOfKey(const Radio* owner, int32_t id)
{
    if (findItemInMenu(owner, id))
        return this;
    for (const auto& submenu : submenus_)
        if (PopupMenu* found = submenu->findMenuOfKey(owner, id))
            return found;
    return nullptr;
}

void PopupMenu::checkExclusive(const Radio* owner, int32_t id)
{
    PopupMenu* menu = findMenuOfKey(owner, id);
    if (!menu)
        return;
    menu->checkAllItems(Item::flagChecked);
    // The lookup cannot come back null: findMenuOfKey chose this menu by the same test, and
    // clearing flags changes neither owner nor id.
    menu->setItemFlags(*menu->findItemInMenu(owner, id), Item::flagChecked);
}

PopupMenu::Item* PopupMenu::show(Window* window, const Point& point, int32_t index, bool autoCheck)
{
    // With the point at y 200 and index 2, the menu's top goes to 200 - 34 - 8 = 158, still in
    // window coordinates.
    const Point client(point.x, point.y - index * 17 - 8);
    Point screen = window ? window->clientToScreen(client) : client;
    screen.x = std::max(screen.x, 0);
    screen.y = std::max(screen.y, 0);
    native_->setHighlightListener(
        [this](uint32_t nativeId)
        {
            const Item* lit = findItem(int32_t(nativeId));
            if (!lit || !lit->owner)
                return;
            // The request lives on the stack, so the owner may use it only until receive returns.
            DrawItem item;
            item.itemData = lit->id;
            item.itemState = DrawItem::stateSelected;
            WindowMessage request(nullptr, WindowMessage::idDrawItem, MessageValue::fromPointer(&item));
            lit->owner->receive(request);
        });
    const uint32_t picked =
        platform::popupMenus().track(*native_, {screen.x, screen.y}, window ? window->getHandle() : nullptr);
    native_->setHighlightListener(nullptr);
    if (picked < 1)
        return nullptr;
    Item* entry = findItem(int32_t(picked));
    if (!entry)
        return nullptr;
    // The check marks are cleared in the menu that holds the entry, which may be a sub-menu;
    // entries there without the radio flag lose theirs too.
    if (autoCheck && (entry->flags & Item::flagRadio))
        if (PopupMenu* menu = findMenuOfItem(entry->nativeId))
        {
            menu->checkAllItems(Item::flagChecked);
            menu->setItemFlags(*entry, Item::flagChecked);
        }
    return entry;
}

} // namespace zevo

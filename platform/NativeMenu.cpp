/*
 * Builds popup menus as in-memory entry lists and answers them from a script instead of a display.
 * Showing a menu copies its tree into a snapshot, tells the menu's listener of queued highlights,
 * then takes the next queued answer or, with none queued, asks the responder. Labels are looked up
 * in the snapshot, not in the live menu. Callers reach the backend through one process-wide
 * pointer, with a dismissing backend behind it.
 */
#include "platform/NativeMenu.h"

#include <atomic>

namespace zevo::platform
{

void NativeMenu::applyFlags(Entry& entry, uint32_t flags)
{
    entry.checked = (flags & checked) != 0;
    entry.disabled = (flags & disabled) != 0;
    entry.grayed = (flags & grayed) != 0;
}

bool NativeMenu::append(uint32_t flags, uint32_t commandId, const std::string& text)
{
    Entry entry;
    entry.commandId = commandId;
    entry.text = text;
    applyFlags(entry, flags);
    entries_.push_back(entry);
    return true;
}

bool NativeMenu::appendPopup(uint32_t flags, NativeMenu* submenu, const std::string& text)
{
    if (!submenu || submenu == this)
        return false;
    Entry entry;
    entry.text = text;
    entry.submenu = submenu;
    applyFlags(entry, flags);
    entries_.push_back(entry);
    return true;
}

bool NativeMenu::appendSeparator()
{
    Entry entry;
    entry.isSeparator = true;
    entries_.push_back(entry);
    return true;
}

// The first match wins when ids repeat. The pointer refers into entries_, so adding or removing
// entries invalidates it.
NativeMenu::Entry* NativeMenu::findCommand(uint32_t commandId)
{
    for (Entry& entry : entries_)
        if (!entry.isSeparator && !entry.submenu && entry.commandId == commandId)
            return &entry;
    return nullptr;
}

bool NativeMenu::setState(uint32_t commandId, uint32_t state, bool radioCheck)
{
    Entry* entry = findCommand(commandId);
    if (!entry)
        return false;
    entry->checked = (state & stateChecked) != 0;
    // stateDisabled covers two bits and either one sets both flags: state 0x9 gives checked,
    // disabled and grayed.
    entry->disabled = entry->grayed = (state & stateDisabled) != 0;
    // The round mark is only ever added here; passing false keeps one set earlier.
    entry->radioCheck = entry->radioCheck || radioCheck;
    return true;
}

bool NativeMenu::setRadioCheck(uint32_t commandId)
{
    Entry* entry = findCommand(commandId);
    if (!entry)
        return false;
    entry->radioCheck = true;
    return true;
}

bool NativeMenu::modifyPopup(size_t position, uint32_t flags, NativeMenu* submenu, const std::string& text)
{
    if (position >= entries_.size() || !submenu || submenu == this)
        return false;
    Entry entry;
    entry.text = text;
    entry.submenu = submenu;
    applyFlags(entry, flags);
    // The whole entry is replaced, so its old command id, state and round mark are lost.
    // Separators count towards the position.
    entries_[position] = entry;
    return true;
}

bool NativeMenu::removeCommand(uint32_t commandId)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (!it->isSeparator && !it->submenu && it->commandId == commandId)
        {
            // Erasing invalidates the iterator, so the loop must end here; a later duplicate
            // stays.
            entries_.erase(it);
            return true;
        }
    return false;
}

namespace
{

// Copies depth first, with the shown menu at depth 0. A pop-up entry at depth 32 keeps isPopup but
// gets no lines, which also ends a loop of two menus holding each other.
std::vector<MenuSnapshot::Line> linesOf(const NativeMenu& menu, int32_t depth)
{
    std::vector<MenuSnapshot::Line> lines;
    for (const NativeMenu::Entry& entry : menu.entries())
    {
        MenuSnapshot::Line line;
        line.text = entry.text;
        line.commandId = entry.commandId;
        line.isSeparator = entry.isSeparator;
        line.checked = entry.checked;
        line.disabled = entry.disabled;
        line.grayed = entry.grayed;
        line.radioCheck = entry.radioCheck;
        line.isPopup = entry.submenu != nullptr;
        // Menus cannot hold themselves, but a deep chain is cut rather than followed for ever.
        if (entry.submenu && depth < 32)
            line.submenu = linesOf(*entry.submenu, depth + 1);
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace

MenuSnapshot MenuSnapshot::of(const NativeMenu& menu, NativePoint point, WindowHandle owner)
{
    return {linesOf(menu, 0), point, owner};
}

std::vector<std::string> MenuSnapshot::labels() const
{
    std::vector<std::string> result;
    for (const Line& line : lines)
        result.push_back(line.isSeparator ? "-" : line.text);
    return result;
}

// Each label is sought only among the children of the line found before it, and the first equal
// label wins. An empty path gives null. The result points into this snapshot and must not outlive
// it.
const MenuSnapshot::Line* MenuSnapshot::find(const std::vector<std::string>& path) const
{
    const std::vector<Line>* level = &lines;
    const Line* found = nullptr;
    for (const std::string& label : path)
    {
        found = nullptr;
        for (const Line& line : *level)
            if (!line.isSeparator && line.text == label)
            {
                found = &line;
                break;
            }
        if (!found)
            return nullptr;
        level = &found->submenu;
    }
    return found;
}

uint32_t ScriptedMenus::track(const NativeMenu& menu, NativePoint screenPoint, WindowHandle owner)
{
    shown_.push_back(MenuSnapshot::of(menu, screenPoint, owner));
    const MenuSnapshot& snapshot = shown_.back();
    // The whole queue is used up by this one menu, including paths that match nothing. Pop-up
    // entries carry id 0 and are passed over in silence.
    for (; !highlights_.empty(); highlights_.pop_front())
        if (const MenuSnapshot::Line* line = snapshot.find(highlights_.front()); line && line->commandId != 0)
            menu.notifyHighlight(line->commandId);
    if (script_.empty())
        return responder_ ? responder_(snapshot) : 0;
    // Copied because pop_front destroys the queued element.
    const Answer answer = script_.front();
    script_.pop_front();
    // An id answer is returned as it stands, without checking that the menu holds it; a dismissal
    // is the same case with id 0.
    if (answer.path.empty())
        return answer.commandId;
    const MenuSnapshot::Line* line = snapshot.find(answer.path);
    // Only the line's own flags count, not those of the pop-up entries leading to it.
    if (!line || line->isPopup || line->disabled || line->grayed)
        return 0;
    return line->commandId;
}

void ScriptedMenus::answerId(uint32_t commandId)
{
    script_.push_back({commandId, {}});
}

// An empty path acts as a dismissal, since it leaves id 0 and no labels.
void ScriptedMenus::answerPath(std::vector<std::string> path)
{
    script_.push_back({0, std::move(path)});
}

void ScriptedMenus::answerDismiss()
{
    script_.push_back({0, {}});
}

void ScriptedMenus::highlightPath(std::vector<std::string> path)
{
    highlights_.push_back(std::move(path));
}

// The responder stays installed.
void ScriptedMenus::clear()
{
    script_.clear();
    highlights_.clear();
    shown_.clear();
}

namespace
{

std::atomic<PopupMenus*> installedMenus{nullptr};

// With no backend installed nobody can answer: every menu is dismissed at once.
class DismissingMenus : public PopupMenus
{
public:
    uint32_t track(const NativeMenu&, NativePoint, WindowHandle) override { return 0; }
};

} // namespace

PopupMenus& popupMenus()
{
    static DismissingMenus dismissing;
    // Loaded once, so the pointer tested is the pointer used even if another thread swaps the
    // backend.
    PopupMenus* menus = installedMenus.load();
    return menus ? *menus : dismissing;
}

void setPopupMenus(PopupMenus* menus)
{
    installedMenus.store(menus);
}

} // namespace zevo::platform

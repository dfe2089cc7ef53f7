#pragma once

#include "platform/Geometry.h"
#include "platform/WindowTimers.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace zevo::platform
{

// The stand-in for a system popup menu: entries with a command id, a label and state flags,
// separators, and pop-up entries that open another menu (not owned). The flag values are the system's.
class NativeMenu
{
public:
    static constexpr uint32_t grayed = 0x1;
    static constexpr uint32_t disabled = 0x2;
    static constexpr uint32_t checked = 0x8;
    static constexpr uint32_t popup = 0x10;
    static constexpr uint32_t separator = 0x800;
    // The state bits of an existing entry.
    static constexpr uint32_t stateDisabled = 0x3;
    static constexpr uint32_t stateChecked = 0x8;

    struct Entry
    {
        uint32_t commandId = 0; // 0 for separators and pop-ups
        std::string text;
        bool isSeparator = false;
        NativeMenu* submenu = nullptr;
        bool checked = false;
        bool disabled = false;
        bool grayed = false;
        bool radioCheck = false;
    };

    // A string entry (flags: checked, disabled, grayed), a pop-up entry opening the menu, a separator.
    bool append(uint32_t flags, uint32_t commandId, const std::string& text);
    bool appendPopup(uint32_t flags, NativeMenu* submenu, const std::string& text);
    bool appendSeparator();
    // The entry with the command id, in this menu only; null when absent.
    Entry* findCommand(uint32_t commandId);
    // Replaces the state of the entry with the command id (stateChecked, stateDisabled) and optionally
    // gives it the round check mark; false when there is no such entry.
    bool setState(uint32_t commandId, uint32_t state, bool radioCheck);
    // Gives the entry the round check mark; false when there is no such entry.
    bool setRadioCheck(uint32_t commandId);
    // Replaces the entry at the position by a pop-up entry; false when the position does not exist.
    bool modifyPopup(size_t position, uint32_t flags, NativeMenu* submenu, const std::string& text);
    bool removeCommand(uint32_t commandId);

    const std::vector<Entry>& entries() const { return entries_; }

    // Told the command id of each entry the user lights while the menu is shown, so that its owner can
    // follow the highlight; the entries of sub-menus are told to the listener of the menu shown.
    using HighlightListener = std::function<void(uint32_t commandId)>;
    void setHighlightListener(HighlightListener listener) { highlightListener_ = std::move(listener); }
    void notifyHighlight(uint32_t commandId) const
    {
        if (highlightListener_)
            highlightListener_(commandId);
    }

private:
    static void applyFlags(Entry& entry, uint32_t flags);

    std::vector<Entry> entries_;
    HighlightListener highlightListener_;
};

// A frozen copy of a menu tree as it was shown, for inspection afterwards.
struct MenuSnapshot
{
    struct Line
    {
        std::string text;
        uint32_t commandId = 0;
        bool isSeparator = false;
        bool checked = false;
        bool disabled = false;
        bool grayed = false;
        bool radioCheck = false;
        std::vector<Line> submenu; // the entries of a pop-up entry
        bool isPopup = false;
    };
    std::vector<Line> lines;
    NativePoint point;
    WindowHandle owner = nullptr;

    static MenuSnapshot of(const NativeMenu& menu, NativePoint point, WindowHandle owner);
    // The labels of the top level, "-" for separators.
    std::vector<std::string> labels() const;
    // The line found by its labels, one per level ("Skins", "Dark"); null when absent.
    const Line* find(const std::vector<std::string>& path) const;
};

// Shows a popup menu modally and answers the command id picked, or 0 when the menu was dismissed.
class PopupMenus
{
public:
    virtual ~PopupMenus() = default;
    virtual uint32_t track(const NativeMenu& menu, NativePoint screenPoint, WindowHandle owner) = 0;
};

// Menus without a display: a test or the stand-in host scripts the answers in advance (an id, a path
// of labels, or dismissal) or installs a responder; with nothing scripted every menu is dismissed, so
// nothing ever waits. Every menu shown is kept as a snapshot.
class ScriptedMenus : public PopupMenus
{
public:
    using Responder = std::function<uint32_t(const MenuSnapshot&)>;

    uint32_t track(const NativeMenu& menu, NativePoint screenPoint, WindowHandle owner) override;

    void answerId(uint32_t commandId);
    // Picks the entry with these labels; an entry that is missing, disabled or grayed cannot be picked
    // and the menu is dismissed.
    void answerPath(std::vector<std::string> path);
    void answerDismiss();
    // Lights the entry with these labels while the next menu is shown, before it is answered; several
    // calls light their entries in turn.
    void highlightPath(std::vector<std::string> path);
    // Asked when nothing is scripted.
    void setResponder(Responder responder) { responder_ = std::move(responder); }

    const std::vector<MenuSnapshot>& shown() const { return shown_; }
    void clear();

private:
    struct Answer
    {
        uint32_t commandId = 0;
        std::vector<std::string> path;
    };
    std::deque<Answer> script_;
    std::deque<std::vector<std::string>> highlights_;
    Responder responder_;
    std::vector<MenuSnapshot> shown_;
};

// The popup menus in use: the installed backend, else one that dismisses every menu.
PopupMenus& popupMenus();
// Null goes back to the process's own; the caller keeps the backend alive while installed.
void setPopupMenus(PopupMenus* menus);

} // namespace zevo::platform

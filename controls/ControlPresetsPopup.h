#pragma once

#include "controls/Control.h"
#include "documents/PresetsLibrary.h"

#include <cstdint>
#include <string>

namespace zevo
{

class Plugin;
class PopupMenu;

// The editor's preset selector: shows the current preset's name ("*" behind it while it has unsaved
// changes); a left click lists every preset in its folders and selects the one chosen; the context
// menu renames, saves under a new name, reverts, deletes, stores as a favourite, and loads and saves
// banks. Every change is the plug-in's presets library's and the plug-in's; the control only offers
// them and orders their steps. It redraws on the plug-in's notices and after each of its commands.
class ControlPresetsPopup : public Control
{
public:
    // Context menu commands; the preset list's entries are presetBase + the position.
    static constexpr int32_t commandRename = 0;
    static constexpr int32_t commandDuplicate = 1;
    static constexpr int32_t commandSaveAs = 2;
    static constexpr int32_t commandDelete = 3;
    static constexpr int32_t commandRevert = 4;
    static constexpr int32_t commandMarkModified = 5;
    static constexpr int32_t commandFavorites = 6;
    static constexpr int32_t commandLibrary = 7;
    static constexpr int32_t commandLoadBank = 8;
    static constexpr int32_t commandRestoreFactory = 9;
    static constexpr int32_t commandSaveBank = 10;
    static constexpr int32_t commandSaveDefault = 11;
    static constexpr int32_t favoriteBase = 100;
    static constexpr int32_t presetBase = 200;

    static constexpr const char* unsavedQuestion =
        "Some programs have unsaved changes.  Are you sure you want to continue?";
    static constexpr const char* defaultPresetsKey = "DefaultPresets";

    // Editable and a text entry; listens to the plug-in's notices.
    ControlPresetsPopup(Editor* editor, const Rect& bounds);
    ~ControlPresetsPopup() override;

    bool receive(Message& message) override;
    Control* clone() const override { return new ControlPresetsPopup(*this); }
    void showContextMenu(PopupMenu* menu, const Point& point) override;

    // The plug-in whose presets the control shows, or null.
    Plugin* getLibraryOwner() const;
    // Fills the menu from the folder: sub-folders first (by name, each a sub-menu, checked when the
    // current preset lies below it), then its presets by name; true when the current preset is among
    // them.
    bool fillPresetMenu(PopupMenu& menu, const PresetsLibrary::Folder& folder);

protected:
    ControlPresetsPopup(const ControlPresetsPopup& other);

    void draw(Canvas& canvas, const Rect& r) override;
    // The name entry over the control for rename and save-as: true with the confirmed text in text.
    virtual bool editName(std::string& text);

private:
    bool showPresetList(const WindowMessage& message);
    // True when the command was one of the control's own.
    bool runCommand(int64_t command);
    void rename();
    void saveAs();
    void loadBank();
    void restoreFactory();
    void saveBank(bool asDefault);
    // Asks before what would lose unsaved changes; true to go on.
    bool confirmDiscard();
};

} // namespace zevo

/*
 * Shows the current preset's title, opens the preset tree on a left press, and runs the library
 * commands of its context menu. The presets belong to the plug-in that owns the editor; the
 * control keeps no copy and looks the plug-in up anew for each action, doing without when there is
 * none. Menu ids carry the meaning: a fixed command, favoriteBase plus a slot, or presetBase plus
 * a position. Chosen commands return through receive to runCommand, while showPresetList acts on
 * its own menu's choice directly. The plug-in's notices bring a redraw, because the title shows
 * the modified state.
 */
#include "controls/ControlPresetsPopup.h"

#include "documents/Dictionary.h"
#include "editor/Canvas.h"
#include "editor/Editor.h"
#include "editor/PopupEditBox.h"
#include "editor/PopupMenu.h"
#include "foundation/File.h"
#include "foundation/Message.h"
#include "foundation/Preferences.h"
#include "foundation/System.h"
#include "plugin/Plugin.h"
#include "plugin/PluginInfo.h"

#include <vector>

namespace zevo
{

namespace
{

using Item = PopupMenu::Item;

// Shared by the load and save dialogs, so that a bank saved here is also listed when loading.
// Without plug-in information the extension falls back to xml.
std::vector<FileFilter> bankFilters()
{
    const PluginInfo* info = getPluginInfo();
    const std::string name = info ? info->getPluginName() : std::string();
    const std::string extension = info ? info->getPresetExtension() : std::string("xml");
    return {FileFilter(name + " Banks", {extension})};
}

std::string pluginName()
{
    const PluginInfo* info = getPluginInfo();
    return info ? info->getPluginName() : std::string();
}

} // namespace

ControlPresetsPopup::ControlPresetsPopup(Editor* editor, const Rect& bounds) : Control(editor, bounds)
{
    // Set before tuning in to the plug-in, whose messages tell when the title needs redrawing.
    setFlags(flagEditable | flagTextEntry, 0, true);
    if (Radio* plugin = getPlugin())
        tuneIn(plugin);
}

// A copy tunes in for itself, so that it too hears of program changes and modifications.
ControlPresetsPopup::ControlPresetsPopup(const ControlPresetsPopup& other) : Control(other)
{
    if (Radio* plugin = getPlugin())
        tuneIn(plugin);
}

ControlPresetsPopup::~ControlPresetsPopup()
{
    cutConnections();
}

Plugin* ControlPresetsPopup::getLibraryOwner() const
{
    const Editor* editor = getOwningEditor();
    return editor ? editor->getOwner() : nullptr;
}

void ControlPresetsPopup::draw(Canvas& canvas, const Rect&)
{
    const Plugin* plugin = getLibraryOwner();
    const Preset* current = plugin ? plugin->getCurrent() : nullptr;
    if (!current)
        return;
    canvas.setFont(getFont());
    canvas.setTextColor(getTextColor());
    canvas.drawText(current->getTitle(Preset::titleName | Preset::titleModified), getLocalRect(), 0x24);
}

// Adds a folder's sub-folders, then its presets, calling itself for each sub-folder. The answer
// says whether the current preset lies anywhere below, so each folder on the way to it gets a
// check mark.
bool ControlPresetsPopup::fillPresetMenu(PopupMenu& menu, const PresetsLibrary::Folder& folder)
{
    const Plugin* plugin = getLibraryOwner();
    if (!plugin)
        return false;
    // Without a current preset this is -1, which matches no position, and nothing is checked.
    const int32_t current = plugin->getCurrent() ? plugin->getCurrentIndex() : -1;
    bool holdsCurrent = false;
    for (const auto& [name, sub] : folder.folders)
    {
        const Item entry(this, 0, name, 0);
        PopupMenu* submenu = menu.addSubmenu(entry);
        if (submenu && fillPresetMenu(*submenu, sub))
        {
            // The sub-menu has to exist before it can be filled, and only filling it tells whether
            // it holds the current preset, so the mark is added afterwards.
            submenu->setSubmenuText(entry, Item::flagChecked);
            holdsCurrent = true;
        }
    }
    for (const auto& [name, position] : folder.entries)
    {
        const Preset* preset = plugin->getPreset(position);
        if (!preset)
            continue;
        std::string text = preset->getTitle(Preset::titleName | Preset::titleModified);
        // Slots count from 0 but are shown from 1: a preset in slot 2 gets " (3)" after its title.
        // A negative slot means that it is no favorite.
        if (const int32_t slot = plugin->getFavoriteOf(position); slot >= 0)
            text += " (" + std::to_string(slot + 1) + ")";
        menu.addItem(Item(this, presetBase + position, text, position == current ? Item::flagChecked : 0));
        holdsCurrent = holdsCurrent || position == current;
    }
    return holdsCurrent;
}

bool ControlPresetsPopup::showPresetList(const WindowMessage& message)
{
    Plugin* plugin = getLibraryOwner();
    // The editor named in the message comes first, and the control's own is the fallback. It
    // supplies the window for the menu and takes the release message at the end.
    auto* editor = dynamic_cast<Editor*>(message.getEditor());
    if (!editor)
        editor = getOwningEditor();
    if (plugin && editor)
    {
        PopupMenu menu(1);
        fillPresetMenu(menu, plugin->getPresetTree());
        // The choice is used at once, while the menu on this stack frame still exists. An id of
        // presetBase + 5 selects position 5; lower ids, and closing the menu without a choice,
        // select nothing.
        const Item* chosen = menu.show(editor->getWindow(), getAbsoluteRect().topLeft(), 0, true);
        if (chosen && chosen->id >= presetBase)
            plugin->programChanged(chosen->id - presetBase);
        setNeedsRedraw(true);
    }
    // The menu took the button's release: the editor ends the press as if it had come.
    if (editor)
    {
        WindowMessage up(this, WindowMessage::idLeftUp, editor, message.getPoint(), MessageValue());
        editor->receive(up);
    }
    return true;
}

void ControlPresetsPopup::showContextMenu(PopupMenu* menu, const Point& point)
{
    const Plugin* plugin = getLibraryOwner();
    if (menu && plugin)
    {
        const Preset* current = plugin->getCurrent();
        menu->addItem(Item(this, commandRename, "Rename preset", 0));
        menu->addItem(Item(this, commandSaveAs, "Save preset as...", 0));
        // Reverting is offered only for a modified preset, and deleting below only when another
        // preset would remain.
        if (current && current->isModified())
            menu->addItem(Item(this, commandRevert, "Revert to saved", 0));
        if (plugin->getCount() > 1)
            menu->addItem(Item(this, commandDelete, "Delete preset", 0));
        if (const int32_t slots = plugin->getFavoriteCount(); slots > 0)
        {
            if (PopupMenu* favorites = menu->addSubmenu(Item(this, commandFavorites, "Store as favorite", 0)))
            {
                const int32_t held = plugin->getCurrentFavorite();
                // One entry for each slot. The slot that already holds the current preset is
                // disabled, since storing it there again would change nothing; an empty slot, with
                // a negative position, shows its number alone.
                for (int32_t slot = 0; slot < slots; ++slot)
                {
                    const int32_t position = plugin->getFavorite(slot);
                    const std::string name = position >= 0 ? plugin->getTitle(position) : std::string();
                    favorites->addItem(Item(this, favoriteBase + slot, "(" + std::to_string(slot + 1) + ") " + name,
                                            slot == held ? Item::flagDisabled : 0));
                }
            }
            menu->addSeparator();
        }
        if (PopupMenu* library = menu->addSubmenu(Item(this, commandLibrary, "Preset library", 0)))
        {
            library->addItem(Item(this, commandLoadBank, "Load presets from file...", 0));
            library->addItem(Item(this, commandSaveBank, "Save presets to file...", 0));
            library->addItem(Item(this, commandSaveDefault, "Save as default presets...", 0));
            library->addItem(Item(this, commandRestoreFactory, "Restore factory presets", 0));
        }
    }
    Control::showContextMenu(menu, point);
}

bool ControlPresetsPopup::receive(Message& message)
{
    if (const auto* window = message.as<WindowMessage>())
    {
        switch (window->getId())
        {
        case WindowMessage::idLeftDown:
            return showPresetList(*window);
        // The press has already run the whole menu, so the messages that follow it are taken here
        // and go no further.
        case WindowMessage::idLeftDoubleClick:
        case WindowMessage::idLeftUp:
        case WindowMessage::idRightUp:
            return true;
        default:
            return Control::receive(message);
        }
    }
    if (const auto* notice = message.as<PluginMessage>())
    {
        const int32_t id = notice->getId();
        if (id == PluginMessage::idModified || id == PluginMessage::idUnmodified ||
            id == PluginMessage::idProgramChanged)
        {
            setNeedsRedraw(true);
            return true;
        }
        return Control::receive(message);
    }
    // An id that runCommand does not know, or one that arrives without a plug-in, goes on to the
    // base class.
    if (const auto* command = message.as<ControlMessage>(); command && command->getId() == idMenuCommand)
        if (runCommand(command->getValue().asInt64()))
            return true;
    return Control::receive(message);
}

bool ControlPresetsPopup::runCommand(int64_t command)
{
    Plugin* plugin = getLibraryOwner();
    if (!plugin)
        return false;
    Preset* current = plugin->getCurrent();
    const int32_t position = plugin->getCurrentIndex();
    switch (command)
    {
    case commandRename:
        rename();
        return true;
    case commandDuplicate:
        if (current)
            plugin->programChanged(plugin->duplicatePreset(position, plugin->getCurrentTitle() + " copy"));
        setNeedsRedraw(true);
        return true;
    case commandSaveAs:
        saveAs();
        return true;
    case commandDelete:
        plugin->erasePreset(position);
        setNeedsRedraw(true);
        return true;
    case commandRevert:
        if (current)
        {
            // The order matters: apply has to work from the values that revert has brought back.
            current->revert();
            current->apply(Parameter::realmDefault);
        }
        setNeedsRedraw(true);
        return true;
    case commandMarkModified:
        if (current)
            current->markModified();
        setNeedsRedraw(true);
        return true;
    case commandLoadBank:
        loadBank();
        return true;
    case commandRestoreFactory:
        restoreFactory();
        return true;
    case commandSaveBank:
    case commandSaveDefault:
        saveBank(command == commandSaveDefault);
        return true;
    default:
        break;
    }
    // The fixed commands have been dealt with above, so what remains is told apart by range.
    // Favorites fill the ids from favoriteBase up to presetBase, which limits how many slots can
    // have an id.
    if (command >= favoriteBase && command < presetBase)
    {
        plugin->setCurrentAsFavorite(int32_t(command - favoriteBase));
        setNeedsRedraw(true);
        return true;
    }
    // The same ids mean something else in showPresetList: there a preset's id selects it, here it
    // overwrites that preset.
    if (command >= presetBase)
    {
        // Copies the current preset over the one at the position; a position beyond the list does
        // nothing.
        const int64_t target = command - presetBase;
        if (target < plugin->getCount())
        {
            plugin->copyPreset(position, int32_t(target), plugin->getCurrentTitle() + " copy");
            plugin->programChanged(int32_t(target));
        }
        setNeedsRedraw(true);
        return true;
    }
    return false;
}

// Lets the user edit the text in place over the control. The text goes in as the proposal and
// comes back as the answer; on false the callers drop it and leave the preset alone.
bool ControlPresetsPopup::editName(std::string& text)
{
    Editor* editor = getOwningEditor();
    if (!editor)
        return false;
    // The box is tied to the parent control when there is one, otherwise to this control.
    PopupEditBox box(editor, getParentControl() ? static_cast<Radio*>(getParentControl()) : this);
    box.init();
    return box.edit(getAbsoluteRect(), "", text, "");
}

void ControlPresetsPopup::rename()
{
    Plugin* plugin = getLibraryOwner();
    const Preset* current = plugin ? plugin->getCurrent() : nullptr;
    if (!current)
        return;
    std::string text = current->getTitle(Preset::titleFull);
    if (!editName(text))
        return;
    plugin->renamePreset(text);
    setNeedsRedraw(true);
}

void ControlPresetsPopup::saveAs()
{
    Plugin* plugin = getLibraryOwner();
    Preset* current = plugin ? plugin->getCurrent() : nullptr;
    if (!current)
        return;
    const std::string original = current->getTitle(Preset::titleFull);
    std::string text = original;
    if (!editName(text))
        return;
    // The preset as it was saved stays under its old name: a copy, taken back to its saved values,
    // before the current one takes the new name and its present values count as saved.
    current->store();
    // If "Pad" was changed and is saved as "Pad 2", the copy keeps the name "Pad" with the saved
    // values, and the edited preset goes on as "Pad 2". A copy that could not be made gives null
    // and is skipped.
    if (Preset* copy = plugin->getPreset(plugin->duplicatePreset(plugin->getCurrentIndex(), original)))
        copy->revert();
    // Takes only a name and so acts on the current preset, which relies on duplicatePreset not
    // having switched to the copy.
    plugin->renamePreset(text);
    current->setModified(false);
    setNeedsRedraw(true);
}

// Called before the preset list is replaced by a file. With no plug-in or no unsaved changes the
// user is not asked.
bool ControlPresetsPopup::confirmDiscard()
{
    Plugin* plugin = getLibraryOwner();
    if (!plugin || !plugin->isModified())
        return true;
    return !System::askOkCancel(unsavedQuestion, plugin->getEditorWindow());
}

void ControlPresetsPopup::loadBank()
{
    Plugin* plugin = getLibraryOwner();
    // Asked before the file dialog opens, so that nobody picks a file only to be stopped
    // afterwards.
    if (!plugin || !confirmDiscard())
        return;
    File file;
    file.openDialog("", "Load presets from file", bankFilters(), File("default"), plugin->getEditorWindow());
    // A cancelled dialog leaves no path, and the presets stay as they are.
    if (file.path().empty())
        return;
    plugin->loadFile(file);
    setNeedsRedraw(true);
}

void ControlPresetsPopup::restoreFactory()
{
    Plugin* plugin = getLibraryOwner();
    if (!plugin || !confirmDiscard())
        return;
    // The file comes from the plug-in, so no dialog is needed; from here on it loads like any
    // bank.
    File factory = plugin->getFactoryPresetsFile();
    plugin->loadFile(factory);
    setNeedsRedraw(true);
}

// Writes all of the plug-in's saved state to a file that the user picks. The modified flag is
// cleared and the default path recorded only after the write has succeeded, so a failure leaves
// the changes marked as unsaved and the former default in force.
void ControlPresetsPopup::saveBank(bool asDefault)
{
    Plugin* plugin = getLibraryOwner();
    if (!plugin)
        return;
    Dictionary document;
    plugin->save(document, 0);
    File file;
    file.saveDialog("", asDefault ? "Save presets as default" : "Save presets to file", bankFilters(),
                    File(pluginName() + (asDefault ? " default presets" : " presets")), 2,
                    plugin->getEditorWindow());
    // A cancelled dialog, or a declined overwrite, leaves the file without a path.
    if (file.path().empty() || !document.save(file))
        return;
    plugin->setModified(false);
    setNeedsRedraw(true);
    if (asDefault)
        if (Preferences* user = getUserPreferences())
            user->setString(defaultPresetsKey, file.path());
}

} // namespace zevo

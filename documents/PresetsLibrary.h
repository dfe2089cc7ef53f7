#pragma once

#include "documents/Preset.h"
#include "foundation/File.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zevo
{

class Dictionary;
class Radio;
class Settings;

// The presets of one plug-in instance: an ordered list of presets (positions count from 0), the current
// one, an index that sorts them into menu folders, and numbered favourite slots that hold positions.
// The plug-in derives from it, supplies the modules the presets' programs keep, and overrides the
// virtual operations.
//
// The library always has a current preset once init has run: a document without presets, or the erasure
// of the last one, leaves one fresh preset. Erasing a preset moves the current position and the
// favourites that pointed behind it, and empties the slots that held it.
//
// No lock: everything runs on the host's main thread.
class PresetsLibrary
{
public:
    // A menu folder: sub-folders by name, and the positions of its presets by name (byte order). Of two
    // presets with one name in one folder the later position stays.
    struct Folder
    {
        std::map<std::string, Folder> folders;
        std::map<std::string, int32_t> entries;
    };

    static constexpr const char* factoryPresetsName = "Factory Presets.xml";

    PresetsLibrary();
    PresetsLibrary(const PresetsLibrary&) = delete;
    PresetsLibrary& operator=(const PresetsLibrary&) = delete;
    // Every program of every preset is shut down, then the presets go.
    virtual ~PresetsLibrary();

    // One new preset (empty name, no programs), made current and applied; copies of it named "init 2" to
    // "init N" while getCount reports more; every preset creates its programs; the index is rebuilt.
    virtual void init(Settings* specification);
    // Every preset makes new programs, one per module; the index is rebuilt.
    virtual void createPrograms();
    // Nothing here.
    virtual void exit();
    // Without the flag every program's current values count as saved; with it nothing here.
    virtual void setModified(bool modified);
    virtual int32_t getCount() const;
    // Nothing here; the plug-in selects the preset at the position and tells the host and the editor.
    virtual void programChanged(int32_t position);

    // The modules whose values the presets' programs keep: none in a library alone; the plug-in answers
    // its modules. A program's parent is its module.
    virtual int32_t getModuleCount() const;
    virtual Radio* getModule(int32_t position) const;

    // --- Presets ----------------------------------------------------------------------------------

    // Null outside the list.
    Preset* getPreset(int32_t position) const;
    Preset* getCurrent() const;
    // 0 when there is no current preset.
    int32_t getCurrentIndex() const;
    // The name (title style 2); empty when there is none.
    std::string getCurrentTitle() const;
    std::string getTitle(int32_t position) const;
    bool isModified() const;
    // The current preset stores the present values, then the preset at the position applies its values
    // (realm 1) and becomes current. A position outside the list changes nothing.
    void select(int32_t position);
    // When the current preset has no program, the first preset that has one goes to programChanged and
    // its position is the answer; otherwise the current position.
    int32_t selectFirstUsable();
    // Appends a copy of the preset at the position under the name and answers its position; -1 and
    // nothing appended for a position outside the list.
    int32_t duplicatePreset(int32_t position, const std::string& name);
    // The preset at to takes the contents of the one at from (through a document) and the name; applied
    // when it is the current one. An error on the way is swallowed; positions outside the list do nothing.
    void copyPreset(int32_t from, int32_t to, const std::string& name);
    void renameCurrent(const std::string& name);
    void renamePreset(int32_t position, const std::string& name);
    // The current preset takes the name.
    void renamePreset(const std::string& name) { renameCurrent(name); }
    // Removes the preset. When it was current, the next one (the first when it was the last) becomes
    // current and applies its values.
    void erasePreset(int32_t position);

    // --- Documents --------------------------------------------------------------------------------

    // The current preset stores the present values; every preset as an entry "program" of a list
    // "programs".
    void writeAll(Dictionary& target);
    // The current preset alone, as a list "programs" of one entry. Always true.
    bool writeCurrent(Dictionary& target);
    // The presets from the list "programs": present ones read their entry, missing ones are appended as
    // copies of the first, presets beyond the list are removed; the first becomes current and applies
    // its values. Without entries one fresh preset is left.
    void readAll(const Dictionary& source);
    // One entry of the list "programs" into the current preset, with the samples of the source's
    // "resources"; then the library counts as modified. Always true.
    bool loadIntoCurrent(const Dictionary& source, int32_t entry);
    // A list "favorites" with one "index" per slot number 0 to getFavoriteCount() - 1 (an empty slot as
    // 4294967295).
    void writeFavorites(Dictionary& target) const;
    // The slots the library has take the positions of the list "favorites"; false and nothing changed
    // without the list.
    bool readFavorites(const Dictionary& source);
    // "Factory Presets.xml" in the resources folder.
    File getFactoryPresetsFile() const;
    // Adds the names of the samples the presets use; none here.
    virtual void collectResources(std::set<std::string>& names) const;

    // --- Menu and navigation ----------------------------------------------------------------------

    // Folders by category, then the positions in menu order (depth first: sub-folders by name, then
    // entries by name).
    void rebuildIndex();
    const Folder& getMenu() const { return menuRoot_; }
    const Folder& getPresetTree() const { return getMenu(); }
    const std::vector<int32_t>& getMenuOrder() const { return menuOrder_; }
    // The position before the current one in menu order, the last one after the first (and when the
    // current one is not in the order); 0 for an empty order.
    int32_t getPreviousPosition() const;
    // The position after the current one in menu order, the first one after the last (and when the
    // current one is not in the order); 0 for an empty order.
    int32_t getNextPosition() const;

    // --- Favourites -------------------------------------------------------------------------------

    int32_t getFavoriteCount() const { return int32_t(favourites_.size()); }
    // -1 for a slot that does not exist.
    int32_t getFavorite(int32_t slot) const;
    // The lowest slot holding the position, or -1.
    int32_t getFavoriteOf(int32_t position) const;
    int32_t getCurrentFavorite() const;
    // Creates the slot when missing.
    void setFavorite(int32_t slot, int32_t position);
    void setCurrentAsFavorite(int32_t slot);
    // Hands the slot's position to programChanged; nothing for a slot that does not exist.
    void selectFavorite(int32_t slot);
    // The position in the slot after (before) the current favourite, wrapping round; the first (last)
    // slot when the current preset is in none; the current position without slots.
    int32_t getNextFavorite() const;
    int32_t getPreviousFavorite() const;

protected:
    Settings* getInitArgument() const { return initArgument_; }

private:
    // A new preset of this library with programs, made current.
    void makeFreshPreset();
    bool isPosition(int32_t position) const;
    // The slots that hold a position, in slot order.
    std::vector<int32_t> getHeldSlots() const;
    // getNextFavorite, or getPreviousFavorite when not forward.
    int32_t getFavoriteBeside(bool forward) const;

    Settings* initArgument_ = nullptr;
    std::vector<std::unique_ptr<Preset>> presets_;
    int32_t current_ = -1; // -1: none
    Folder menuRoot_;
    std::vector<int32_t> menuOrder_;
    std::map<int32_t, int32_t> favourites_; // slot -> position, -1 for empty
};

} // namespace zevo

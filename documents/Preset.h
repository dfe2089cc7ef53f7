#pragma once

#include "documents/Program.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zevo
{

class Dictionary;
class PresetsLibrary;

// One entry of the presets library: a random id, a category (the menu folder, may be empty), a name, and
// one program per module of the plug-in, in module order. Main thread only.
class Preset
{
public:
    // Title styles, combined by addition: the category; the name, after "/" when text precedes it; "*"
    // when a program is modified. titleFull (3) is what documents store.
    static constexpr int32_t titleCategory = 1;
    static constexpr int32_t titleName = 2;
    static constexpr int32_t titleModified = 4;
    static constexpr int32_t titleFull = titleCategory | titleName;

    // No library, no id, no programs.
    Preset();
    // A new id, empty category and name, no programs, for the library (the plug-in) it belongs to.
    explicit Preset(PresetsLibrary* library);
    // The same library, a new id, the other's category and name, and copies of its programs, each
    // initialised.
    Preset(const Preset& other);
    Preset& operator=(const Preset&) = delete;
    virtual ~Preset();

    // Eight groups of four lowercase hexadecimal digits joined by "-".
    static std::string makeId();

    const std::string& getId() const { return id_; }
    const std::string& getCategory() const { return category_; }
    const std::string& getName() const { return name_; }
    PresetsLibrary* getLibrary() const { return library_; }
    std::string getTitle(int32_t flags) const;
    // The name becomes the text; while it holds a "/", the part before the first "/" becomes the category
    // and the rest the name (A/B/C leaves category B and name C). Without "/" the category stays.
    void setName(const std::string& text);

    // Null for a position that holds no program.
    Program* getProgram(int32_t position) const;
    int32_t getProgramCount() const { return int32_t(programs_.size()); }
    bool isModified() const;
    // No programs.
    bool isEmpty() const { return programs_.empty(); }

    // New programs, one per module of the library's plug-in, each initialised.
    void createPrograms();
    // Every program puts its values into its module (applyTo).
    void apply(int32_t realmMask);
    // Every program takes its module's present values (storeFrom).
    void store();
    void setModified(bool modified);
    // Every program marked modified.
    void markModified() { setModified(true); }
    // Every modified program goes back to its saved values.
    void revert();
    // Every program resets its module's parameters to their defaults and is marked modified.
    void resetPrograms();
    void exitPrograms();

    // From a "program" entry: "id", "name" (as a full title, which sets the category too) and one "module"
    // of the list "modules" per program; a program without one resets its module to the defaults. Then
    // every program's values count as saved. Always true.
    bool read(const Dictionary& entry);
    // "id", "name" (the full title) and the list "modules" with one "module" per program. Always true.
    bool write(Dictionary& entry) const;
    std::set<std::string> collectResources() const;

private:
    PresetsLibrary* library_ = nullptr;
    std::string id_;
    std::string category_;
    std::string name_;
    std::vector<std::unique_ptr<Program>> programs_;
};

} // namespace zevo

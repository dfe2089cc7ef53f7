#pragma once

#include "documents/Dictionary.h"
#include "foundation/Radio.h"

#include <cstdint>
#include <set>
#include <string>

namespace zevo
{

class Message;
class PresetsLibrary;
class Settings;
class ZoneManager;

// One module's values in a preset: a document whose root holds a dictionary "parameters" with the
// values as the module's tree writes them (module scope), the values as last read or saved, and whether
// a user changed an exported parameter since.
//
// A program is a bus node whose parent is its module: the tree it works on is the one its parent
// answers (getSettings), and the library it reports changes to is its plug-in's. Main thread only,
// except receive, which runs on the thread that transmits the parameter message.
class Program : public Radio
{
public:
    // Empty current and saved documents, not modified.
    explicit Program(Radio* module);
    // The same module; deep copies of the documents; the same modified flag.
    Program(const Program& other);
    Program& operator=(const Program&) = delete;
    ~Program() override;

    // A program without values takes the module's present values, as storeFrom does, and counts them as
    // saved; a copy keeps its own.
    void init() override;
    void exit() override;
    // A parameter message naming an exported parameter of realm 1 of the module's tree, other than one
    // read from a document (origin 1), marks the program and the library modified. Every parameter
    // message counts as handled; other messages go to the bus node.
    bool receive(Message& message) override;

    // The module's tree reads the values of "parameters" (module scope, the realm mask, no force).
    void applyTo(int32_t realmMask);
    // The current document becomes the module's present values under "parameters".
    void storeFrom();
    // The entry's "parameters" become the current values, and the saved ones. Always true.
    bool read(const Dictionary& entry);
    // Appends a copy of "parameters" to the entry; nothing when there is none. Always true.
    bool write(Dictionary& entry) const;

    bool isModified() const { return modified_; }
    // Without the flag the current values count as saved.
    void setModified(bool modified);
    // Back to the saved values, not modified.
    void revert();
    // The module's own parameters of module and zone scope return to their defaults; modified.
    void resetToDefaults();

    // The zone manager of the program's zone-scope parameters: none for a program of this class.
    virtual ZoneManager* getZoneManager() const { return nullptr; }
    // Hands a message for a zone-scope parameter to the current zone; nothing here (no zones).
    virtual bool deliverToZone(Message& message);
    // The names of the samples the program uses: none here.
    virtual std::set<std::string> collectResources() const { return {}; }

    const Dictionary& getCurrent() const { return current_; }
    const Dictionary& getSaved() const { return saved_; }

private:
    // The module's tree, or null.
    Settings* getTree() const;
    // The plug-in's presets library, or null.
    PresetsLibrary* getLibrary();

    Dictionary current_;
    Dictionary saved_;
    bool modified_ = false;
};

} // namespace zevo

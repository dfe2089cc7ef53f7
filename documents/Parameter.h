#pragma once

#include "foundation/Message.h"
#include "foundation/Radio.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace zevo
{

class Dictionary;
class ParameterSection;
class Preferences;

// The base of every plug-in parameter: a named value in a section of the parameter tree, described by
// its label, aliases, unit, flags, scope, realm, broadcast mode and version. The kinds define the value,
// its normalised form (0 to 1), its text and its step grid.
//
// A parameter is a node of the message bus: whenever its value is set it transmits a ParameterMessage
// (idChanged) to its listeners, and it answers every new listener at once with its current value.
//
// A parameter's name names its entry in documents. Entries are written and looked up under the name
// reduced to ASCII letters and digits; a name that is empty in that form, or starts with a digit, can
// not be stored and is refused when a specification is loaded (admitName).
class Parameter : public Radio
{
public:
    static constexpr uint32_t flagAutomatable = 1; // host-visible, and followed by the host
    static constexpr uint32_t flagPersistent = 2;  // kept in the user preferences
    static constexpr uint32_t flagExport = 4;      // belongs to programs, presets and the host state
    static constexpr uint32_t flagMeta = 0x20;

    static constexpr int32_t scopeZone = 1;
    static constexpr int32_t scopeModule = 2;
    static constexpr int32_t scopeProgram = 4;
    static constexpr int32_t scopePlugin = 8;

    static constexpr int32_t realmDefault = 1;
    static constexpr int32_t realmHost = 2;

    // Whether a new value is taken and sent; the kinds apply it.
    static constexpr int32_t broadcastNever = 0;
    static constexpr int32_t broadcastEditor = 1;
    static constexpr int32_t broadcastInternal = 2;
    static constexpr int32_t broadcastChange = 3;
    static constexpr int32_t broadcastAlways = 4;

    static constexpr int32_t typeBool = 0;
    static constexpr int32_t typeEnum = 1;
    static constexpr int32_t typeLong = 2;
    static constexpr int32_t typeFloat = 3;
    static constexpr int32_t typeString = 4;
    static constexpr int32_t typeUnknown = 5;

    // Flags 4 (export), realm 1, scope 8 (plugin), broadcast 3 (change), version 0.
    explicit Parameter(Radio* parent);
    Parameter(Radio* parent, std::string name, std::string label);
    // Every field; the radio part as a radio copies itself (no connections).
    Parameter(const Parameter& other) = default;
    Parameter& operator=(const Parameter&) = delete;
    ~Parameter() override;

    virtual void resetToDefault(int32_t origin);
    virtual std::string getName() const;
    virtual void setName(std::string newName);
    virtual std::string getLabel() const;
    virtual void setLabel(const std::string& newLabel);
    virtual float getNormalized() const = 0;
    // The origin travels in the value message (ParameterMessage::origin...).
    virtual void setNormalized(float normalized, int32_t origin) = 0;
    virtual float getFloatValue() const = 0;
    virtual void setFloatValue(float value, int32_t origin) = 0;
    // The value as shown to the user and to the host.
    virtual std::string getValueText() const = 0;
    virtual bool setValueText(const std::string& text, int32_t origin) = 0;
    // The distance between neighbouring values; 0 here.
    virtual double getStepSize() const;
    virtual int32_t getStepCount() const = 0;
    virtual int32_t getType() const = 0;
    // Reads the description; the kinds read their own keys after it. Throws GeneralError
    // ("unknown scope!") for a scope word it does not know; what came before is kept.
    virtual void read(const Dictionary& description);
    // Writes the value. Nothing here.
    virtual void write(Dictionary& target) const;
    // Sends the value to every listener again. Nothing here.
    virtual void transmitValue();

    // The names that other parts of the framework use for the same operations.
    std::string getText() const { return getValueText(); }
    bool setText(const std::string& text, int32_t origin) { return setValueText(text, origin); }
    int32_t getTypeCode() const { return getType(); }

    uint32_t getFlags() const { return flags_; }
    uint32_t testFlags(uint32_t mask) const { return flags_ & mask; }
    void setFlags(uint32_t mask) { flags_ |= mask; }
    void clearFlags(uint32_t mask) { flags_ &= ~mask; }
    int32_t getScope() const { return scope_; }
    void setScope(int32_t newScope) { scope_ = newScope; }
    bool matchesScope(int32_t mask) const { return (scope_ & mask) != 0; }
    int32_t getRealm() const { return realm_; }
    void setRealm(int32_t newRealm) { realm_ = newRealm; }
    bool matchesRealm(int32_t mask) const { return (realm_ & mask) != 0; }
    int32_t getBroadcast() const { return broadcast_; }
    void setBroadcast(int32_t mode) { broadcast_ = mode; }
    float getVersion() const { return version_; }
    void setVersion(float newVersion) { version_ = newVersion; }
    const std::string& getUnit() const { return unit_; }
    void setUnit(const std::string& newUnit) { unit_ = newUnit; }
    // Ascending byte order, no duplicates.
    const std::set<std::string>& getAliases() const { return aliases_; }
    void addAlias(const std::string& alias) { aliases_.insert(alias); }

    // "bool", "enum", "long", "float", "string", else "unknown".
    std::string getTypeName() const;
    // The first alias, else the label.
    std::string getDisplayName() const;
    // The index of the tree section the parameter lives in; 0 outside a tree.
    int32_t getSectionIndex() const;
    // The position in the host list of the tree's root (its length when not in it; 0 outside a tree).
    // The host control id is this plus one.
    int32_t getIndex() const;
    // A name of at most maximumLength characters for places with a length limit: the longest alias (or
    // the label) that fits, with the module's name before it when the product has several modules and
    // the section's path after it; cut to fit when none does.
    std::string getFittingName(uint32_t maximumLength) const;

    // The name under which the value is stored in documents.
    std::string getEntryName() const { return toEntryName(name_); }
    // The name reduced to ASCII letters and digits.
    static std::string toEntryName(const std::string& name);
    // True when the reduced name is not empty and starts with a letter, so its entry reads back.
    static bool isStorableName(const std::string& name);
    // isStorableName, with a log line for a refused name.
    static bool admitName(const std::string& name);

protected:
    // The section the parameter's settings are, when they are a tree section.
    ParameterSection* getSection() const;
    // Sends the value message of every kind (this parameter's name, section index and normalised value,
    // with that value and origin) to all listeners, or to the one listener given alone.
    void sendValue(const MessageValue& value, int32_t origin, Radio* onlyTo = nullptr);
    // The sub-key "Preferences" of the user preferences, where persistent parameters keep their values,
    // opened with the flags (Preferences::openRead or openCreate); null for a parameter that is not
    // persistent, without user preferences, or when the key does not open.
    std::unique_ptr<Preferences> openStoredValues(int flags) const;

private:
    std::string label_;
    std::set<std::string> aliases_;
    std::string name_;
    std::string unit_;
    uint32_t flags_ = flagExport;
    int32_t realm_ = realmDefault;
    int32_t scope_ = scopePlugin;
    int32_t broadcast_ = broadcastChange;
    float version_ = 0.0f;
};

} // namespace zevo

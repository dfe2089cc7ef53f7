#pragma once

#include "foundation/Error.h"
#include "platform/RegistryHive.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zevo
{

// The registry's root keys: the installation values and the user's values.
using RegistryRoot = platform::RegistryRoot;

// One open registry key with typed values and sub-keys.
//
// Readers answer whether they read the value and leave their output alone otherwise, so callers preset
// their defaults. Integers, booleans and floats (by their bits) are stored as 4-byte values, texts as
// strings without a terminator. Writers answer ErrorPrefsKeyNotSaved when the value could not be
// stored: always on a key opened for reading only, on the installation values, and on a key that
// failed to open.
class Preferences
{
public:
    // Open flags; create wins when both are set, and no flag opens nothing.
    static constexpr int openRead = 1;   // an existing key, for reading
    static constexpr int openCreate = 2; // created when missing, for reading and writing

    // The kinds that getType reports; kindBool and kindFloat are never reported.
    static constexpr int32_t kindNone = 0;
    static constexpr int32_t kindBool = 1;
    static constexpr int32_t kindInteger = 2;
    static constexpr int32_t kindFloat = 3;
    static constexpr int32_t kindString = 4;
    static constexpr int32_t kindData = 5;

    // Opens path under root; a failure is logged and leaves an object whose reads all fail.
    Preferences(const RegistryRoot& root, const std::string& path, int flags);
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;
    virtual ~Preferences();

    bool isOpen() const { return key_.has_value(); }
    // The path this object was opened with (sub-keys keep their parent's); names keys in messages.
    const std::string& getKeyPath() const { return keyPath_; }

    // A sub-key or a value of that name.
    bool exists(const std::string& name) const;
    // The 4-byte readers accept only values of exactly four bytes that are not texts.
    bool getBool(const std::string& name, bool& value) const;
    bool getInt(const std::string& name, int32_t& value) const;
    bool getFloat(const std::string& name, float& value) const;
    // The bytes up to the first zero byte. An empty value answers true and leaves value alone.
    bool getString(const std::string& name, std::string& value) const;
    // The value's bytes when they fit in size.
    bool getData(const std::string& name, void* buffer, uint32_t size) const;
    // 0 when the value cannot be read.
    uint32_t getSize(const std::string& name) const;
    int32_t getType(const std::string& name) const;
    std::vector<std::string> getValueNames() const;
    std::vector<std::string> getKeyNames() const;

    Error setString(const std::string& name, const std::string& text);
    Error setBool(const std::string& name, bool value);
    Error setInt(const std::string& name, int32_t value);
    Error setFloat(const std::string& name, float value);
    // size bytes as a 4-byte integer value.
    Error setData(const std::string& name, const void* data, uint32_t size);
    // 0 on success, else the system's error number.
    int32_t deleteValue(const std::string& name);
    // Deletes every value of this key in one change; sub-keys stay.
    Error clearValues();

    // The sub-key at subPath, whose levels are separated by "\" or "/"; an empty level is this key
    // itself. Null when a level fails to open.
    std::unique_ptr<Preferences> openKey(const std::string& subPath, int flags) const;
    // Deletes the values of the sub-key name, which is created when missing; false when it cannot be.
    bool clearKey(const std::string& name);
    // Copies every value of from into this key with its own type and bytes; failures are skipped.
    bool copyValues(const Preferences& from);

private:
    struct Key
    {
        std::shared_ptr<platform::RegistryHive> hive;
        std::string path;
        bool writable = false;
    };

    Preferences(const Preferences& parent, std::optional<Key> opened, int flags);

    // One level: opens name below parent (or the hive's root); false when it failed, which is logged.
    static bool openLevel(const std::shared_ptr<platform::RegistryHive>& hive, const Key* parent,
                          const std::string& name, int flags, std::optional<Key>& opened);
    std::optional<platform::RegistryValue> read(const std::string& name) const;
    bool readFourBytes(const std::string& name, uint32_t& bits) const;
    Error write(const char* location, const std::string& name, uint32_t type, std::string bytes);
    Error notSaved(const char* location, const std::string& name) const;

    std::string keyPath_;
    std::optional<Key> key_;
    [[maybe_unused]] int flags_; // as opened; nothing reads it back
};

// The process's preferences under the product's key: the installation values and the user's values.
// Null until the process controller installs them and after it removed them; code that may run
// outside that time tests for null. Each setter answers the object it replaces; the caller keeps
// ownership.
Preferences* getSystemPreferences();
Preferences* setSystemPreferences(Preferences* preferences);
Preferences* getUserPreferences();
Preferences* setUserPreferences(Preferences* preferences);

} // namespace zevo

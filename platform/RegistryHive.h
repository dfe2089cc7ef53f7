#pragma once

// A registry hive kept in one file (text form: see RegistryTree.h).
//
// Two process-wide hives stand in for the system registry's roots:
// - Machine: the installation values, written by the installer. Read only here: every change is refused
//   with EACCES and the file is never opened for writing.
//   File: $ZEVO_MACHINE_HIVE, else /etc/zevo/registry.hive.
// - User: the user's values, created when first written, mode 0600 in a folder of mode 0700.
//   File: $ZEVO_USER_HIVE, else the user configuration folder (Folders.h: $XDG_CONFIG_HOME, default
//   ~/.config) + "/zevo/registry.hive".
// `setPath` points either elsewhere (tests, the stand-in host).
//
// Reads take no lock and read the file anew each time, so another process's change shows at the next
// read. Every change takes an exclusive flock on "<hive>.lock", re-reads the file, applies the change,
// writes a temporary file in the same folder, fsyncs it and renames it over the hive; so a reader sees
// a whole version or the one before, and concurrent writers (threads or processes) lose nothing.
// A missing file is an empty hive. A file that cannot be read or does not parse reads as empty, is
// logged, and is never overwritten: changes are then refused with EBADMSG.

#include "platform/RegistryTree.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zevo::platform
{

enum class RegistryRoot
{
    Machine,
    User
};

class RegistryHive
{
public:
    RegistryHive(std::string path, bool writable);

    const std::string& path() const { return path_; }
    bool isWritable() const { return writable_; }

    RegistryTree read() const;
    bool keyExists(std::string_view keyPath) const;
    std::optional<RegistryValue> value(std::string_view keyPath, std::string_view name) const;
    std::vector<std::string> valueNames(std::string_view keyPath) const;
    std::vector<std::string> keyNames(std::string_view keyPath) const;

    // Each change answers 0 or an errno value: EACCES on a read-only hive, EINVAL for a key name with a
    // control character, ENOENT for deleting a value that is not there, EBADMSG for an unreadable hive.
    int createKey(std::string_view keyPath);
    int setValue(std::string_view keyPath, const RegistryValue& value);
    int deleteValue(std::string_view keyPath, std::string_view name);
    // All values of the key in one change (the key is created when missing).
    int replaceValues(std::string_view keyPath, const std::vector<RegistryValue>& values);

    // The general change: `edit` answers 0 or an errno value and says whether it changed the tree;
    // nothing is written when it did not.
    int change(const std::function<int(RegistryTree& tree, bool& changed)>& edit);

    // The process-wide hive of a root. Handles taken before a `setPath` stay on their file.
    static std::shared_ptr<RegistryHive> get(RegistryRoot root);
    // An empty path returns to the environment variable or the default.
    static void setPath(RegistryRoot root, const std::string& path);
    static std::string defaultPath(RegistryRoot root);

    // Where problems with hive files are reported (default: standard error).
    using LogSink = void (*)(const std::string& line);
    static void setLogSink(LogSink sink);

private:
    int load(RegistryTree& tree) const;

    std::string path_;
    bool writable_;
};

} // namespace zevo::platform

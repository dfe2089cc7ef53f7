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
// Reads take no file lock. Each looks at the file's identity (device, inode, size, modification time):
// while it is the one read before, the tree parsed then serves; otherwise the file is read and parsed
// anew, so another process's change shows at the next read. Every change takes an exclusive flock on
// "<hive>.lock", reads the file in the same way, applies the change, writes a temporary file in the
// same folder, fsyncs it and renames it over the hive; so a reader sees a whole version or the one
// before, and concurrent writers (threads or processes) lose nothing.
// A missing file is an empty hive. A file that cannot be read, does not parse or is larger than
// sizeLimit reads as empty, is logged, and is never overwritten: changes are then refused with EBADMSG.

#include "platform/RegistryTree.h"

#include <functional>
#include <memory>
#include <mutex>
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
    // Real hives hold some kilobytes.
    static constexpr size_t sizeLimit = size_t{16} << 20;

    RegistryHive(std::string path, bool writable);
    ~RegistryHive();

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
    struct Snapshot;
    // The hive as the file holds it now (see the reading rule above).
    std::shared_ptr<const Snapshot> snapshot() const;

    std::string path_;
    bool writable_;
    mutable std::mutex cacheMutex_;
    mutable std::shared_ptr<const Snapshot> cache_;
};

} // namespace zevo::platform

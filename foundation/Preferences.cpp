/*
 * Reads and writes typed values under one key of a registry hive. The constructor and openKey open
 * keys through openLevel; the typed getters then fetch raw bytes through read, and the setters
 * pass theirs to write. An object whose key did not open still works as an empty one: lookups find
 * nothing and writes return an error. Two process-wide pointers at the end publish the system and
 * user preferences.
 */
#include "foundation/Preferences.h"

#include "foundation/Logger.h"
#include "platform/LittleEndian.h"
#include "platform/Machine.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace zevo
{

namespace
{

using platform::RegistryHive;
using platform::RegistryValue;
namespace RegistryType = platform::RegistryType;

// Looks the logger up at each call, so the sink can stay registered while loggers come and go;
// without one the line goes to stderr.
void logHiveProblem(const std::string& line)
{
    if (Logger* logger = getLogger())
        logger->logText(3, line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

// Problems with hive files belong in the process log.
void routeHiveProblemsToTheLog()
{
    static std::once_flag once;
    std::call_once(once, [] { RegistryHive::setLogSink(&logHiveProblem); });
}

std::string fourBytes(uint32_t bits)
{
    // The byte order is fixed whatever the machine's own: 1 becomes 01 00 00 00, which
    // readFourBytes reverses.
    std::string bytes(4, '\0');
    platform::storeLittleEndian(bits, bytes.data(), bytes.size());
    return bytes;
}

// The levels of a sub-path; "\" and "/" both separate, and empty levels are kept.
std::vector<std::string> levelsOf(const std::string& subPath)
{
    // Starting with one level means an empty sub-path yields one empty level, which openLevel
    // resolves to the parent's own path. "a//b" gives "a", "" and "b".
    std::vector<std::string> levels(1);
    for (const char c : subPath)
    {
        if (c == '\\' || c == '/')
            levels.emplace_back();
        else
            levels.back() += c;
    }
    return levels;
}

} // namespace

// A failed open is logged by openLevel and leaves key_ empty; the constructor itself reports
// nothing.
Preferences::Preferences(const RegistryRoot& root, const std::string& path, int flags)
    : keyPath_(path), flags_(flags)
{
    routeHiveProblemsToTheLog();
    openLevel(RegistryHive::get(root), nullptr, path, flags, key_);
}

Preferences::Preferences(const Preferences& parent, std::optional<Key> opened, int flags)
    : keyPath_(parent.keyPath_), key_(std::move(opened)), flags_(flags)
{
}

Preferences::~Preferences() = default;

bool Preferences::openLevel(const std::shared_ptr<RegistryHive>& hive, const Key* parent,
                            const std::string& name, int flags, std::optional<Key>& opened)
{
    opened.reset();
    // With neither flag set there is nothing to open, so this succeeds and leaves opened empty.
    if ((flags & (openRead | openCreate)) == 0)
        return true;

    // Paths are kept whole from the hive's root: parent "A\B" and name "C" give "A\B\C", and an
    // empty name leaves the parent's path as it is.
    std::string path = parent != nullptr ? parent->path : std::string();
    if (!name.empty())
        path = path.empty() ? name : path + "\\" + name;

    int error = 0;
    if (!hive)
        error = EBADF;
    else if ((flags & openCreate) != 0)
    {
        // Creating below a key needs a key that was opened for writing.
        error = (parent != nullptr && !parent->writable) ? EACCES : hive->createKey(path);
        // openCreate takes precedence over openRead, and the key is writable if the hive is. A key
        // opened with openRead alone is read-only even in a writable hive.
        if (error == 0)
            opened = Key{hive, path, hive->isWritable()};
    }
    else if (!platform::RegistryTree::isValidKeyPath(path))
        error = EINVAL;
    else if (!hive->keyExists(path))
        error = ENOENT;
    else
        opened = Key{hive, path, false};

    if (error == 0)
        return true;
    if (Logger* logger = getLogger())
        logger->log(3, "failed to open preferences %s: %s", name.c_str(), platform::errorText(error).c_str());
    return false;
}

std::optional<RegistryValue> Preferences::read(const std::string& name) const
{
    if (!key_)
        return std::nullopt;
    return key_->hive->value(key_->path, name);
}

bool Preferences::readFourBytes(const std::string& name, uint32_t& bits) const
{
    const std::optional<RegistryValue> value = read(name);
    // A hand-made text such as "4" is no number, and a value of another size is none of these types.
    if (!value || value->data.size() != 4 || value->type == RegistryType::String ||
        value->type == RegistryType::ExpandString)
        return false;
    // The step through unsigned char matters where char is signed: byte FF would otherwise widen
    // to FFFFFFFF and flood the higher bytes.
    const auto byte = [&](size_t i)
    { return static_cast<uint32_t>(static_cast<unsigned char>(value->data[i])); };
    // The bytes 00 00 00 01 mean 1 in a big-endian value but 16777216 in the other types,
    // four-byte binary data included.
    if (value->type == RegistryType::DwordBigEndian)
        bits = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    else
        bits = byte(3) << 24 | byte(2) << 16 | byte(1) << 8 | byte(0);
    return true;
}

// A name counts as existing if it is either a sub-key or a value. One that is no valid key path is
// still looked up as a value.
bool Preferences::exists(const std::string& name) const
{
    if (!key_)
        return false;
    const std::string subPath = key_->path.empty() ? name : key_->path + "\\" + name;
    if (platform::RegistryTree::isValidKeyPath(subPath) && key_->hive->keyExists(subPath))
        return true;
    return read(name).has_value();
}

bool Preferences::getBool(const std::string& name, bool& value) const
{
    uint32_t bits = 0;
    // On failure the caller's variable is left untouched, so it can hold a default beforehand;
    // getInt and getFloat do the same.
    if (!readFourBytes(name, bits))
        return false;
    value = bits != 0;
    return true;
}

bool Preferences::getInt(const std::string& name, int32_t& value) const
{
    uint32_t bits = 0;
    if (!readFourBytes(name, bits))
        return false;
    value = static_cast<int32_t>(bits);
    return true;
}

bool Preferences::getFloat(const std::string& name, float& value) const
{
    uint32_t bits = 0;
    if (!readFourBytes(name, bits))
        return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool Preferences::getString(const std::string& name, std::string& value) const
{
    const std::optional<RegistryValue> stored = read(name);
    // A value without bytes, or a sub-key of that name, answers true but leaves the caller's text
    // unchanged.
    if (!stored || stored->data.empty())
        return exists(name);
    // The text ends at the first zero byte, or at the end of the data if there is none. The stored
    // type is not checked here.
    value = stored->data.substr(0, stored->data.find('\0'));
    return true;
}

bool Preferences::getData(const std::string& name, void* buffer, uint32_t size) const
{
    const std::optional<RegistryValue> stored = read(name);
    // Data larger than the buffer is refused rather than cut. Shorter data fills just the front of
    // the buffer, and getSize tells how much that is.
    if (!stored || stored->data.size() > size)
        return false;
    if (!stored->data.empty())
        std::memcpy(buffer, stored->data.data(), stored->data.size());
    return true;
}

uint32_t Preferences::getSize(const std::string& name) const
{
    const std::optional<RegistryValue> stored = read(name);
    // 0 stands for both a missing value and an empty one.
    return stored ? static_cast<uint32_t>(stored->data.size()) : 0;
}

int32_t Preferences::getType(const std::string& name) const
{
    const std::optional<RegistryValue> stored = read(name);
    if (!stored)
        return kindNone;
    // Types outside these groups answer kindNone, the same as a missing value; copyValues handles
    // them in its default branch.
    switch (stored->type)
    {
    case RegistryType::String:
    case RegistryType::ExpandString:
        return kindString;
    case RegistryType::Binary:
        return kindData;
    case RegistryType::Dword:
    case RegistryType::DwordBigEndian:
        return kindInteger;
    default:
        return kindNone;
    }
}

std::vector<std::string> Preferences::getValueNames() const
{
    return key_ ? key_->hive->valueNames(key_->path) : std::vector<std::string>();
}

std::vector<std::string> Preferences::getKeyNames() const
{
    return key_ ? key_->hive->keyNames(key_->path) : std::vector<std::string>();
}

Error Preferences::notSaved(const char* location, const std::string& name) const
{
    return ErrorPrefsKeyNotSaved(location, keyPath_ + "\\" + name);
}

Error Preferences::write(const char* location, const std::string& name, uint32_t type, std::string bytes)
{
    // Covers both a key that did not open and one opened for reading; neither reaches the hive.
    if (!key_ || !key_->writable)
        return notSaved(location, name);
    if (key_->hive->setValue(key_->path, RegistryValue{name, type, std::move(bytes)}) != 0)
        return notSaved(location, name);
    return NoError();
}

Error Preferences::setString(const std::string& name, const std::string& text)
{
    return write(__PRETTY_FUNCTION__, name, RegistryType::String, text);
}

Error Preferences::setBool(const std::string& name, bool value)
{
    return write(__PRETTY_FUNCTION__, name, RegistryType::Dword, fourBytes(value ? 1 : 0));
}

Error Preferences::setInt(const std::string& name, int32_t value)
{
    const std::string bytes = fourBytes(static_cast<uint32_t>(value));
    return setData(name, bytes.data(), 4);
}

Error Preferences::setFloat(const std::string& name, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // The float's bit pattern is stored under an integer type, so getType answers kindInteger, and
    // getFloat must be used to get the number back.
    const std::string bytes = fourBytes(bits);
    return setData(name, bytes.data(), 4);
}

Error Preferences::setData(const std::string& name, const void* data, uint32_t size)
{
    std::string bytes(size, '\0');
    // memcpy must not be given a null pointer even for zero bytes, so a null data with size 0 is
    // allowed.
    if (size > 0)
        std::memcpy(bytes.data(), data, size);
    return write(__PRETTY_FUNCTION__, name, RegistryType::Dword, std::move(bytes));
}

int32_t Preferences::deleteValue(const std::string& name)
{
    // Failures here are errno codes, not an Error: EBADF without a key, EACCES for a read-only
    // one, otherwise the hive's own answer.
    if (!key_)
        return EBADF;
    if (!key_->writable)
        return EACCES;
    return key_->hive->deleteValue(key_->path, name);
}

Error Preferences::clearValues()
{
    // One change for all values: it ends whatever the hive answers, and no reader sees half of it.
    if (!key_ || !key_->writable || key_->hive->replaceValues(key_->path, {}) != 0)
        return ErrorPrefsKeyNotSaved(__PRETTY_FUNCTION__, keyPath_);
    return NoError();
}

std::unique_ptr<Preferences> Preferences::openKey(const std::string& subPath, int flags) const
{
    // Walks down one level at a time from a copy of this key, so this object is unchanged. With
    // openCreate, missing levels are created on the way, and those already made remain if a later
    // level fails.
    std::optional<Key> current = key_;
    for (const std::string& level : levelsOf(subPath))
    {
        // openLevel clears its output before it reads the parent, so the new key needs a variable
        // separate from current.
        std::optional<Key> next;
        if (!openLevel(current ? current->hive : nullptr, current ? &*current : nullptr, level, flags, next))
            return nullptr;
        current = std::move(next);
    }
    return std::unique_ptr<Preferences>(new Preferences(*this, std::move(current), flags));
}

bool Preferences::clearKey(const std::string& name)
{
    // openCreate is needed because clearValues refuses a read-only key; it also creates the
    // sub-key if it is missing.
    const std::unique_ptr<Preferences> sub = openKey(name, openCreate);
    if (!sub)
        return false;
    sub->clearValues();
    return true;
}

// Values of the same name are overwritten and other values here stay. Sub-keys are not copied.
bool Preferences::copyValues(const Preferences& from)
{
    for (const std::string& name : from.getValueNames())
    {
        switch (from.getType(name))
        {
        case kindInteger:
        {
            int32_t value = 0;
            // Rewriting through setInt turns a big-endian value into a little-endian one with the
            // same number. A stored float passes through with its bits unchanged.
            if (from.getInt(name, value))
                setInt(name, value);
            break;
        }
        case kindString:
        {
            std::string value;
            // An expandable string arrives as a plain string, because setString writes that type.
            if (from.getString(name, value))
                setString(name, value);
            break;
        }
        default:
            // Other kinds keep their own type: a binary value stays binary.
            if (const std::optional<RegistryValue> value = from.read(name))
                write(__PRETTY_FUNCTION__, name, value->type, value->data);
            break;
        }
    }
    return true;
}

namespace
{

// These pointers do not own their objects. Being atomic protects the pointer but not the object's
// life, so an owner must clear the pointer before deleting the object.
std::atomic<Preferences*> systemPreferences{nullptr};
std::atomic<Preferences*> userPreferences{nullptr};

} // namespace

Preferences* getSystemPreferences()
{
    return systemPreferences.load();
}

Preferences* setSystemPreferences(Preferences* preferences)
{
    // The former pointer is returned, so a caller can restore it later.
    return systemPreferences.exchange(preferences);
}

Preferences* getUserPreferences()
{
    return userPreferences.load();
}

Preferences* setUserPreferences(Preferences* preferences)
{
    return userPreferences.exchange(preferences);
}

} // namespace zevo

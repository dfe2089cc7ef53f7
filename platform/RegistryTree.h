#pragma once

// The keys and values of one registry hive, held in memory, with the hive's text form.
//
// Hive text form (UTF-8 or plain bytes, one item a line):
//
//     Zevo registry hive 1
//     ; a comment
//     [Software\Kelto\Vantrel Limiter]
//     "LogLevel"=dword:00000004
//     "DefaultSkin"="default"
//     "Blob"=hex(3):00,01,ff
//
// - The first line is the header above; an empty file is an empty hive.
// - A section "[path]" names a key by its components joined with "\"; its ancestors exist implicitly.
//   A key that has no values and no sub-keys still has its own section.
// - A value line is a quoted name, "=" and the data:
//   - "text": type 1 (string), the bytes between the quotes, without any terminator;
//   - dword:XXXXXXXX: type 4, four bytes little-endian, the number written as exactly 8 hex digits
//     (fewer are a line cut short);
//   - hex:bb,bb,...: type 3 (binary);
//   - hex(T):bb,bb,...: type T (hex digits), the bytes exactly as given; no bytes after the colon is
//     an empty value.
// - In quoted names and texts "\\" is a backslash, "\"" a quote and "\xHH" any byte; control bytes are
//   always written as "\xHH", so a line never breaks inside a value.
// - Blank lines and lines starting with ";" or "#" are ignored; a trailing "\r" is dropped.
// - Names of keys and values compare case-insensitively (ASCII letters) and keep the case they were
//   created with; both are found by their folded names, so reading a hive of n values costs n log n.
//   A key name holds no "\" and no control byte.
// Anything else makes the whole text unreadable: the caller treats such a hive as empty.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zevo::platform
{

// Registry value types, as the stored type numbers.
namespace RegistryType
{
constexpr uint32_t None = 0;
constexpr uint32_t String = 1;
constexpr uint32_t ExpandString = 2;
constexpr uint32_t Binary = 3;
constexpr uint32_t Dword = 4;
constexpr uint32_t DwordBigEndian = 5;
constexpr uint32_t MultiString = 7;
constexpr uint32_t Qword = 11;
} // namespace RegistryType

struct RegistryValue
{
    std::string name;
    uint32_t type = RegistryType::None;
    std::string data; // exact bytes
};

class RegistryTree
{
public:
    RegistryTree();
    ~RegistryTree();
    RegistryTree(const RegistryTree& other);
    RegistryTree& operator=(const RegistryTree& other);
    RegistryTree(RegistryTree&&) noexcept;
    RegistryTree& operator=(RegistryTree&&) noexcept;

    // Empty optional when the text is not a hive; `problem` then says where and why.
    static std::optional<RegistryTree> parse(std::string_view text, std::string* problem = nullptr);
    std::string format() const;

    // Key paths are components joined by "\"; empty components are skipped, so "" is the root.
    bool hasKey(std::string_view path) const;
    const RegistryValue* findValue(std::string_view path, std::string_view name) const;
    std::vector<std::string> valueNames(std::string_view path) const; // in creation order
    std::vector<std::string> keyNames(std::string_view path) const;   // sorted case-insensitively

    // Each change answers whether the tree changed. Keys are created as needed.
    bool createKey(std::string_view path);
    bool setValue(std::string_view path, const RegistryValue& value);
    bool deleteValue(std::string_view path, std::string_view name);
    bool replaceValues(std::string_view path, const std::vector<RegistryValue>& values);

    static bool isValidKeyPath(std::string_view path);

private:
    struct Key;
    const Key* find(std::string_view path) const;
    Key& make(std::string_view path, bool& created);

    std::unique_ptr<Key> root_;
};

} // namespace zevo::platform

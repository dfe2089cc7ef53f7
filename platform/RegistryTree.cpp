#include "platform/RegistryTree.h"

#include "platform/AsciiCase.h"
#include "platform/LittleEndian.h"

#include <algorithm>

namespace zevo::platform
{

namespace
{

constexpr std::string_view header = "Zevo registry hive 1";
constexpr char hexDigits[] = "0123456789abcdef";

bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = lowerAscii(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::vector<std::string_view> components(std::string_view path)
{
    std::vector<std::string_view> parts;
    while (!path.empty())
    {
        const size_t cut = path.find('\\');
        const std::string_view part = path.substr(0, cut);
        if (!part.empty())
            parts.push_back(part);
        if (cut == std::string_view::npos)
            break;
        path.remove_prefix(cut + 1);
    }
    return parts;
}

void appendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"')
        {
            out += '\\';
            out += c;
        }
        else if (isControl(byte))
        {
            out += "\\x";
            out += hexDigits[byte >> 4];
            out += hexDigits[byte & 15];
        }
        else
            out += c;
    }
    out += '"';
}

void appendHex(std::string& out, uint32_t number, int minimumDigits)
{
    char digits[8];
    int count = 0;
    do
    {
        digits[count++] = hexDigits[number & 15];
        number >>= 4;
    } while (number != 0 && count < 8);
    for (int i = count; i < minimumDigits; ++i)
        out += '0';
    while (count > 0)
        out += digits[--count];
}

// Reads a line of the hive text, one token after the other.
class LineReader
{
public:
    explicit LineReader(std::string_view line) : rest_(line) {}

    bool atEnd() const { return rest_.empty(); }

    bool take(std::string_view prefix)
    {
        if (rest_.substr(0, prefix.size()) != prefix)
            return false;
        rest_.remove_prefix(prefix.size());
        return true;
    }

    void skipBlanks()
    {
        while (!rest_.empty() && (rest_.front() == ' ' || rest_.front() == '\t'))
            rest_.remove_prefix(1);
    }

    bool quoted(std::string& out)
    {
        if (!take("\""))
            return false;
        out.clear();
        while (!rest_.empty())
        {
            const char c = rest_.front();
            rest_.remove_prefix(1);
            if (c == '"')
                return true;
            if (c != '\\')
            {
                out += c;
                continue;
            }
            if (rest_.empty())
                return false;
            const char escaped = rest_.front();
            rest_.remove_prefix(1);
            if (escaped == '\\' || escaped == '"')
                out += escaped;
            else if (escaped == 'x' && rest_.size() >= 2 && hexValue(rest_[0]) >= 0 &&
                     hexValue(rest_[1]) >= 0)
            {
                out += static_cast<char>(hexValue(rest_[0]) * 16 + hexValue(rest_[1]));
                rest_.remove_prefix(2);
            }
            else
                return false;
        }
        return false;
    }

    bool hexNumber(uint32_t& out, size_t minimumDigits, size_t maximumDigits)
    {
        size_t count = 0;
        out = 0;
        while (count < rest_.size() && hexValue(rest_[count]) >= 0)
        {
            out = out * 16 + static_cast<uint32_t>(hexValue(rest_[count]));
            ++count;
        }
        rest_.remove_prefix(count);
        return count >= minimumDigits && count <= maximumDigits;
    }

    bool bytes(std::string& out)
    {
        out.clear();
        skipBlanks();
        if (atEnd())
            return true;
        for (;;)
        {
            skipBlanks();
            if (rest_.size() < 2 || hexValue(rest_[0]) < 0 || hexValue(rest_[1]) < 0)
                return false;
            out += static_cast<char>(hexValue(rest_[0]) * 16 + hexValue(rest_[1]));
            rest_.remove_prefix(2);
            skipBlanks();
            if (atEnd())
                return true;
            if (!take(","))
                return false;
        }
    }

private:
    std::string_view rest_;
};

bool parseData(LineReader& reader, RegistryValue& value)
{
    if (reader.quoted(value.data))
    {
        value.type = RegistryType::String;
        return true;
    }
    if (reader.take("dword:"))
    {
        // Always eight digits: fewer are a line cut short.
        uint32_t number = 0;
        if (!reader.hexNumber(number, 8, 8))
            return false;
        value.type = RegistryType::Dword;
        value.data.assign(4, '\0');
        storeLittleEndian(number, value.data.data(), 4);
        return true;
    }
    if (reader.take("hex:"))
    {
        value.type = RegistryType::Binary;
        return reader.bytes(value.data);
    }
    if (reader.take("hex("))
    {
        if (!reader.hexNumber(value.type, 1, 8) || !reader.take("):"))
            return false;
        return reader.bytes(value.data);
    }
    return false;
}

} // namespace

struct RegistryTree::Key
{
    std::string name;
    std::vector<RegistryValue> values;                     // in creation order
    std::map<std::string, size_t, std::less<>> positions; // of the values, by folded name
    std::map<std::string, std::unique_ptr<Key>> children;  // by folded name

    static constexpr size_t npos = static_cast<size_t>(-1);

    Key() = default;
    Key(const Key& other) : name(other.name), values(other.values), positions(other.positions)
    {
        for (const auto& [folded, child] : other.children)
            children.emplace(folded, std::make_unique<Key>(*child));
    }

    size_t indexOf(std::string_view valueName) const
    {
        const auto found = positions.find(lowerAscii(valueName));
        return found == positions.end() ? npos : found->second;
    }

    // Adds the value, or replaces the data of the one with that name (whose name keeps its case).
    bool put(const RegistryValue& value)
    {
        const size_t i = indexOf(value.name);
        if (i == npos)
        {
            positions.emplace(lowerAscii(value.name), values.size());
            values.push_back(value);
            return true;
        }
        if (values[i].type == value.type && values[i].data == value.data)
            return false;
        values[i].type = value.type;
        values[i].data = value.data;
        return true;
    }
};

RegistryTree::RegistryTree() : root_(std::make_unique<Key>()) {}
RegistryTree::~RegistryTree() = default;
RegistryTree::RegistryTree(const RegistryTree& other) : root_(std::make_unique<Key>(*other.root_)) {}
RegistryTree& RegistryTree::operator=(const RegistryTree& other)
{
    if (this != &other)
        root_ = std::make_unique<Key>(*other.root_);
    return *this;
}
RegistryTree::RegistryTree(RegistryTree&&) noexcept = default;
RegistryTree& RegistryTree::operator=(RegistryTree&&) noexcept = default;

bool RegistryTree::isValidKeyPath(std::string_view path)
{
    return std::none_of(path.begin(), path.end(),
                        [](char c) { return isControl(static_cast<unsigned char>(c)); });
}

const RegistryTree::Key* RegistryTree::find(std::string_view path) const
{
    const Key* key = root_.get();
    for (const std::string_view part : components(path))
    {
        const auto child = key->children.find(lowerAscii(part));
        if (child == key->children.end())
            return nullptr;
        key = child->second.get();
    }
    return key;
}

RegistryTree::Key& RegistryTree::make(std::string_view path, bool& created)
{
    Key* key = root_.get();
    for (const std::string_view part : components(path))
    {
        auto& slot = key->children[lowerAscii(part)];
        if (!slot)
        {
            slot = std::make_unique<Key>();
            slot->name = std::string(part);
            created = true;
        }
        key = slot.get();
    }
    return *key;
}

bool RegistryTree::hasKey(std::string_view path) const
{
    return find(path) != nullptr;
}

const RegistryValue* RegistryTree::findValue(std::string_view path, std::string_view name) const
{
    const Key* key = find(path);
    if (key == nullptr)
        return nullptr;
    const size_t i = key->indexOf(name);
    return i == Key::npos ? nullptr : &key->values[i];
}

std::vector<std::string> RegistryTree::valueNames(std::string_view path) const
{
    std::vector<std::string> names;
    if (const Key* key = find(path))
        for (const RegistryValue& value : key->values)
            names.push_back(value.name);
    return names;
}

std::vector<std::string> RegistryTree::keyNames(std::string_view path) const
{
    std::vector<std::string> names;
    if (const Key* key = find(path))
        for (const auto& [folded, child] : key->children)
            names.push_back(child->name);
    return names;
}

bool RegistryTree::createKey(std::string_view path)
{
    bool created = false;
    make(path, created);
    return created;
}

bool RegistryTree::setValue(std::string_view path, const RegistryValue& value)
{
    bool changed = false;
    Key& key = make(path, changed);
    return key.put(value) || changed;
}

bool RegistryTree::deleteValue(std::string_view path, std::string_view name)
{
    bool created = false;
    Key* key = hasKey(path) ? &make(path, created) : nullptr;
    const size_t i = key == nullptr ? Key::npos : key->indexOf(name);
    if (i == Key::npos)
        return false;
    key->positions.erase(lowerAscii(name));
    key->values.erase(key->values.begin() + static_cast<std::ptrdiff_t>(i));
    for (auto& [folded, position] : key->positions)
        if (position > i)
            --position;
    return true;
}

bool RegistryTree::replaceValues(std::string_view path, const std::vector<RegistryValue>& values)
{
    bool changed = false;
    Key& key = make(path, changed);
    Key replacement;
    for (const RegistryValue& value : values)
        replacement.put(value);
    const auto same = [](const RegistryValue& a, const RegistryValue& b)
    { return a.name == b.name && a.type == b.type && a.data == b.data; };
    if (!std::equal(key.values.begin(), key.values.end(), replacement.values.begin(),
                    replacement.values.end(), same))
        changed = true;
    key.values = std::move(replacement.values);
    key.positions = std::move(replacement.positions);
    return changed;
}

std::optional<RegistryTree> RegistryTree::parse(std::string_view text, std::string* problem)
{
    RegistryTree tree;
    if (text.empty())
        return tree;

    const auto fail = [&](size_t lineNumber, std::string_view why) -> std::optional<RegistryTree>
    {
        if (problem != nullptr)
            *problem = "line " + std::to_string(lineNumber) + ": " + std::string(why);
        return std::nullopt;
    };

    Key* section = nullptr;
    size_t lineNumber = 0;
    while (!text.empty())
    {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        if (lineNumber == 1)
        {
            if (line != header)
                return fail(lineNumber, "not a registry hive (missing header)");
            continue;
        }
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        LineReader reader(line);
        reader.skipBlanks();
        if (reader.atEnd() || reader.take(";") || reader.take("#"))
            continue;

        if (reader.take("["))
        {
            if (line.back() != ']')
                return fail(lineNumber, "unterminated key name");
            const size_t open = line.find('[');
            const std::string_view path = line.substr(open + 1, line.size() - open - 2);
            if (!isValidKeyPath(path))
                return fail(lineNumber, "control character in key name");
            bool created = false;
            section = &tree.make(path, created);
            continue;
        }

        RegistryValue value;
        if (!reader.quoted(value.name))
            return fail(lineNumber, "expected a key in [] or a quoted value name");
        if (section == nullptr)
            return fail(lineNumber, "value outside of any key");
        reader.skipBlanks();
        if (!reader.take("="))
            return fail(lineNumber, "expected '=' after the value name");
        reader.skipBlanks();
        if (!parseData(reader, value))
            return fail(lineNumber, "malformed value data");
        reader.skipBlanks();
        if (!reader.atEnd())
            return fail(lineNumber, "unexpected text after the value");

        section->put(value);
    }
    return tree;
}

std::string RegistryTree::format() const
{
    std::string out(header);
    out += '\n';

    const auto writeValues = [&out](const Key& key)
    {
        for (const RegistryValue& value : key.values)
        {
            appendQuoted(out, value.name);
            out += '=';
            if (value.type == RegistryType::String)
                appendQuoted(out, value.data);
            else if (value.type == RegistryType::Dword && value.data.size() == 4)
            {
                out += "dword:";
                appendHex(out, static_cast<uint32_t>(loadLittleEndian(value.data.data(), 4)), 8);
            }
            else
            {
                out += "hex(";
                appendHex(out, value.type, 1);
                out += "):";
                for (size_t i = 0; i < value.data.size(); ++i)
                {
                    const auto byte = static_cast<unsigned char>(value.data[i]);
                    if (i > 0)
                        out += ',';
                    out += hexDigits[byte >> 4];
                    out += hexDigits[byte & 15];
                }
            }
            out += '\n';
        }
    };

    if (!root_->values.empty())
    {
        out += "[]\n";
        writeValues(*root_);
    }
    const auto writeKey = [&](const auto& self, const Key& key, const std::string& path) -> void
    {
        for (const auto& [folded, child] : key.children)
        {
            const std::string childPath = path.empty() ? child->name : path + "\\" + child->name;
            out += '[';
            out += childPath;
            out += "]\n";
            writeValues(*child);
            self(self, *child, childPath);
        }
    };
    writeKey(writeKey, *root_, "");
    return out;
}

} // namespace zevo::platform

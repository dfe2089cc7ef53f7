/*
 * Turns path text into components and a relative flag, joins and compares folders in that form,
 * and builds the text again for system calls and URLs. Listing goes through readDirectory, which
 * marks each entry as a directory, a link to one or anything else; the list methods choose by that
 * mark and append to the caller's vector. Names read from disk are added as finished components
 * instead of being parsed, so a backslash inside a name does not split it. Nothing about the disk
 * is cached, so each query asks the file system again.
 */
#include "foundation/Folder.h"

#include "foundation/File.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace zevo
{

namespace
{

constexpr char separator = '/';

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool looksAbsolute(const std::string& text)
{
    return (!text.empty() && isSeparator(text[0])) || (text.size() >= 2 && text[1] == ':');
}

enum class EntryKind
{
    Directory,     // a real directory
    DirectoryLink, // a link that leads to a directory
    Other,
};

struct Entry
{
    std::string name;
    EntryKind kind;
};

// The entries of a directory without "." and "..", sorted by name; false when it cannot be read.
bool readDirectory(const std::string& path, std::vector<Entry>& entries)
{
    // A relative folder without components has an empty path, which opendir would refuse; "."
    // makes it mean the current directory.
    const std::string where = path.empty() ? "." : path;
    std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(where.c_str()), closedir);
    if (!directory)
        return false;
    while (dirent* entry = readdir(directory.get()))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string full = where + separator + name;
        unsigned char type = entry->d_type;
        // Some file systems do not report the type with the entry. lstat looks at the entry
        // itself, so a link is still seen as a link here; if it fails, the entry ends up as Other.
        if (type == DT_UNKNOWN)
        {
            struct stat info
            {
            };
            if (lstat(full.c_str(), &info) == 0)
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
        }
        EntryKind kind = type == DT_DIR ? EntryKind::Directory : EntryKind::Other;
        if (type == DT_LNK)
        {
            struct stat info
            {
            };
            // stat follows the link, unlike lstat above. A link to a file, or one whose target is
            // gone, stays Other and is therefore listed among the files.
            if (stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                kind = EntryKind::DirectoryLink;
        }
        entries.push_back({name, kind});
    }
    // Directory order is arbitrary, so sorting makes listings repeatable. The comparison is by
    // character code: "B" comes before "a".
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return true;
}

} // namespace

Folder::Folder(const std::string& path) : relative_(!looksAbsolute(path))
{
    std::string piece;
    for (char c : path)
    {
        if (isSeparator(c))
        {
            // Empty pieces are dropped, so "/a//b/" gives just "a" and "b"; the leading separator
            // survives only in the relative flag.
            if (!piece.empty())
                components_.push_back(std::move(piece));
            // A moved-from string has an unspecified value, so it is cleared before the next piece
            // is collected.
            piece.clear();
        }
        else
            piece += c;
    }
    if (!piece.empty())
        components_.push_back(std::move(piece));
}

std::string Folder::path() const
{
    std::string text;
    for (size_t i = 0; i < components_.size(); ++i)
    {
        if (i > 0)
            text += separator;
        text += components_[i];
    }
    // Puts back the separator that parsing dropped: "usr", "lib" becomes "/usr/lib", and an
    // absolute folder without components becomes "/". Text starting with a drive, such as "C:/x",
    // is already absolute and stays as it is.
    if (!relative_ && !looksAbsolute(text))
        text.insert(text.begin(), separator);
    return text;
}

std::string Folder::name() const
{
    return components_.empty() ? std::string() : components_.back();
}

Folder Folder::parent() const
{
    Folder result(*this);
    if (!result.components_.empty())
        result.components_.pop_back();
    return result;
}

Folder Folder::tail(size_t n) const
{
    Folder result;
    // The size check keeps the start iterator inside the vector. With "a", "b", "c" and n = 2 the
    // result is "b/c"; its relative flag is the default, true, even when this folder is absolute.
    if (components_.size() >= n)
        result.components_.assign(components_.end() - static_cast<std::ptrdiff_t>(n), components_.end());
    return result;
}

Folder Folder::append(const Folder& other)
{
    if (other.relative_)
        components_.insert(components_.end(), other.components_.begin(), other.components_.end());
    else
        *this = other;
    return *this;
}

Folder Folder::operator+(const Folder& other) const
{
    Folder result(*this);
    result.append(other);
    return result;
}

File Folder::operator+(const File& file) const
{
    return File(*this, file);
}

bool Folder::startsWith(const Folder& other) const
{
    // The sizes are compared first because std::equal would otherwise read past the end of the
    // shorter list. Whole components must match: "/a/bc" starts with "/a" but not with "/a/b". The
    // relative flag plays no part.
    return other.components_.size() <= components_.size() &&
           std::equal(other.components_.begin(), other.components_.end(), components_.begin());
}

bool Folder::isContainedName(const std::string& name)
{
    // Parsing first means that ".." is matched as a whole component after either separator:
    // "a\..\b" is refused, while "a..b" passes.
    const Folder folder(name);
    return !name.empty() && folder.isRelative() && !folder.components_.empty() &&
           std::find(folder.components_.begin(), folder.components_.end(), "..") == folder.components_.end();
}

bool Folder::exists() const
{
    struct stat info
    {
    };
    return stat(path().c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Folder Folder::current()
{
    // With a null buffer getcwd allocates the text itself, so it has to be released with free. If
    // it fails, the answer is an empty relative folder.
    std::unique_ptr<char, void (*)(void*)> directory(getcwd(nullptr, 0), std::free);
    return directory ? Folder(directory.get()) : Folder();
}

bool Folder::setCurrent() const
{
    return chdir(path().c_str()) == 0;
}

bool Folder::createOne() const
{
    return mkdir(path().c_str(), 0777) == 0;
}

std::string Folder::toURL() const
{
    return fileURL(path());
}

bool Folder::browse(const std::string&, const std::string& title, int32_t, int32_t, int32_t, Window* owner)
{
    platform::DialogRequest request;
    request.kind = platform::DialogKind::BrowseFolder;
    request.title = title;
    request.owner = owner;
    request.flags = 0x50;
    const platform::DialogAnswer answer = platform::DialogService::instance().ask(request);
    if (answer.button != platform::DialogButton::Ok)
        return false;
    if (!answer.path.empty())
        *this = Folder(answer.path);
    return true;
}

bool Folder::create()
{
    if (exists())
        return true;
    Folder level;
    // The flag must be copied before the walk; otherwise the levels of "/a/b" would be made as "a"
    // and "a/b" below the current directory.
    level.relative_ = relative_;
    for (const std::string& component : components_)
    {
        // Added as it is: a component such as "a:b" is a name here, not a drive.
        level.addComponent(component);
        // A level that someone else made meanwhile is as good as one made here.
        if (!level.exists() && !level.createOne() && !level.exists())
            return false;
    }
    return true;
}

size_t Folder::listFolders(std::vector<Folder>& out) const
{
    std::vector<Entry> entries;
    if (!readDirectory(path(), entries))
        return 0;
    for (const Entry& entry : entries)
        if (entry.kind != EntryKind::Other)
        {
            Folder folder(*this);
            folder.addComponent(entry.name);
            out.push_back(std::move(folder));
        }
    return out.size();
}

size_t Folder::listFiles(std::vector<File>& out) const
{
    std::vector<Entry> entries;
    if (!readDirectory(path(), entries))
        return 0;
    for (const Entry& entry : entries)
        if (entry.kind == EntryKind::Other)
        {
            File file;
            file.fileFolder_ = *this;
            file.fileName_ = entry.name;
            out.push_back(std::move(file));
        }
    return out.size();
}

size_t Folder::listFilesRecursive(std::vector<File>& out) const
{
    std::vector<Entry> entries;
    if (readDirectory(path(), entries))
        for (const Entry& entry : entries)
            if (entry.kind == EntryKind::Directory)
            {
                Folder folder(*this);
                folder.addComponent(entry.name);
                folder.listFilesRecursive(out);
            }
    listFiles(out);
    return out.size();
}

std::string fileURL(const std::string& path)
{
    static const std::string safe = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_+/:@?&";
    static const char hex[] = "0123456789ABCDEF";
    std::string text = "file://localhost";
    for (char c : path)
    {
        // Done before the lookup, so a backslash comes out as "/" and not as "%5C".
        if (c == '\\')
            c = '/';
        if (safe.find(c) != std::string::npos)
            text += c;
        else
        {
            // char may be signed; without the cast a byte above 127 could give a negative index
            // into hex. A space is 0x20: high half 2, low half 0, written as "%20". "%" is not in
            // the safe set, so it becomes "%25".
            const auto byte = static_cast<unsigned char>(c);
            text += '%';
            text += hex[byte >> 4];
            text += hex[byte & 15];
        }
    }
    return text;
}

} // namespace zevo

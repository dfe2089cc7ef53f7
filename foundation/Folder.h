#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zevo
{

class File;
class Window;

// A directory held as a list of path components and a relative flag, so folders can be joined,
// compared and walked component by component. Both "\" and "/" separate components when a path is
// parsed; "/" joins them. A path is absolute when it starts with a separator or has ":" as its
// second character ("C:").
class Folder
{
public:
    Folder() = default;
    explicit Folder(const std::string& path);
    Folder(const Folder&) = default;
    Folder& operator=(const Folder&) = default;
    virtual ~Folder() = default;

    std::string path() const;
    // The last component; empty when there is none.
    std::string name() const;
    Folder parent() const;
    // A relative folder of the last n components; empty when there are fewer.
    Folder tail(size_t n) const;
    // A relative folder goes below this one; an absolute one replaces it. Answers the result.
    Folder append(const Folder& other);
    Folder operator+(const Folder& other) const;
    File operator+(const File& file) const;
    // Equal components (case-sensitive); the relative flag is not compared.
    bool operator==(const Folder& other) const { return components_ == other.components_; }
    bool operator<(const Folder& other) const { return path() < other.path(); }
    // True when other's components begin this folder's.
    bool startsWith(const Folder& other) const;

    bool isRelative() const { return relative_; }
    // True for a name (a file or folder path) that stays inside the folder it is taken relative to: not
    // empty, not absolute and without a ".." component. Names that documents carry must pass it before
    // they become paths, unless the user picked them.
    static bool isContainedName(const std::string& name);
    const std::vector<std::string>& getComponents() const { return components_; }

    bool exists() const;
    static Folder current();
    bool setCurrent() const;
    // Makes this one directory; true when it was made here.
    bool createOne() const;
    std::string toURL() const;

    // The user's folder picker; true and this folder set when one was picked. Only the title and the
    // owner are used.
    virtual bool browse(const std::string& ignored, const std::string& title, int32_t, int32_t, int32_t,
                        Window* owner);
    // Makes the folder and every missing parent; true when it exists afterwards because of this call or
    // anyone else's.
    virtual bool create();
    // Append this folder + each entry, sorted by name; answer how many entries out holds afterwards
    // (0, leaving out as it was, when the directory cannot be read).
    virtual size_t listFolders(std::vector<Folder>& out) const;
    virtual size_t listFiles(std::vector<File>& out) const;
    // The files of every sub-folder (first, depth first), then this folder's. Links to directories are
    // not followed.
    virtual size_t listFilesRecursive(std::vector<File>& out) const;

private:
    friend class File;

    void addComponent(std::string component) { components_.push_back(std::move(component)); }

    std::vector<std::string> components_;
    bool relative_ = true;
};

// The file-system form of a path: every byte outside a small safe set escaped as %XX.
std::string fileURL(const std::string& path);

} // namespace zevo

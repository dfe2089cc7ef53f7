/*
 * Finds the per-user and shared folders the program uses and creates them on request. Each root is
 * looked up in order: an override, then an environment variable where one applies, then a default,
 * often below the home folder. rootPath ties these lookups together, while findCommonData searches
 * the list of shared roots for an existing entry. The overrides are the only shared mutable state
 * and are guarded by one mutex. An empty string means that no folder could be determined.
 */
#include "platform/Folders.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zevo::platform
{

namespace
{

// Root values index the overrides array directly, so this must cover each root that rootPath
// handles.
constexpr size_t rootCount = 6;

std::mutex overridesLock;
std::array<std::optional<std::string>, rootCount> overrides;

// Returns a copy and releases the lock at once. The lookups nest, as userConfigFolder may go on to
// homeFolder, and the mutex is not recursive.
std::optional<std::string> overrideOf(Root root)
{
    std::lock_guard<std::mutex> guard(overridesLock);
    return overrides[static_cast<size_t>(root)];
}

bool isAbsolute(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

// The XDG rules ignore unset, empty and relative values.
std::optional<std::string> absoluteEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !isAbsolute(value))
        return std::nullopt;
    return std::string(value);
}

std::string homeFolder()
{
    if (auto home = overrideOf(Root::Home))
        return *home;
    if (auto home = absoluteEnvironment("HOME"))
        return *home;
    // sysconf may answer -1 when there is no fixed limit, and 16384 bytes are used then. The
    // strings of the passwd entry live in this buffer, so pw_dir is copied into the result before
    // the buffer goes away.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        isAbsolute(found->pw_dir))
        return found->pw_dir;
    return {};
}

std::string belowHome(const char* relative)
{
    const std::string home = homeFolder();
    // Without a home the result stays empty; joining anyway would give "/.config" at the root of
    // the file system.
    return home.empty() ? std::string() : home + "/" + relative;
}

std::string userConfigFolder()
{
    if (auto path = overrideOf(Root::UserConfig))
        return *path;
    if (auto path = absoluteEnvironment("XDG_CONFIG_HOME"))
        return *path;
    return belowHome(".config");
}

// One value of user-dirs.dirs: "$HOME/..." or an absolute path, in double quotes, with backslash escapes.
std::optional<std::string> parseUserDirValue(const std::string& raw)
{
    std::string value;
    size_t start = raw.find('"');
    if (start == std::string::npos)
        return std::nullopt;
    // Stops at the closing quote or the end of the line. A backslash is dropped and the character
    // after it is kept, so an escaped quote does not end the value.
    for (size_t i = start + 1; i < raw.size() && raw[i] != '"'; ++i)
    {
        if (raw[i] == '\\' && i + 1 < raw.size())
            ++i;
        value += raw[i];
    }
    if (value.rfind("$HOME", 0) == 0)
    {
        const std::string home = homeFolder();
        if (home.empty())
            return std::nullopt;
        // Replaces the five characters of "$HOME": with the home /home/u, "$HOME/Papers" becomes
        // /home/u/Papers.
        value = home + value.substr(5);
    }
    if (!isAbsolute(value))
        return std::nullopt;
    return value;
}

std::optional<std::string> documentsFromUserDirs()
{
    const std::string config = userConfigFolder();
    if (config.empty())
        return std::nullopt;
    std::ifstream file(config + "/user-dirs.dirs");
    std::string line;
    std::optional<std::string> found;
    while (std::getline(file, line))
    {
        const size_t begin = line.find_first_not_of(" \t");
        if (begin == std::string::npos || line[begin] == '#')
            continue;
        static const std::string key = "XDG_DOCUMENTS_DIR=";
        // The loop does not stop at a match, so the last assignment in the file decides, even when
        // its value is unusable and clears an earlier one.
        if (line.compare(begin, key.size(), key) == 0)
            found = parseUserDirValue(line.substr(begin + key.size()));
    }
    return found;
}

std::string documentsFolder()
{
    if (auto path = overrideOf(Root::Documents))
        return *path;
    if (auto path = absoluteEnvironment("XDG_DOCUMENTS_DIR"))
        return *path;
    if (auto path = documentsFromUserDirs())
        return *path;
    return belowHome("Documents");
}

std::string stripTrailingSlashes(std::string path)
{
    // The size check keeps "/" itself, which would otherwise become empty and read as no folder.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::vector<std::string> commonDataRoots()
{
    // An override stands for the whole list, so the environment is not consulted.
    if (auto path = overrideOf(Root::CommonAppData))
        return {*path};
    std::vector<std::string> roots;
    const char* value = std::getenv("XDG_DATA_DIRS");
    const std::string list = value && *value ? value : "/usr/local/share/:/usr/share/";
    size_t start = 0;
    // "/a/:b:/c" has 8 characters and yields /a and /c, as the relative b is skipped. The last
    // entry ends at 8, so start becomes 9 and the loop ends.
    while (start <= list.size())
    {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string entry = list.substr(start, end - start);
        if (isAbsolute(entry))
            roots.push_back(stripTrailingSlashes(entry));
        start = end + 1;
    }
    return roots;
}

std::string findCommonData(const std::string& relative)
{
    const std::vector<std::string> roots = commonDataRoots();
    if (roots.empty())
        return {};
    const std::string tail = relative.empty() ? std::string() : "/" + relative;
    // Earlier roots take precedence. When none holds the entry, the path below the first root is
    // returned, so a result does not prove that the file exists.
    for (const std::string& root : roots)
    {
        struct stat info
        {
        };
        if (stat((root + tail).c_str(), &info) == 0)
            return root + tail;
    }
    return roots.front() + tail;
}

std::string rootPath(Root root, bool create)
{
    std::string path;
    switch (root)
    {
    case Root::Home:
        path = homeFolder();
        break;
    case Root::LocalAppData:
        if (auto value = overrideOf(root))
            path = *value;
        else if (auto env = absoluteEnvironment("XDG_STATE_HOME"))
            path = *env;
        else
            path = belowHome(".local/state");
        break;
    case Root::UserConfig:
        path = userConfigFolder();
        break;
    case Root::Documents:
        path = documentsFolder();
        break;
    case Root::CommonAppData:
    {
        const std::vector<std::string> roots = commonDataRoots();
        path = roots.empty() ? std::string() : roots.front();
        break;
    }
    case Root::Temp:
        if (auto value = overrideOf(root))
            path = *value;
        else if (auto env = absoluteEnvironment("TMPDIR"))
            path = *env;
        else
            path = "/tmp";
        break;
    }
    path = stripTrailingSlashes(path);
    // The outcome of creating the folder is not reported: the path comes back even when
    // makeFolders fails.
    if (create && !path.empty())
        makeFolders(path);
    return path;
}

void overrideRoot(Root root, std::optional<std::string> path)
{
    std::lock_guard<std::mutex> guard(overridesLock);
    // An empty optional removes the override, and the usual lookup applies again.
    overrides[static_cast<size_t>(root)] = std::move(path);
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives ".", so the result can always be
    // opened as a folder name.
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool makeFolders(const std::string& path, unsigned mode)
{
    if (path.empty())
        return false;
    struct stat info
    {
    };
    // An existing path settles the answer: true for a folder, false for a file in its place.
    if (stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    // Parents are made first, down to the one just below "/". Their result is not needed, since
    // mkdir fails here if the parent is still missing. For "/a/b/" the parent step already makes
    // "/a/b", and mkdir then reports EEXIST.
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0)
        makeFolders(path.substr(0, slash), mode);
    // Another process may make the same folder at the same moment; that is success too.
    if (mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0 || errno == EEXIST)
        return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    return false;
}

} // namespace zevo::platform

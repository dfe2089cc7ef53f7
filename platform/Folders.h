#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zevo::platform
{

// The folders the platform provides, after the XDG base-directory rules.
enum class Root
{
    Home,          // $HOME, else the password database
    LocalAppData,  // $XDG_STATE_HOME, default ~/.local/state
    UserConfig,    // $XDG_CONFIG_HOME, default ~/.config
    Documents,     // XDG_DOCUMENTS_DIR (environment, then user-dirs.dirs), default ~/Documents
    CommonAppData, // the entries of $XDG_DATA_DIRS, default /usr/local/share and /usr/share
    Temp,          // $TMPDIR, default /tmp
};

// The root's path (for CommonAppData its first entry), or the empty text when the platform cannot give it.
// With create, missing levels are made with mode 0700; a root that cannot be made is still returned.
std::string rootPath(Root root, bool create = false);

// Every candidate of CommonAppData in order of preference.
std::vector<std::string> commonDataRoots();

// The first CommonAppData entry below which the relative path exists, else the first entry + the path.
// The empty text when there is no entry.
std::string findCommonData(const std::string& relative);

// Points a root elsewhere (tests, the stand-in host); nullopt returns to the environment's value.
// A CommonAppData override is a single entry.
void overrideRoot(Root root, std::optional<std::string> path);

// The folder of a path: "." when it names none, "/" for one at the root.
std::string folderOf(const std::string& path);

// Creates a folder and its missing parents with the given mode. True when it exists afterwards.
bool makeFolders(const std::string& path, unsigned mode = 0700);

} // namespace zevo::platform

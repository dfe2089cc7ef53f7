#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zevo::platform
{

// True for http, https and mailto addresses without control characters; nothing else is handed out.
bool isOpenableUrl(std::string_view url);

enum class UrlResult
{
    Opened,
    Refused, // not an address we open
    Failed,  // the launcher could not start
};

// Opens an address in the user's browser or mail program. Refused addresses never reach the launcher.
UrlResult openUrl(const std::string& url);

// Receives the addresses instead of xdg-open (tests, the stand-in host); empty restores xdg-open.
using UrlLauncher = std::function<bool(const std::string& url)>;
void setUrlLauncher(UrlLauncher launcher);

// Starts xdg-open with the address as its only argument (an argument vector, never a shell) and does
// not wait for it.
bool launchXdgOpen(const std::string& url);

} // namespace zevo::platform

/*
 * Hands web and mail addresses to the desktop. openUrl checks the address first, then calls the
 * installed launcher, or launchXdgOpen when none is set, and turns the answer into a UrlResult.
 * The launcher is shared between threads, so it is read and replaced under launcherLock.
 */
#include "platform/Shell.h"

#include "platform/AsciiCase.h"

#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace zevo::platform
{

namespace
{

std::mutex launcherLock;
UrlLauncher installedLauncher;

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
    {
        if (lowerAscii(text[i]) != prefix[i])
            return false;
    }
    return true;
}

} // namespace

bool isOpenableUrl(std::string_view url)
{
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f)
            return false;
    // Something must follow the scheme, so a bare "mailto:" is refused.
    for (std::string_view scheme :
         {std::string_view("http://"), std::string_view("https://"), std::string_view("mailto:")})
        if (startsWithNoCase(url, scheme) && url.size() > scheme.size())
            return true;
    return false;
}

UrlResult openUrl(const std::string& url)
{
    if (!isOpenableUrl(url))
        return UrlResult::Refused;
    UrlLauncher launcher;
    {
        // Copied under the lock and called after it is released, so a slow launcher blocks nobody
        // and may itself call setUrlLauncher.
        std::lock_guard<std::mutex> guard(launcherLock);
        launcher = installedLauncher;
    }
    const bool started = launcher ? launcher(url) : launchXdgOpen(url);
    return started ? UrlResult::Opened : UrlResult::Failed;
}

void setUrlLauncher(UrlLauncher launcher)
{
    std::lock_guard<std::mutex> guard(launcherLock);
    installedLauncher = std::move(launcher);
}

bool launchXdgOpen(const std::string& url)
{
    std::string program = "xdg-open";
    std::string argument = url;
    // The argument vector takes pointers to mutable characters, hence the local copies.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return false;
    // Reap the child whenever it ends, without holding up the caller.
    std::thread(
        [child]
        {
            int status = 0;
            waitpid(child, &status, 0);
        })
        .detach();
    return true;
}

} // namespace zevo::platform

/*
 * Starts Xvfb as a child process and learns its display number through a pipe. The constructor
 * blocks until a full line arrives, the pipe closes or 15 seconds pass, and leaves either a name
 * or a failure text. The destructor ends the child and reaps it.
 */
#include "tests/support/VirtualDisplay.h"

#include <chrono>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zevo::test
{

VirtualDisplay::VirtualDisplay()
{
    int fds[2];
    if (pipe(fds) != 0)
    {
        failure_ = "no pipe";
        return;
    }
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                          nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child keeps only the write end, whose number it was given in argv.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, read returns 0 if the server exits early, instead of waiting
    // out the deadline.
    close(fds[1]);
    if (spawned != 0)
    {
        pid_ = -1;
        close(fds[0]);
        failure_ = "Xvfb is not installed";
        return;
    }
    // The display number arrives on the pipe once the server listens.
    std::string number;
    pollfd descriptor{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
    {
        // Waiting at most 100 ms at a time lets the loop check the deadline again.
        if (poll(&descriptor, 1, 100) <= 0)
            continue;
        char buffer[16];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, size_t(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos)
    {
        // pid_ stays set here, so the destructor still stops a server that was too slow.
        failure_ = "Xvfb did not start";
        return;
    }
    // The text "99\n" gives the name ":99".
    name_ = ":" + number.substr(0, number.find('\n'));
}

VirtualDisplay::~VirtualDisplay()
{
    if (pid_ > 0)
    {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

} // namespace zevo::test

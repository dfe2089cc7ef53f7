#pragma once

#include <csignal>

namespace zevo
{

// The process's crash handler. It takes over the fatal signals (segmentation and bus faults, illegal
// instructions, arithmetic faults, aborts) while it exists and gives each one back exactly as it found
// it when it goes, so no handler of ours stays behind in a host that unloads us.
//
// Writing a dump and sending it are not here yet: on a fatal signal the handler puts the handlers it
// found back and raises the signal again, so the host's own handling (or the system's) goes on as if
// we had never been there.
class MiniDumper
{
public:
    // Installs the handler and logs "Minidumper: enabled".
    MiniDumper();
    MiniDumper(const MiniDumper&) = delete;
    MiniDumper& operator=(const MiniDumper&) = delete;
    // Puts back the handler found at construction for every signal that still has ours.
    virtual ~MiniDumper();

    static constexpr int handledSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
    static constexpr int signalCount = sizeof handledSignals / sizeof handledSignals[0];

private:
    static void handleSignal(int signal);

    struct sigaction previous_[signalCount] = {};
    bool installed_[signalCount] = {};
};

// The process controller's crash handler: null before it was created and after it was deleted.
MiniDumper* getMiniDumper();

} // namespace zevo

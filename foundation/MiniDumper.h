#pragma once

#include "foundation/File.h"

#include <climits>
#include <csignal>
#include <cstdint>
#include <memory>
#include <string>

namespace zevo
{

namespace platform
{
class DumpWriter;
class SignalStack;
} // namespace platform

// The process's crash handler. While it exists it takes the fatal signals (segmentation and bus faults,
// illegal instructions, arithmetic faults, aborts). On the first of them in the process it writes a dump
// of the crash into the dump file; in every case it then gives the signal on to the handler it found, so
// the host's own handling (or the system's) still happens. When it goes, it gives each signal back as it
// found it, unless someone installed another handler after it.
//
// On the crash it does async-signal-safe work only: the paths are made at construction, the dump goes
// into a temporary file of the crashing process and is renamed into place once it is complete (so two
// crashing processes never mix one file, and a dump is whole or not there), and its log lines go
// straight into the log file. The thread that creates it (and every thread the framework starts) has
// an alternate stack, so even a stack overflow gets its dump.
//
// After a crash the editor offers the dump to the user (isDumpPending), who may send it to the maker's
// crash-report server (sendDump), on the main thread.
class MiniDumper
{
public:
    // The crash-report server: a constant of the product, which only the installation values
    // ("CrashReportHost", "CrashReportDomain", "CrashReportPort", "CrashReportTimeout" in milliseconds)
    // may point elsewhere.
    struct ReportServer
    {
        std::string host;   // where to connect
        std::string domain; // the Host header
        uint16_t port = 80;
        int32_t timeoutMilliseconds = 30000;
    };
    static constexpr const char* defaultServerHost = "crashreports.kelto.com";

    static constexpr int handledSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
    static constexpr int signalCount = sizeof handledSignals / sizeof handledSignals[0];

    // With the system's dump writer; logs "Minidumper: enabled".
    MiniDumper();
    // With a writer of the caller's, which outlives the dumper; null stands for a system without one.
    explicit MiniDumper(platform::DumpWriter* writer);
    MiniDumper(const MiniDumper&) = delete;
    MiniDumper& operator=(const MiniDumper&) = delete;
    // Puts back the handler found at construction for every signal that still has ours.
    virtual ~MiniDumper();

    // (the user's local application data)/(maker)/(plug-in).dmp; the maker's folder is created when
    // missing.
    static File dumpFile();
    // The code a crash is named by, that of the system table it stands for, from the signal, its
    // si_code, the faulting address and the stack pointer: a segmentation fault just around the stack
    // pointer is a stack overflow.
    static uint32_t exceptionCode(int signal, int code, uint64_t faultAddress, uint64_t stackPointer);
    // "Access violation", ..., "Unknown exception" for a code outside the table.
    static const char* exceptionName(uint32_t code);

    // The crash, on the thread that raised it: writes the dump, once per process, and logs what it
    // does. 1 when a dump was written, else 0. Async-signal-safe.
    int handleException(int signal, const siginfo_t* info, const void* context) noexcept;

    // True when sending is allowed ("SendCrashDump" not stored as false), and the dump file exists, is
    // newer than the last dump delivered ("LastCrashDump") and can be read.
    bool isDumpPending() const;
    // Uploads the dump to the crash-report server; true when the server confirmed it, and then the
    // dump's time is stored as "LastCrashDump". The two texts identify the user; they travel
    // percent-encoded and are never logged.
    bool sendDump(const std::string& user, const std::string& authorization);

    static ReportServer reportServer();

private:
    static void handleSignal(int signal, siginfo_t* info, void* context);
    void install();

    platform::DumpWriter* writer_;
    std::unique_ptr<platform::SignalStack> stack_;
    char dumpPath_[PATH_MAX] = {};
    struct sigaction previous_[signalCount] = {};
    bool installed_[signalCount] = {};
};

// The process controller's crash handler: null before it was created and after it was deleted.
MiniDumper* getMiniDumper();

} // namespace zevo

#pragma once

// Writing a crash dump from a signal handler: the stand-in for the system's debugging library. Every
// function here is async-signal-safe. The dump format is our own; docs/crash-dump.md describes it.

#include <cstdint>

namespace zevo::platform
{

// What a dump records of the crash.
struct CrashContext
{
    int signal = 0;
    int code = 0; // the signal's si_code
    // The framework's code and name for it.
    uint32_t exceptionCode = 0;
    const char* name = "";
    uint64_t faultAddress = 0;
    // The machine context the handler was given (a ucontext_t), or null.
    const void* machineContext = nullptr;
    int64_t processId = 0;
    int64_t threadId = 0;
};

class DumpWriter
{
public:
    virtual ~DumpWriter() = default;
    // False when this writer cannot write dumps here at all.
    virtual bool isAvailable() const noexcept { return true; }
    // Writes the dump into the open file; 0, or the errno value of what failed.
    virtual int write(int descriptor, const CrashContext& crash) noexcept = 0;
};

// The format of docs/crash-dump.md: a header, the crash, the registers, the memory map and up to
// stackLimit bytes of the faulting stack from its stack pointer up, within the mapping that holds it.
class NativeDumpWriter final : public DumpWriter
{
public:
    static constexpr uint64_t stackLimit = 64 * 1024;
    static constexpr char magic[9] = "ZEVODUMP";
    static constexpr uint32_t version = 1;

    int write(int descriptor, const CrashContext& crash) noexcept override;
};

// The writer of the system, which lives as long as the process.
DumpWriter& nativeDumpWriter() noexcept;

// The stack pointer of a machine context; 0 when it is unknown here.
uint64_t stackPointerOf(const void* machineContext) noexcept;
int64_t processIdForSignal() noexcept;
int64_t threadIdForSignal() noexcept;

// A new file for a dump (mode 0600, emptied when it exists): its descriptor, or -errno. The dump is
// written to it as a temporary file and put in place with commitReplacement (FileReplacement.h).
int createDumpFile(const char* path) noexcept;

} // namespace zevo::platform

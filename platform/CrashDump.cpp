#include "platform/CrashDump.h"

#include "platform/LittleEndian.h"
#include "platform/WriteAll.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

namespace zevo::platform
{

namespace
{

// Little-endian records through a small buffer of our own; lengths are patched in once a record is
// written, so records of unknown length (the memory map) stream straight from their source.
class DumpOutput
{
public:
    explicit DumpOutput(int descriptor) noexcept : descriptor_(descriptor) {}

    int error() const noexcept { return error_; }

    void bytes(const void* data, uint64_t size) noexcept
    {
        const auto* from = static_cast<const uint8_t*>(data);
        while (size > 0 && error_ == 0)
        {
            if (used_ == sizeof buffer_)
                flush();
            const uint64_t room = sizeof buffer_ - used_;
            const uint64_t n = size < room ? size : room;
            std::memcpy(buffer_ + used_, from, n);
            used_ += n;
            from += n;
            size -= n;
            position_ += n;
        }
    }
    void u32(uint32_t value) noexcept
    {
        uint8_t le[4];
        storeLittleEndian(value, le, 4);
        bytes(le, 4);
    }
    void u64(uint64_t value) noexcept
    {
        uint8_t le[8];
        storeLittleEndian(value, le, 8);
        bytes(le, 8);
    }
    // Memory of the crashed process straight to the file; a part that cannot be read ends the copy.
    // Answers the bytes copied.
    uint64_t memory(const void* start, uint64_t size) noexcept
    {
        flush();
        uint64_t copied = 0;
        const auto* from = static_cast<const char*>(start);
        while (copied < size && error_ == 0)
        {
            // Straight to the system: the stack is read as it is, its sanitizer red zones included.
            const auto n =
                static_cast<ssize_t>(syscall(SYS_write, descriptor_, from + copied, size - copied));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EFAULT)
                break;
            if (n <= 0)
            {
                error_ = n < 0 ? errno : EIO;
                break;
            }
            copied += static_cast<uint64_t>(n);
        }
        position_ += copied;
        return copied;
    }

    // A record: four-character tag, 4 reserved bytes, 8 bytes of length, then the payload.
    void beginRecord(const char tag[4]) noexcept
    {
        bytes(tag, 4);
        u32(0);
        lengthAt_ = position_;
        u64(0);
    }
    void endRecord() noexcept
    {
        flush();
        if (error_ != 0)
            return;
        const uint64_t length = position_ - lengthAt_ - 8;
        uint8_t le[8];
        storeLittleEndian(length, le, 8);
        int error = lseek(descriptor_, static_cast<off_t>(lengthAt_), SEEK_SET) < 0 ? errno : 0;
        if (error == 0)
            error = writeAll(descriptor_, le, 8);
        if (error == 0 && lseek(descriptor_, 0, SEEK_END) < 0)
            error = errno;
        error_ = error;
    }

    void flush() noexcept
    {
        if (used_ > 0 && error_ == 0)
            error_ = writeAll(descriptor_, buffer_, used_);
        used_ = 0;
    }

private:
    int descriptor_;
    int error_ = 0;
    uint8_t buffer_[4096];
    uint64_t used_ = 0;
    uint64_t position_ = 0;
    uint64_t lengthAt_ = 0;
};

// The lines of the memory map, copied into the record as they are read; on the way, the mapping that
// holds the stack pointer ("start-end perms ..." in hexadecimal).
class MapScanner
{
public:
    explicit MapScanner(uint64_t address) noexcept : address_(address) {}

    void scan(const char* text, uint64_t size) noexcept
    {
        for (uint64_t i = 0; i < size; ++i)
            take(text[i]);
    }
    // The readable mapping around the address: its end, or 0 when there is none.
    uint64_t end() const noexcept { return found_; }

private:
    static int digit(char c) noexcept
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    }
    void take(char c) noexcept
    {
        if (c == '\n')
        {
            field_ = 0;
            start_ = end_ = 0;
            return;
        }
        switch (field_)
        {
        case 0: // start
            if (c == '-')
                field_ = 1;
            else if (digit(c) >= 0)
                start_ = start_ * 16 + uint64_t(digit(c));
            else
                field_ = 3;
            break;
        case 1: // end
            if (c == ' ')
                field_ = 2;
            else if (digit(c) >= 0)
                end_ = end_ * 16 + uint64_t(digit(c));
            else
                field_ = 3;
            break;
        case 2: // the first permission: readable?
            if (c == 'r' && address_ >= start_ && address_ < end_)
                found_ = end_;
            field_ = 3;
            break;
        default: // the rest of the line
            break;
        }
    }

    uint64_t address_;
    int field_ = 0;
    uint64_t start_ = 0;
    uint64_t end_ = 0;
    uint64_t found_ = 0;
};

int openReadOnly(const char* path) noexcept
{
    int descriptor;
    do
        descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

} // namespace

int NativeDumpWriter::write(int descriptor, const CrashContext& crash) noexcept
{
    DumpOutput out(descriptor);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);

    // Header: magic, version, header size, the time of the dump.
    out.bytes(magic, 8);
    out.u32(version);
    out.u32(32);
    out.u64(static_cast<uint64_t>(now.tv_sec));
    out.u64(0);

    out.beginRecord("SIGN");
    out.u32(static_cast<uint32_t>(crash.signal));
    out.u32(static_cast<uint32_t>(crash.code));
    out.u32(crash.exceptionCode);
    out.u32(0);
    out.u64(crash.faultAddress);
    out.u64(static_cast<uint64_t>(crash.processId));
    out.u64(static_cast<uint64_t>(crash.threadId));
    out.endRecord();

    out.beginRecord("NAME");
    out.bytes(crash.name, crash.name ? std::strlen(crash.name) : 0);
    out.endRecord();

#if defined(__x86_64__)
    if (crash.machineContext)
    {
        // The general registers in the kernel's order (REG_R8 ... REG_CR2 of <sys/ucontext.h>).
        const auto* context = static_cast<const ucontext_t*>(crash.machineContext);
        out.beginRecord("REGS");
        for (int i = 0; i < NGREG; ++i)
            out.u64(static_cast<uint64_t>(context->uc_mcontext.gregs[i]));
        out.endRecord();
    }
#endif

    const uint64_t stackPointer = stackPointerOf(crash.machineContext);
    MapScanner scanner(stackPointer);
    out.beginRecord("MAPS");
    const int maps = openReadOnly("/proc/self/maps");
    if (maps >= 0)
    {
        char chunk[2048];
        for (;;)
        {
            const ssize_t n = ::read(maps, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            scanner.scan(chunk, static_cast<uint64_t>(n));
            out.bytes(chunk, static_cast<uint64_t>(n));
        }
        ::close(maps);
    }
    out.endRecord();

    out.beginRecord("STAK");
    out.u64(stackPointer);
    if (stackPointer != 0 && scanner.end() > stackPointer)
    {
        const uint64_t available = scanner.end() - stackPointer;
        out.memory(reinterpret_cast<const void*>(stackPointer),
                   available < stackLimit ? available : stackLimit);
    }
    out.endRecord();

    out.beginRecord("END ");
    out.endRecord();
    out.flush();
    return out.error();
}

DumpWriter& nativeDumpWriter() noexcept
{
    static NativeDumpWriter writer;
    return writer;
}

uint64_t stackPointerOf(const void* machineContext) noexcept
{
#if defined(__x86_64__)
    if (machineContext)
        return static_cast<uint64_t>(
            static_cast<const ucontext_t*>(machineContext)->uc_mcontext.gregs[REG_RSP]);
#else
    (void)machineContext;
#endif
    return 0;
}

int64_t processIdForSignal() noexcept
{
    return static_cast<int64_t>(getpid());
}

int64_t threadIdForSignal() noexcept
{
    return static_cast<int64_t>(syscall(SYS_gettid));
}

int createDumpFile(const char* path) noexcept
{
    int descriptor;
    do
        descriptor = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    while (descriptor < 0 && errno == EINTR);
    return descriptor >= 0 ? descriptor : -errno;
}

} // namespace zevo::platform

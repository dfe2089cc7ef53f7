#pragma once

#include <cstddef>
#include <string>

namespace zevo::platform
{

// A file that is only ever appended to, one whole write at a time: writes from several threads (and from
// a signal handler) never interleave within a line, and each goes to the disk's cache at once, so
// nothing is lost when the process dies right after. write() is async-signal-safe.
class AppendFile
{
public:
    AppendFile() = default;
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;
    ~AppendFile();

    // Opens (creating it, or emptying it) the file; false when it cannot be opened, and
    // writes are then dropped.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return descriptor_ >= 0; }
    // All size bytes, or false.
    bool write(const char* data, size_t size) const noexcept;

private:
    int descriptor_ = -1;
};

} // namespace zevo::platform

#include "foundation/FileReplacement.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zevo
{

namespace
{

std::atomic<unsigned> temporaryCounter{0};

int writeAll(int descriptor, const void* bytes, size_t size)
{
    const auto* next = static_cast<const char*>(bytes);
    while (size > 0)
    {
        const ssize_t put = ::write(descriptor, next, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return put < 0 ? errno : EIO;
        next += put;
        size -= static_cast<size_t>(put);
    }
    return 0;
}

} // namespace

int replaceFile(const std::string& path, const void* bytes, size_t size)
{
    if (path.empty())
        return ENOENT;
    std::string temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt)
    {
        temporary = path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(temporaryCounter++);
        descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST)
            break;
    }
    if (descriptor < 0)
        return errno;

    struct stat existing
    {
    };
    if (::stat(path.c_str(), &existing) == 0)
        ::fchmod(descriptor, existing.st_mode & 07777);
    int error = writeAll(descriptor, bytes, size);
    if (error == 0 && ::fsync(descriptor) != 0)
        error = errno;
    if (::close(descriptor) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temporary.c_str());
    return error;
}

} // namespace zevo

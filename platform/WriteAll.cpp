/*
 * Repeats write until the whole buffer is out or an error ends it.
 */
#include "platform/WriteAll.h"

#include <cerrno>

#include <unistd.h>

namespace zevo::platform
{

int writeAll(int descriptor, const void* bytes, size_t size) noexcept
{
    const auto* next = static_cast<const char*>(bytes);
    while (size > 0)
    {
        const ssize_t put = ::write(descriptor, next, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return put < 0 ? errno : EIO;
        // A write may take only part: if 4 of 10 bytes go, the next round starts 4 further on with
        // 6 left.
        next += put;
        size -= static_cast<size_t>(put);
    }
    return 0;
}

} // namespace zevo::platform

#include "platform/AppendFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zevo::platform
{

AppendFile::~AppendFile()
{
    close();
}

bool AppendFile::open(const std::string& path)
{
    close();
    descriptor_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0666);
    return descriptor_ >= 0;
}

void AppendFile::close()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
}

bool AppendFile::write(const char* data, size_t size) const noexcept
{
    if (descriptor_ < 0)
        return false;
    while (size > 0)
    {
        const ssize_t written = ::write(descriptor_, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace zevo::platform

/*
 * Keeps one file descriptor, with -1 standing for closed, which makes write() fail and close() do
 * nothing.
 */
#include "platform/AppendFile.h"

#include "platform/WriteAll.h"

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
    // Closing first keeps a second open() from leaking the earlier descriptor.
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
    return descriptor_ >= 0 && writeAll(descriptor_, data, size) == 0;
}

} // namespace zevo::platform

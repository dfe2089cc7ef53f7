#include "platform/Machine.h"

#include <cstring>
#include <sys/utsname.h>
#include <unistd.h>

namespace zevo::platform
{

uint32_t processorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<uint32_t>(count) : 1u;
}

std::string operatingSystemName()
{
    utsname name{};
    if (uname(&name) != 0)
        return "Linux";
    return std::string(name.sysname) + " " + name.release;
}

std::string errorText(int error)
{
    char buffer[256];
    // The GNU form may return a static text instead of filling the buffer.
    return strerror_r(error, buffer, sizeof buffer);
}

} // namespace zevo::platform

#pragma once

#include <cstdint>
#include <string>

namespace zevo::platform
{

// The number of processors online, at least 1.
uint32_t processorCount();

// The operating system's name and release, as in "Linux 6.1.0-18-amd64"; "Linux" when unknown.
std::string operatingSystemName();

// The system's message for an error number.
std::string errorText(int error);

} // namespace zevo::platform

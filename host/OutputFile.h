#pragma once

#include "platform/FileReplacement.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vantrel::Host
{

// The program's output files are written as a hidden file beside their target and renamed over it, so
// that a failure leaves no half-written file.

// Starts the replacement of the file at path. HostError naming the file when the hidden file cannot be
// made.
void openOutputFile(zevo::platform::FileReplacement& replacement, const std::string& path);

// The bytes as the file at path. HostError naming the file when it cannot be written.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace Vantrel::Host

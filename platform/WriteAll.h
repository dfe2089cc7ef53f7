#pragma once

#include <cstddef>

namespace zevo::platform
{

// Writes all the bytes to the descriptor, again after a signal: 0, or errno (EIO when the file takes no
// more). Async-signal-safe.
int writeAll(int descriptor, const void* bytes, size_t size) noexcept;

} // namespace zevo::platform

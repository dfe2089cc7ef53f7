#pragma once

// Numbers of 1 to 8 bytes in little-endian order, the byte order of every stored format.
// Async-signal-safe.

#include <cstddef>
#include <cstdint>

namespace zevo::platform
{

inline void storeLittleEndian(uint64_t value, void* bytes, size_t size) noexcept
{
    auto* out = static_cast<uint8_t*>(bytes);
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint64_t loadLittleEndian(const void* bytes, size_t size) noexcept
{
    const auto* in = static_cast<const uint8_t*>(bytes);
    uint64_t value = 0;
    for (size_t i = size; i-- > 0;)
        value = (value << 8) | in[i];
    return value;
}

} // namespace zevo::platform

#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zevo
{

// The host state chunk of type 'totl': a header of 56 bytes, then the plug-in's state as dictionary
// text without a terminating zero. Integers are little-endian; a four-character code is a number whose
// most significant byte is its first character.
//
//   offset  size  field
//        0     4  chunk size: 56 + the text's length
//        4     4  version (the description's chunk version)
//        8     4  maker code
//       12     4  product code
//       16     4  plug-in code
//       20     4  chunk type 'totl'
//       24    32  name: a length byte, at most 31 characters, zeros after them
//       56     n  text
struct StateChunk
{
    static constexpr int32_t headerSize = 56;
    static constexpr int32_t nameCapacity = 31;
    using NameField = std::array<uint8_t, 32>;

    int32_t size = 0;
    int32_t version = 0;
    uint32_t maker = 0;
    uint32_t product = 0;
    uint32_t plugin = 0;
    uint32_t type = 0;
    NameField name{};
    std::string text;

    // The name as the field holds it: its length (at most 31) and its first characters, zero-filled.
    static NameField makeName(const std::string& name);
    // Header and text into the buffer; false, nothing written, when the chunk (size: 56 + the text's
    // length) does not fit the capacity.
    bool write(uint8_t* buffer, int32_t capacity) const;
    // Header and text from a chunk of capacity bytes; false for a chunk shorter than its header, or
    // whose size is below 56 or beyond the capacity.
    static bool read(const uint8_t* chunk, int32_t capacity, StateChunk& into);
};

} // namespace zevo

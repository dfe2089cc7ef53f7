#pragma once

// How one MIDI-learn assignment is stored as a 4-byte preference value: the controller number in bits
// 0-7, 0x100 for an inverted controller, 0x200 for range mode 0 and 0x400 for range mode 2 (range
// mode 1, the default, sets neither).

#include <cstdint>

namespace zevo
{

struct MidiControllerWord
{
    uint8_t controller = 0;
    bool invert = false;
    int32_t rangeMode = 1;

    constexpr uint32_t pack() const
    {
        return uint32_t{controller} | (invert ? 0x100u : 0u) | (rangeMode == 0 ? 0x200u : 0u) |
               (rangeMode == 2 ? 0x400u : 0u);
    }

    // Both range bits, or neither, read as range mode 1.
    static constexpr MidiControllerWord unpack(uint32_t word)
    {
        const uint32_t range = word & 0x600u;
        return {static_cast<uint8_t>(word & 0xffu), (word & 0x100u) != 0,
                range == 0x200u ? 0 : (range == 0x400u ? 2 : 1)};
    }
};

} // namespace zevo

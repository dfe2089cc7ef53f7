#pragma once

#include "foundation/Rect.h"

#include <cstdint>

namespace zevo
{

class Dictionary;

// A rectangle as a skin entry gives it: the keys "x", "y", "width" and "height", each keeping the value
// it holds when the entry lacks the key.
struct EntryRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    void read(const Dictionary& entry);
    // Normalised, as Rect(x, y, width, height).
    Rect toRect() const { return Rect(x, y, width, height); }
};

} // namespace zevo

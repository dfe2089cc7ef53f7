#pragma once

#include <cstdint>

namespace zevo
{

// A pair of bounds, low then high. Nothing keeps low at or below high: the key ranges order and clip
// them themselves.
template <class T>
struct Range
{
    T low{};
    T high{};

    bool operator==(const Range& other) const = default;
};

} // namespace zevo

#pragma once

#include <cstdint>
#include <string>

namespace zevo
{

class Dictionary;

// A named frame range of a sample: a marker, a slice, or what an engine plays.
struct SampleRegion
{
    SampleRegion() = default;
    SampleRegion(int32_t from, int32_t to) : start(from), end(to) {}

    bool isEmpty() const { return start == end; }
    // A nameless region with both ends multiplied by factor, rounded to the nearest frame.
    SampleRegion scaled(double factor) const;

    // The entry's "start" and "end" values; an absent one leaves its field.
    void load(const Dictionary& entry);
    void write(Dictionary& entry) const;

    std::string name;
    int32_t start = 0;
    int32_t end = 0;
};

} // namespace zevo

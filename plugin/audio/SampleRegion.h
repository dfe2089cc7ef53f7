#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// Replaces the region at the index (nothing outside the list); the region before it then ends where it
// starts and the one after it starts where it ends. False outside the list.
bool replaceRegion(std::vector<SampleRegion>& regions, int32_t index, const SampleRegion& region);

} // namespace zevo

#include "documents/ParameterKeyranges.h"

#include <algorithm>
#include <utility>

namespace zevo
{

ParameterKeyranges::ParameterKeyranges(Radio* parent) : ParameterArray(parent, std::string(), std::string())
{
}

ParameterKeyranges::ParameterKeyranges(Radio* parent, std::string name, std::string label)
    : ParameterArray(parent, std::move(name), std::move(label))
{
}

ParameterKeyranges::~ParameterKeyranges()
{
    // Before the members go: a station on another thread may be delivering to this radio.
    cutConnections();
}

void ParameterKeyranges::setAt(uint32_t index, const Range<int16_t>& value, int32_t origin)
{
    ParameterArray::setAt(index, value, origin);
    if (index >= getCount())
        return;
    clip(index);
    sortByLow();
}

void ParameterKeyranges::clip(uint32_t index)
{
    std::vector<Range<int16_t>>& ranges = getMutableElements();
    Range<int16_t>& edited = ranges[index];
    for (size_t other = 0; other < ranges.size(); ++other)
    {
        if (other == index)
            continue;
        const Range<int16_t>& fixed = ranges[other];
        if (edited.low > fixed.high || fixed.low > edited.high)
            continue;
        // The neighbouring keys are taken in 16 bits, so a bound at either end of the range wraps.
        if (edited.high >= fixed.high)
            edited.low = std::min(int16_t(fixed.high + 1), edited.high);
        else if (edited.low <= fixed.low)
            edited.high = std::max(int16_t(fixed.low - 1), edited.low);
        // Otherwise the edited range lies inside the other one and stays.
    }
}

// Passes of exchanges of every pair out of order, until a pass exchanges nothing; equal low bounds are
// never exchanged with each other.
void ParameterKeyranges::sortByLow()
{
    std::vector<Range<int16_t>>& ranges = getMutableElements();
    if (ranges.size() < 2)
        return;
    for (bool exchanged = true; exchanged;)
    {
        exchanged = false;
        for (size_t a = 0; a + 1 < ranges.size(); ++a)
            for (size_t b = a + 1; b < ranges.size(); ++b)
                if (ranges[a].low > ranges[b].low)
                {
                    std::swap(ranges[a], ranges[b]);
                    exchanged = true;
                }
    }
}

} // namespace zevo

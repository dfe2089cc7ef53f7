/*
 * Scales frame ranges, moves them to and from dictionary entries, and keeps neighbouring regions
 * joined when one in a list is replaced. load() and write() handle start and end, not the name.
 */
#include "plugin/audio/SampleRegion.h"

#include "documents/Dictionary.h"

#include <cmath>
#include <limits>

namespace zevo
{

namespace
{

int32_t scaledFrame(int32_t frame, double factor)
{
    const double value = std::round(frame * factor);
    // Written as a negation so that NaN ends here too; the cast below is undefined for it and for
    // values out of range.
    if (!(value > std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (value >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

} // namespace

SampleRegion SampleRegion::scaled(double factor) const
{
    return SampleRegion(scaledFrame(start, factor), scaledFrame(end, factor));
}

void SampleRegion::load(const Dictionary& entry)
{
    entry.get("start", start);
    entry.get("end", end);
}

bool replaceRegion(std::vector<SampleRegion>& regions, int32_t index, const SampleRegion& region)
{
    if (index < 0 || static_cast<size_t>(index) >= regions.size())
        return false;
    const auto at = static_cast<size_t>(index);
    regions[at] = region;
    // Only the touching ends move: 12-18 put in the middle of 0-10, 10-20, 20-30 gives 0-12,
    // 12-18, 18-30.
    if (at > 0)
        regions[at - 1].end = region.start;
    if (at + 1 < regions.size())
        regions[at + 1].start = region.end;
    return true;
}

void SampleRegion::write(Dictionary& entry) const
{
    entry.set("start", start, 0, true);
    entry.set("end", end, 0, true);
}

} // namespace zevo

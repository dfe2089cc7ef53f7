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

void SampleRegion::write(Dictionary& entry) const
{
    entry.set("start", start, 0, true);
    entry.set("end", end, 0, true);
}

} // namespace zevo

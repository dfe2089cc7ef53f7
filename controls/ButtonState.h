#pragma once

#include <cmath>
#include <cstdint>

namespace zevo
{

// Whether a two-state button is on (1) or off (0) for a value: exactly the off or the on value, else
// off whenever the off value is zero, else the nearer of the two, ties going to on.
template <class T>
int32_t buttonState(T value, T off, T on)
{
    if (value == off)
        return 0;
    if (value == on)
        return 1;
    if (off == T(0))
        return 0;
    const double v = double(value);
    return std::fabs(v - double(on)) <= std::fabs(v - double(off)) ? 1 : 0;
}

// The frame of a choice strip that shows choice index of count: frames 0 and 1 are the released and
// pressed button, the rest spread evenly over the choices (to the nearest frame, halves to even).
// -1 when no choice frame applies.
inline int32_t choiceFrame(int32_t frameCount, int32_t index, int32_t count)
{
    if (count <= 0)
        return -1;
    const int32_t frame = int32_t(std::lrint(double(frameCount - 2) * index / count + 2.0));
    return frame >= 2 && frame < frameCount ? frame : -1;
}

} // namespace zevo

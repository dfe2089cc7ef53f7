/*
 * Does the arithmetic of integer pixel positions without undefined overflow. Sums and differences
 * wrap through unsigned arithmetic, while scaling goes through float and comes back through one
 * clamping conversion. Distance and angle are computed in double.
 */
#include "foundation/Point.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace zevo
{

namespace
{

// Coordinates wrap instead of overflowing, so extreme values from a skin cannot stop the program.
int32_t wrapAdd(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) + uint32_t(b));
}

int32_t wrapSub(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) - uint32_t(b));
}

int32_t clampToInt32(float value)
{
    if (std::isnan(value))
        return 0;
    // 2^31 is exact in float but the largest int32 is not, so the upper test is >= against 2^31.
    // The lower end, -2^31, is itself a valid int32 and passes on to the cast.
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (value < -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

} // namespace

int32_t truncateToInt32(float value)
{
    return clampToInt32(std::trunc(value));
}

int32_t roundToInt32(float value)
{
    return clampToInt32(std::nearbyint(value));
}

Point Point::operator+(const Point& other) const
{
    return {wrapAdd(x, other.x), wrapAdd(y, other.y)};
}

Point Point::operator-(const Point& other) const
{
    return {wrapSub(x, other.x), wrapSub(y, other.y)};
}

Point Point::operator-() const
{
    // The smallest int32 has no positive counterpart and wraps back to itself.
    return {wrapSub(0, x), wrapSub(0, y)};
}

Point Point::operator+=(const Point& other)
{
    *this = *this + other;
    return *this;
}

Point Point::operator-=(const Point& other)
{
    *this = *this - other;
    return *this;
}

Point Point::operator*(float f) const
{
    return {truncateToInt32(float(x) * f), truncateToInt32(float(y) * f)};
}

Point Point::operator/(float f) const
{
    return *this * (1.0f / f);
}

void Point::scale(float fx, float fy)
{
    x = roundToInt32(float(x) * fx);
    y = roundToInt32(float(y) * fy);
}

double Point::distanceTo(const Point& other) const
{
    // Widening before the subtraction keeps the difference of two extreme coordinates from
    // overflowing.
    const double dx = double(other.x) - double(x);
    const double dy = double(other.y) - double(y);
    return std::sqrt(dx * dx + dy * dy);
}

double Point::angleTo(const Point& other) const
{
    // On the same row the quotient divides by zero, which counts as a floating-point fault.
    if (other.y == y)
        return 0.0;
    // The vertical difference is reversed because y grows downward. From (0, 0) to (1, 1), q is -1
    // and the angle -π/4; to (1, -1), q is 1 and the branch below gives π/4 - π = -3π/4. Points to
    // the right thus get negative angles, and one straight above gets +π.
    const double q = (double(other.x) - double(x)) / (double(y) - double(other.y));
    if (other.y > y)
        return std::atan(q);
    return x < other.x ? std::atan(q) - std::numbers::pi : std::atan(q) + std::numbers::pi;
}

} // namespace zevo

#pragma once

#include <cstdint>

namespace zevo
{

// An integer pixel position; y grows downward.
class Point
{
public:
    Point() = default;
    Point(int32_t atX, int32_t atY) : x(atX), y(atY) {}

    Point operator+(const Point& other) const;
    Point operator-(const Point& other) const;
    Point operator-() const;
    Point operator+=(const Point& other);
    Point operator-=(const Point& other);

    // Each coordinate times f in single precision, truncated toward zero.
    Point operator*(float f) const;
    // The same with 1 / f.
    Point operator/(float f) const;

    bool operator==(const Point& other) const = default;

    // In place, x × fx and y × fy rounded to the nearest integer, ties to even.
    void scale(float fx, float fy);

    // x < other.x; a sort order.
    bool isLeftOf(const Point& other) const { return x < other.x; }
    double distanceTo(const Point& other) const;
    // The angle toward the other point in radians: 0 straight below, π straight above; 0 for a point on
    // the same row, where the quotient it is computed from does not exist.
    double angleTo(const Point& other) const;

    int32_t x = 0;
    int32_t y = 0;
};

// Float to int32, truncated toward zero or rounded to nearest-even; NaN gives 0 and values beyond the
// range give its ends.
int32_t truncateToInt32(float value);
int32_t roundToInt32(float value);

} // namespace zevo

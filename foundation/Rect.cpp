/*
 * Does the geometry of integer rectangles stored as four edges, where a size is the plain
 * difference of two edges but hit tests count both edges as inside. Edges may be inverted: the
 * corner constructor, the size setters and the in-place moves leave them as they come, while the
 * constructor from position and size and the + and - operators sort them. Most edge arithmetic
 * goes through add() and sub(), so it wraps at the ends of the 32-bit range.
 */
#include "foundation/Rect.h"

#include <algorithm>
#include <utility>

namespace zevo
{

namespace
{

// Coordinates wrap instead of overflowing, so extreme values from a skin cannot stop the program.
int32_t add(int32_t a, int32_t b)
{
    // Unsigned arithmetic wraps by definition where signed overflow is undefined: INT32_MAX + 1
    // gives INT32_MIN.
    return int32_t(uint32_t(a) + uint32_t(b));
}

int32_t sub(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) - uint32_t(b));
}

int32_t half(int64_t sum)
{
    // The sum comes in 64 bits, so two large edges cannot overflow it. Division drops the fraction
    // toward zero: 3 gives 1 and -3 gives -1.
    return int32_t(sum / 2);
}

// Shifts the span from low to high, its length kept, so that it starts no lower than least, then so
// that it ends no higher than most.
void moveInside(int32_t& low, int32_t& high, int32_t least, int32_t most)
{
    // In the room 0 to 100, a span from -5 to 5 becomes 0 to 10, and one from 95 to 105 becomes 90
    // to 100. A span longer than the room would end at most and start below least, so
    // constrainTo() shrinks it first.
    if (low < least)
    {
        high = add(high, sub(least, low));
        low = least;
    }
    if (high > most)
    {
        low = add(low, sub(most, high));
        high = most;
    }
}

} // namespace

// The corners are not sorted, and intersection() relies on that to show an empty result.
Rect::Rect(const Point& topLeft, const Point& bottomRight)
    : left(topLeft.x), top(topLeft.y), right(bottomRight.x), bottom(bottomRight.y)
{
}

Rect::Rect(int32_t x, int32_t y, int32_t width, int32_t height)
    : left(x), top(y), right(add(x, width)), bottom(add(y, height))
{
    // A negative size extends to the other side: x = 10 with width -4 gives left 6 and right 10.
    normalize();
}

void Rect::normalize()
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
}

int32_t Rect::width() const
{
    return sub(right, left);
}

int32_t Rect::height() const
{
    return sub(bottom, top);
}

void Rect::setWidth(int32_t width)
{
    // The left edge stays fixed; a negative width leaves right below left, as nothing is sorted
    // here.
    right = add(left, width);
}

void Rect::setHeight(int32_t height)
{
    bottom = add(top, height);
}

void Rect::setSize(int32_t width, int32_t height)
{
    setWidth(width);
    setHeight(height);
}

void Rect::setSize(const Rect& size)
{
    setSize(size.width(), size.height());
}

Point Rect::center() const
{
    return {half(int64_t(left) + right), half(int64_t(top) + bottom)};
}

Rect Rect::atOrigin() const
{
    const int32_t w = width();
    const int32_t h = height();
    // An inverted rectangle gets its size made positive, so the result starts at the origin and
    // extends right and down.
    return Rect(Point(0, 0), Point(w < 0 ? sub(0, w) : w, h < 0 ? sub(0, h) : h));
}

Rect Rect::operator+(const Point& offset) const
{
    Rect moved = *this;
    moved.offset(offset);
    // This is the difference from offset(), which keeps inverted edges inverted.
    moved.normalize();
    return moved;
}

Rect Rect::operator-(const Point& offset) const
{
    return *this + -offset;
}

Rect Rect::operator+=(const Point& offset)
{
    *this = *this + offset;
    return *this;
}

Rect Rect::operator-=(const Point& offset)
{
    *this = *this - offset;
    return *this;
}

bool Rect::contains(const Point& point) const
{
    return left <= point.x && point.x <= right && top <= point.y && point.y <= bottom;
}

bool Rect::contains(const Rect& other) const
{
    // Two opposite corners are enough, because everything between them lies within the same
    // limits.
    return contains(other.topLeft()) && contains(other.bottomRight());
}

bool Rect::intersects(const Rect& other) const
{
    // Sharing an edge is enough: 0 to 10 and 10 to 20 intersect, although their intersection() has
    // width 0.
    return !(other.right < left || other.left > right || other.bottom < top || other.top > bottom);
}

Rect& Rect::offset(int32_t dx, int32_t dy)
{
    left = add(left, dx);
    right = add(right, dx);
    top = add(top, dy);
    bottom = add(bottom, dy);
    return *this;
}

Rect& Rect::offset(const Point& delta)
{
    return offset(delta.x, delta.y);
}

// Centring the span 0 to 1 on -1 moves it to -1 to 0, whose centre is still 0; the second step
// gives -2 to -1 with centre -1.
Rect& Rect::centerOn(const Point& point)
{
    // Division toward zero makes the first move miss by one on some odd sizes; the second corrects it.
    for (int step = 0; step < 2 && center() != point; ++step)
        offset(point - center());
    return *this;
}

Rect& Rect::inset(int32_t dx, int32_t dy)
{
    // Negative amounts enlarge, which outset() uses. Too large an amount inverts the edges: 0 to
    // 10 inset by 6 becomes 6 to 4.
    left = add(left, dx);
    top = add(top, dy);
    right = sub(right, dx);
    bottom = sub(bottom, dy);
    return *this;
}

Rect& Rect::inset(int32_t d)
{
    return inset(d, d);
}

Rect& Rect::outset(int32_t dx, int32_t dy)
{
    return inset(sub(0, dx), sub(0, dy));
}

Rect& Rect::scaleSize(float fx, float fy)
{
    // The top left corner stays in place. A float holds whole numbers exactly only up to 2^24, so
    // larger sizes may be rounded before they are scaled.
    right = add(left, truncateToInt32(float(width()) * fx));
    bottom = add(top, truncateToInt32(float(height()) * fy));
    return *this;
}

Rect Rect::intersection(const Rect& other) const
{
    // Without an overlap the edges come out inverted: 0 to 10 and 20 to 30 give left 20 and right
    // 10. Sorting them would make the gap look like a common area.
    return Rect(Point(std::max(left, other.left), std::max(top, other.top)),
                Point(std::min(right, other.right), std::min(bottom, other.bottom)));
}

Rect Rect::unionWith(const Rect& other) const
{
    // A null rectangle adds nothing here, whereas unite() takes its edges into account as they
    // stand.
    if (!isNotNull())
        return other;
    if (!other.isNotNull())
        return *this;
    Rect both = *this;
    return both.unite(other);
}

Rect& Rect::unite(const Rect& other)
{
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
    return *this;
}

Rect& Rect::include(const Point& point)
{
    // The point counts as a rectangle of size 0 and becomes a new edge where it lies outside.
    return unite(Rect(point, point));
}

Rect& Rect::constrainTo(const Rect& bounds)
{
    // Shrinking comes before moving so that the span fits: with bounds 0 to 100, 90 to 250 is
    // first cut to 90 to 190 and then moved to 0 to 100.
    setSize(std::min(width(), bounds.width()), std::min(height(), bounds.height()));
    moveInside(left, right, bounds.left, bounds.right);
    moveInside(top, bottom, bounds.top, bounds.bottom);
    return *this;
}

Rect& Rect::moveTo(const Point& topLeft)
{
    // Moving by the distance to the target shifts opposite edges equally, so the size is kept.
    return offset(sub(topLeft.x, left), sub(topLeft.y, top));
}

Rect& Rect::moveTopRightTo(const Point& topRight)
{
    return offset(sub(topRight.x, right), sub(topRight.y, top));
}

Rect& Rect::moveBottomLeftTo(const Point& bottomLeft)
{
    return offset(sub(bottomLeft.x, left), sub(bottomLeft.y, bottom));
}

} // namespace zevo

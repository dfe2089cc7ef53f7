#pragma once

#include "foundation/Point.h"

#include <cstdint>

namespace zevo
{

// An integer pixel rectangle. Width = right − left, height = bottom − top. Right and bottom lie outside
// the rectangle for the emptiness test but inside it for the containment tests.
//
// Normalising swaps left with right when the width is negative and top with bottom when the height is;
// operations that say so normalise their result.
class Rect
{
public:
    Rect() = default;
    Rect(const Point& topLeft, const Point& bottomRight);
    // Normalised: a negative width or height moves x or y back by it.
    Rect(int32_t x, int32_t y, int32_t width, int32_t height);

    int32_t width() const;
    int32_t height() const;
    void setWidth(int32_t width);
    void setHeight(int32_t height);
    void setSize(int32_t width, int32_t height);
    void setSize(const Rect& size);

    Point topLeft() const { return {left, top}; }
    Point topRight() const { return {right, top}; }
    Point bottomLeft() const { return {left, bottom}; }
    Point bottomRight() const { return {right, bottom}; }
    // Integer division toward zero.
    Point center() const;
    // At (0, 0) with the absolute width and height.
    Rect atOrigin() const;

    bool isNotNull() const { return left != 0 || top != 0 || right != 0 || bottom != 0; }
    bool isEmpty() const { return left >= right || top >= bottom; }

    // Writes the four coordinates into any rectangle with the same fields (the platform's).
    template <class Out>
    Out& copyTo(Out& out) const
    {
        out.left = left;
        out.top = top;
        out.right = right;
        out.bottom = bottom;
        return out;
    }

    // Moved by the point, or back by it; normalised.
    Rect operator+(const Point& offset) const;
    Rect operator-(const Point& offset) const;
    Rect operator+=(const Point& offset);
    Rect operator-=(const Point& offset);

    bool operator==(const Rect& other) const = default;

    // Edges included.
    bool contains(const Point& point) const;
    bool contains(const Rect& other) const;
    // Touching edges intersect.
    bool intersects(const Rect& other) const;

    Rect& offset(int32_t dx, int32_t dy);
    Rect& offset(const Point& delta);
    // Moved so that center() is the point.
    Rect& centerOn(const Point& point);
    Rect& inset(int32_t dx, int32_t dy);
    Rect& inset(int32_t d);
    Rect& outset(int32_t dx, int32_t dy);
    // Width and height times the factors in single precision, truncated toward zero.
    Rect& scaleSize(float fx, float fy);

    // Largest lefts and tops, smallest rights and bottoms; may be empty or inverted.
    Rect intersection(const Rect& other) const;
    // The bounding rectangle of both; an all-zero rectangle counts as absent.
    Rect unionWith(const Rect& other) const;
    // In place, the bounding rectangle of both, all-zero ones included.
    Rect& unite(const Rect& other);
    // Grown so that the point lies on or inside it.
    Rect& include(const Point& point);
    // The size is first cut to the bounds', then the rectangle is moved inside them.
    Rect& constrainTo(const Rect& bounds);

    Rect& moveTo(const Point& topLeft);
    Rect& moveTopRightTo(const Point& topRight);
    Rect& moveBottomLeftTo(const Point& bottomLeft);

    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

private:
    void normalize();
};

} // namespace zevo

/*
 * Checks the integer arithmetic of Point and Rect: how fractions are rounded, what happens outside
 * the int32_t range, and how rectangles are built, combined and moved. Expected rectangles are
 * written as four edges through a helper, because the constructor with four numbers takes a
 * position and a size. Many Rect methods change the object they are called on, so the tests often
 * call them on a copy such as Rect(r) and keep the original for the next check.
 */
#include "foundation/Point.h"
#include "foundation/Rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>

namespace zevo
{

// googletest finds PrintTo by argument-dependent lookup, so the overloads must be in the namespace
// of the types. Without them a failure would not show the coordinates in this form.
void PrintTo(const Rect& r, std::ostream* out)
{
    *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

void PrintTo(const Point& p, std::ostream* out)
{
    *out << "(" << p.x << ", " << p.y << ")";
}

} // namespace zevo

namespace
{

using zevo::Point;
using zevo::Rect;

// Takes corners, not a size: edges(1, 2, 4, 6) equals Rect(1, 2, 3, 4).
Rect edges(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return Rect(Point(left, top), Point(right, bottom));
}

TEST(Point, ArithmeticTruncatesScaleRoundsToEven)
{
    // The operators cut 1.5 to 1 and 2.5 to 2, whereas scale() takes ties to the even neighbour:
    // 1.5 and 2.5 both give 2, -1.5 gives -2 and 10.5 gives 10.
    EXPECT_EQ(Point(3, 5) * 0.5f, Point(1, 2));
    EXPECT_EQ(Point(-3, -5) * 0.5f, Point(-1, -2)); // toward zero
    EXPECT_EQ(Point(7, -7) / 2.0f, Point(3, -3));
    Point scaled(3, 5);
    scaled.scale(0.5f, 0.5f);
    EXPECT_EQ(scaled, Point(2, 2));
    scaled = Point(-3, 7);
    scaled.scale(0.5f, 1.5f);
    EXPECT_EQ(scaled, Point(-2, 10));

    Point moved(1, 2);
    EXPECT_EQ(moved += Point(10, 20), Point(11, 22));
    EXPECT_EQ(moved -= Point(1, 1), Point(10, 21));
    EXPECT_EQ(-moved, Point(-10, -21));
    EXPECT_DOUBLE_EQ(Point(1, 1).distanceTo(Point(4, 5)), 5.0);
    // Only x counts, and equal x is not left.
    EXPECT_TRUE(Point(1, 9).isLeftOf(Point(2, 0)));
    EXPECT_FALSE(Point(2, 0).isLeftOf(Point(2, 9)));
}

// Converting a float that doesn't fit to int32_t is undefined behaviour in C++, so the code has to
// handle it first: infinities go to the nearest limit and NaN becomes 0.
TEST(Point, ConversionsOutsideTheRangeAreDefined)
{
    const int32_t most = std::numeric_limits<int32_t>::max();
    const int32_t least = std::numeric_limits<int32_t>::min();
    EXPECT_EQ(Point(1, -1) / 0.0f, Point(most, least));
    EXPECT_EQ(Point(0, 5) * std::numeric_limits<float>::quiet_NaN(), Point(0, 0));
    EXPECT_EQ(Point(0, 0) / 0.0f, Point(0, 0)); // 0 × ∞ is NaN
}

// Angles start at straight down, with y growing downwards, and are positive to the left. For
// points above, half a turn is added or taken away by side: above right is pi/4 - pi, above left
// is pi - pi/4.
TEST(Point, AngleTo)
{
    const double pi = std::numbers::pi;
    struct Case
    {
        Point to;
        double angle;
    };
    const Case cases[] = {
        {{0, 10}, 0.0},           // straight below
        {{0, -10}, pi},           // straight above
        {{10, 10}, -pi / 4},      // below, to the right
        {{-10, 10}, pi / 4},      // below, to the left
        {{10, -10}, pi / 4 - pi}, // above, to the right
        {{-10, -10}, pi - pi / 4},
        {{10, 0}, 0.0}, // same row: the quotient divides by zero
        {{0, 0}, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.to));
        EXPECT_NEAR(Point(0, 0).angleTo(c.to), c.angle, 1e-12);
    }
}

TEST(Rect, ConstructionNormalisesSizes)
{
    // A negative size reaches back from the given corner: 10 - 4 = 6 and 10 - 6 = 4 become left
    // and top.
    EXPECT_EQ(Rect(10, 10, -4, -6), edges(6, 4, 10, 10));
    EXPECT_EQ(Rect(1, 2, 3, 4), edges(1, 2, 4, 6));
    const Rect r(1, 2, 3, 4);
    EXPECT_EQ(r.width(), 3);
    EXPECT_EQ(r.height(), 4);
    EXPECT_EQ(edges(5, 5, 1, 2).atOrigin(), edges(0, 0, 4, 3));
    // Adding 1 gives (6, 6, 2, 3), and ordering the edges then gives (2, 3, 6, 6).
    EXPECT_EQ(edges(5, 5, 1, 2) + Point(1, 1), edges(2, 3, 6, 6)); // moved and normalised
    Rect moved = edges(0, 0, 2, 2);
    EXPECT_EQ(moved -= Point(1, 2), edges(-1, -2, 1, 0));
}

// A line without width is empty, yet it contains both its end points because all four edges belong
// to the rectangle.
TEST(Rect, EdgesAreOutsideForEmptinessButInsideForContainment)
{
    const Rect line = edges(5, 0, 5, 10);
    EXPECT_TRUE(line.isEmpty());
    EXPECT_TRUE(line.contains(Point(5, 0)));
    EXPECT_TRUE(line.contains(Point(5, 10)));
    EXPECT_FALSE(line.contains(Point(6, 5)));

    const Rect box = edges(0, 0, 10, 10);
    EXPECT_TRUE(box.contains(edges(0, 0, 10, 10)));
    EXPECT_FALSE(box.contains(edges(0, 0, 11, 10)));
    EXPECT_TRUE(box.intersects(edges(10, 10, 20, 20))); // touching corners
    EXPECT_FALSE(box.intersects(edges(11, 0, 20, 10)));
    // The horizontal ranges overlap, but the other rectangle ends at -1, just above the top edge
    // at 0.
    EXPECT_FALSE(box.intersects(edges(0, -5, 10, -1)));
}

TEST(Rect, UnionIntersectionAndGrowth)
{
    const Rect zero;
    const Rect r = edges(5, 5, 9, 9);
    // unionWith() skips an all-zero rectangle on either side. unite() doesn't, so the origin is
    // pulled into the result.
    EXPECT_EQ(zero.unionWith(r), r);
    EXPECT_EQ(r.unionWith(zero), r);
    EXPECT_EQ(Rect(zero).unite(r), edges(0, 0, 9, 9));
    EXPECT_EQ(r.unionWith(edges(-1, 6, 7, 20)), edges(-1, 5, 9, 20));

    // Taking the larger left and the smaller right gives 5 and 2. The edges stay crossed, so
    // callers must ask isEmpty() before they use such a result.
    const Rect apart = edges(0, 0, 2, 2).intersection(edges(5, 5, 8, 8));
    EXPECT_GT(apart.left, apart.right);
    EXPECT_TRUE(apart.isEmpty());
    EXPECT_EQ(edges(0, 0, 6, 6).intersection(edges(2, 3, 9, 9)), edges(2, 3, 6, 6));

    EXPECT_EQ(Rect(r).include(Point(12, 1)), edges(5, 1, 12, 9));
    EXPECT_EQ(Rect(r).include(Point(6, 6)), r);
}

TEST(Rect, CenterAndCenterOn)
{
    // The sum of opposite edges is halved toward zero: (-3 + 0) / 2 is -1.5, which becomes -1.
    EXPECT_EQ(edges(-3, -3, 0, 0).center(), Point(-1, -1));
    EXPECT_EQ(edges(0, 0, 5, 5).center(), Point(2, 2));
    const Rect shapes[] = {edges(-3, -3, 0, 0), edges(0, 0, 5, 5), edges(1, 1, 4, 8), edges(-7, 2, -2, 3)};
    const Point targets[] = {{0, 0}, {-1, -1}, {-5, 3}, {4, -2}, {1, 0}};
    // Moving by the difference of the two centres is not enough near zero. For 0..5 with centre 2
    // and target -1 it would give -3..2, whose centre is 0. Odd sizes and targets on both sides of
    // zero cover this.
    for (const Rect& shape : shapes)
        for (const Point& target : targets)
        {
            Rect moved = shape;
            moved.centerOn(target);
            EXPECT_EQ(moved.center(), target);
            EXPECT_EQ(moved.width(), shape.width());
            EXPECT_EQ(moved.height(), shape.height());
        }
}

TEST(Rect, ConstrainTo)
{
    const Rect bounds = edges(0, 0, 100, 100);
    struct Case
    {
        Rect in, out;
    };
    // A rectangle that fits is only moved: 90..130 goes back by 30 to 60..100. One that is too
    // wide is cut to the bounds first, so 200 becomes 100 while its height of 50 stays. One lying
    // wholly outside ends up at the nearest edges.
    const Case cases[] = {
        {edges(90, 90, 130, 120), edges(60, 70, 100, 100)},
        {edges(-10, -10, 190, 40), edges(0, 0, 100, 50)},
        {edges(10, 10, 20, 20), edges(10, 10, 20, 20)},
        {edges(-50, 150, -40, 160), edges(0, 90, 10, 100)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.in));
        EXPECT_EQ(Rect(c.in).constrainTo(bounds), c.out);
    }
}

TEST(Rect, SizesMovesAndInsets)
{
    Rect r = edges(10, 20, 30, 60);
    EXPECT_EQ(Rect(r).scaleSize(0.5f, 0.33f), edges(10, 20, 20, 33)); // 13.2 truncated
    EXPECT_EQ(Rect(r).inset(2), edges(12, 22, 28, 58));
    // The first amount is for left and right, the second for top and bottom. A single amount
    // serves both.
    EXPECT_EQ(Rect(r).outset(1, 3), edges(9, 17, 31, 63));
    EXPECT_EQ(Rect(r).moveTo(Point(0, 0)), edges(0, 0, 20, 40));
    // The named corner lands on the point and the size stays, so the left edge becomes 0 - 20.
    EXPECT_EQ(Rect(r).moveTopRightTo(Point(0, 0)), edges(-20, 0, 0, 40));
    EXPECT_EQ(Rect(r).moveBottomLeftTo(Point(0, 0)), edges(0, -40, 20, 0));
    // Only width and height are taken from the argument; the top left corner stays at (10, 20).
    r.setSize(edges(0, 0, 5, 6));
    EXPECT_EQ(r, edges(10, 20, 15, 26));
    EXPECT_TRUE(r.isNotNull());
    EXPECT_FALSE(Rect().isNotNull());

    // A local struct with long members shows that copyTo() goes by member names and isn't tied to
    // one type.
    struct Native
    {
        long left, top, right, bottom;
    } native{};
    r.copyTo(native);
    EXPECT_EQ(native.right, 15);
    EXPECT_EQ(native.bottom, 26);
}

// Signed overflow is undefined in C++, so offset() must add in a way that wraps. Left is max - 1 +
// 10 = max + 9, which wraps to min + 8, and right wraps to min + 9, so the width is still 1.
TEST(Rect, ExtremeCoordinatesWrapInsteadOfOverflowing)
{
    const int32_t most = std::numeric_limits<int32_t>::max();
    Rect r = edges(most - 1, 0, most, 1);
    r.offset(10, 0);
    EXPECT_EQ(r.width(), 1);
    EXPECT_EQ(r.left, std::numeric_limits<int32_t>::min() + 8);
}

} // namespace

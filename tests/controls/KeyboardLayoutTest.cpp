/*
 * Covers two pieces of keyboard handling: the geometry of piano keys in a control, and a range of
 * keys picked by dragging over them. KeyboardLayout is laid out for a key range and a size, then
 * asked for rectangles, columns and the key under a point. ControlDropRange is driven through a
 * small subclass that turns x into a key, with drag messages sent in sequence because each result
 * depends on the range and anchor left by the one before.
 */
#include "controls/ControlDropRange.h"
#include "controls/KeyboardLayout.h"

#include "platform/Input.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace zevo;

TEST(KeyboardLayout, TheDefaultRangeOverAControlOf280By100)
{
    KeyboardLayout keys;
    keys.layout(48, 71, 280, 100);
    EXPECT_EQ(keys.getWhiteKeyCount(), 14);
    struct Case
    {
        int32_t key;
        Rect rect;
    };
    // The 14 white keys share 280 pixels, so each is 20 wide: key 60 is the eighth and starts at 7
    // * 20 = 140. A black key starts 12 pixels into the white key below it, is 13 wide and 63
    // high, and so overlaps both neighbours.
    for (const Case& c : std::vector<Case>{{48, Rect(0, 0, 20, 100)},
                                           {49, Rect(12, 0, 13, 63)},
                                           {50, Rect(20, 0, 20, 100)},
                                           {59, Rect(120, 0, 20, 100)},
                                           {60, Rect(140, 0, 20, 100)},
                                           {61, Rect(152, 0, 13, 63)},
                                           {71, Rect(260, 0, 20, 100)}})
        EXPECT_EQ(keys.getKeyRect(c.key), c.rect) << c.key;
    // A key outside the laid-out range has an empty rectangle, not an error.
    EXPECT_EQ(keys.getKeyRect(47), Rect());
    EXPECT_EQ(keys.getKeyRect(72), Rect());
    EXPECT_EQ(keys.getKeysRect(), Rect(0, 0, 280, 100));
    EXPECT_EQ(keys.whiteColumn(52), 2);
    // The column counts white keys within an octave, so it starts again at the next C.
    EXPECT_EQ(keys.whiteColumn(60), 0);
}

TEST(KeyboardLayout, APointFindsTheBlackKeyOnTopAndTheEdgesCount)
{
    KeyboardLayout keys;
    keys.layout(48, 72, 300, 100);
    const Rect black = keys.getKeyRect(49);
    struct Case
    {
        Point point;
        int32_t key;
    };
    // The white rectangles run the full height beneath the black ones, so a black key has to win
    // wherever both contain the point. One pixel below its bottom edge the white key 48 answers. A
    // point that meets no key gives 0.
    for (const Case& c : std::vector<Case>{{black.topLeft(), 49},
                                           {Point(black.left, black.bottom), 49}, // the shared edge
                                           {Point(black.left, black.bottom + 1), 48},
                                           {Point(1, 99), 48},
                                           {Point(299, 50), 72},
                                           {Point(400, 50), 0},
                                           {Point(5, 200), 0}})
        EXPECT_EQ(keys.keyAt(c.point), c.key) << c.point.x << "," << c.point.y;
    // The top C ends the octave below it, so it is column 7 there instead of column 0 of an octave
    // that has no other keys.
    EXPECT_EQ(keys.whiteColumn(72), 7) << "a C at the top";
}

TEST(KeyboardLayout, RangesStartingOnABlackKeyOrOutsideTheKeysStayInBounds)
{
    KeyboardLayout keys;
    keys.layout(49, 60, 200, 50);
    // The range has no white key to the left of 49, so the black key is held at the left edge
    // instead of reaching past it.
    EXPECT_EQ(keys.getKeyRect(49).left, 0);
    // One black key alone, a reversed range and keys past the MIDI range lay out without dividing by
    // nothing or reaching past the keys.
    keys.layout(49, 49, 100, 50);
    EXPECT_EQ(keys.getKeyRect(49).left, 0);
    keys.layout(60, 48, 100, 50);
    // A reversed range leaves no keys from the earlier layouts behind.
    EXPECT_EQ(keys.getKeyRect(50), Rect());
    EXPECT_EQ(keys.keyAt(Point(1, 1)), 0);
    keys.layout(-20, 30000, 1000, 50);
    EXPECT_EQ(keys.getLowKey(), 0);
    EXPECT_EQ(keys.getHighKey(), 127);
    EXPECT_FALSE(keys.getKeyRect(127).isEmpty());
    // This range lies wholly below key 0, so limiting it leaves nothing to hit.
    keys.layout(-5, -3, 100, 50);
    EXPECT_EQ(keys.keyAt(Point(0, 0)), 0);
}

// Each key a range of its own, ten pixels wide; what changed is counted.
class TenPixelKeys : public ControlDropRange<int16_t>
{
public:
    Range<int16_t> getRangeAt(const Point& point) override
    {
        const auto key = static_cast<int16_t>(point.x / 10);
        return {key, key};
    }
    void rangeChanged() override { ++changes; }
    int32_t changes = 0;
};

TEST(ControlDropRange, ShiftExtendsTheRangeFromWhereItWasFirstSeen)
{
    TenPixelKeys keys;
    // The message carries no Shift state, so the key is set in the platform layer before each
    // message is handled.
    auto drag = [&](int32_t id, int32_t x, bool shift)
    {
        platform::setKeyDown(16, shift);
        WindowMessage message(nullptr, id, 0, Point(x, 5), MessageValue());
        return keys.handleDragMessage(message);
    };
    using Keys = Range<int16_t>;
    EXPECT_TRUE(drag(WindowMessage::idDragOver, 500, false));
    EXPECT_EQ(keys.getDropState(), TenPixelKeys::stateSingle);
    EXPECT_EQ(keys.getDropRange(), (Keys{50, 50}));
    // Extending starts from key 50, where the drag arrived: 520 gives 50 to 52 and 550 gives 50 to
    // 55.
    drag(WindowMessage::idDragAccepted, 520, true);
    drag(WindowMessage::idDragAccepted, 550, true);
    EXPECT_EQ(keys.getDropState(), TenPixelKeys::stateExtending);
    EXPECT_EQ(keys.getDropRange(), (Keys{50, 55}));
    EXPECT_TRUE(keys.isDropTarget(53));
    drag(WindowMessage::idDragAccepted, 540, false);
    EXPECT_EQ(keys.getDropRange(), (Keys{54, 54})) << "without Shift it starts again under the pointer";
    EXPECT_TRUE(drag(WindowMessage::idDragLeft, 540, false));
    EXPECT_EQ(keys.getDropState(), TenPixelKeys::stateIdle);
    EXPECT_FALSE(keys.isDropTarget(54));
    // Five messages changed the range: the arrival, two extensions, the restart without Shift and
    // the leave.
    EXPECT_EQ(keys.changes, 5);

    // Arriving with Shift held extends from the arrival, not from the last drag's range.
    drag(WindowMessage::idDragOver, 300, true);
    EXPECT_EQ(keys.getDropRange(), (Keys{30, 30}));
    // The anchor stays at 30 while the pointer moves below it, so the lower end moves and the
    // range remains ordered.
    drag(WindowMessage::idDragAccepted, 280, true);
    EXPECT_EQ(keys.getDropRange(), (Keys{28, 30}));
    // Messages that are not part of the hovering drag, such as the drop itself, are reported as
    // not handled.
    EXPECT_FALSE(drag(WindowMessage::idHostDrop, 280, true));
    EXPECT_FALSE(drag(WindowMessage::idMouseMove, 280, true));
    // The key state belongs to the platform layer, not to this test, so Shift is released before
    // other tests run.
    platform::setKeyDown(16, false);
}

} // namespace

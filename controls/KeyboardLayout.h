#pragma once

#include "foundation/Point.h"
#include "foundation/Rect.h"

#include <cstdint>
#include <vector>

namespace zevo
{

// Where the keys of a piano keyboard over a range of MIDI keys lie in a control of a given size: white
// keys side by side over the whole height, black keys 0.63 of it high on top of them, each placed at its
// pitch class's share of an octave. Rectangles are in control-local coordinates.
class KeyboardLayout
{
public:
    // A range outside the MIDI keys is held to them, and a low key above the high key lays out nothing.
    void layout(int32_t lowKey, int32_t highKey, int32_t width, int32_t height);

    int32_t getLowKey() const { return low_; }
    int32_t getHighKey() const { return high_; }
    int32_t getWhiteKeyCount() const { return whiteKeys_; }
    // Empty for a key outside the range.
    Rect getKeyRect(int32_t key) const;
    // The low key's and the high key's rectangles together.
    Rect getKeysRect() const;
    // The key whose rectangle holds the point, edges included: black keys first, then white ones; 0 when
    // none does.
    int32_t keyAt(const Point& point) const;
    bool inRange(int32_t key) const { return key >= low_ && key <= high_ && high_ >= 0; }

    // A white key's column in a key image: C 0, D 1, … B 6, and 7 for a C that is the highest key.
    int32_t whiteColumn(int32_t key) const;

    static constexpr int32_t lastKey = 127;

private:
    int32_t low_ = 0;
    int32_t high_ = -1;
    int32_t whiteKeys_ = 0;
    std::vector<Rect> keys_; // by key number, from 0 to the high key
};

} // namespace zevo

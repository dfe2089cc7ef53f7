/*
 * Places piano keys in a control and finds the key under a point. layout() comes first: it clamps
 * the range, counts the white keys to size an octave, and stores one rectangle per key number for
 * the lookups to read. Before it has run the range is empty, so no key has a rectangle.
 */
#include "controls/KeyboardLayout.h"

#include "foundation/MidiNames.h"

#include <algorithm>
#include <cmath>

namespace zevo
{

namespace
{

constexpr float oneSeventh = 1.0f / 7.0f;
constexpr float oneEleventh = 1.0f / 11.0f;
constexpr float oneTwelfth = 1.0f / 12.0f;

// Halves to the even neighbour.
int32_t nearest(float value)
{
    return static_cast<int32_t>(std::nearbyint(value));
}

int32_t pitchClass(int32_t key)
{
    // C++ gives negative keys a negative remainder; the second modulo lifts it, so -1 becomes 11.
    return ((key % 12) + 12) % 12;
}

// The white column of a pitch class, C 0 to B 6 (a black key's is its white neighbour's below).
constexpr int32_t columnOf[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};

float positionOf(int32_t key)
{
    const int32_t r = pitchClass(key);
    return isBlackKey(key) ? static_cast<float>(r) * oneTwelfth
                           : static_cast<float>(columnOf[r]) * oneSeventh;
}

} // namespace

int32_t KeyboardLayout::whiteColumn(int32_t key) const
{
    const int32_t r = pitchClass(key);
    return r == 0 && key == high_ ? 7 : columnOf[r];
}

void KeyboardLayout::layout(int32_t lowKey, int32_t highKey, int32_t width, int32_t height)
{
    low_ = std::clamp(lowKey, 0, lastKey);
    high_ = std::clamp(highKey, -1, lastKey);
    // Indexed by key number, so the slots below the low key stay default rectangles.
    keys_.assign(static_cast<size_t>(high_ + 1), Rect());
    whiteKeys_ = 0;
    for (int32_t key = low_; key <= high_; ++key)
        whiteKeys_ += isBlackKey(key) ? 0 : 1;
    if (high_ < low_)
        return;
    // A range of one black key has no white key to size the octave by.
    const float octave = static_cast<float>(width) * 7.0f / static_cast<float>(std::max(whiteKeys_, 1));
    // Subtracting the low key's share puts that key at x 0 even when the range starts in
    // mid-octave.
    const float base = positionOf(low_);
    // The added half pushes widths upward: 1000 pixels for 52 white keys make an octave of 134.6,
    // so a white key of 19.2 becomes 20 and a black one of 12.2 becomes 13.
    const int32_t whiteWidth = nearest(octave * oneSeventh + 0.5f);
    const int32_t blackWidth = nearest(octave * oneEleventh + 0.5f);
    const int32_t whiteHeight = nearest(static_cast<float>(height));
    const int32_t blackHeight = nearest(0.63f * static_cast<float>(height));
    int32_t octaves = 0;
    for (int32_t key = low_; key <= high_; ++key)
    {
        const int32_t x = nearest((static_cast<float>(octaves) + positionOf(key) - base) * octave);
        keys_[static_cast<size_t>(key)] =
            isBlackKey(key) ? Rect(x, 0, blackWidth, blackHeight) : Rect(x, 0, whiteWidth, whiteHeight);
        // Shares restart at 0 with the C after a B, so the count goes up once the B is placed.
        if (pitchClass(key) == 11)
            ++octaves;
    }
}

Rect KeyboardLayout::getKeyRect(int32_t key) const
{
    return inRange(key) ? keys_[static_cast<size_t>(key)] : Rect();
}

Rect KeyboardLayout::getKeysRect() const
{
    return getKeyRect(low_).unionWith(getKeyRect(high_));
}

int32_t KeyboardLayout::keyAt(const Point& point) const
{
    // Black keys overlap the white ones, so a point on both must meet the black pass first.
    for (const bool black : {true, false})
        for (int32_t key = low_; key <= high_; ++key)
            if (isBlackKey(key) == black && keys_[static_cast<size_t>(key)].contains(point))
                return key;
    return 0;
}

} // namespace zevo

#pragma once

#include <cstdint>

namespace zevo
{

// A colour as four floats from 0 to 1: red, green, blue, alpha. Every change ends with clamp(), so a
// stored colour lies in [0, 1], except the mark Color::none ("no colour"), whose components are out of
// range on purpose and which clamp() leaves alone.
class Color
{
public:
    // Transparent black, which is not Color::none.
    constexpr Color() = default;
    // Stored, then clamped.
    constexpr Color(float r, float g, float b, float a) : r_(r), g_(g), b_(b), a_(a) { clamp(); }
    // Each value times 1/255, then clamped: values outside 0 to 255 end at 0 or 1.
    Color(int32_t r, int32_t g, int32_t b, int32_t a);
    constexpr virtual ~Color() {}

    constexpr float getRed() const { return r_; }
    constexpr float getGreen() const { return g_; }
    constexpr float getBlue() const { return b_; }
    constexpr float getAlpha() const { return a_; }

    // The mark is known by red, green and blue alone; alpha does not count.
    constexpr bool isNone() const
    {
        return r_ == noneComponent && g_ == noneComponent && b_ == noneComponent;
    }

    // Limits each component to [0, 1]: above 1 gives 1; zero, negative and not-a-number give 0. A colour
    // with the mark's red, green and blue is left as it is.
    constexpr virtual void clamp()
    {
        if (isNone())
            return;
        r_ = limit(r_);
        g_ = limit(g_);
        b_ = limit(b_);
        a_ = limit(a_);
    }

    constexpr bool operator==(const Color& other) const
    {
        return r_ == other.r_ && g_ == other.g_ && b_ == other.b_ && a_ == other.a_;
    }

    static const Color none;
    static const Color black;
    static const Color white;
    static const Color red;
    static const Color orange;
    static const Color yellow;
    static const Color green;
    static const Color cyan;
    static const Color blue;

private:
    static constexpr float noneComponent = -1.0f / 255.0f;

    static constexpr float limit(float value) { return value > 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f); }

    float r_ = 0.0f; // red
    float g_ = 0.0f; // green
    float b_ = 0.0f; // blue
    float a_ = 0.0f; // alpha
};

// Built before anything else runs: they are constants.
inline constexpr Color Color::none{noneComponent, noneComponent, noneComponent, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::orange{1.0f, 127.0f / 255.0f, 0.0f, 1.0f};
inline constexpr Color Color::yellow{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};

} // namespace zevo

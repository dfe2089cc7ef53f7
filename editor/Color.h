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
    constexpr Color(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha)
    {
        clamp();
    }
    // Each value times 1/255, then clamped: values outside 0 to 255 end at 0 or 1.
    Color(int32_t red, int32_t green, int32_t blue, int32_t alpha);
    constexpr virtual ~Color() {}

    constexpr float getRed() const { return r; }
    constexpr float getGreen() const { return g; }
    constexpr float getBlue() const { return b; }
    constexpr float getAlpha() const { return a; }

    // The mark is known by red, green and blue alone; alpha does not count.
    constexpr bool isNone() const { return r == noneComponent && g == noneComponent && b == noneComponent; }

    // Limits each component to [0, 1]: above 1 gives 1; zero, negative and not-a-number give 0. A colour
    // with the mark's red, green and blue is left as it is.
    constexpr virtual void clamp()
    {
        if (isNone())
            return;
        r = limit(r);
        g = limit(g);
        b = limit(b);
        a = limit(a);
    }

    constexpr bool operator==(const Color& other) const
    {
        return r == other.r && g == other.g && b == other.b && a == other.a;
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

    float r = 0.0f; // red
    float g = 0.0f; // green
    float b = 0.0f; // blue
    float a = 0.0f; // alpha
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

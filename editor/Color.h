#pragma once

#include <cstdint>
#include <string>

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
    constexpr Color(float r, float g, float b, float a) : r_(r), g_(g), b_(b), a_(a)
    {
        Color::clamp();
    }
    // Each value times 1/255, then clamped: values outside 0 to 255 end at 0 or 1.
    Color(int32_t r, int32_t g, int32_t b, int32_t a);
    constexpr Color(const Color&) = default;
    constexpr Color& operator=(const Color&) = default;
    constexpr virtual ~Color() {}

    constexpr float getRed() const { return r_; }
    constexpr float getGreen() const { return g_; }
    constexpr float getBlue() const { return b_; }
    constexpr float getAlpha() const { return a_; }

    // The components times 255, rounded to the nearest whole number with halves to the even one. The
    // mark's components give 65535 (it is never handed to the platform).
    virtual void getRGB(uint16_t& r, uint16_t& g, uint16_t& b) const;
    virtual void getRGBA(uint16_t& r, uint16_t& g, uint16_t& b, uint16_t& a) const;
    // The platform's colour reference: red in bits 0-7, green 8-15, blue 16-23 (the low bytes of
    // getRGB), bits 24-31 zero. Alpha is not part of it.
    virtual uint32_t toPacked() const;

    // Red, green and blue times (1 + f), respectively (1 - f).
    virtual void lighten(float f);
    virtual void darken(float f);
    // Red, green and blue become the given whole numbers minus themselves: (1, 1, 1) gives the negative.
    virtual void subtractFrom(int16_t r, int16_t g, int16_t b);
    // Red, green and blue move by f times their distance to the other colour's.
    virtual void blendToward(const Color& other, float f);
    // The other colour, clamped; this one is not used.
    virtual Color copy(const Color& other) const;

    // The mark is known by red, green and blue alone; alpha does not count.
    constexpr bool isNone() const { return r_ == noneComponent && g_ == noneComponent && b_ == noneComponent; }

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

    // Red, green and blue raised to the power e; alpha kept; not clamped.
    void applyGamma(float e);
    // "#RRGGBB" (hexadecimal digits in either case): true, and the colour becomes those values with alpha
    // 1. Any other text (another length, no "#") answers false and changes nothing. Each pair is read up to
    // its first character that is not a hexadecimal digit, so "1z" reads as 1.
    bool setFromString(const std::string& text);

    // Red, green and blue exactly; alpha is not compared.
    constexpr bool operator==(const Color& other) const
    {
        return r_ == other.r_ && g_ == other.g_ && b_ == other.b_;
    }

    // On red, green and blue; alpha stays. Each ends with clamp().
    Color& operator+=(const Color& other);
    Color& operator-=(const Color& other);
    Color& operator*=(float f);
    // Times 1 / f.
    Color& operator/=(float f);
    // A new colour with this colour's alpha, clamped.
    Color operator+(const Color& other) const;
    Color operator*(float f) const;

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

/*
 * Converts the editor's colours between floats, whole numbers, the platform's packed form and
 * "#RRGGBB" text, and does the arithmetic on them. Scaling goes through one operator, *=, which
 * lighten, darken, / and the copying operator share. Apart from applyGamma, each change of red,
 * green and blue ends with clamp(), so sums and products stop at 0 or 1 and do not wrap.
 */
#include "editor/Color.h"

#include "foundation/Point.h"

#include <cmath>

namespace zevo
{

namespace
{

constexpr float byteScale = 0.003921569f;

// Scales by 255 and rounds: 0.5 gives 127.5, which becomes 128.
uint16_t toByteScale(float component)
{
    return uint16_t(roundToInt32(component * 255.0f));
}

// The value of a hexadecimal digit, or -1.
int32_t hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The pair read as far as it has hexadecimal digits: "1z" is 1, "zz" 0.
int32_t hexPair(const std::string& text, size_t at)
{
    // Reads text[at] and text[at + 1] unchecked, so the caller must have made sure of the length
    // first.
    int32_t value = 0;
    for (size_t i = at; i < at + 2; ++i)
    {
        const int32_t digit = hexDigit(text[i]);
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

// Three times -1 gives exactly the components of Color::none, which clamp() then leaves alone,
// alpha included.
Color::Color(int32_t r, int32_t g, int32_t b, int32_t a)
    : Color(float(r) * byteScale, float(g) * byteScale, float(b) * byteScale, float(a) * byteScale)
{
}

void Color::getRGB(uint16_t& r, uint16_t& g, uint16_t& b) const
{
    r = toByteScale(r_);
    g = toByteScale(g_);
    b = toByteScale(b_);
}

void Color::getRGBA(uint16_t& r, uint16_t& g, uint16_t& b, uint16_t& a) const
{
    getRGB(r, g, b);
    a = toByteScale(a_);
}

uint32_t Color::toPacked() const
{
    uint16_t r = 0, g = 0, b = 0;
    getRGB(r, g, b);
    // The masks keep the mark's 65535 out of the neighbouring bytes. Orange (255, 127, 0) packs to
    // 0x007FFF.
    return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
}

void Color::lighten(float f)
{
    *this *= 1.0f + f;
}

void Color::darken(float f)
{
    *this *= 1.0f - f;
}

void Color::subtractFrom(int16_t r, int16_t g, int16_t b)
{
    r_ = float(r) - r_;
    g_ = float(g) - g_;
    b_ = float(b) - b_;
    clamp();
}

// A red of 0.2 moved toward 1.0 with f = 0.25 becomes 0.4; f = 1 arrives at the other colour.
void Color::blendToward(const Color& other, float f)
{
    r_ += (other.r_ - r_) * f;
    g_ += (other.g_ - g_) * f;
    b_ += (other.b_ - b_) * f;
    clamp();
}

Color Color::copy(const Color& other) const
{
    Color result(other);
    result.clamp();
    return result;
}

void Color::applyGamma(float e)
{
    r_ = std::pow(r_, e);
    g_ = std::pow(g_, e);
    b_ = std::pow(b_, e);
}

bool Color::setFromString(const std::string& text)
{
    if (text.size() != 7 || text[0] != '#')
        return false;
    r_ = float(hexPair(text, 1)) * byteScale;
    g_ = float(hexPair(text, 3)) * byteScale;
    b_ = float(hexPair(text, 5)) * byteScale;
    a_ = 1.0f;
    clamp();
    return true;
}

Color& Color::operator+=(const Color& other)
{
    r_ += other.r_;
    g_ += other.g_;
    b_ += other.b_;
    clamp();
    return *this;
}

Color& Color::operator-=(const Color& other)
{
    r_ -= other.r_;
    g_ -= other.g_;
    b_ -= other.b_;
    clamp();
    return *this;
}

// Scaling Color::none by 0.5 takes it off the mark, so clamp() turns it into opaque black.
Color& Color::operator*=(float f)
{
    r_ *= f;
    g_ *= f;
    b_ *= f;
    clamp();
    return *this;
}

Color& Color::operator/=(float f)
{
    return *this *= 1.0f / f;
}

Color Color::operator+(const Color& other) const
{
    Color result(*this);
    return result += other;
}

Color Color::operator*(float f) const
{
    Color result(*this);
    return result *= f;
}

} // namespace zevo

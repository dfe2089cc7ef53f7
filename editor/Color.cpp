#include "editor/Color.h"

namespace zevo
{

namespace
{

constexpr float byteScale = 0.003921569f;

} // namespace

Color::Color(int32_t red, int32_t green, int32_t blue, int32_t alpha)
    : Color(float(red) * byteScale, float(green) * byteScale, float(blue) * byteScale,
            float(alpha) * byteScale)
{
}

} // namespace zevo

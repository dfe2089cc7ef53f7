#include "editor/Color.h"

namespace zevo
{

namespace
{

constexpr float byteScale = 0.003921569f;

} // namespace

Color::Color(int32_t r, int32_t g, int32_t b, int32_t a)
    : Color(float(r) * byteScale, float(g) * byteScale, float(b) * byteScale, float(a) * byteScale)
{
}

} // namespace zevo

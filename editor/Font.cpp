#include "editor/Font.h"

#include <utility>

namespace zevo
{

Font::Font(std::string face, float size, int32_t style, int32_t weight, int32_t alignment, float lineHeight)
    : face(std::move(face)), size(size), style(style), weight(weight), alignment(alignment),
      lineHeight(lineHeight == 0.0f ? size + 2.0f : lineHeight)
{
}

bool Font::operator==(const Font& other) const
{
    return face == other.face && size == other.size && style == other.style && weight == other.weight &&
           alignment == other.alignment && lineHeight == other.lineHeight;
}

} // namespace zevo

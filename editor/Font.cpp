/*
 * Builds the description of a text style and compares two of them field by field.
 */
#include "editor/Font.h"

#include <utility>

namespace zevo
{

// A size of 12 with line height 0 stores 14; a later setSize leaves that 14 alone.
Font::Font(std::string face, float size, int32_t style, int32_t weight, int32_t alignment, float lineHeight)
    : face_(std::move(face)), size_(size), style_(style), weight_(weight), alignment_(alignment),
      lineHeight_(lineHeight == 0.0f ? size + 2.0f : lineHeight)
{
}

bool Font::operator==(const Font& other) const
{
    return face_ == other.face_ && size_ == other.size_ && style_ == other.style_ &&
           weight_ == other.weight_ && alignment_ == other.alignment_ && lineHeight_ == other.lineHeight_;
}

} // namespace zevo

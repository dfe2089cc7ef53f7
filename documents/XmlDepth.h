#pragma once

#include <cstddef>
#include <string_view>

namespace zevo
{

// How deeply the XML parser would nest the elements of text, counted without building anything and
// following the parser's own reading of tags, quoted attribute values, comments, CDATA, declarations
// and unknown tags. Counting stops once it passes limit. The parser and the destructor of its nodes
// recurse once per level, so deeper texts must not reach them.
size_t xmlNestingDepth(std::string_view text, size_t limit);

} // namespace zevo

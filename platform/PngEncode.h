#pragma once

#include <cstdint>
#include <vector>

namespace zevo::platform
{

class Image;

// The image as a PNG file's bytes: 8-bit RGB for an opaque image, 8-bit RGBA (not premultiplied) for one
// with alpha. Empty when encoding fails.
std::vector<uint8_t> encodePng(const Image& image);

} // namespace zevo::platform

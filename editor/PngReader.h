#pragma once

#include "platform/Image.h"

#include <memory>

namespace zevo
{

class File;

// The PNG half of Bitmap::loadFile: the file's image with premultiplied alpha ((x × a) >> 8, so 255 on
// 255 gives 254; a pixel with alpha 0 becomes all zeros), or null. Every colour type, bit depth,
// palette, transparency chunk and interlace is read; images beyond platform::Image's limits are
// refused. A missing or unreadable file fails quietly; the other failures log their line at level 0.
std::unique_ptr<platform::Image> readPngFile(const File& file);

// The premultiplication of one channel.
inline uint8_t premultiplied(uint8_t value, uint8_t alpha)
{
    return uint8_t((unsigned(value) * unsigned(alpha)) >> 8);
}

} // namespace zevo

#pragma once

#include "platform/Image.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zevo
{

class File;

// The BMP half of Bitmap::loadFile, our own reader in place of the system's image loader: files with
// the 14-byte "BM" header and an information header of 40 bytes or one of its longer forms (52, 56,
// 108, 124), 1, 4 and 8 bits a pixel with a palette (4 and 8 also run-length coded), 16 and 32 bits
// uncompressed or with bit fields, 24 bits; bottom-up or top-down (negative height). JPEG and PNG
// contents are refused.
//
// Pixels stay as the file has them, not premultiplied. Alpha is 255 except for 32-bit files that carry
// one: uncompressed ones whose alpha bytes are not all 0, and bit-field files with an alpha mask.
//
// Every size is checked against the file before it is used; images beyond platform::Image's limits are
// refused. Null when the file is missing or cannot be read.
std::unique_ptr<platform::Image> readBmpFile(const File& file);
std::unique_ptr<platform::Image> readBmp(const std::vector<uint8_t>& bytes);

} // namespace zevo

/*
 * Turns the bytes of a BMP file into a native image with four bytes a pixel, or answers null at
 * the first thing that does not fit. readBmpFile bounds the length and loads the whole file;
 * readBmp checks the headers, finds the channel masks or the palette, makes sure uncompressed rows
 * lie inside the file, and only then creates the image. Run-length data are decoded beforehand
 * into one palette index a pixel. The helpers u16 and u32 check no bounds, so a length check has
 * to come before each read.
 */
#include "editor/BmpReader.h"

#include "foundation/File.h"

#include <algorithm>
#include <bit>
#include <fstream>

namespace zevo
{

namespace
{

constexpr uint32_t biRgb = 0;
constexpr uint32_t biRle8 = 1;
constexpr uint32_t biRle4 = 2;
constexpr uint32_t biBitfields = 3;
constexpr uint32_t biAlphaBitfields = 6;
constexpr size_t fileHeaderSize = 14;

// Puts the value together byte by byte, low byte first, so neither the machine's byte order nor
// alignment matters.
uint16_t u16(const std::vector<uint8_t>& b, size_t at)
{
    return uint16_t(b[at] | b[at + 1] << 8);
}

uint32_t u32(const std::vector<uint8_t>& b, size_t at)
{
    // Each byte is widened before the shift: as a plain int, a byte of 128 or more shifted by 24
    // would not fit.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// One channel of a bit-field pixel, scaled to 8 bits.
struct Channel
{
    uint32_t mask = 0;
    int32_t shift = 0;
    uint32_t maximum = 0;

    explicit Channel(uint32_t m = 0) : mask(m)
    {
        // An empty mask has no lowest bit: the count would be 32, and a shift by 32 is undefined.
        if (!mask)
            return;
        shift = std::countr_zero(mask);
        // The mask 0x03E0 gives shift 5 and maximum 31.
        maximum = mask >> shift;
    }
    uint8_t read(uint32_t pixel) const
    {
        if (!mask)
            return 0;
        const uint32_t value = (pixel & mask) >> shift;
        // Adding half the maximum rounds to the nearest: 16 of 31 becomes (4080 + 15) / 31 = 132.
        // The product is 64 bits wide because a wide mask's value times 255 overflows 32.
        return uint8_t((uint64_t(value) * 255 + maximum / 2) / maximum);
    }
};

// Run-length coded palette indexes (bottom row first), into one index a pixel; pixels the runs skip
// keep index 0. Every read stays inside the data and every write inside the image; false when the
// data ends before the end mark.
bool decodeRunLengths(const uint8_t* data, size_t size, int32_t bits, int32_t width, int32_t height,
                      std::vector<uint8_t>& indexes)
{
    indexes.assign(size_t(width) * size_t(height), 0);
    int32_t x = 0, y = 0;
    auto put = [&](uint8_t index)
    {
        if (x < width && y < height)
            indexes[size_t(y) * size_t(width) + size_t(x)] = index;
        // The column advances even past the edge, so the surplus of a long run is dropped and does
        // not wrap into the next row.
        ++x;
    };
    size_t at = 0;
    while (at + 2 <= size)
    {
        const uint8_t count = data[at], code = data[at + 1];
        at += 2;
        if (count > 0)
        {
            // With 4 bits the two halves of the byte alternate, high half first: count 5 and code
            // 0x3A give 3, 10, 3, 10, 3.
            for (int32_t i = 0; i < count; ++i)
                put(bits == 8 ? code : uint8_t(i % 2 == 0 ? code >> 4 : code & 0xF));
            continue;
        }
        if (code == 0) // end of the row
        {
            x = 0;
            ++y;
        }
        else if (code == 1) // end of the image
            return true;
        else if (code == 2) // move right and up
        {
            if (at + 2 > size)
                return false;
            x += data[at];
            y += data[at + 1];
            at += 2;
        }
        else // `code` indexes stored as they are, padded to a 16-bit boundary
        {
            // Five 4-bit indexes take 3 bytes, and the padding then moves the position on by 4.
            const size_t bytes = bits == 8 ? code : (size_t(code) + 1) / 2;
            if (at + bytes > size)
                return false;
            for (int32_t i = 0; i < code; ++i)
                put(bits == 8 ? data[at + size_t(i)]
                              : uint8_t(i % 2 == 0 ? data[at + size_t(i) / 2] >> 4 : data[at + size_t(i) / 2] & 0xF));
            at += bytes + (bytes & 1);
        }
        // Once the last row is closed the image is complete, so data without an end mark are still
        // taken here.
        if (y >= height)
            return true;
    }
    return false;
}

// A mask whose bits do not form one run cannot be scaled; overlapping masks make no sense.
bool usableMask(uint32_t mask)
{
    if (!mask)
        return true;
    // A single run of ones plus 1 shares no bit with itself: 0xF0 shifts to 15, and 15 & 16 is 0.
    // The mask 0x50 shifts to 5, and 5 & 6 is 4, so it is refused.
    const uint32_t run = mask >> std::countr_zero(mask);
    return (run & (run + 1)) == 0;
}

} // namespace

std::unique_ptr<platform::Image> readBmp(const std::vector<uint8_t>& b)
{
    const size_t size = b.size();
    // These 54 bytes cover all the fixed header fields read below.
    if (size < fileHeaderSize + 40 || b[0] != 'B' || b[1] != 'M')
        return nullptr;
    const uint32_t pixelOffset = u32(b, 10);
    const uint32_t infoSize = u32(b, 14);
    if (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
        return nullptr;
    if (fileHeaderSize + infoSize > size)
        return nullptr;
    const auto width = int32_t(u32(b, 18));
    const auto signedHeight = int32_t(u32(b, 22));
    const uint16_t planes = u16(b, 26);
    const uint16_t bits = u16(b, 28);
    const uint32_t compression = u32(b, 30);
    const uint32_t colorsUsed = u32(b, 46);
    // The smallest 32-bit height is refused because its negation below would overflow.
    if (planes != 1 || width <= 0 || signedHeight == 0 || signedHeight == INT32_MIN)
        return nullptr;
    const bool topDown = signedHeight < 0;
    const int32_t height = topDown ? -signedHeight : signedHeight;
    // Checked before the decoder and the image allocate memory by these sizes.
    if (!platform::Image::sizeAllowed(width, height))
        return nullptr;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return nullptr;
    const bool bitfields = compression == biBitfields || compression == biAlphaBitfields;
    const bool runLengths = (compression == biRle8 && bits == 8) || (compression == biRle4 && bits == 4);
    if (compression != biRgb && !runLengths && !(bitfields && (bits == 16 || bits == 32)))
        return nullptr;
    if (runLengths && topDown) // run-length images are stored bottom row first only
        return nullptr;

    // Masks: in the longer headers, or right after a 40-byte one.
    size_t tableAt = fileHeaderSize + infoSize;
    Channel red, green, blue, alpha;
    if (bitfields)
    {
        // One offset serves both layouts: the longer headers hold their masks at the place where a
        // 40-byte header has just ended.
        size_t masksAt = fileHeaderSize + 40;
        const size_t maskCount = compression == biAlphaBitfields ? 4 : 3;
        if (infoSize == 40)
            tableAt += maskCount * 4;
        if (masksAt + maskCount * 4 > size || tableAt > size)
            return nullptr;
        // A header of 56 bytes or more has a fourth mask even when the compression names three;
        // the header length checked above covers it.
        const uint32_t masks[4] = {u32(b, masksAt), u32(b, masksAt + 4), u32(b, masksAt + 8),
                                   maskCount == 4 || infoSize >= 56 ? u32(b, masksAt + 12) : 0};
        for (uint32_t mask : masks)
            if (!usableMask(mask))
                return nullptr;
        if (!masks[0] && !masks[1] && !masks[2])
            return nullptr;
        red = Channel(masks[0]), green = Channel(masks[1]), blue = Channel(masks[2]), alpha = Channel(masks[3]);
    }
    else if (bits == 16)
        red = Channel(0x7C00), green = Channel(0x03E0), blue = Channel(0x001F);

    // Palette entries are blue, green, red, unused.
    std::vector<uint32_t> palette;
    if (bits <= 8)
    {
        const uint32_t maximum = 1u << bits;
        const uint32_t count = colorsUsed == 0 ? maximum : std::min(colorsUsed, maximum);
        // The palette must end before the pixels begin, not merely inside the file.
        if (tableAt + size_t(count) * 4 > size || tableAt + size_t(count) * 4 > pixelOffset)
            return nullptr;
        // An entry's low byte is blue, already the order of the output, so only the unused top
        // byte is replaced, by full alpha.
        for (uint32_t i = 0; i < count; ++i)
            palette.push_back(u32(b, tableAt + size_t(i) * 4) | 0xFF000000u);
    }

    // Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, which take 16
    // bytes.
    const uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
    // Run-length data have no length known in advance; the decoder checks them as it goes.
    if (pixelOffset < fileHeaderSize + infoSize || pixelOffset > size ||
        (!runLengths && stride * uint64_t(height) > uint64_t(size - pixelOffset)))
        return nullptr;
    std::vector<uint8_t> indexes;
    if (runLengths && !decodeRunLengths(&b[pixelOffset], size - pixelOffset, bits, width, height, indexes))
        return nullptr;

    std::unique_ptr<platform::Image> image =
        platform::Image::create(width, height, platform::Image::Format::Alpha);
    if (!image)
        return nullptr;
    image->beginAccess();
    bool anyAlpha = false;
    for (int32_t row = 0; row < height; ++row)
    {
        const uint8_t* from = runLengths ? nullptr : &b[pixelOffset + size_t(stride) * size_t(row)];
        // In a file 10 rows high stored bottom up, file row 0 goes to image row 9.
        uint8_t* to = image->row(topDown ? row : height - 1 - row);
        for (int32_t x = 0; x < width; ++x)
        {
            uint32_t pixel = 0; // as blue, green, red, alpha bytes, low to high
            switch (bits)
            {
            case 1:
            case 4:
            case 8:
            {
                if (runLengths)
                {
                    const uint8_t index = indexes[size_t(row) * size_t(width) + size_t(x)];
                    // A palette may be shorter than the depth allows; an index beyond it becomes
                    // opaque black.
                    pixel = index < palette.size() ? palette[index] : 0xFF000000u;
                    break;
                }
                const uint32_t bitPosition = uint32_t(x) * bits;
                // The leftmost pixel sits in the highest bits: at 4 bits a pixel, x = 3 starts at
                // bit 12, which is byte 1 with shift 0, its low half.
                const uint32_t index = (from[bitPosition / 8] >> (8 - bits - bitPosition % 8)) & ((1u << bits) - 1);
                pixel = index < palette.size() ? palette[index] : 0xFF000000u;
                break;
            }
            case 24:
                pixel = from[x * 3] | from[x * 3 + 1] << 8 | from[x * 3 + 2] << 16 | 0xFF000000u;
                break;
            case 16:
            case 32:
            {
                const uint32_t raw = bits == 16 ? u16(b, size_t(from - b.data()) + size_t(x) * 2)
                                                : u32(b, size_t(from - b.data()) + size_t(x) * 4);
                if (bits == 32 && !bitfields)
                {
                    // The fourth byte is kept for now; whether it means alpha is known only after
                    // the last pixel.
                    pixel = raw;
                    anyAlpha = anyAlpha || (raw >> 24) != 0;
                }
                else
                    pixel = uint32_t(blue.read(raw)) | uint32_t(green.read(raw)) << 8 |
                            uint32_t(red.read(raw)) << 16 | uint32_t(alpha.mask ? alpha.read(raw) : 255) << 24;
                break;
            }
            }
            to[x * 4] = uint8_t(pixel);
            to[x * 4 + 1] = uint8_t(pixel >> 8);
            to[x * 4 + 2] = uint8_t(pixel >> 16);
            to[x * 4 + 3] = uint8_t(pixel >> 24);
        }
    }
    // An uncompressed 32-bit file whose fourth bytes are all 0 has no alpha: it is opaque.
    if (bits == 32 && !bitfields && !anyAlpha)
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                image->row(y)[x * 4 + 3] = 255;
    image->endAccess();
    return image;
}

std::unique_ptr<platform::Image> readBmpFile(const File& file)
{
    if (!file.exists())
        return nullptr;
    std::ifstream stream(file.path(), std::ios::binary);
    if (!stream)
        return nullptr;
    stream.seekg(0, std::ios::end);
    const std::streamoff length = stream.tellg();
    // The largest image allowed, its headers and a full palette.
    const std::streamoff limit = std::streamoff(platform::Image::maximumPixels) * 4 + 4096;
    // Refused before the buffer is allocated. A failed position query answers -1 and ends here
    // too.
    if (length <= 0 || length > limit)
        return nullptr;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    stream.seekg(0);
    // A file that yields fewer bytes than its measured length makes the read fail.
    if (!stream.read(reinterpret_cast<char*>(bytes.data()), length))
        return nullptr;
    return readBmp(bytes);
}

} // namespace zevo

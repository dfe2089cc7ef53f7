/*
 * Loads PNG and BMP files through Bitmap and compares the stored pixels with known ones, then
 * damages copies of such files and checks that each is refused with the right error and log lines.
 * The seeds and their expected pixels come from images(); loadedPixels and premultipliedAll bring
 * both sides to the same byte order and the same form of alpha before they are compared. The tests
 * of broken files read a seed, change its bytes in memory, write them to a test folder and load
 * the result. The log capture has to exist before the load whose lines it checks.
 */
#include "editor/Bitmap.h"
#include "editor/BmpReader.h"
#include "editor/PngReader.h"
#include "foundation/File.h"
#include "tests/editor/ImageFilesTest.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace
{

using namespace zevo;
using namespace zevo::test;

// Without the images this records a failure and returns an empty set, so callers always get a
// valid reference. ADD_FAILURE does not end the test; each caller asserts on what it looks up.
const TestImages& images()
{
    const TestImages* made = TestImages::get();
    if (!made)
        ADD_FAILURE() << "the test images could not be made: python3 and tests/editor/make_test_images.py "
                         "are needed";
    static const TestImages none;
    return made ? *made : none;
}

// The image's pixels as red, green, blue, alpha, top row first, as the loader stored them.
std::vector<uint8_t> loadedPixels(const platform::Image& image)
{
    std::vector<uint8_t> pixels;
    image.beginAccess();
    for (int32_t y = 0; y < image.height(); ++y)
        for (int32_t x = 0; x < image.width(); ++x)
        {
            // A stored pixel is blue, green, red, alpha in memory, so indices 2, 1, 0, 3 give the
            // order of the expected data.
            const uint8_t* p = image.row(y) + x * 4;
            pixels.insert(pixels.end(), {p[2], p[1], p[0], p[3]});
        }
    return pixels;
}

// Takes its own copy, so the file's expected pixels stay unchanged for other tests. The alpha
// bytes are kept; only the three colours before each are scaled.
std::vector<uint8_t> premultipliedAll(std::vector<uint8_t> pixels)
{
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        const uint8_t alpha = pixels[i + 3];
        for (size_t c = 0; c < 3; ++c)
            pixels[i + c] = alpha == 0 ? 0 : premultiplied(pixels[i + c], alpha);
    }
    return pixels;
}

TEST(ImageFiles, EveryLayoutLoadsToItsPixels)
{
    // An empty set would let the loop below pass without checking a single file.
    ASSERT_FALSE(images().all().empty());
    for (const TestImage& file : images().all())
    {
        SCOPED_TRACE(file.path);
        Bitmap bitmap;
        ASSERT_TRUE(bitmap.loadFile(File(file.path)).isSuccess());
        ASSERT_TRUE(bitmap.isValid());
        EXPECT_EQ(bitmap.getImageRect(), Rect(0, 0, file.width, file.height));
        // PNG pixels are premultiplied; BMP pixels stay as the file has them.
        const std::vector<uint8_t> expected = file.format == "png" ? premultipliedAll(file.expected) : file.expected;
        EXPECT_EQ(loadedPixels(*bitmap.getHandle()), expected);
    }
}

TEST(ImageFiles, PremultiplicationOfSinglePixels)
{
    const TestImage* vectors = images().find("vectors.png");
    ASSERT_TRUE(vectors);
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.loadFile(File(vectors->path)).isSuccess());
    const platform::Image& image = *bitmap.getHandle();
    image.beginAccess();
    const uint8_t* p = image.row(0);
    // Sixteen bytes are the first four pixels. The last one shows that alpha 1 survives although
    // its colours have gone to 0.
    EXPECT_EQ(std::vector<uint8_t>(p, p + 16), (std::vector<uint8_t>{
                                                   25, 50, 100, 128, // (200, 100, 50) at 128: blue first
                                                   0, 0, 0, 0,       // transparent: all zero
                                                   254, 254, 254, 255, // 255 on 255 gives 254
                                                   0, 0, 0, 1,
                                               }));
}

// PixelsData hands out rows bottom up, while the expected data start at the top. The image is one
// pixel wide, so each row is four bytes: the first four of the buffer are the bottom row and the
// last four the top one.
TEST(ImageFiles, TheTopRowIsTheLastRowOfTheSection)
{
    const TestImage* file = images().find("rgba8-1x9.png");
    ASSERT_TRUE(file);
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.loadFile(File(file->path)).isSuccess());
    const Bitmap::PixelsData pixels(bitmap, bitmap.getImageRect());
    ASSERT_EQ(pixels.getRowCount(), 9);
    const std::vector<uint8_t>& section = pixels.getBuffer();
    const std::vector<uint8_t> top = premultipliedAll({file->expected.begin(), file->expected.begin() + 4});
    const std::vector<uint8_t> bottom = premultipliedAll({file->expected.end() - 4, file->expected.end()});
    EXPECT_EQ(std::vector<uint8_t>(section.end() - 4, section.end()),
              (std::vector<uint8_t>{top[2], top[1], top[0], top[3]}));
    EXPECT_EQ(std::vector<uint8_t>(section.begin(), section.begin() + 4),
              (std::vector<uint8_t>{bottom[2], bottom[1], bottom[0], bottom[3]}));
}

// ImageMagick as a second encoder, and as the reference for what its files hold.
TEST(ImageFiles, FilesOfImageMagickLoadAsItReadsThem)
{
    const std::string convert = "/usr/bin/convert";
    if (!std::filesystem::exists(convert))
        GTEST_SKIP() << "ImageMagick is not installed (/usr/bin/convert)";
    const TestImage* source = images().find("rgba8-64x3.png");
    const TestImage* opaque = images().find("rgb8.png");
    ASSERT_TRUE(source && opaque);
    // The target's prefix picks the encoder and pixel layout; sixteenBits tells how many bytes a
    // channel takes in the raw dump.
    struct Case
    {
        const TestImage* from;
        std::string options;
        std::string target;
        bool sixteenBits;
    };
    const Case cases[] = {
        {opaque, "", "PNG24:", false},
        {source, "", "PNG32:", false},
        {source, "-interlace PNG", "PNG32:", false},
        {opaque, "-depth 16", "PNG48:", true},
        {source, "-depth 16 -interlace PNG", "PNG64:", true},
        {opaque, "-colors 16", "PNG8:", false},
        {opaque, "-colorspace Gray -depth 4", "PNG:", false},
        {opaque, "", "BMP3:", false},
        {opaque, "-type Palette", "BMP3:", false},
        {source, "", "BMP:", false},
    };
    TestFolder folder;
    int32_t n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target + " " + c.options);
        const std::string made = folder.str() + "/im" + std::to_string(n++) +
                                 (c.target.starts_with("BMP") ? ".bmp" : ".png");
        const std::string raw = made + ".raw";
        ASSERT_EQ(std::system((convert + " '" + c.from->path + "' " + c.options + " " + c.target + "'" + made +
                               "' 2>/dev/null")
                                  .c_str()),
                  0);
        // The expected pixels are read back from the file just made, not from its source, so
        // options that lose colours, such as 16 colours or grey, do not disturb the comparison.
        // The explicit depth fixes the size of a raw channel whatever the file uses.
        ASSERT_EQ(std::system((convert + " '" + made + "' -depth " + (c.sixteenBits ? "16" : "8") + " rgba:'" +
                               raw + "'")
                                  .c_str()),
                  0);
        std::vector<uint8_t> expected = readBytes(raw);
        if (c.sixteenBits) // the loader keeps each 16-bit channel's high byte
        {
            std::vector<uint8_t> high;
            // Each raw channel is two bytes, low byte first: 0x34 0x12 stands for 0x1234 and
            // leaves 0x12.
            for (size_t i = 0; i < expected.size(); i += 2)
                high.push_back(expected[i + 1]);
            expected = high;
        }
        Bitmap bitmap;
        ASSERT_TRUE(bitmap.loadFile(File(made)).isSuccess());
        // This follows the cut to high bytes because premultipliedAll expects four single-byte
        // channels to a pixel.
        if (c.target.starts_with("PNG")) // BMP pixels stay as the file has them
            expected = premultipliedAll(expected);
        EXPECT_EQ(loadedPixels(*bitmap.getHandle()), expected);
    }
}

struct Broken
{
    const char* what;
    const char* seed;
    std::function<void(std::vector<uint8_t>&)> change;
    // The BMP table leaves this null and compares with a fixed text. A PNG case has to set it, as
    // a std::string is built from it.
    const char* line = nullptr; // the PNG reader's log line
};

std::vector<uint8_t> changedPng(const std::string& seed, const std::function<void(std::vector<uint8_t>&)>& change)
{
    // The seed must exist, since the lookup is dereferenced unchecked. Only the bytes in memory
    // are changed, not the seed file.
    std::vector<uint8_t> bytes = readBytes(images().find(seed)->path);
    change(bytes);
    return bytes;
}

// The header's width and height, with a valid CRC.
std::function<void(std::vector<uint8_t>&)> header(uint32_t width, uint32_t height)
{
    // Captures by value because the function runs long after header has returned. Chunk data begin
    // 8 bytes in, after length and type, so the width is at 8 and the height at 12.
    return [=](std::vector<uint8_t>& file)
    {
        const PngChunk ihdr = pngChunks(file).front();
        putBigEndian(file, ihdr.start + 8, width);
        putBigEndian(file, ihdr.start + 12, height);
        fixCrc(file, ihdr);
    };
}

// Expected for all damage past the signature, be it in the header, the size, a checksum or the
// data, so the wording says nothing about the cause.
const char* const decodeLine = "  PNG::failed to install error handler";

TEST(ImageFiles, BrokenFilesAreRefusedWithTheReadersLines)
{
    // The minimum keeps a resize from growing a file that is already shorter.
    auto truncatedTo = [](size_t size) { return [=](std::vector<uint8_t>& f) { f.resize(std::min(size, f.size())); }; };
    // Finds the first IDAT chunk, or an empty one if the file has none.
    auto idat = [](std::vector<uint8_t>& f)
    {
        for (const PngChunk& c : pngChunks(f))
            if (c.type == "IDAT")
                return c;
        return PngChunk{};
    };
    // The first three cases mark the border between the two stages: 0 or 3 bytes fail while the
    // signature is read, whereas all 8 get past it and fail in decoding. Cutting 12 bytes removes
    // the whole end chunk, which is a length, a type and a CRC without data.
    const Broken cases[] = {
        {"an empty file", "rgba8-split.png", truncatedTo(0), "  PNG::signature read error"},
        {"three bytes", "rgba8-split.png", truncatedTo(3), "  PNG::signature read error"},
        {"the signature alone", "rgba8-split.png", truncatedTo(8), decodeLine},
        {"cut in the header", "rgba8-split.png", truncatedTo(20), decodeLine},
        {"cut in the image data", "rgba8-split.png",
         [&](std::vector<uint8_t>& f) { f.resize(idat(f).start + 30); }, decodeLine},
        {"without its end chunk", "rgba8-split.png", [](std::vector<uint8_t>& f) { f.resize(f.size() - 12); },
         decodeLine},
        {"image data that does not inflate", "rgba8-split.png",
         [&](std::vector<uint8_t>& f)
         {
             const PngChunk c = idat(f);
             // Offset 10 skips the chunk's length and type and the two bytes of the zlib header,
             // so the compressed data themselves are hit. With the CRC renewed, the checksum
             // cannot be what refuses the file.
             for (size_t i = 0; i < 8; ++i)
                 f[c.start + 10 + i] ^= 0x5A;
             fixCrc(f, c);
         },
         decodeLine},
        {"a wrong CRC on the image data", "rgba8-split.png",
         [&](std::vector<uint8_t>& f) { f[idat(f).start + 8 + idat(f).length] ^= 1; }, decodeLine},
        {"an unknown colour type", "rgba8-split.png",
         [](std::vector<uint8_t>& f)
         {
             const PngChunk ihdr = pngChunks(f).front();
             // The colour type follows width, height and bit depth, 4 + 4 + 1 = 9 bytes into the
             // header's data. PNG defines no type 5.
             f[ihdr.start + 8 + 9] = 5;
             fixCrc(f, ihdr);
         },
         decodeLine},
        {"width 0", "rgba8-split.png", header(0, 20), decodeLine},
        {"height 0", "rgba8-split.png", header(20, 0), decodeLine},
        {"wider than the limit", "rgba8-split.png", header(16385, 1), decodeLine},
        {"more pixels than the limit", "rgba8-split.png", header(16384, 16384), decodeLine},
        {"a width beyond 31 bits", "rgba8-split.png", header(0x80000000u, 1), decodeLine},
        {"another signature", "rgba8-split.png", [](std::vector<uint8_t>& f) { f[1] = 'Q'; },
         "  PNG::signature mismatch"},
    };
    TestFolder folder;
    for (const Broken& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = folder.str() + "/broken.png";
        writeBytes(path, changedPng(c.seed, c.change));
        // A new capture in each round holds the lines of this load alone, so exactly one line is
        // expected.
        LogCapture log(0);
        Bitmap bitmap;
        const Error error = bitmap.loadFile(File(path));
        EXPECT_EQ(error.getCode(), "EIFL");
        EXPECT_EQ(error.getMessage(), "Failed to import file " + path);
        EXPECT_FALSE(bitmap.isValid());
        EXPECT_EQ(log.texts(), std::vector<std::string>{c.line});
    }
}

// Each case breaks one rule of the format. The seed's rows take 13 * 3 = 39 bytes, padded to 40,
// so a height of 16384 asks for far more than the file has. Planes and bits are two-byte fields,
// hence the extra argument 2 at 26 and 28. The first colour mask lies at 14 + 40 = 54, and 0xF00F
// has a gap between its bits.
TEST(ImageFiles, BrokenBmpFilesAreRefused)
{
    // Offsets in a file with the 40-byte header: width 18, height 22, bits 28, compression 30, colours 46.
    const Broken cases[] = {
        {"cut in the pixels", "bgr24-13x4.bmp", [](std::vector<uint8_t>& f) { f.resize(f.size() - 1); }},
        {"cut in the header", "bgr24-13x4.bmp", [](std::vector<uint8_t>& f) { f.resize(40); }},
        {"pixels beyond the end", "bgr24-13x4.bmp", [](std::vector<uint8_t>& f) { putLittleEndian(f, 10, 4000); }},
        {"pixels inside the header", "bgr24-13x4.bmp", [](std::vector<uint8_t>& f) { putLittleEndian(f, 10, 20); }},
        {"width 0", "bgr24-13x4.bmp", [](std::vector<uint8_t>& f) { putLittleEndian(f, 18, 0); }},
        {"a negative width", "bgr24-13x4.bmp", [](std::vector<uint8_t>& f) { putLittleEndian(f, 18, uint32_t(-5)); }},
        {"height 0", "bgr24-13x4.bmp", [](std::vector<uint8_t>& f) { putLittleEndian(f, 22, 0); }},
        {"the smallest height", "bgr24-13x4.bmp", [](std::vector<uint8_t>& f) { putLittleEndian(f, 22, 0x80000000u); }},
        {"wider than the limit", "bgr24-13x4.bmp", [](std::vector<uint8_t>& f) { putLittleEndian(f, 18, 16385); }},
        {"more pixels than the rows hold", "bgr24-13x4.bmp",
         [](std::vector<uint8_t>& f) { putLittleEndian(f, 22, 16384); }},
        {"7 bits a pixel", "bgr24-13x4.bmp", [](std::vector<uint8_t>& f) { putLittleEndian(f, 28, 7, 2); }},
        {"run-length compression", "palette8-256.bmp", [](std::vector<uint8_t>& f) { putLittleEndian(f, 30, 1); }},
        {"bit fields on 24 bits", "bgr24-13x4.bmp", [](std::vector<uint8_t>& f) { putLittleEndian(f, 30, 3); }},
        {"a palette beyond the pixels", "palette8-37.bmp", [](std::vector<uint8_t>& f) { putLittleEndian(f, 46, 200); }},
        {"a core header", "bgr24-13x4.bmp", [](std::vector<uint8_t>& f) { putLittleEndian(f, 14, 12); }},
        {"two planes", "bgr24-13x4.bmp", [](std::vector<uint8_t>& f) { putLittleEndian(f, 26, 2, 2); }},
        {"scattered mask bits", "rgb565.bmp", [](std::vector<uint8_t>& f) { putLittleEndian(f, 54, 0xF00F); }},
        {"run-length data without their end", "rle8.bmp", [](std::vector<uint8_t>& f) { f.resize(f.size() - 4); }},
        {"a stored stretch beyond the data", "rle4.bmp",
         [](std::vector<uint8_t>& f)
         {
             // The new tail is an escape byte 0 and a count of 200 literal pixels. At four bits
             // each they need 100 bytes, but only one follows.
             f.resize(f.size() - 8);
             f.insert(f.end(), {0, 200, 0x12});
         }},
        {"run-length coding upside down", "rle8.bmp",
         [](std::vector<uint8_t>& f) { putLittleEndian(f, 22, uint32_t(-4)); }},
    };
    TestFolder folder;
    for (const Broken& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = readBytes(images().find(c.seed)->path);
        c.change(bytes);
        // Asks the BMP reader directly too, as the log cannot tell its refusal from a success.
        EXPECT_FALSE(readBmp(bytes));
        const std::string path = folder.str() + "/broken.bmp";
        writeBytes(path, bytes);
        LogCapture log(0);
        Bitmap bitmap;
        EXPECT_EQ(bitmap.loadFile(File(path)).getCode(), "EIFL");
        // The PNG reader is tried first and logs its mismatch; the BMP reader adds no line of its
        // own.
        EXPECT_EQ(log.texts(), std::vector<std::string>{"  PNG::signature mismatch"});
    }
}

TEST(ImageFiles, ABmpFileLoadsAfterThePngReaderRefusedIt)
{
    LogCapture log(0);
    Bitmap bitmap;
    // The load succeeds even though the PNG reader has logged a mismatch, so that line alone is no
    // sign of failure.
    EXPECT_EQ(bitmap.loadFile(File(images().find("bgr24-13x4.bmp")->path)).getCode(), "EAOK");
    EXPECT_EQ(log.texts(), std::vector<std::string>{"  PNG::signature mismatch"});
}

TEST(ImageFiles, AMissingFileFailsQuietly)
{
    LogCapture log(0);
    Bitmap bitmap;
    EXPECT_EQ(bitmap.loadFile(File(images().folder() + "/missing.png")).getCode(), "EIFL");
    // Unlike an empty file, which logs a signature read error, a missing one leaves no line at
    // all.
    EXPECT_TRUE(log.texts().empty());
}

TEST(ImageFiles, AFailedLoadKeepsTheImageItHad)
{
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.loadFile(File(images().find("rgb8.png")->path)).isSuccess());
    const platform::Image* before = bitmap.getHandle();
    // A frame smaller than the 11 by 6 image, so that a reset to the full size would show below.
    bitmap.setFrameRect(Rect(0, 0, 3, 3));
    TestFolder folder;
    // The signature and header chunk take 8 + 25 = 33 bytes, so a cut at 60 leaves them whole and
    // the load fails later, in decoding.
    writeBytes(folder.str() + "/cut.png", changedPng("rgba8-split.png", [](std::vector<uint8_t>& f) { f.resize(60); }));
    EXPECT_FALSE(bitmap.loadFile(File(folder.str() + "/cut.png")).isSuccess());
    // Comparing the pointers shows that the old image object itself is kept, not replaced by an
    // equal one.
    EXPECT_EQ(bitmap.getHandle(), before);
    EXPECT_EQ(bitmap.getImageRect(), Rect(0, 0, 11, 6));
    EXPECT_EQ(bitmap.getFrameRect(), Rect(0, 0, 3, 3));
}

TEST(ImageFiles, ABitmapMadeFromAFileLogsAFailedLoad)
{
    LogCapture log(1);
    // A constructor returns no error, so failure shows only in isValid() and in the log.
    const Bitmap missing(File(images().folder() + "/missing.png"));
    EXPECT_FALSE(missing.isValid());
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Bitmap::loadFile"});

    const Bitmap loaded(File(images().find("rgba8-64x3.png")->path));
    EXPECT_EQ(loaded.getFrameRect(), Rect(0, 0, 64, 3));
    // Still the one line from the failed load: the successful one added nothing.
    EXPECT_EQ(log.texts().size(), 1u);
}

} // namespace

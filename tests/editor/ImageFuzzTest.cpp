// A bounded fuzz loop over both image readers: files of every layout, changed at random (bytes flipped,
// chunks resized, headers rewritten, files cut), must load or fail cleanly, never crash or read out of
// bounds (the test suite runs under AddressSanitizer). ZEVO_FUZZ_ITERATIONS sets the number of files per
// seed for longer runs.

#include "editor/Bitmap.h"
#include "editor/BmpReader.h"
#include "foundation/File.h"
#include "tests/editor/ImageFilesTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace
{

using namespace zevo;
using namespace zevo::test;

int32_t iterations()
{
    const char* text = std::getenv("ZEVO_FUZZ_ITERATIONS");
    return text ? std::max(1, std::atoi(text)) : 40;
}

void expectSane(const Bitmap& bitmap)
{
    if (!bitmap.isValid())
        return;
    const platform::Image& image = *bitmap.getHandle();
    ASSERT_TRUE(platform::Image::sizeAllowed(image.width(), image.height()));
    EXPECT_EQ(bitmap.getImageRect(), Rect(0, 0, image.width(), image.height()));
    // Every pixel can be read.
    const Bitmap::PixelsData pixels(bitmap, bitmap.getImageRect());
    uint32_t sum = 0;
    for (uint8_t byte : pixels.getBuffer())
        sum += byte;
    (void)sum;
}

// PNG changes that keep the chunk structure readable, so the decoder gets past the checksums.
void mutatePng(std::vector<uint8_t>& file, std::mt19937& random)
{
    std::vector<PngChunk> chunks = pngChunks(file);
    if (chunks.empty())
        return;
    const PngChunk chunk = chunks[random() % chunks.size()];
    switch (random() % 6)
    {
    case 0: // flip bytes in a chunk's data, checksum fixed
    case 1:
        for (uint32_t n = 1 + random() % 4; n > 0 && chunk.length > 0; --n)
            file[chunk.start + 8 + random() % chunk.length] ^= uint8_t(1 + random() % 255);
        fixCrc(file, chunk);
        break;
    case 2: // a header field set to an edge value
    {
        const PngChunk ihdr = chunks.front();
        static const uint32_t values[] = {0, 1, 2, 7, 16, 255, 16383, 16384, 16385, 0x7FFFFFFF, 0xFFFFFFFF};
        const size_t field = random() % 9;
        if (field < 2)
            putBigEndian(file, ihdr.start + 8 + field * 4, values[random() % std::size(values)]);
        else
            file[ihdr.start + 8 + 8 + (field - 2) % 5] = uint8_t(values[random() % std::size(values)]);
        fixCrc(file, ihdr);
        break;
    }
    case 3: // a chunk's length field changed
        putBigEndian(file, chunk.start, uint32_t(random() % (chunk.length * 2 + 16)));
        break;
    case 4: // cut anywhere
        file.resize(random() % file.size());
        break;
    case 5: // any byte, checksums left wrong
        file[random() % file.size()] ^= uint8_t(1 + random() % 255);
        break;
    }
}

void mutateBmp(std::vector<uint8_t>& file, std::mt19937& random)
{
    switch (random() % 4)
    {
    case 0: // a header field set to an edge value
    {
        static const uint32_t values[] = {0, 1, 2, 3, 4, 8, 12, 16, 24, 32, 40, 108, 124, 255, 16385,
                                          0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
        static const size_t fields[] = {2, 10, 14, 18, 22, 26, 28, 30, 34, 46, 54, 58, 62, 66};
        const size_t at = fields[random() % std::size(fields)];
        if (at + 4 <= file.size())
            putLittleEndian(file, at, values[random() % std::size(values)],
                            at == 26 || at == 28 ? 2 : 4);
        break;
    }
    case 1: // bytes flipped in the headers or the palette
        for (uint32_t n = 1 + random() % 4; n > 0; --n)
            file[random() % std::min<size_t>(file.size(), 200)] ^= uint8_t(1 + random() % 255);
        break;
    case 2: // bytes flipped anywhere (run-length data among them)
        for (uint32_t n = 1 + random() % 8; n > 0; --n)
            file[random() % file.size()] ^= uint8_t(1 + random() % 255);
        break;
    case 3:
        file.resize(random() % file.size());
        break;
    }
}

TEST(ImageFuzz, ChangedFilesLoadOrFailCleanly)
{
    const TestImages* images = TestImages::get();
    ASSERT_TRUE(images) << "the test images could not be made: python3 is needed";
    std::mt19937 random(20240607);
    TestFolder folder;
    const std::string path = folder.str() + "/fuzz";
    const int32_t perSeed = iterations();
    int32_t loaded = 0, refused = 0;
    for (const TestImage& seed : images->all())
    {
        const std::vector<uint8_t> original = readBytes(seed.path);
        for (int32_t i = 0; i < perSeed; ++i)
        {
            std::vector<uint8_t> bytes = original;
            // One to three changes on top of each other.
            for (uint32_t n = 1 + random() % 3; n > 0 && !bytes.empty(); --n)
                seed.format == "png" ? mutatePng(bytes, random) : mutateBmp(bytes, random);
            writeBytes(path, bytes);
            Bitmap bitmap;
            const Error error = bitmap.loadFile(File(path));
            EXPECT_EQ(error.isSuccess(), bitmap.isValid());
            expectSane(bitmap);
            if (seed.format == "bmp")
            {
                Bitmap fromMemory;
                fromMemory.setImage(readBmp(bytes));
                expectSane(fromMemory);
            }
            (error.isSuccess() ? loaded : refused) += 1;
        }
    }
    // The changes reach past the first checks: some files still load, many are refused.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

} // namespace

/*
 * Runs a Python script once per program to fill a fresh folder with images, then turns the
 * script's manifest into a list of images with their expected pixels. Tests get that list through
 * TestImages::get() and must check it for null first. The PNG helpers split a file into chunks and
 * renew a checksum after a change. A chunk's offsets hold only until bytes before or inside it are
 * added or removed.
 */
#pragma once

// The PNG and BMP files of tests/editor/make_test_images.py, made once per test program in a fresh
// folder, and small helpers on file bytes.

#include "tests/support/TestFolder.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace zevo::test
{

struct TestImage
{
    std::string format; // "png" or "bmp"
    std::string path;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> expected; // red, green, blue, alpha, top row first, not premultiplied
};

inline std::vector<uint8_t> readBytes(const std::string& path)
{
    // A file that can't be opened gives an empty vector, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class TestImages
{
public:
    // Null when Python or the script is missing (the caller fails with the reason).
    static const TestImages* get()
    {
        // A failure is kept as well: later calls return the same null without running the script
        // again.
        static std::unique_ptr<TestImages> images = make();
        return images.get();
    }

    const std::vector<TestImage>& all() const { return images_; }
    const TestImage* find(const std::string& file) const
    {
        // The slash makes the whole name match: "a.png" finds ".../a.png" but not ".../ba.png".
        for (const TestImage& image : images_)
            if (image.path.ends_with("/" + file))
                return &image;
        return nullptr;
    }
    const std::string& folder() const { return folder_.str(); }

private:
    static std::unique_ptr<TestImages> make()
    {
        auto images = std::make_unique<TestImages>();
        const char* data = std::getenv("ZEVO_TEST_DATA");
        const std::string script = std::string(data ? data : "tests/data") + "/../editor/make_test_images.py";
        const std::string command = "python3 '" + script + "' '" + images->folder_.str() + "'";
        if (std::system(command.c_str()) != 0)
            return nullptr;
        std::ifstream manifest(images->folder_.str() + "/manifest.txt");
        for (std::string line; std::getline(manifest, line);)
        {
            std::istringstream fields(line);
            TestImage image;
            std::string file, expected;
            // Fields are split at white space, so file names in the manifest can't contain spaces.
            fields >> image.format >> file >> image.width >> image.height >> expected;
            image.path = images->folder_.str() + "/" + file;
            image.expected = readBytes(images->folder_.str() + "/" + expected);
            images->images_.push_back(std::move(image));
        }
        // A manifest that is absent or has no lines counts as a failure, like a failed script.
        return images->images_.empty() ? nullptr : std::move(images);
    }

public:
    TestImages() = default;

private:
    TestFolder folder_;
    std::vector<TestImage> images_;
};

// The CRC of PNG chunks.
inline uint32_t crc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        // The mask is all ones when the low bit is 1 and zero otherwise, so the polynomial is
        // applied without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The chunks of a PNG file: where each starts (its length field) and how long its data is.
struct PngChunk
{
    size_t start;
    uint32_t length;
    std::string type;
};

inline std::vector<PngChunk> pngChunks(const std::vector<uint8_t>& file)
{
    std::vector<PngChunk> chunks;
    // Chunks begin after the 8-byte signature; 12 bytes hold length, type and CRC. A first chunk
    // of length 13 starts at 8, the next at 33.
    for (size_t at = 8; at + 12 <= file.size();)
    {
        const uint32_t length = uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 |
                                uint32_t(file[at + 2]) << 8 | file[at + 3];
        // Summed in 64 bits so that a huge length can't wrap round; the chunks found before a bad
        // one are still returned.
        if (at + 12 + uint64_t(length) > file.size())
            break;
        chunks.push_back({at, length, std::string(file.begin() + long(at + 4), file.begin() + long(at + 8))});
        at += 12 + length;
    }
    return chunks;
}

// Writes a chunk's CRC for its present contents.
inline void fixCrc(std::vector<uint8_t>& file, const PngChunk& chunk)
{
    // The CRC covers the 4 type bytes and the data, but not the length field.
    const uint32_t crc = crc32(&file[chunk.start + 4], chunk.length + 4);
    const size_t at = chunk.start + 8 + chunk.length;
    file[at] = uint8_t(crc >> 24);
    file[at + 1] = uint8_t(crc >> 16);
    file[at + 2] = uint8_t(crc >> 8);
    file[at + 3] = uint8_t(crc);
}

inline void putBigEndian(std::vector<uint8_t>& file, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        file[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

inline void putLittleEndian(std::vector<uint8_t>& file, size_t at, uint32_t value, int bytes = 4)
{
    // With bytes = 2 only the low half is written: 16385 (0x4001) becomes 01 40.
    for (int i = 0; i < bytes; ++i)
        file[at + size_t(i)] = uint8_t(value >> (8 * i));
}

} // namespace zevo::test

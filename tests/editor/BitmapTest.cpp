#include "editor/Bitmap.h"
#include "foundation/Random.h"
#include "platform/Image.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace zevo;

// An image whose pixels are given as straight (red, green, blue, alpha) bytes, row by row.
std::unique_ptr<platform::Image> imageOf(int32_t width, int32_t height, const std::vector<uint32_t>& rgba)
{
    auto image = platform::Image::create(width, height, platform::Image::Format::Alpha);
    image->beginAccess();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            const uint32_t p = rgba[size_t(y * width + x)];
            uint8_t* to = image->row(y) + x * 4;
            to[0] = uint8_t(p >> 8), to[1] = uint8_t(p >> 16), to[2] = uint8_t(p >> 24), to[3] = uint8_t(p);
        }
    image->endAccess();
    return image;
}

std::vector<uint32_t> pixelsOf(const Bitmap& bitmap)
{
    std::vector<uint32_t> out;
    const platform::Image& image = *bitmap.getHandle();
    image.beginAccess();
    for (int32_t y = 0; y < image.height(); ++y)
        for (int32_t x = 0; x < image.width(); ++x)
        {
            const uint8_t* p = image.row(y) + x * 4;
            out.push_back(uint32_t(p[2]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 8 | p[3]);
        }
    return out;
}

TEST(Bitmap, FrameGeometry)
{
    struct Case
    {
        Rect image;
        Rect frame;
        int32_t count; // as set; 0: columns × rows
        int32_t columns, rows, frames;
        uint32_t index;
        Rect expected;
    };
    const Rect empty;
    const Case cases[] = {
        {Rect(0, 0, 120, 30), Rect(0, 0, 30, 30), 0, 4, 1, 4, 3, Rect(90, 0, 30, 30)},
        {Rect(0, 0, 120, 30), Rect(0, 0, 30, 30), 0, 4, 1, 4, 4, empty},
        {Rect(0, 0, 30, 120), Rect(0, 0, 30, 30), 3, 1, 4, 3, 2, Rect(0, 60, 30, 30)},
        {Rect(0, 0, 30, 120), Rect(0, 0, 30, 30), 3, 1, 4, 3, 3, empty}, // the image holds a fourth cell
        {Rect(0, 0, 60, 60), Rect(0, 0, 30, 30), 0, 2, 2, 4, 3, Rect(30, 30, 30, 30)}, // row by row
        {Rect(0, 0, 150, 30), Rect(0, 0, 30, 30), 5, 5, 1, 5, 2, Rect(60, 0, 30, 30)},
        {Rect(0, 0, 100, 30), Rect(0, 0, 30, 30), 0, 3, 1, 3, 2, Rect(60, 0, 30, 30)}, // a partial cell is none
        // An image that did not load, with a frame count from the skin: every frame is empty.
        {empty, Rect(0, 0, 30, 30), 5, 0, 0, 5, 0, empty},
        {Rect(0, 0, 20, 30), Rect(0, 0, 30, 30), 2, 0, 1, 2, 1, empty}, // frame wider than the image
        {Rect(0, 0, 120, 30), empty, 4, 0, 0, 4, 1, empty},            // a frame without width
    };
    for (const Case& c : cases)
    {
        Bitmap bitmap(c.image);
        bitmap.setFrameRect(c.frame);
        bitmap.setFrameCount(c.count);
        EXPECT_EQ(bitmap.getColumns(), c.columns);
        EXPECT_EQ(bitmap.getRows(), c.rows);
        EXPECT_EQ(bitmap.getFrameCount(), c.frames);
        EXPECT_EQ(bitmap.getFrame(c.index), c.expected) << "frame " << c.index;
    }
}

TEST(Bitmap, DefaultsAndReset)
{
    Bitmap bitmap(imageOf(1, 1, {0xFF}), Rect(0, 0, 1, 1));
    EXPECT_TRUE(bitmap.isValid());
    EXPECT_TRUE(bitmap.getUseAlpha());
    EXPECT_EQ(bitmap.getTransparency(), 1.0f);
    bitmap.setUseAlpha(false);
    bitmap.setFrameCount(7);
    bitmap.setTransparency(0.3f);
    bitmap.setFlicker(0.5f);
    bitmap.reset();
    EXPECT_FALSE(bitmap.isValid());
    EXPECT_TRUE(bitmap.getUseAlpha());
    EXPECT_EQ(bitmap.getTransparency(), 1.0f);
    EXPECT_EQ(bitmap.getFlicker(), 0.0f);
    EXPECT_EQ(Bitmap(40, 20).getFrameRect(), Rect(0, 0, 40, 20));
}

TEST(Bitmap, FlickerTakesARandomShareOfTheTransparency)
{
    Bitmap bitmap;
    bitmap.setTransparency(0.75f);
    EXPECT_EQ(bitmap.getFlickeredTransparency(), 0.75f);
    bitmap.setFlicker(0.5f);
    randomSeed(3);
    for (int i = 0; i < 100; ++i)
    {
        const float t = bitmap.getFlickeredTransparency();
        EXPECT_LE(t, 0.75f);
        EXPECT_GT(t, 0.25f);
    }
}

TEST(Bitmap, HitTestReadsAlphaOfTheFirstFrame)
{
    // Two frames of 2 × 1: alpha 0, 128 | 127, 255.
    Bitmap bitmap(imageOf(4, 1, {0x00000000, 0x80808080, 0x7F7F7F7F, 0xFFFFFFFF}), Rect(0, 0, 4, 1));
    bitmap.setFrameRect(Rect(0, 0, 2, 1));
    EXPECT_FALSE(bitmap.isOpaqueAt(Point(0, 0)));
    EXPECT_TRUE(bitmap.isOpaqueAt(Point(1, 0)));  // 128 is 0.502
    EXPECT_FALSE(bitmap.isOpaqueAt(Point(2, 0))); // the next frame's pixel is not this frame's
    EXPECT_FALSE(bitmap.isOpaqueAt(Point(0, 1))); // below the rows
    EXPECT_FALSE(bitmap.isOpaqueAt(Point(-1, 0)));

    Bitmap single(imageOf(1, 1, {0x7F7F7F7F}), Rect(0, 0, 1, 1));
    EXPECT_FALSE(single.isOpaqueAt(Point(0, 0))); // 127 is 0.498
    Bitmap unloaded(Rect(0, 0, 10, 10));
    EXPECT_TRUE(unloaded.isOpaqueAt(Point(3, 3))); // nothing to read: the whole area hits

    // A reload in place gives hit tests the new pixels.
    bitmap.setImage(imageOf(4, 1, {0xFFFFFFFF, 0x0, 0x0, 0x0}));
    EXPECT_TRUE(bitmap.isOpaqueAt(Point(0, 0)));
    EXPECT_FALSE(bitmap.isOpaqueAt(Point(1, 0)));
}

TEST(Bitmap, PixelsDataAddressesRowsBottomUp)
{
    Bitmap bitmap(imageOf(2, 3, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06}), Rect(0, 0, 2, 3));
    // The frame's rows 1 and 2; x within the frame.
    Bitmap::PixelsData pixels(bitmap, Rect(Point(0, 1), Point(2, 3)));
    EXPECT_EQ(pixels.getRegion(), Rect(Point(0, 1), Point(2, 3)));
    EXPECT_EQ(pixels.getRowCount(), 2);
    EXPECT_EQ(pixels.getPixel(Point(0, 1)).getAlpha(), 3 * 0.003921569f);
    EXPECT_EQ(pixels.getPixel(Point(1, 2)).getAlpha(), 6 * 0.003921569f);
    EXPECT_EQ(pixels.getBuffer()[3], 0x05); // the bottom row comes first
    for (const Point p : {Point(0, 0), Point(2, 1), Point(0, 3), Point(-1, 2), Point(1, -4)})
        EXPECT_EQ(pixels.getPixel(p), Color()) << p.x << "," << p.y;

    pixels.setPixel(Point(1, 1), Color(1.0f, 0.5f, 0.0f, 1.0f));
    pixels.setPixel(Point(5, 1), Color::white); // outside: nothing
    pixels.writeBack(bitmap);
    EXPECT_EQ(pixelsOf(bitmap), (std::vector<uint32_t>{0x01, 0x02, 0x03, 0xFF8000FF, 0x05, 0x06}));

    // Rows beyond the image are not held.
    const Bitmap::PixelsData tail(bitmap, Rect(Point(0, 2), Point(2, 10)));
    EXPECT_EQ(tail.getRowCount(), 1);
    EXPECT_EQ(tail.getRegion().bottom, 3);
    const Bitmap::PixelsData none(Bitmap(Rect(0, 0, 5, 5)), Rect(0, 0, 5, 5));
    EXPECT_TRUE(none.getBuffer().empty());
}

TEST(Bitmap, MirrorAndTint)
{
    const std::vector<uint32_t> start{0x10203040, 0x50607080, 0x90A0B0C0, 0xD0E0F0FF};
    struct Case
    {
        int32_t flags;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {1, {0x50607080, 0x10203040, 0xD0E0F0FF, 0x90A0B0C0}},
        {2, {0x90A0B0C0, 0xD0E0F0FF, 0x10203040, 0x50607080}},
        {3, {0xD0E0F0FF, 0x90A0B0C0, 0x50607080, 0x10203040}},
        {0, start},
    };
    for (const Case& c : cases)
    {
        Bitmap bitmap(imageOf(2, 2, start), Rect(0, 0, 2, 2));
        bitmap.mirror(c.flags);
        EXPECT_EQ(pixelsOf(bitmap), c.expected) << c.flags;
    }

    // Red, green and blue gain the colour times the amount, clamped; alpha stays.
    Bitmap bitmap(imageOf(2, 1, {0x10203040, 0xF0F0F0FF}), Rect(0, 0, 2, 1));
    bitmap.tint(Color(1.0f, 0.5f, 0.0f, 1.0f), 0.25f);
    EXPECT_EQ(pixelsOf(bitmap), (std::vector<uint32_t>{0x50403040, 0xFFFFF0FF}));
}

TEST(Bitmap, BlurAveragesTheNeighbourhoodInTheImage)
{
    // One white pixel in the middle of 9 × 9 transparent ones.
    std::vector<uint32_t> dot(81, 0);
    dot[40] = 0xFFFFFFFF;
    Bitmap unchanged(imageOf(9, 9, dot), Rect(0, 0, 9, 9));
    unchanged.blur(2.0f); // n = round(2 / 6) = 0
    EXPECT_EQ(pixelsOf(unchanged), dot);
    Bitmap half(imageOf(9, 9, dot), Rect(0, 0, 9, 9));
    half.blur(3.0f); // 0.5 rounds to the even 0
    EXPECT_EQ(pixelsOf(half), dot);

    Bitmap blurred(imageOf(9, 9, dot), Rect(0, 0, 9, 9));
    blurred.blur(16.0f); // n = 3: 7 × 7
    const std::vector<uint32_t> result = pixelsOf(blurred);
    const uint32_t share = 5; // 255 / 49 = 5.2
    EXPECT_EQ(result[40], share * 0x01010101u);
    EXPECT_EQ(result[4 * 9 + 3], share * 0x01010101u); // one to the left: still a full 7 × 7
    EXPECT_EQ(result[4 * 9 + 0], 0u);                   // four to the left
    // Near the edge fewer pixels are averaged: 5 × 7 (255 / 35 = 7.3) and 5 × 5 (10.2).
    EXPECT_EQ(result[4 * 9 + 1], 7u * 0x01010101u);
    EXPECT_EQ(result[1 * 9 + 1], 10u * 0x01010101u);

    // At a corner only the pixels inside the image count: 16 of them here.
    std::vector<uint32_t> corner(81, 0);
    corner[0] = 0xFFFFFFFF;
    Bitmap edge(imageOf(9, 9, corner), Rect(0, 0, 9, 9));
    edge.blur(16.0f);
    EXPECT_EQ(pixelsOf(edge)[0], 16u * 0x01010101u); // 255 / 16 = 15.9
}

} // namespace

/*
 * Checks text conversion, image size limits and drawing, with results read straight from bytes.
 * The drawing test makes a memory context, draws into it and inspects the pixels of the image
 * behind it, calling beginAccess before it reads rows. A context without a surface must accept the
 * same kind of calls and still keep its clip.
 */
#include "platform/DrawContext.h"
#include "platform/Image.h"
#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

namespace
{

using namespace zevo::platform;

TEST(TextEncoding, CodePage1252BecomesUtf8)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::string utf8;
    };
    // Text that is not valid UTF-8 as a whole is converted byte by byte: \xC2 before "A" lacks its
    // continuation byte, so it becomes U+00C2, or C3 82. The split literals stop a hex escape from
    // swallowing the digit or letter after it.
    const Case cases[] = {
        {"ASCII", "Gain -3 dB", "Gain -3 dB"},
        {"Latin-1 letters", "\xB1\xB5\xE9", "\xC2\xB1\xC2\xB5\xC3\xA9"},
        {"the code page's own", "\x80\x96\x99", "\xE2\x82\xAC\xE2\x80\x93\xE2\x84\xA2"},
        {"unassigned bytes", "\x81", "\xEF\xBF\xBD"},
        {"UTF-8 passes unchanged", "\xC2\xB1" "0.5 \xC2\xB5s", "\xC2\xB1" "0.5 \xC2\xB5s"},
        {"a broken sequence is code page 1252", "\xC2" "A", "\xC3\x82" "A"},
        {"an overlong form is code page 1252", "\xE0\x80\xAF", "\xC3\xA0\xE2\x82\xAC\xC2\xAF"},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ansiToUtf8(c.text), c.utf8) << c.what;
}

TEST(Image, SizesWithinTheLimits)
{
    EXPECT_TRUE(Image::create(1, 1, Image::Format::Alpha));
    EXPECT_FALSE(Image::create(0, 5, Image::Format::Alpha));
    EXPECT_FALSE(Image::create(5, -1, Image::Format::Opaque));
    EXPECT_FALSE(Image::create(Image::maximumSide + 1, 1, Image::Format::Opaque));
    EXPECT_FALSE(Image::sizeAllowed(Image::maximumSide, Image::maximumSide)); // too many pixels
    EXPECT_TRUE(Image::sizeAllowed(8192, 8192));
    auto image = Image::create(3, 2, Image::Format::Alpha);
    // Three pixels of four bytes make 12, so index 11 below is the last byte of the last row.
    EXPECT_EQ(image->stride(), 12);
    image->beginAccess();
    EXPECT_EQ(image->row(1)[11], 0); // new pixels are 0
}

TEST(DrawContext, ASurfaceThatCouldNotBeMadeDrawsNothing)
{
    DrawContext context(nullptr, 10, 10);
    context.fillRect({0, 0, 5, 5}, 0xFF);
    context.lineTo({4, 4});
    context.ellipse({0, 0, 4, 4});
    context.setClip({0, 0, 2, 2});
    EXPECT_EQ(context.clipBox(), (NativeRect{0, 0, 2, 2}));
    context.flush();
    EXPECT_FALSE(DrawContext::createMemory(0, 10));
}

TEST(DrawContext, LinesLeaveOutTheirEndPoint)
{
    auto context = DrawContext::createMemory(8, 8);
    context->fillRect({0, 0, 8, 8}, 0xFFFFFF);
    context->selectPen(0x000000);
    context->moveTo({1, 1});
    context->lineTo({6, 1});
    context->moveTo({1, 3});
    context->lineTo({4, 6});
    context->moveTo({7, 7});
    context->lineTo({7, 7}); // nothing at all
    const Image& image = *context->image();
    image.beginAccess();
    // One byte per pixel is enough, since the background is all FF and the pen is 0.
    auto black = [&](int32_t x, int32_t y) { return image.row(y)[x * 4] == 0; };
    EXPECT_TRUE(black(1, 1) && black(5, 1));
    EXPECT_FALSE(black(6, 1));
    // The diagonal from (1,3) to (4,6) covers (1,3), (2,4) and (3,5), and stops short of (4,6).
    EXPECT_TRUE(black(1, 3) && black(2, 4) && black(3, 5));
    EXPECT_FALSE(black(4, 6));
    EXPECT_FALSE(black(7, 7));
}

} // namespace

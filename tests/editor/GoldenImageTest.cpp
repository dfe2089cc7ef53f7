// The drawing surface against committed reference images: shapes and lines, text in every face the
// product uses, and bitmap frames blended and composed. Shapes and bitmaps must match exactly; text
// may differ by 8 levels a channel, where smoothing differs between FreeType builds.

#include "editor/Canvas.h"
#include "tests/editor/ImageCompare.h"
#include "tests/editor/TestImages.h"

#include <gtest/gtest.h>

namespace
{

using namespace zevo;
using namespace zevo::test;

constexpr int exact = 0;
constexpr int textTolerance = 8;

// One double-buffered paint of the whole surface.
std::unique_ptr<TestSurface> painted(int32_t width, int32_t height, void (*draw)(Canvas&))
{
    auto surface = std::make_unique<TestSurface>(width, height);
    surface->canvas.beginPaint(surface->canvas.getBounds(), true);
    draw(surface->canvas);
    surface->canvas.endPaint();
    return surface;
}

void drawShapes(Canvas& canvas)
{
    canvas.setBrushColor(Color::red);
    canvas.fillRect(Rect(Point(10, 10), Point(60, 40)));
    canvas.setPenColor(Color::blue);
    canvas.frameRect(Rect(Point(70, 10), Point(120, 40)));
    canvas.setPenColor(Color::black);
    canvas.setBrushColor(Color::yellow);
    canvas.ellipse(Rect(Point(130, 10), Point(190, 50)));
    canvas.setBrushColor(Color::none); // an outline only
    canvas.ellipse(Rect(Point(196, 10), Point(236, 50)));
    canvas.fillRect(Rect(Point(0, 0), Point(240, 160))); // no colour: nothing

    canvas.setPenColor(Color(0, 120, 0, 255));
    canvas.moveTo(Point(10, 60));
    canvas.lineTo(Point(110, 60));
    canvas.moveTo(Point(10, 64));
    canvas.lineTo(Point(110, 94));
    canvas.moveTo(Point(10, 70));
    canvas.lineTo(Point(40, 150));
    canvas.moveTo(Point(110, 100));
    canvas.lineTo(Point(50, 66));
    canvas.moveTo(Point(60, 100));
    canvas.lineTo(Point(60, 150));

    canvas.setPenColor(Color::blue);
    canvas.arc(Rect(Point(130, 60), Point(190, 120)), Point(190, 90), Point(160, 60));
    canvas.setPenColor(Color::black);
    canvas.setBrushColor(Color::orange);
    canvas.pie(Rect(Point(196, 60), Point(236, 100)), Point(236, 80), Point(216, 100));

    canvas.setBrushColor(Color::green);
    canvas.beginPath(0);
    canvas.moveTo(Point(70, 110));
    canvas.lineTo(Point(110, 110));
    canvas.lineTo(Point(90, 140));
    canvas.endPath();
    canvas.setBrushColor(Color::cyan);
    canvas.setPenColor(Color::red);
    canvas.beginPath(3);
    canvas.moveTo(Point(120, 110));
    canvas.lineTo(Point(160, 110));
    canvas.lineTo(Point(140, 145));
    canvas.lineTo(Point(120, 110));
    canvas.endPath();

    // A clip in window coordinates and an origin: the square is cut to the clip.
    canvas.saveState();
    canvas.setClipRect(Rect(Point(170, 125), Point(230, 155)));
    canvas.offsetOrigin(Point(170, 125));
    canvas.setBrushColor(Color(128, 0, 128, 255));
    canvas.fillRect(Rect(Point(-10, -10), Point(40, 40)));
    canvas.restoreState();
    canvas.setBrushColor(Color(255, 128, 0, 255));
    canvas.fillRect(Rect(Point(232, 150), Point(240, 160))); // after the restore: no clip, no origin
}

TEST(GoldenImages, ShapesAndLines)
{
    EXPECT_TRUE(matchesGolden(*painted(240, 160, drawShapes)->image, "shapes", exact));
}

void drawTextSamples(Canvas& canvas)
{
    struct Face
    {
        Font font;
        int32_t flags;
        const char* text;
    };
    // The product's fonts, then the weights and italic.
    const Face faces[] = {
        {Font("Verdana", 10, 0, 1, 9, 0), 0, "Verdana 10 Threshold -3 dB"},
        {Font("04b03", 8, 0, 1, 0x10000, 0), Canvas::textNoSmoothing, "04b03 8 PEAK 0.0"},
        {Font("uni 05_53", 11, 0, 1, 0x10000, 9), Canvas::textNoSmoothing, "uni 05_53 11 Release"},
        {Font("Verdana", 12, 0, 1, 0x10000, 0), 0, "Verdana 12 Look Ahead"},
        {Font("Verdana", 8, 0, 1, 9, 0), 0, "Verdana 8 Knee 0.50"},
        {Font("Arial", 12, 0, 1, 9, 0), 0, "Arial 12 default face"},
        {Font("Verdana", 11, 0, 0, 9, 0), 0, "light"},
        {Font("Verdana", 11, 0, 3, 9, 0), 0, "bold"},
        {Font("Verdana", 11, 0, 4, 9, 0), 0, "black"},
        {Font("Verdana", 11, 1, 1, 9, 0), 0, "italic \x96 \xB1" "0.5 \xB5s \x80"},
    };
    canvas.setTextColor(Color::black);
    int32_t top = 2;
    for (const Face& face : faces)
    {
        canvas.setFont(face.font);
        canvas.drawText(face.text, Rect(Point(4, top), Point(296, top + 18)), face.flags | Font::alignLeft);
        top += 15;
    }

    // Alignment in framed boxes: left, centre, right across; top, middle, bottom down.
    canvas.setFont(Font("Verdana", 10, 0, 1, 9, 0));
    canvas.setPenColor(Color(160, 160, 160, 255));
    const int32_t flags[] = {Font::alignLeft | Font::alignTop, Font::alignCentre | Font::alignMiddle,
                             Font::alignRight | Font::alignBottom};
    for (int32_t i = 0; i < 3; ++i)
    {
        const Rect box(Point(4 + 98 * i, 154), Point(98 + 98 * i, 196));
        canvas.frameRect(box);
        canvas.drawText("ab", box, flags[i]);
    }
    // An opaque background behind two lines, middle-aligned in a box lower than they are: they start
    // above the box and are cut at its bottom.
    canvas.setTextBackgroundColor(Color(255, 255, 160, 255));
    canvas.setTextColor(Color::blue);
    const Rect low(Point(200, 60), Point(296, 72));
    canvas.frameRect(low);
    canvas.drawText("first\nsecond", low, Font::alignCentre | Font::alignMiddle);
    canvas.setTextBackgroundColor(Color::none);
}

TEST(GoldenImages, TextInEachFace)
{
    EXPECT_TRUE(matchesGolden(*painted(300, 200, drawTextSamples)->image, "text", textTolerance));
}

void drawBitmaps(Canvas& canvas)
{
    const auto background = makeBackground(240, 160);
    const auto knob = makeKnobStrip(32, 5);
    const auto digits = makeDigitStrip();
    canvas.drawBitmap(*background, background->getImageRect(), background->getImageRect());

    for (uint32_t i = 0; i < 5; ++i)
        canvas.drawBitmap(*knob, knob->getFrame(i), Rect(8 + 40 * int32_t(i), 8, 32, 32));
    canvas.pushAlpha(0.5f);
    for (uint32_t i = 0; i < 5; ++i)
        canvas.drawBitmap(*knob, knob->getFrame(i), Rect(8 + 40 * int32_t(i), 48, 32, 32));
    canvas.popAlpha();
    canvas.drawBitmap(*knob, knob->getFrame(2), Rect(8, 88, 64, 64)); // stretched

    // Without alpha: copied as it is, not stretched, only the destination's size.
    knob->setUseAlpha(false);
    canvas.drawBitmap(*knob, knob->getFrame(4), Rect(80, 88, 48, 20));
    knob->setUseAlpha(true);
    knob->setOrigin(Point(-4, 6)); // drawn 4 right, 6 up
    canvas.drawBitmap(*knob, knob->getFrame(0), Rect(80, 120, 32, 32));

    canvas.drawBitmapText("1x2 0.98", Rect(Point(140, 92), Point(236, 104)), digits, digits->getAlphabet());

    // A memory canvas of part of the panel, tinted and composed back at half opacity.
    const Rect part(Point(140, 110), Point(232, 152));
    {
        Canvas memory(canvas, part);
        memory.setBrushColor(Color::blue);
        memory.fillRect(Rect(Point(150, 120), Point(222, 142)));
        canvas.pushAlpha(0.5f);
        canvas.drawCanvas(memory, part, part);
        canvas.popAlpha();
    }
}

TEST(GoldenImages, BitmapFramesBlendedAndComposed)
{
    EXPECT_TRUE(matchesGolden(*painted(240, 160, drawBitmaps)->image, "bitmaps", exact));
}

} // namespace

/*
 * Draws through Canvas and checks what comes out: pixels of a surface, or values such as clip,
 * origin, alpha and text measures. The drawing tests share one order: beginPaint with a rectangle,
 * the drawing calls, endPaint, and only then a look at the pixels, because a paint collects its
 * drawing in a buffer that endPaint copies out. Expected places come from inkBox, which finds what
 * was drawn, and from cellHeight, which gives the height of a text line.
 */
#include "editor/Canvas.h"

#include "editor/Bitmap.h"
#include "editor/Window.h"
#include "foundation/Logger.h"
#include "platform/Fonts.h"
#include "platform/HeadlessWindowSystem.h"
#include "tests/editor/TestImages.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

using namespace zevo;
using namespace zevo::test;

// Surface pixels compare as 0xRRGGBB without alpha, so red is 0xFF0000 and black is 0.
constexpr uint32_t white = 0xFFFFFF;

// The bounding box of every pixel that is not the given background, in the surface.
Rect inkBox(const TestSurface& surface, uint32_t background = white)
{
    // Stays the empty Rect when every pixel is background, which is how a test sees that nothing
    // was drawn.
    Rect box;
    bool any = false;
    for (int32_t y = 0; y < surface.image->height(); ++y)
        for (int32_t x = 0; x < surface.image->width(); ++x)
            if (surface.pixel(x, y) != background)
            {
                // The first ink pixel becomes the box by itself, so the result does not depend on
                // how unite treats an empty rectangle. Right and bottom are one past the last ink
                // pixel.
                box = any ? box.unite(Rect(x, y, 1, 1)) : Rect(x, y, 1, 1);
                any = true;
            }
    return box;
}

int32_t cellHeight(const Font& font)
{
    // Asks for weight 400 without italics at the font's rounded size, so the result fits only
    // fonts of that plain style.
    return platform::resolveFont({font.getFace(), roundToInt32(font.getSize()), 400, false, true})->height();
}

TEST(Canvas, ConstructionDefaults)
{
    // Four numbers are a position and a size, while two points are opposite corners. The canvas
    // keeps only the size: its bounds start at 0, 0 although the rectangle started at 10, 20.
    Canvas canvas(Rect(10, 20, 300, 200));
    EXPECT_EQ(canvas.getBounds(), Rect(0, 0, 300, 200));
    EXPECT_EQ(canvas.getAlpha(), 1.0f);
    EXPECT_EQ(canvas.getBackgroundColor(), Color::white);
    EXPECT_TRUE(canvas.getTextBackgroundColor().isNone());
    EXPECT_EQ(canvas.getFont(), Font("Arial", 12, 0, 1, 9, 14));
    EXPECT_EQ(canvas.getContext(), nullptr);
}

TEST(Canvas, EveryCallIsHarmlessWithoutAContext)
{
    LogCapture log(1);
    Canvas canvas(Rect(0, 0, 50, 50));
    const auto bitmap = makeKnobStrip(8, 2);
    canvas.beginPaint(Rect(0, 0, 50, 50), true);
    canvas.setPenColor(Color::red);
    canvas.setBrushColor(Color::red);
    canvas.fillRect(Rect(0, 0, 10, 10));
    canvas.frameRect(Rect(0, 0, 10, 10));
    canvas.moveTo(Point(1, 1));
    canvas.lineTo(Point(5, 5));
    canvas.ellipse(Rect(0, 0, 10, 10));
    canvas.arc(Rect(0, 0, 10, 10), Point(0, 0), Point(10, 10));
    canvas.pie(Rect(0, 0, 10, 10), Point(0, 0), Point(10, 10));
    canvas.beginPath(3);
    canvas.endPath();
    canvas.drawText("text", Rect(0, 0, 50, 50), 0);
    canvas.drawBitmap(*bitmap, bitmap->getFrame(0), Rect(0, 0, 8, 8));
    canvas.drawBitmapText("1", Rect(0, 0, 50, 50), bitmap, "01");
    canvas.saveState();
    canvas.restoreState();
    canvas.setClipRect(Rect(0, 0, 5, 5));
    // Clip and origin belong to the context. Without one, the calls just before leave no trace:
    // the clip reads as empty, and the origin stays at 0, 0 after an offset of 3, 3.
    EXPECT_EQ(canvas.getClipRect(), Rect());
    canvas.offsetOrigin(Point(3, 3));
    EXPECT_EQ(canvas.getOrigin(), Point());
    Canvas other(Rect(0, 0, 5, 5));
    canvas.drawCanvas(other, Rect(0, 0, 5, 5), Rect(0, 0, 5, 5));
    canvas.flush();
    canvas.endPaint();
    EXPECT_EQ(canvas.getAlpha(), 1.0f); // the paint gives back the alpha it found
    // The whole sequence may log this one message and no more; a drawing call that complained for
    // itself would lengthen the list.
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Canvas failed to acquire drawing port"});
}

TEST(Canvas, AlphaStack)
{
    Canvas canvas(Rect(0, 0, 10, 10));
    struct Case
    {
        float pushed;
        float alpha;
    };
    // A pushed value is clamped to 0 to 1 and replaces the one before it rather than multiplying
    // it: 0.5 pushed on top of 0 reads 0.5, where a product would read 0. NaN counts as 0.
    const Case cases[] = {{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.5f, 0.5f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const Case& c : cases)
    {
        canvas.pushAlpha(c.pushed);
        EXPECT_EQ(canvas.getAlpha(), c.alpha) << c.pushed;
    }
    // One pop for each of the four cases above brings back the initial 1.
    for (int i = 0; i < 4; ++i)
        canvas.popAlpha();
    EXPECT_EQ(canvas.getAlpha(), 1.0f);
    canvas.popAlpha(); // nothing pushed: stays
    EXPECT_EQ(canvas.getAlpha(), 1.0f);

    TestSurface surface(10, 10);
    // Set outside the paint on purpose: beginPaint starts again from full alpha, and endPaint must
    // bring back the 0.3 it found.
    surface.canvas.pushAlpha(0.3f);
    surface.canvas.beginPaint(Rect(0, 0, 10, 10), true);
    EXPECT_EQ(surface.canvas.getAlpha(), 1.0f);
    surface.canvas.pushAlpha(0.7f);
    surface.canvas.popAlpha();
    surface.canvas.endPaint();
    EXPECT_EQ(surface.canvas.getAlpha(), 0.3f);
}

TEST(Canvas, FillsWithAnyBrushButNone)
{
    TestSurface surface(20, 20);
    Canvas& canvas = surface.canvas;
    canvas.beginPaint(Rect(0, 0, 20, 20), true);
    canvas.setBrushColor(Color(0.0f, 0.0f, 1.0f, 0.0f)); // alpha plays no part
    canvas.fillRect(Rect(0, 0, 10, 10));
    canvas.setBrushColor(Color::none);
    // Covers the blue square and the empty area alike, so a brush of no colour that painted after
    // all would show at 5, 5 or at 15, 5.
    canvas.fillRect(Rect(0, 0, 20, 20));
    canvas.ellipse(Rect(10, 10, 10, 10)); // a hollow brush: the outline only
    canvas.endPaint();
    EXPECT_EQ(surface.pixel(5, 5), 0x0000FFu);
    EXPECT_EQ(surface.pixel(15, 5), white);
    // 15, 15 is the middle of the ellipse and 10, 15 the leftmost point of its outline.
    EXPECT_EQ(surface.pixel(15, 15), white);
    EXPECT_EQ(surface.pixel(10, 15), 0u); // the outline, in the default pen
}

TEST(Canvas, ClearUsesTheBackgroundColour)
{
    TestSurface surface(10, 10);
    surface.canvas.beginPaint(Rect(0, 0, 10, 10), true);
    surface.canvas.setBrushColor(Color::red);
    surface.canvas.fillRect(Rect(0, 0, 10, 10));
    // The brush is still red here, so white pixels can only come from the background colour. The
    // cleared square spans 2 to 4 both ways: 3, 3 lies in it and 6, 6 does not.
    surface.canvas.clear(Rect(2, 2, 3, 3));
    surface.canvas.endPaint();
    EXPECT_EQ(surface.pixel(3, 3), white);
    EXPECT_EQ(surface.pixel(6, 6), 0xFF0000u);
}

TEST(Canvas, APaintReachesTheWindowOnlyInItsRectangle)
{
    TestSurface surface(40, 40);
    // Goes to the surface directly, past the canvas, so green marks each pixel that the paint's
    // copy did not reach.
    surface.context.fillRect({0, 0, 40, 40}, 0x00FF00); // what the window shows
    surface.canvas.beginPaint(Rect(10, 10, 10, 10), true);
    surface.canvas.setBrushColor(Color::red);
    surface.canvas.fillRect(Rect(0, 0, 40, 40)); // clipped to the paint rectangle
    surface.canvas.offsetOrigin(Point(5, 5));     // left behind by the drawing: does not move the copy
    surface.canvas.endPaint();
    // Measured against green, the box must match the paint rectangle exactly: a copy that was too
    // large, too small or shifted by the changed origin would give another box.
    EXPECT_EQ(inkBox(surface, 0x00FF00), Rect(10, 10, 10, 10));
    EXPECT_EQ(surface.pixel(15, 15), 0xFF0000u);
}

TEST(Canvas, TheBackBufferFollowsTheWindowsSize)
{
    // The window grows for a skin with a larger background: the buffer takes the new size, so the
    // whole window is painted.
    const int parent = 0;
    Window window(&parent, Rect(0, 0, 100, 50), nullptr);
    Canvas canvas(Rect(0, 0, 100, 50));
    // The canvas takes its size for painting from this window, so the window must be attached
    // before the first paint.
    canvas.attachWindow(&window);
    canvas.beginPaint(Rect(0, 0, 100, 50), true);
    EXPECT_EQ(canvas.getContext()->image()->width(), 100);
    // Kept for its address alone: the same pointer in the next paint means that the buffer was not
    // made anew.
    const platform::DrawContext* first = canvas.getContext();
    canvas.endPaint();
    canvas.beginPaint(Rect(0, 0, 100, 50), true);
    EXPECT_EQ(canvas.getContext(), first); // the same size keeps its buffer
    canvas.endPaint();

    // Only the window is told of the new size; the canvas has to notice it in the next beginPaint.
    window.setBounds(Rect(0, 0, 200, 80));
    canvas.beginPaint(Rect(0, 0, 200, 80), true);
    EXPECT_EQ(canvas.getContext()->image()->width(), 200);
    canvas.setBrushColor(Color::red);
    canvas.fillRect(Rect(0, 0, 200, 80));
    canvas.endPaint();
    // Relies on the headless window system: for a native window of another kind the cast would
    // give null.
    const platform::Image& shown = *dynamic_cast<platform::HeadlessWindow*>(window.getNative())->image();
    shown.beginAccess();
    // The bottom right pixel of 200 × 80, at four bytes a pixel in the order blue, green, red. It
    // lies outside the old 100 × 50 buffer, and the zero green byte tells red from white.
    EXPECT_EQ(shown.row(79)[199 * 4 + 2], 255);
    EXPECT_EQ(shown.row(79)[199 * 4 + 1], 0);
}

TEST(Canvas, TextPlacement)
{
    const Font font("Verdana", 10, 0, 1, Font::alignLeft | Font::alignTop, 0);
    const int32_t h = cellHeight(font);
    struct Case
    {
        const char* what;
        const char* text;
        int32_t fontAlignment;
        int32_t flags;
        Rect rect;
        int32_t top; // of the first line
        int32_t horizontal; // -1 left, 0 centre, 1 right
        bool visible = true;
    };
    // The box spans 20 to 180 across and 10 to 70 down, so it is 60 high.
    const Rect box(Point(20, 10), Point(180, 70));
    // With a cell height of 10, the second case starts at 10 + (60 - 10) / 2 = 35 and the bottom
    // case at 70 - 10 = 60. In the last case two lines need 20 in a height of 10, so they start at
    // 40 - 5 = 35. The flags' choice across and the font's are separate from the choice down, so a
    // case can mix both.
    const Case cases[] = {
        {"flags 0: the font's left, top", "Mm", 9, 0, box, 10, -1},
        {"0x20 centres down, keeps the font's across", "Mm", 9 | 2, 0x20, box, 10 + (60 - h) / 2, 1},
        {"the flags' across wins", "Mm", 4, Font::alignRight, box, 10, 1},
        {"centre before right before left", "Mm", 9, Font::alignLeft | Font::alignRight | Font::alignCentre, box, 10,
         0},
        {"bottom", "Mm", 9, Font::alignBottom, box, 70 - h, -1},
        // Both moves together push a line below the rectangle, where it is cut off.
        {"middle and bottom both move", "Mm", 9, Font::alignBottom | Font::alignMiddle, box, 0, -1, false},
        {"two lines taller than the rectangle start above it", "Mm\nMm", 9, Font::alignMiddle,
         Rect(Point(20, 40), Point(180, 40 + h)), 40 + (h - 2 * h) / 2, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestSurface surface(200, 120);
        // A copy, so that one case's alignment does not carry over to the next.
        Font placed = font;
        placed.setAlignment(c.fontAlignment);
        surface.canvas.beginPaint(Rect(0, 0, 200, 120), true);
        surface.canvas.setFont(placed);
        surface.canvas.setTextColor(Color::black);
        surface.canvas.setTextBackgroundColor(Color(255, 255, 0, 255)); // the cells show where lines lie
        surface.canvas.drawText(c.text, c.rect, c.flags);
        surface.canvas.endPaint();
        const Rect ink = inkBox(surface);
        // Taken from the same canvas because it still has the case's font; the width of one "Mm"
        // serves for the centred case.
        const Rect cell = surface.canvas.measureText("Mm");
        // A line that is cut off has no position to check, and the top of 0 in its case is only a
        // filler.
        if (!c.visible)
        {
            EXPECT_EQ(ink, Rect());
            continue;
        }
        EXPECT_EQ(ink.top, c.top);
        if (c.horizontal < 0)
            EXPECT_EQ(ink.left, c.rect.left);
        else if (c.horizontal > 0)
            EXPECT_EQ(ink.right, c.rect.right);
        else
            EXPECT_EQ(ink.left, c.rect.left + (c.rect.width() - cell.width()) / 2);
        EXPECT_LE(ink.bottom, c.rect.bottom); // clipped at the rectangle's bottom
    }
}

TEST(Canvas, MeasuringTakesLinesAndTheWidestLine)
{
    Canvas canvas(Rect(0, 0, 10, 10)); // no context needed
    canvas.setFont(Font("Verdana", 10, 0, 1, 9, 0));
    const int32_t h = cellHeight(canvas.getFont());
    const Rect one = canvas.measureText("Threshold");
    EXPECT_EQ(one.topLeft(), Point(0, 0));
    // The extra pixel is added once for the whole text, not for each line: one line gives h + 1,
    // two give 2 * h + 1 and an empty text gives 1.
    EXPECT_EQ(one.height(), h + 1);
    EXPECT_GT(one.width(), 30);
    const Rect two = canvas.measureText("Threshold\nPeak");
    EXPECT_EQ(two.height(), 2 * h + 1);
    // "Peak" is narrower than "Threshold", so the second line adds height but no width.
    EXPECT_EQ(two.width(), one.width());
    EXPECT_EQ(canvas.measureText("").height(), 1);
    // The cell height is the rounded size, whatever the face.
    for (const char* face : {"Verdana", "Arial", "04b03", "uni 05_53", "Tahoma"})
        for (const float size : {8.0f, 10.4f, 10.5f, 11.5f, 12.0f})
        {
            canvas.setFont(Font(face, size, 0, 1, 9, 0));
            // A size of 10.4 becomes 10 and measures 11. Sizes that end in .5 are the delicate
            // ones: the canvas must round them the same way as roundToInt32.
            EXPECT_EQ(canvas.measureText("x").height(), roundToInt32(size) + 1) << face << " " << size;
        }
}

TEST(Canvas, TheFontsOfTheProductMapToDebianFonts)
{
    struct Case
    {
        const char* face;
        int32_t weight;
        bool italic;
        const char* family;
    };
    // Faces without a counterpart of their own, an unknown one included, end at DejaVu Sans.
    // Weight and italics leave the family alone, as the two Verdana rows show.
    const Case cases[] = {
        {"Arial", 400, false, "Liberation Sans"}, {"Verdana", 400, false, "DejaVu Sans"},
        {"Verdana", 700, true, "DejaVu Sans"},    {"04b03", 400, false, "DejaVu Sans"},
        {"uni 05_53", 400, false, "DejaVu Sans"}, {"Courier New", 400, false, "Liberation Mono"},
        {"No Such Face", 400, false, "DejaVu Sans"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::resolveFont({c.face, 12, c.weight, c.italic, true})->family(), c.family) << c.face;
}

TEST(Canvas, NoSmoothingChangesOnlyTheRendering)
{
    // Each call draws on a surface of its own, so that both renderings exist side by side for the
    // comparison.
    auto draw = [](int32_t flags)
    {
        auto surface = std::make_unique<TestSurface>(120, 30);
        surface->canvas.beginPaint(Rect(0, 0, 120, 30), true);
        surface->canvas.setFont(Font("Verdana", 12, 0, 1, 9, 0));
        surface->canvas.drawText("Release", Rect(0, 0, 120, 30), flags | Font::alignCentre | Font::alignMiddle);
        surface->canvas.endPaint();
        return surface;
    };
    const auto smooth = draw(0);
    const auto crisp = draw(Canvas::textNoSmoothing);
    // The same place; only black and white pixels without smoothing.
    const Rect a = inkBox(*smooth), b = inkBox(*crisp);
    // One pixel of play, because the grey edge pixels of smoothed text count as ink too.
    EXPECT_NEAR(a.left, b.left, 1);
    EXPECT_NEAR(a.top, b.top, 1);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 120; ++x)
        {
            const uint32_t p = crisp->pixel(x, y);
            EXPECT_TRUE(p == white || p == 0) << x << "," << y;
        }
}

TEST(Canvas, ImageTextSkipsWhatTheAlphabetLacks)
{
    const auto digits = makeDigitStrip();
    auto draw = [&](const std::string& text)
    {
        auto surface = std::make_unique<TestSurface>(60, 20);
        surface->canvas.beginPaint(Rect(0, 0, 60, 20), true);
        surface->canvas.drawBitmapText(text, Rect(Point(2, 2), Point(60, 20)), digits, "0123456789");
        surface->canvas.endPaint();
        return surface;
    };
    // The alphabet has no 'x', so it takes up no room either: the 2 must follow the 1 directly, as
    // in "12".
    const auto withGap = draw("1x2");
    const auto plain = draw("12");
    EXPECT_EQ(inkBox(*withGap), inkBox(*plain));
    // The boxes could agree while the glyphs differ, so each pixel is compared as well. ASSERT
    // stops at the first difference instead of reporting up to 1200 of them.
    for (int32_t x = 0; x < 60; ++x)
        for (int32_t y = 0; y < 20; ++y)
            ASSERT_EQ(withGap->pixel(x, y), plain->pixel(x, y));

    // Glyphs that lie wholly beyond the rectangle are not drawn.
    auto clipped = std::make_unique<TestSurface>(60, 20);
    clipped->canvas.beginPaint(Rect(0, 0, 60, 20), true);
    // Glyphs are 7 wide and start at 2, 9, 16 and 23, while the rectangle ends at 16. The third
    // starts right on that edge and is drawn in full, up to 2 + 3 * 7 = 23: the rectangle decides
    // which glyphs are drawn but does not cut them.
    clipped->canvas.drawBitmapText("88888", Rect(Point(2, 2), Point(16, 20)), digits, "0123456789");
    clipped->canvas.endPaint();
    // The third glyph touches the rectangle's edge and is drawn; the fourth is not.
    EXPECT_GT(inkBox(*clipped).right, 16);
    EXPECT_LE(inkBox(*clipped).right, 2 + 3 * 7);
}

TEST(Canvas, CanvasCopiesAndConstantBlends)
{
    TestSurface surface(20, 10);
    Canvas& canvas = surface.canvas;
    canvas.beginPaint(Rect(0, 0, 20, 10), true);
    // Made during the parent's paint, since it starts out with the parent's pixels. The black fill
    // replaces them, so that both copies stand out against white.
    Canvas memory(canvas, Rect(0, 0, 20, 10));
    memory.setBrushColor(Color::black);
    memory.fillRect(Rect(0, 0, 20, 10));
    canvas.pushAlpha(0.995f); // 0.99 or above: a plain copy
    canvas.drawCanvas(memory, Rect(0, 0, 10, 10), Rect(0, 0, 10, 10));
    canvas.popAlpha();
    canvas.pushAlpha(0.5f); // constant opacity 127 over white: 255 × 128 / 255
    canvas.drawCanvas(memory, Rect(10, 0, 10, 10), Rect(10, 0, 10, 10));
    canvas.popAlpha();
    canvas.endPaint();
    EXPECT_EQ(surface.pixel(5, 5), 0u);
    EXPECT_EQ(surface.pixel(15, 5), 0x808080u);
}

TEST(Canvas, AMemoryCanvasDrawsWithItsParentsCoordinates)
{
    TestSurface surface(100, 60);
    Canvas& canvas = surface.canvas;
    canvas.beginPaint(Rect(0, 0, 100, 60), true);
    canvas.setBrushColor(Color::green);
    canvas.fillRect(Rect(0, 0, 100, 60));
    // From here on 0, 0 in drawing calls means 30, 20 in the window, for the parent and for a
    // canvas made from it.
    canvas.offsetOrigin(Point(30, 20)); // a control's top-left
    {
        // In the window this area runs from 35, 25 to 55, 45. Its bounds start at 0, 0 all the
        // same, while its origin is the parent's.
        Canvas memory(canvas, Rect(Point(5, 5), Point(25, 25))); // in the control's coordinates
        EXPECT_EQ(memory.getBounds(), Rect(0, 0, 20, 20));
        EXPECT_EQ(memory.getOrigin(), Point(30, 20));
        memory.setBrushColor(Color::red);
        // Lands at 40, 30 to 50, 40 in the window, clear of the clip that follows.
        memory.fillRect(Rect(Point(10, 10), Point(20, 20)));
        // Its clip is in the window's coordinates, like every canvas's.
        memory.setClipRect(Rect(Point(35, 25), Point(40, 30)));
        memory.setBrushColor(Color::blue);
        // Far larger than the canvas, so the clip alone keeps the blue to 35, 25 to 40, 30. Had
        // the clip been read in the control's coordinates, the pixel at 36, 26 would not be blue.
        memory.fillRect(Rect(Point(0, 0), Point(100, 100)));
        EXPECT_EQ(memory.getClipRect(), Rect(Point(35, 25), Point(40, 30)));
        // Both rectangles are in the control's coordinates, because each canvas has the origin 30,
        // 20. The copy ends before 55, 45, the first pixel past its corner.
        canvas.drawCanvas(memory, Rect(Point(5, 5), Point(25, 25)), Rect(Point(5, 5), Point(25, 25)));
    }
    canvas.endPaint();
    EXPECT_EQ(surface.pixel(34, 24), 0x00FF00u); // copied from the parent
    EXPECT_EQ(surface.pixel(36, 26), 0x0000FFu); // under the clip
    EXPECT_EQ(surface.pixel(45, 35), 0xFF0000u);
    EXPECT_EQ(surface.pixel(55, 45), 0x00FF00u); // outside the memory canvas
}

TEST(Canvas, BitmapsWithAndWithoutAlpha)
{
    // A 2 × 2 source: opaque red, half-transparent blue (premultiplied), transparent, opaque white.
    auto image = platform::Image::create(2, 2, platform::Image::Format::Alpha);
    image->beginAccess();
    putPixel(*image, 0, 0, 255, 0, 0, 255);
    // putPixel takes the colour unmultiplied: blue 255 at alpha 128 is stored as 128, which is why
    // the plain copy further down reads 0x000080.
    putPixel(*image, 1, 0, 0, 0, 255, 128);
    putPixel(*image, 0, 1, 0, 0, 0, 0);
    putPixel(*image, 1, 1, 255, 255, 255, 255);
    image->endAccess();
    // The bitmap takes over the image, so the pixels have to be in place before this line.
    Bitmap bitmap(std::move(image), Rect(0, 0, 2, 2));

    TestSurface surface(20, 10);
    Canvas& canvas = surface.canvas;
    canvas.beginPaint(Rect(0, 0, 20, 10), true);
    canvas.drawBitmap(bitmap, Rect(0, 0, 2, 2), Rect(0, 0, 2, 2));
    canvas.pushAlpha(0.5f);
    canvas.drawBitmap(bitmap, Rect(0, 0, 2, 2), Rect(4, 0, 2, 2));
    canvas.popAlpha();
    // The origin is subtracted from the target: a rectangle at 0 moves to 8, so the stretched red
    // pixel covers 8 to 11 across and is checked at 9, 2.
    bitmap.setOrigin(Point(-8, 0));
    canvas.drawBitmap(bitmap, Rect(0, 0, 1, 1), Rect(0, 0, 4, 4)); // stretched, moved by the origin
    // Without this the next drawing would move by 8 as well and miss the pixels checked from 14
    // on.
    bitmap.setOrigin(Point());
    bitmap.setUseAlpha(false);
    canvas.drawBitmap(bitmap, Rect(0, 0, 1, 1), Rect(14, 0, 4, 4)); // not stretched: 2 × 2 copied, no more
    canvas.endPaint();

    EXPECT_EQ(surface.pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(surface.pixel(1, 0), 0x7F7FFFu); // white × (1 − 128/255) + 128
    EXPECT_EQ(surface.pixel(0, 1), white);
    EXPECT_EQ(surface.pixel(4, 0), 0xFF8080u); // half of red over white
    EXPECT_EQ(surface.pixel(9, 2), 0xFF0000u);
    EXPECT_EQ(surface.pixel(14, 1), 0u); // transparent copied as its bytes
    EXPECT_EQ(surface.pixel(15, 0), 0x000080u);
    // The 4 × 4 target is not filled: the copy ends after columns 14 and 15 and rows 0 and 1, so
    // this pixel and the one at 14, 2 keep the white.
    EXPECT_EQ(surface.pixel(16, 0), white);
    EXPECT_EQ(surface.pixel(14, 2), white);
}

TEST(Canvas, SavedStatesKeepClipAndOriginNotTheCanvasColours)
{
    TestSurface surface(20, 20);
    Canvas& canvas = surface.canvas;
    canvas.beginPaint(Rect(0, 0, 20, 20), true);
    // Has to come before saveState, so that the saved platform state holds a red pen.
    canvas.setPenColor(Color::red);
    canvas.saveState();
    canvas.setClipRect(Rect(0, 0, 5, 5));
    canvas.offsetOrigin(Point(2, 3));
    // Changes the canvas's own colour and the platform's pen; restoreState undoes only the second.
    canvas.setPenColor(Color::blue);
    EXPECT_EQ(canvas.getOrigin(), Point(2, 3));
    canvas.restoreState();
    EXPECT_EQ(canvas.getOrigin(), Point(0, 0));
    EXPECT_EQ(canvas.getClipRect(), Rect(0, 0, 20, 20)); // the paint's clip
    EXPECT_EQ(canvas.getPenColor(), Color::blue);         // the canvas keeps its own colours
    // No pen colour is set between the restore and this line: setting one would hand the platform
    // a new pen and hide which one came back.
    canvas.moveTo(Point(0, 10));
    canvas.lineTo(Point(20, 10));
    canvas.resetClip();
    EXPECT_EQ(canvas.getClipRect(), Rect(0, 0, 20, 20)); // without a clip: the whole surface
    canvas.endPaint();
    EXPECT_EQ(surface.pixel(10, 10), 0xFF0000u); // the platform pen came back with the state
}

} // namespace

#include "controls/Control.h"

#include "editor/Canvas.h"
#include "editor/Window.h"
#include "platform/HeadlessWindowSystem.h"
#include "tests/controls/ControlFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace zevo;
using test::PlainControl;

using Pixel = std::array<int32_t, 3>;

// A canvas without a context that notes the texts it is asked to draw.
class TextCanvas : public Canvas
{
public:
    TextCanvas() : Canvas(Rect(0, 0, 100, 100)) {}
    void drawText(const std::string& text, const Rect& rect, int32_t flags) override
    {
        texts.push_back({"plain", text, rect, flags});
    }
    void drawBitmapText(const std::string& text, const Rect& rect, const std::shared_ptr<Bitmap>&,
                        const std::string& alphabet) override
    {
        texts.push_back({alphabet, text, rect, 0});
    }

    struct Drawn
    {
        std::string how;
        std::string text;
        Rect rect;
        int32_t flags;
        bool operator==(const Drawn&) const = default;
    };
    std::vector<Drawn> texts;
};

class ControlRender : public test::ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        openEditor(Rect(0, 0, 200, 100));
        root_->setBackgroundColor(Color::blue);
    }

    // Paints what is dirty, then reads the window's pixel as red, green and blue.
    Pixel pixelAt(int32_t x, int32_t y)
    {
        editor_->idle();
        const auto* window = static_cast<const platform::HeadlessWindow*>(editor_->getWindow()->getNative());
        const platform::Image* image = window->image();
        image->beginAccess();
        const uint8_t* p = image->row(y) + x * 4;
        return {p[2], p[1], p[0]};
    }
    static bool near(const Pixel& a, const Pixel& b, int32_t tolerance = 2)
    {
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs(a[i] - b[i]) > tolerance)
                return false;
        return true;
    }
};

TEST_F(ControlRender, AControlWithoutBackgroundLetsItsParentShowThrough)
{
    PlainControl* bare = root_->add(Rect(10, 10, 20, 20));
    PlainControl* green = root_->add(Rect(50, 10, 20, 20));
    green->setBackgroundColor(Color::green);
    editor_->invalidateAll();
    EXPECT_EQ(pixelAt(15, 15), (Pixel{0, 0, 255}));
    EXPECT_EQ(pixelAt(55, 15), (Pixel{0, 255, 0}));
    EXPECT_FALSE(bare->drawn.empty()) << "its own layer was still asked";
    EXPECT_FALSE(bare->isDirty());
}

TEST_F(ControlRender, ADisabledControlIsCompositedAtFourTenthsChildrenIncluded)
{
    root_->setBackgroundColor(Color::black);
    PlainControl* panel = root_->add(Rect(10, 10, 60, 40));
    panel->setBackgroundColor(Color::white);
    PlainControl* inner = panel->add(Rect(30, 10, 20, 20));
    inner->setBackgroundColor(Color::red);
    panel->clearFlags(Control::flagEnabled);
    editor_->invalidateAll();
    EXPECT_TRUE(near(pixelAt(15, 15), Pixel{102, 102, 102})) << "white over black at 0.4";
    EXPECT_TRUE(near(pixelAt(45, 25), Pixel{102, 0, 0})) << "the child once, not twice dimmed";

    panel->setFlags(Control::flagEnabled, 0);
    panel->setOpacity(0.5f);
    editor_->invalidateAll();
    EXPECT_TRUE(near(pixelAt(15, 15), Pixel{128, 128, 128}));
}

TEST_F(ControlRender, AThumbnailDrawsTheFullSizeShrunk)
{
    PlainControl* big = root_->add(Rect(0, 0, 200, 100));
    big->setBackgroundColor(Color::red);
    PlainControl* right = big->add(Rect(100, 0, 100, 100));
    right->setBackgroundColor(Color::green);
    big->setThumbnailRect(Rect(0, 0, 50, 25));
    big->setFlags(Control::flagThumbnail, 0);
    big->boundsChanged();
    editor_->invalidateAll();
    EXPECT_EQ(pixelAt(10, 10), (Pixel{255, 0, 0}));
    EXPECT_EQ(pixelAt(40, 10), (Pixel{0, 255, 0}));
    EXPECT_EQ(pixelAt(60, 10), (Pixel{0, 0, 255})) << "beside the thumbnail, the root";
    EXPECT_EQ(pixelAt(10, 40), (Pixel{0, 0, 255}));
    ASSERT_FALSE(big->drawn.empty());
    EXPECT_EQ(big->drawn.back(), Rect(0, 0, 200, 100)) << "(0, 0, 50, 25) drawn at full size";
}

TEST_F(ControlRender, OnlyAnUnclippedChildDrawsOutsideTheDirtyArea)
{
    PlainControl* clipped = root_->add(Rect(100, 50, 20, 20));
    PlainControl* free = root_->add(Rect(150, 50, 20, 20));
    free->setClipMode(Control::clipNone);
    editor_->idle();
    clipped->drawn.clear();
    free->drawn.clear();
    editor_->addDirtyRect(Rect(0, 0, 30, 30));
    editor_->idle();
    EXPECT_TRUE(clipped->drawn.empty());
    EXPECT_EQ(free->drawn, std::vector<Rect>{Rect(0, 0, 20, 20)}) << "with its whole rectangle";
}

TEST_F(ControlRender, AControlThatRedrawsAlwaysIsDirtyAfterEveryRepaint)
{
    PlainControl* always = root_->add(Rect(10, 10, 20, 20));
    PlainControl* once = root_->add(Rect(50, 10, 20, 20));
    always->setFlags(Control::flagRedrawAlways, 0);
    editor_->invalidateAll();
    for (int pass = 0; pass < 3; ++pass)
    {
        always->drawn.clear();
        once->drawn.clear();
        editor_->idle();
        EXPECT_EQ(always->drawn.size(), 1u) << pass;
        EXPECT_TRUE(always->isDirty());
        EXPECT_FALSE(once->isDirty());
    }
    EXPECT_TRUE(once->drawn.empty()) << "painted once, by the first pass";
}

TEST_F(ControlRender, TheMarkerDotIsOrangeWhileADragHovers)
{
    PlainControl* control = root_->add(Rect(20, 20, 40, 40));
    control->setHighlightColor(Color::green);
    editor_->invalidateAll();
    EXPECT_EQ(pixelAt(24, 24), (Pixel{0, 255, 0}));
    EXPECT_EQ(pixelAt(35, 35), (Pixel{0, 0, 255})) << "a dot of 8 pixels";
    control->setFlags(Control::flagDropHover, 0);
    EXPECT_EQ(pixelAt(24, 24), (Pixel{255, 190, 50}));
}

TEST_F(ControlRender, OverlayImageAndTint)
{
    root_->setBackgroundColor(Color::black);
    PlainControl* imaged = root_->add(Rect(10, 10, 20, 20));
    imaged->setOverlayImage(test::solidBitmap(20, 20, 0xFFFFFF));
    imaged->setOverlayOpacity(0.5f);
    PlainControl* tinted = root_->add(Rect(50, 10, 20, 20));
    tinted->setOverlayColor(Color::white);
    editor_->invalidateAll();
    EXPECT_TRUE(near(pixelAt(15, 15), Pixel{128, 128, 128}));
    EXPECT_TRUE(near(pixelAt(55, 15), Pixel{128, 128, 128}));
}

TEST_F(ControlRender, BackgroundImageBeforeTheControlsOwnLayer)
{
    PlainControl* control = root_->add(Rect(10, 10, 40, 20));
    control->setBackgroundImage(test::solidBitmap(40, 20, 0xFF0000));
    control->setBackgroundColor(Color::green);
    editor_->invalidateAll();
    EXPECT_EQ(pixelAt(20, 15), (Pixel{255, 0, 0})) << "the image wins over the colour";
    control->fill = Color::white;
    control->invalidate();
    EXPECT_EQ(pixelAt(20, 15), (Pixel{255, 255, 255}));
}

TEST_F(ControlRender, TextsTakeTheCaseOfTheAlphabet)
{
    struct Case
    {
        std::string alphabet;
        std::string expected;
        Rect rect;
    };
    const Rect given(5, 5, 20, 10);
    const Rect whole(0, 0, 60, 30);
    for (const Case& c : {Case{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "GAIN", whole}, Case{"abcdefghijklmnopqrstuvwxyz", "gain", whole},
                          Case{"AaBbGgIiNn", "Gain", given}})
    {
        PlainControl control(nullptr, Rect(10, 10, 60, 30));
        auto alphabet = test::solidBitmap(10, 10, 0xFFFFFF);
        alphabet->setAlphabet(c.alphabet);
        control.setAlphabetImage(alphabet);
        TextCanvas canvas;
        control.drawText(canvas, given, "Gain");
        EXPECT_EQ(canvas.texts, (std::vector<TextCanvas::Drawn>{{c.alphabet, c.expected, c.rect, 0}})) << c.alphabet;
    }
    PlainControl plain(nullptr, Rect(0, 0, 60, 30));
    TextCanvas canvas;
    plain.drawText(canvas, given, "Gain");
    EXPECT_EQ(canvas.texts, (std::vector<TextCanvas::Drawn>{{"plain", "Gain", given, 0}}));
}

} // namespace

#include "controls/ControlValueButton.h"
#include "controls/ControlValueSlider.h"
#include "documents/ParameterValue.h"
#include "editor/Canvas.h"
#include "platform/Image.h"
#include "tests/controls/ButtonFixtures.h"
#include "tests/controls/ControlFixtures.h"
#include "tests/support/TestSurface.h"

#include <gtest/gtest.h>

namespace zevo
{
namespace
{

// Controls drawn into a surface of their own and read back by the pixel; film strips whose frames are
// each one colour, so a pixel tells the frame shown.
class ButtonRenderTest : public test::ControlTest
{
protected:
    static constexpr uint32_t frameColours[] = {0x100000, 0x200000, 0x300000, 0x400000};

    void SetUp() override
    {
        ControlTest::SetUp();
        ASSERT_TRUE(tree_.loaded());
        installImages({{"strip", 20, 40, 0}});
        strip_ = resources_->getBitmap("strip");
        ASSERT_TRUE(strip_);
        // Four frames of 20 by 10 one below the other.
        platform::Image& image = *strip_->getHandle();
        image.beginAccess();
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 20; ++x)
            {
                uint8_t* p = image.row(y) + x * 4;
                const uint32_t colour = frameColours[y / 10];
                p[0] = uint8_t(colour);
                p[1] = uint8_t(colour >> 8);
                p[2] = uint8_t(colour >> 16);
                p[3] = 255;
            }
        image.endAccess();
        strip_->setFrameRect(Rect(0, 0, 20, 10));
        openEditor();
    }
    template <class C>
    C& make(const std::string& keys)
    {
        auto* control = new C(editor_.get());
        root_->addChild(control);
        control->setSettings(tree_.get());
        control->read(entry(keys));
        return *control;
    }
    static uint32_t pixel(Control& control, const Point& at)
    {
        const Rect local = control.getLocalRect();
        test::TestSurface surface(local.width(), local.height());
        surface.canvas.beginPaint(local, true);
        control.render(surface.canvas, local);
        surface.canvas.endPaint();
        return surface.pixel(at.x, at.y);
    }
    static uint32_t centre(Control& control)
    {
        return pixel(control, Point(control.getLocalRect().width() / 2, control.getLocalRect().height() / 2));
    }
    static void window(Control& control, int32_t id)
    {
        WindowMessage message(nullptr, id, 0, Point(3, 3), MessageValue());
        control.receive(message);
    }

    test::ButtonTree tree_;
    std::shared_ptr<Bitmap> strip_;
};

TEST_F(ButtonRenderTest, StripFramesForOffOnPreviewAndBlink)
{
    auto& button = make<ControlValueButton<bool>>("<parameter value=\"Bypass\" /><handle value=\"strip\" />"
                                                  "<blink value=\"true\" /><blinkfreq value=\"0.1\" />");
    EXPECT_EQ(button.getBounds(), Rect(0, 0, 20, 10)); // one frame
    EXPECT_EQ(centre(button), frameColours[0]);
    window(button, WindowMessage::idLeftDown); // the press shows what the release sets, lit while blinking
    EXPECT_EQ(centre(button), frameColours[3]);
    TimerMessage tick(nullptr, TimerMessage::idTick, ControlValueButton<bool>::blinkTag);
    button.receive(tick);
    EXPECT_EQ(centre(button), frameColours[2]);
    window(button, WindowMessage::idLeftUp);
    EXPECT_EQ(button.getState(), 1);
    button.setBlinking(false);
    EXPECT_EQ(centre(button), frameColours[2]);
    dynamic_cast<ParameterValue<bool>*>(tree_.find("Bypass"))->setValue(false, ParameterMessage::originHost);
    EXPECT_EQ(centre(button), frameColours[0]);
}

TEST_F(ButtonRenderTest, PlainButtonFilledWithTheForegroundWhileOn)
{
    auto& button = make<ControlValueButton<bool>>("<parameter value=\"Bypass\" /><width value=\"20\" />"
                                                  "<height value=\"10\" /><background value=\"#000080\" />"
                                                  "<foreground value=\"#00ff00\" />");
    // Beside the label, which starts 2 pixels in.
    EXPECT_EQ(pixel(button, Point(1, 5)), 0x000080u);
    dynamic_cast<ParameterValue<bool>*>(tree_.find("Bypass"))->setValue(true, ParameterMessage::originHost);
    EXPECT_EQ(pixel(button, Point(1, 5)), 0x00FF00u);
    EXPECT_EQ(pixel(button, Point(0, 5)), 0x000080u); // the frame in the background colour
}

TEST_F(ButtonRenderTest, FillSliderRevealsTheFullFrameFromTheTop)
{
    // Frames 0 and 2 of the strip as the empty and the full picture: a strip of two frames 20 by 20.
    strip_->setFrameRect(Rect(0, 0, 20, 20));
    auto& slider = make<ControlValueSlider>("<parameter value=\"Gain\" /><width value=\"20\" /><height value=\"20\" />"
                                            "<horizontal value=\"false\" /><handle value=\"strip\" />"
                                            "<type value=\"fill\" /><direction value=\"topfill\" />");
    tree_.find("Gain")->setNormalized(0.25f, ParameterMessage::originHost);
    test::TestSurface surface(20, 20);
    surface.canvas.beginPaint(Rect(0, 0, 20, 20), true);
    slider.render(surface.canvas, Rect(0, 0, 20, 20));
    surface.canvas.endPaint();
    // Full rows 0 to 4 from the second frame (rows 20 to 39 of the strip), empty rows 5 to 19 from the first.
    EXPECT_EQ(surface.pixel(10, 0), frameColours[2]);
    EXPECT_EQ(surface.pixel(10, 4), frameColours[2]);
    EXPECT_EQ(surface.pixel(10, 5), frameColours[0]);
    EXPECT_EQ(surface.pixel(10, 19), frameColours[1]);
}

} // namespace
} // namespace zevo

/*
 * Builds sliders over one gain parameter and checks how shape, presses, drags and entry keys turn
 * into a position from 0 to 1. The position is the gain's place in its range, (dB + 24) / 48, and
 * the handle's corner moves over the track length less the handle's own length. Sliders made in
 * one test stay on the same root and share the parameter, so a test sets the gain where the
 * starting position matters. A range bar is checked as the child of a slider and on its own.
 */
#include "controls/ControlValueRange.h"
#include "controls/ControlValueSlider.h"
#include "documents/ParameterValue.h"
#include "platform/Input.h"
#include "tests/controls/ButtonFixtures.h"
#include "tests/controls/ControlFixtures.h"

#include <gtest/gtest.h>

namespace zevo
{
namespace
{

// Sliders over the test tree's "Gain" (-24 to 24 dB), with a handle 10 by 12.
class SliderTest : public test::ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // The images are installed before a slider is read, because the entry refers to its handle
        // by name. "knobby" serves the lying sliders and "tall" the upright ones.
        installImages({{"knobby", 10, 12, 0xC0C0C0}, {"tall", 12, 10, 0xC0C0C0}});
        ASSERT_TRUE(tree_.loaded());
        openEditor(Rect(0, 0, 300, 300));
    }
    void TearDown() override
    {
        platform::releaseAllKeys();
        ControlTest::TearDown();
    }
    // A null parent means the fixture's root. The settings precede the entry, which looks up
    // "Gain" in them.
    ControlValueSlider& make(const std::string& keys, Control* parent = nullptr)
    {
        auto* slider = new ControlValueSlider(editor_.get());
        (parent ? parent : root_)->addChild(slider);
        slider->setSettings(tree_.get());
        slider->read(entry("<parameter value=\"Gain\" />" + keys));
        return *slider;
    }
    ControlValueSlider& horizontal(const std::string& keys = "")
    {
        return make("<width value=\"100\" /><height value=\"12\" /><handle value=\"knobby\" />" + keys);
    }
    static bool window(Control& control, int32_t id, Point point)
    {
        WindowMessage message(nullptr, id, 0, point, MessageValue());
        return control.receive(message);
    }

    test::ButtonTree tree_;
};

TEST_F(SliderTest, OrientationFromTheShapeUnlessTheEntrySays)
{
    EXPECT_TRUE(make("<width value=\"100\" /><height value=\"12\" />").isHorizontal());
    EXPECT_FALSE(make("<width value=\"12\" /><height value=\"100\" />").isHorizontal());
    EXPECT_FALSE(make("<width value=\"100\" /><height value=\"12\" /><horizontal value=\"false\" />").isHorizontal());
    EXPECT_TRUE(make("<width value=\"12\" /><height value=\"100\" /><horizontal value=\"true\" />").isHorizontal());
}

// The handle travels 100 - 10 = 90 pixels. A press at 50 puts its centre there and so its left
// edge at 45, which is 45 / 90 = 0.5. The handle can be caught up to 8 pixels below its 12 pixels
// of height. At y = 21 the press counts as beside it, and the centre jumps to 38: (38 - 5) / 90.
TEST_F(SliderTest, APressBesideTheHandleJumpsItsCentreThere)
{
    struct Case
    {
        const char* what;
        const char* keys;
        Point press;
        bool control;
        float position; // after the press
    };
    // Gain starts at -6 dB: position 0.375, the handle at x 33 to 43.
    const Case cases[] = {
        {"beside", "", Point(50, 6), false, 0.5f},
        {"on the handle", "", Point(38, 6), false, 0.375f},
        {"8 pixels below the handle", "", Point(38, 20), false, 0.375f},
        {"9 pixels below the handle", "", Point(38, 21), false, 33.0f / 90.0f},
        {"grab anywhere", "<grabanywhere value=\"true\" />", Point(90, 6), false, 0.375f},
        {"control held: back to the default", "", Point(90, 6), true, 0.5f},
    };
    for (const Case& c : cases)
    {
        // Each case leaves the gain moved, so it is put back to -6 dB before the next slider is
        // made.
        tree_.find("Gain")->setFloatValue(-6.0f, ParameterMessage::originHost);
        ControlValueSlider& slider = horizontal(c.keys);
        ASSERT_FLOAT_EQ(slider.getPosition(), 0.375f);
        platform::setKeyDown(17, c.control);
        EXPECT_TRUE(window(slider, WindowMessage::idLeftDown, c.press)) << c.what;
        EXPECT_FLOAT_EQ(slider.getPosition(), c.position) << c.what;
        window(slider, WindowMessage::idLeftUp, c.press);
        platform::setKeyDown(17, false);
    }
}

// One pixel of drag changes the position by 4 x 0.0025 = 0.01. The press at x = 5 falls on the
// handle and causes no jump. Of the 106 pixels dragged, 6 are lost to the dead zone, and the
// remaining 100 cover the whole range.
TEST_F(SliderTest, ADragOfTheTrackLengthCoversTheRange)
{
    tree_.find("Gain")->setNormalized(0.0f, ParameterMessage::originHost);
    ControlValueSlider& slider = horizontal();
    EXPECT_FLOAT_EQ(slider.getDragSpeed(), 4.0f); // 1 / (100 x 0.0025)
    ASSERT_TRUE(window(slider, WindowMessage::idLeftDown, Point(5, 6)));
    // 100 pixels beyond the 6-pixel dead zone.
    window(slider, Control::idDragStep, Point(111, 6));
    EXPECT_FLOAT_EQ(slider.getPosition(), 1.0f);
    EXPECT_FLOAT_EQ(tree_.find("Gain")->getFloatValue(), 24.0f);
}

// At position 1 the left edge is 100 - 10 = 90. The upright slider counts from the bottom, so
// position 0 also gives 90, as its top edge.
TEST_F(SliderTest, HandleFollowsThePositionAndAnEmptyTrackStillDrags)
{
    ControlValueSlider& slider = horizontal();
    tree_.find("Gain")->setNormalized(1.0f, ParameterMessage::originHost);
    EXPECT_EQ(slider.getHandleRect(), Rect(90, 0, 10, 12));
    ControlValueSlider& upright = make("<width value=\"12\" /><height value=\"100\" /><handle value=\"tall\" />");
    tree_.find("Gain")->setNormalized(0.0f, ParameterMessage::originHost);
    EXPECT_EQ(upright.getHandleRect(), Rect(-6, 90, 12, 10));

    // A track without length: the drag speed is left as it is rather than divided by zero.
    auto* bare = new ControlValueSlider(editor_.get());
    root_->addChild(bare);
    bare->read(entry("<width value=\"0\" /><height value=\"0\" />"));
    EXPECT_FLOAT_EQ(bare->getDragSpeed(), 1.0f);
}

// The words are matched with their case: "Fill" is not "fill". An unknown word is no error and
// gives the default type or direction.
TEST_F(SliderTest, KeysOfTheEntry)
{
    ControlValueSlider& slider = horizontal("<type value=\"fill\" /><direction value=\"topfill\" /><minfill value=\"4\" />");
    EXPECT_EQ(slider.getType(), ControlValueSlider::fill);
    EXPECT_EQ(slider.getDirection(), SliderGeometry::topFill);
    EXPECT_EQ(slider.getMinimumFill(), 4);
    ControlValueSlider& unknown = horizontal("<type value=\"Fill\" /><direction value=\"sideways\" />");
    EXPECT_EQ(unknown.getType(), ControlValueSlider::move);
    EXPECT_EQ(unknown.getDirection(), SliderGeometry::bottomFill);
}

// The bar is added to its slider before it is read, so that it can find the handle through its
// parent. Under a parent that is no slider the handle is an empty rectangle. The direction of
// travel follows the shape, 10 by 12 being upright, unless the entry states it.
TEST_F(SliderTest, RangeBarTakesItsSlidersHandle)
{
    ControlValueSlider& slider = horizontal();
    auto* range = new ControlValueRange(editor_.get());
    slider.addChild(range);
    range->read(entry("<width value=\"10\" /><height value=\"12\" /><direction value=\"centered\" />"));
    EXPECT_EQ(range->getSliderHandle(), slider.getHandleRect());
    EXPECT_EQ(range->getDirection(), RangeGeometry::centered);
    EXPECT_TRUE(range->isVertical());

    auto* alone = new ControlValueRange(editor_.get(), Rect(0, 0, 10, 10));
    root_->addChild(alone);
    alone->read(entry("<width value=\"10\" /><height value=\"10\" /><horizontal value=\"true\" />"));
    EXPECT_EQ(alone->getSliderHandle(), Rect());
    EXPECT_FALSE(alone->isVertical());
}

} // namespace
} // namespace zevo

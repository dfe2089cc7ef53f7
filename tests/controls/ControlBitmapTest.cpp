/*
 * Checks how a bitmap control picks its image and size, swaps images when switches change, and
 * leaves clicks and drops to others. Named images are installed before the editor opens, then
 * controls are read from XML keys and given parameter messages by hand. The last test binds
 * controls to a real parameter tree instead, so there the change travels from the parameter to the
 * control. Repaints are judged by the editor's dirty rectangles, which have to be emptied before
 * the step under test.
 */
#include "controls/ControlBitmap.h"
#include "controls/ControlText.h"
#include "documents/ParameterValue.h"
#include "tests/controls/ButtonFixtures.h"
#include "tests/controls/ControlFixtures.h"

#include <gtest/gtest.h>

namespace zevo
{
namespace
{

class ControlBitmapTest : public test::ControlTest
{
protected:
    // Outlives the editor and its controls, which stay bound to it until the end.
    test::ButtonTree tree_;

    void SetUp() override
    {
        ControlTest::SetUp();
        // The sizes differ between the logo, the panel and the lamps, so a control's bounds tell
        // which image it took its size from.
        installImages({{"logo", 30, 20, 0xFF0000}, {"panel", 200, 100, 0x404040}, {"lampA", 10, 10, 0x00FF00},
                       {"lampB", 10, 10, 0x0000FF}});
        openEditor();
    }
    // The control starts with an empty rectangle, so whatever bounds a test sees come from the
    // keys or from the image. The reference stays usable while the root holds the control.
    ControlBitmap& make(const std::string& keys)
    {
        auto* bitmap = new ControlBitmap(editor_.get(), Rect());
        root_->addChild(bitmap);
        bitmap->read(entry(keys));
        return *bitmap;
    }
    // Delivers a parameter change straight to the control, without a parameter behind it. The
    // value always goes as a float, even for names used as switches, and the result tells whether
    // the control took the message.
    static bool send(ControlBitmap& bitmap, const std::string& name, float normalized,
                     int32_t id = ParameterMessage::idChanged)
    {
        ParameterMessage message(nullptr, id, name, 0, MessageValue::fromFloat(normalized), normalized,
                                 ParameterMessage::originHost);
        return bitmap.receive(message);
    }
};

TEST_F(ControlBitmapTest, TakesTheSizeOfItsImageFrame)
{
    ControlBitmap& bitmap = make("<x value=\"5\" /><y value=\"6\" /><id value=\"logo\" />");
    EXPECT_EQ(bitmap.getBounds(), Rect(5, 6, 30, 20));
    EXPECT_EQ(bitmap.getImage(), resources_->getBitmap("logo"));
    // An explicit width replaces only the width: 50 comes from the key and 20 still from the
    // image. The key "handle" names the image just as "id" does.
    EXPECT_EQ(make("<handle value=\"logo\" /><width value=\"50\" />").getBounds(), Rect(0, 0, 50, 20));
}

TEST_F(ControlBitmapTest, AnIdThatNamesNoImageKeepsTheBackgroundImage)
{
    // No installed image is called "special::background". The control keeps that id all the same,
    // while image and size (200 by 100) come from the background key.
    ControlBitmap& bitmap = make("<id value=\"special::background\" /><background value=\"panel\" />");
    EXPECT_EQ(bitmap.getId(), "special::background");
    EXPECT_EQ(bitmap.getImage(), resources_->getBitmap("panel"));
    EXPECT_EQ(bitmap.getBounds(), Rect(0, 0, 200, 100));
}

TEST_F(ControlBitmapTest, ShowsTheImageOfTheSwitchTurnedOnLast)
{
    // The table accepts two spellings, an element with a name attribute and an element whose own
    // tag is the name. Both end up as plain entries of the same map.
    ControlBitmap& bitmap = make("<id value=\"logo\" /><bitmaps><string name=\"A\" value=\"lampA\" />"
                                 "<B value=\"lampB\" /></bitmaps>");
    const std::map<std::string, std::string> table{{"A", "lampA"}, {"B", "lampB"}};
    EXPECT_EQ(bitmap.getImageTable(), table);
    const auto lampA = resources_->getBitmap("lampA");
    const auto lampB = resources_->getBitmap("lampB");

    EXPECT_TRUE(send(bitmap, "A", 1.0f));
    EXPECT_EQ(bitmap.getCurrentImage(), lampA);
    EXPECT_TRUE(send(bitmap, "B", 0.5f)); // a float switch above its lowest value is on too
    EXPECT_EQ(bitmap.getCurrentImage(), lampB);

    // Empties the list of areas left by the two changes above, so the check below sees only what
    // the next message adds.
    takeDirty();
    EXPECT_TRUE(send(bitmap, "A", 0.0f)); // not the one shown: nothing changes, nothing to repaint
    EXPECT_EQ(bitmap.getCurrentImage(), lampB);
    EXPECT_TRUE(editor_->getDirtyRects().empty());
    // A reset notice counts like a change. B is already the one shown, so the image stays.
    EXPECT_TRUE(send(bitmap, "B", 1.0f, ParameterMessage::idReset));
    EXPECT_EQ(bitmap.getCurrentImage(), lampB);

    EXPECT_TRUE(send(bitmap, "B", 0.0f));
    // Switching off the shown entry leaves no current image: neither A, which was switched on
    // earlier, nor the control's own logo steps in.
    EXPECT_EQ(bitmap.getCurrentImage(), nullptr);
    EXPECT_FALSE(editor_->getDirtyRects().empty());
}

TEST_F(ControlBitmapTest, ClicksPassThroughToWhatLiesBehind)
{
    ControlBitmap& bitmap = make("<id value=\"logo\" />");
    for (int32_t id : {WindowMessage::idLeftDown, WindowMessage::idLeftUp})
    {
        // (3, 3) lies within the 30 by 20 logo, so the refusal is not a matter of missing the
        // control.
        WindowMessage click(nullptr, id, 0, Point(3, 3), MessageValue());
        EXPECT_FALSE(bitmap.receive(click)) << id;
    }
}

TEST_F(ControlBitmapTest, BackgroundTakesNoDrops)
{
    auto* background = new ControlBackground(editor_.get(), Rect(0, 0, 200, 100));
    root_->addChild(background);
    // The flag is set on one background, and a second one made afterwards must still lack it: the
    // refusal of drops is how each background starts out. The second is never added to the root,
    // so the unique_ptr has to free it.
    background->setFlags(Control::flagAcceptsDrops, 0);
    std::unique_ptr<ControlBackground> fresh(new ControlBackground(editor_.get(), Rect()));
    EXPECT_EQ(fresh->getFlags() & Control::flagAcceptsDrops, 0u);
    EXPECT_EQ(fresh->getParameter(), nullptr);
}

TEST_F(ControlBitmapTest, TextAndBitmapControlsFollowTheirVisibilitySwitch)
{
    ASSERT_TRUE(tree_.loaded());
    const std::string keys = "<width value=\"20\" /><height value=\"10\" /><visibility><parameter value=\"Bypass\" />"
                             "<normalized value=\"1\" /></visibility>";
    std::vector<Control*> controls{new ControlText(editor_.get(), "Hi", Rect()), new ControlBitmap(editor_.get(), Rect())};
    // The cast gives null both when "Bypass" is not found and when it is not a switch; the
    // assertion stops the test before the loop uses it.
    auto* bypass = dynamic_cast<ParameterValue<bool>*>(tree_.find("Bypass"));
    ASSERT_TRUE(bypass);
    for (Control* control : controls)
    {
        root_->addChild(control);
        // The control gets its settings first and then the keys that name "Bypass". The condition
        // is met at normalized 1, so on shows the control and off hides it. Each round leaves the
        // switch off, so the second control also sees a real change to on.
        control->setSettings(tree_.get());
        control->read(entry(keys));
        bypass->setValue(true, ParameterMessage::originHost);
        EXPECT_TRUE(control->isVisible());
        bypass->setValue(false, ParameterMessage::originHost);
        EXPECT_FALSE(control->isVisible());
    }
}

} // namespace
} // namespace zevo

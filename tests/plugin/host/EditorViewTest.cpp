/*
 * Drives the editor view as a host would: it asks a process for its view, gives the view a port,
 * idles it, draws it and takes the port away. The view owns one editor for its whole life, while
 * the editor's window and the window timer exist just between setPort with a port and setPort with
 * null. The process and the plug-in hold plain pointers to the view and its editor, which have to
 * be cleared whichever side is destroyed first. The panel editor's made and gone counters and the
 * shared timer list show what is left over.
 */
#include "editor/RTASEditor.h"

#include "editor/Window.h"
#include "platform/Clock.h"
#include "platform/WindowSystem.h"
#include "platform/WindowTimers.h"
#include "tests/plugin/host/EditorViewFixture.h"

#include <gtest/gtest.h>

namespace
{

using namespace zevo;
using namespace zevo::test;
using platform::EffectFormat;
using platform::stemFormatStereo;

// Looks at the window timers of the whole program, not of one view, so a timer left behind by any
// view shows.
bool timersRunning()
{
    return platform::windowTimers().untilNext().has_value();
}

// The process's time source while it lives.
struct ManualTime
{
    ManualTime() { platform::setTimeSource(&clock); }
    // The time source points into this object, and the first of two copies to be destroyed would
    // reset it under the other.
    ManualTime(const ManualTime&) = delete;
    ManualTime& operator=(const ManualTime&) = delete;
    ~ManualTime() { platform::setTimeSource(nullptr); }
    platform::ManualClock clock{100.0};
};

TEST_F(EditorViewTest, AttachDetachAndAttachAgainKeepOneEditorAndOneTimer)
{
    auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    auto view = openView(*process);
    ASSERT_NE(view, nullptr);
    Editor* editor = view->getOwnedEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(PanelEditor::made, 1);
    // The process listens to the view's editor and gives it to the plug-in.
    EXPECT_EQ(binding(*process).getView(), view.get());
    EXPECT_EQ(plugin(*process).getEditor(), editor);
    EXPECT_FALSE(editor->hasWindow());
    // The editor is made with the view, but its window and timer wait for a port.
    EXPECT_EQ(view->getTimer(), nullptr);

    view->setPort(&port_);
    ASSERT_TRUE(editor->hasWindow());
    ASSERT_NE(view->getTimer(), nullptr);
    // The timer sits on the editor's own window, so it has to go when that window does.
    EXPECT_EQ(view->getTimer()->getWindow(), editor->getWindow()->getHandle());
    EXPECT_EQ(view->getTimer()->getId(), WindowTimer::timerId);
    EXPECT_TRUE(timersRunning());

    view->setPort(nullptr);
    EXPECT_FALSE(editor->hasWindow());
    EXPECT_EQ(view->getTimer(), nullptr);
    EXPECT_FALSE(timersRunning());

    // Attached twice in a row: the first attachment is undone, so one detach leaves no timer.
    view->setPort(&port_);
    view->setPort(&port_);
    EXPECT_TRUE(editor->hasWindow());
    EXPECT_EQ(view->getOwnedEditor(), editor);
    view->setPort(nullptr);
    EXPECT_FALSE(timersRunning());
    // Three attachments and three detachments later it is still the first editor: the port opens
    // and closes its window and leaves the editor alone.
    EXPECT_EQ(PanelEditor::made, 1);
    EXPECT_EQ(PanelEditor::gone, 0);
}

TEST_F(EditorViewTest, TheEditorOpensAtItsSizeMovedBackByThePortOrigin)
{
    auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    auto view = openView(*process);
    // The process asks the view's size; the editor is the panel's size.
    platform::ViewRect size;
    // Asked before a port is set: the size comes from the editor and needs no window.
    process->getViewSize(size);
    EXPECT_EQ(size.right, PanelEditor::width);
    EXPECT_EQ(size.bottom, PanelEditor::height);

    port_.originVertical = -10;
    port_.originHorizontal = 5;
    view->setPort(&port_);
    EXPECT_EQ(view->getPortOrigin(), Point(5, -10));
    // The window's position is the port's origin negated: origin (5, -10) puts it at (-5, 10),
    // with the size unchanged.
    EXPECT_EQ(view->getOwnedEditor()->getWindow()->getBounds(), Rect(-5, 10, PanelEditor::width, PanelEditor::height));
    view->setPort(nullptr);
}

TEST_F(EditorViewTest, ControlUnderAPointTouchAndRelease)
{
    auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    auto view = openView(*process);
    PanelEditor& editor = editorOf(*view);
    ASSERT_NE(editor.gain()->parameter, nullptr);
    // The host's control ids are the parameter index plus one, which leaves 0 to mean no control.
    const int32_t gain = parameter(*process, "Gain").getIndex() + 1;
    struct Case
    {
        Point point;
        int32_t id;
    } cases[] = {
        {Point(20, 20), gain}, // the bound control
        {Point(70, 20), 0},    // a control without a parameter
        {Point(5, 70), 0},     // the root, bound to nothing
        {Point(500, 500), 0},  // outside every control
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(view->getControlIdAt(c.point), c.id) << c.point.x << ", " << c.point.y;
        // The host asks with the point packed, the vertical coordinate low.
        int32_t found = -1;
        // The horizontal coordinate goes in the high 16 bits: (70, 20) becomes 0x00460014. Going
        // through uint16_t keeps a negative vertical coordinate from spilling into the upper half.
        process->getControlAt(int32_t(uint32_t(uint16_t(c.point.x)) << 16 | uint16_t(c.point.y)), found);
        EXPECT_EQ(found, c.id);
    }

    view->touch(editor.gain());
    view->release(editor.gain());
    // A control without a parameter, or no control at all, is still reported to the host, as id 0.
    view->touch(editor.unbound());
    view->touch(nullptr);
    EXPECT_EQ(recordingHost().events, (std::vector<std::string>{"touch " + std::to_string(gain),
                                                                "release " + std::to_string(gain), "touch 0", "touch 0"}));

    // The host's highlight colours the bound control.
    process->highlightControl(gain, 1, 2);
    EXPECT_EQ(editor.gain()->highlight, Color(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(editor.unbound()->highlight, Color::none);
}

TEST_F(EditorViewTest, DrawInvalidatesTheWholeEditorAndNothingWithoutOne)
{
    auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    auto view = openView(*process);
    view->setPort(&port_);
    Editor& editor = *view->getOwnedEditor();
    // Works off the repaint due after opening, so the rectangle found after draw is draw's own.
    view->idle(0);
    EXPECT_TRUE(editor.getDirtyRects().empty());
    view->draw(0);
    EXPECT_EQ(editor.getDirtyRects(), std::vector<Rect>{editor.getBounds()});
    view->setPort(nullptr);

    // A description without an editor: the view answers for none.
    BindingInfo::makeEditor = nullptr;
    // The first view is still alive here; the process now points to the newer one.
    auto bare = openView(*process);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getOwnedEditor(), nullptr);
    EXPECT_EQ(binding(*process).getView(), bare.get());
    bare->setPort(&port_);
    // With no editor these calls have nothing to work on and must simply return, and setPort must
    // start no timer.
    bare->draw(0);
    bare->idle(0);
    EXPECT_EQ(bare->getControlIdAt(Point(20, 20)), 0);
    platform::ViewImage image;
    EXPECT_EQ(bare->capture(image), platform::errorUnsupported);
    bare->setPort(nullptr);
    EXPECT_FALSE(timersRunning());
}

TEST_F(EditorViewTest, TheWindowTimerRunsTheEditorsIdleAndTheCaptureShowsThePanel)
{
    // Must come before the port is set, so the timer is scheduled on the manual clock, and before
    // the view, so the clock outlives it.
    ManualTime time;
    auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    auto view = openView(*process);
    view->setPort(&port_);
    PanelEditor& editor = editorOf(*view);

    // A turn of the GUI loop before the period is up paints nothing; the tick after it repaints.
    time.clock.advance(0.049);
    platform::windowSystem().processEvents(0.0);
    EXPECT_EQ(editor.root()->renders, 0);
    time.clock.advance(0.002);
    platform::windowSystem().processEvents(0.0);
    EXPECT_EQ(editor.root()->renders, 1);
    EXPECT_TRUE(editor.getDirtyRects().empty());

    platform::ViewImage image;
    ASSERT_EQ(view->capture(image), platform::noError);
    ASSERT_EQ(image.width, PanelEditor::width);
    ASSERT_EQ(image.height, PanelEditor::height);
    auto pixel = [&](int32_t x, int32_t y) {
        // Four bytes a pixel, rows without padding, blue first; the bytes are turned round so the
        // expected values read red, green, blue.
        const uint8_t* p = image.pixels.data() + (size_t(y) * size_t(image.width) + size_t(x)) * 4;
        return std::vector<int>{p[2], p[1], p[0]};
    };
    EXPECT_EQ(pixel(5, 70), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(pixel(20, 20), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(pixel(70, 20), (std::vector<int>{255, 0, 0}));
    view->setPort(nullptr);
}

TEST_F(EditorViewTest, PostedMessagesReachTheirTargetsInOrderOnTheHostsIdle)
{
    auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    auto view = openView(*process);
    view->setPort(&port_);
    Editor& editor = *view->getOwnedEditor();
    RecordingRadio target;
    view->idle(0); // the first repaint
    for (int32_t id = 1; id <= 3; ++id)
        editor.postMessage(Message(nullptr, id), &target);
    // Adds a repaint to the same idle, which must still deliver all three messages.
    editor.invalidateAll();
    view->idle(0);
    ASSERT_EQ(target.received.size(), 3u);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(target.received[size_t(i)].id, i + 1);
    view->setPort(nullptr);
}

TEST_F(EditorViewTest, TheViewsDestructionClearsEveryPointerToItAndItsEditor)
{
    auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    auto view = openView(*process);
    view->setPort(&port_);
    // Destroyed while still attached, so the destructor has to do the detaching as well.
    view.reset();
    EXPECT_EQ(PanelEditor::gone, 1);
    EXPECT_EQ(binding(*process).getView(), nullptr);
    EXPECT_EQ(plugin(*process).getEditor(), nullptr);
    EXPECT_FALSE(timersRunning());
    // What reached the editor before now finds none.
    int32_t found = -1;
    process->getControlAt(0, found);
    platform::ViewRect size;
    process->getViewSize(size);
    EXPECT_EQ(size.right, 0);
    plugin(*process).programChanged(0);

    // A view that outlives its process forgets it.
    auto late = openView(*process);
    // Now the opposite order: the process goes first and must clear the view's pointer to it, or
    // touch and the view's destructor would use a deleted process.
    process.reset();
    EXPECT_EQ(late->getProcess(), nullptr);
    late->touch(nullptr);
    late.reset();
    EXPECT_EQ(PanelEditor::gone, 2);
}

} // namespace

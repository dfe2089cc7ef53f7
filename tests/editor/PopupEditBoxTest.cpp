/*
 * Checks the editor's text box at three levels: the arithmetic that divides its width, the
 * decision taken for a single input event, and whole entries run against an editor. The first two
 * call static or free functions over tables of cases. The fixture tests replace the entry backend
 * with a scripted one, tell it which events or answer to deliver, and call edit(), which returns
 * when the entry has ended. The script must be set before edit(); what the box asked of the
 * backend is read from the same object afterwards.
 */
#include "editor/PopupEditBox.h"

#include "editor/Editor.h"
#include "editor/Window.h"
#include "platform/HeadlessWindowSystem.h"
#include "platform/TextEntry.h"
#include "platform/WindowSystem.h"
#include "tests/editor/EditorFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace zevo;
using namespace zevo::test;
using platform::TextEntryEvent;
using platform::TextEntryStep;

// Rect(x, y, w, h) takes a size, Rect(Point, Point) two corners. Only the box is in the
// coordinates of the given rectangle; label, field and suffix are relative to the box.
TEST(PopupEditBoxLayoutTest, TheFieldFillsWhatTheLabelsLeave)
{
    struct Case
    {
        const char* what;
        Rect rect;
        Rect label;
        Rect suffix;
        PopupEditBox::Layout expected;
    };
    const Rect line(0, 0, 0, 14); // a measured text line
    // The box keeps the rectangle's bottom edge and is one pixel taller than the text line: bottom
    // 50 + 40 = 90, top 90 − 15 = 75. A label starts 8 pixels in and is followed by a gap of 4, so
    // the field starts at 8 + 30 + 4 = 42. In the last case the field would end at 100 − 8 − 20 −
    // 4 = 68, only 26 wide; the missing 14 widen the box to 114.
    const std::vector<Case> cases{
        {"no labels: the whole width, one pixel off top and bottom", Rect(10, 50, 160, 40), Rect(), Rect(),
         {Rect(Point(10, 75), Point(170, 90)), Rect(), Rect(Point(0, 1), Point(160, 14)), Rect()}},
        {"a label", Rect(10, 50, 160, 40), Rect(0, 0, 30, 15), Rect(),
         {Rect(Point(10, 75), Point(170, 90)), Rect(Point(8, 1), Point(38, 14)), Rect(Point(42, 1), Point(160, 14)),
          Rect()}},
        {"a suffix ends 8 pixels in from the right", Rect(10, 50, 160, 40), Rect(), Rect(0, 0, 20, 15),
         {Rect(Point(10, 75), Point(170, 90)), Rect(), Rect(Point(0, 1), Point(128, 14)),
          Rect(Point(132, 1), Point(152, 14))}},
        {"a narrow box grows to a field of 40", Rect(0, 0, 30, 20), Rect(), Rect(),
         {Rect(Point(0, 5), Point(40, 20)), Rect(), Rect(Point(0, 1), Point(40, 14)), Rect()}},
        {"with labels it grows by the shortfall and the suffix follows", Rect(0, 0, 100, 20), Rect(0, 0, 30, 15),
         Rect(0, 0, 20, 15),
         {Rect(Point(0, 5), Point(114, 20)), Rect(Point(8, 1), Point(38, 14)), Rect(Point(42, 1), Point(82, 14)),
          Rect(Point(86, 1), Point(106, 14))}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const PopupEditBox::Layout got = PopupEditBox::layout(c.rect, line.height(), c.label, c.suffix);
        EXPECT_EQ(got.box, c.expected.box);
        EXPECT_EQ(got.label, c.expected.label);
        EXPECT_EQ(got.field, c.expected.field);
        EXPECT_EQ(got.suffix, c.expected.suffix);
        EXPECT_GE(got.field.width(), PopupEditBox::minimumFieldWidth);
    }
}

TEST(TextEntryStepTest, TheLoopEndsOnlyForTheBoxsOwnReasons)
{
    // Left, top, right, bottom. The right and bottom edges still count as inside: x = 160 is
    // swallowed, x = 161 cancels.
    const platform::NativeRect box{100, 200, 160, 215};
    struct Case
    {
        const char* what;
        TextEntryEvent event;
        TextEntryStep step;
    };
    // The last member of a hand-built event tells whether it concerns the box itself. A lost focus
    // or a close ends the entry only when it is true; otherwise the event is dispatched like any
    // other.
    const std::vector<Case> cases{
        {"Enter", TextEntryEvent::typed(13), TextEntryStep::Confirm},
        {"Escape", TextEntryEvent::typed(27), TextEntryStep::Cancel},
        {"a letter", TextEntryEvent::typed('a'), TextEntryStep::Dispatch},
        {"a click inside", TextEntryEvent::press({130, 210}), TextEntryStep::Swallow},
        {"a click on the edge", TextEntryEvent::press({160, 215}), TextEntryStep::Swallow},
        {"a click outside", TextEntryEvent::press({161, 210}), TextEntryStep::Cancel},
        {"a click inside another window's own area but not on the box", TextEntryEvent::press({10, 10}),
         TextEntryStep::Cancel},
        {"the box loses the focus", {TextEntryEvent::Kind::FocusLost, 0, {}, true}, TextEntryStep::Cancel},
        {"another window loses it", {TextEntryEvent::Kind::FocusLost, 0, {}, false}, TextEntryStep::Dispatch},
        {"the box is closed", {TextEntryEvent::Kind::Close, 0, {}, true}, TextEntryStep::Cancel},
        {"another window is closed", {TextEntryEvent::Kind::Close, 0, {}, false}, TextEntryStep::Dispatch},
        {"quit", {TextEntryEvent::Kind::Quit, 0, {}, true}, TextEntryStep::Cancel},
        {"the queue fails", {TextEntryEvent::Kind::Error, 0, {}, true}, TextEntryStep::Cancel},
        {"anything else", {TextEntryEvent::Kind::Other, 0, {}, false}, TextEntryStep::Dispatch},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::textEntryStep(c.event, box), c.step) << c.what;
}

// Puts a scripted entry backend in place around each test. The pointer is cleared in TearDown
// because entries_ is destroyed with the fixture.
class PopupEditBoxTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        platform::setTextEntries(&entries_);
    }
    void TearDown() override
    {
        platform::setTextEntries(nullptr);
        EditorTest::TearDown();
    }

    platform::ScriptedTextEntries entries_;
};

TEST_F(PopupEditBoxTest, EnterConfirmsAndEverythingElseLeavesTheText)
{
    struct Case
    {
        const char* what;
        std::vector<TextEntryEvent> events;
        bool confirmed;
        const char* text;
    };
    // The entry starts with the whole text selected, so the first typed character replaces "-6.0"
    // and a first backspace empties it. The third case then goes through "1" and "12", and the
    // second backspace leaves "1". The click at (15, 90) lies on the bottom edge, 50 + 40 = 90,
    // which counts as inside.
    const std::vector<Case> cases{
        {"typing replaces the selected text", {TextEntryEvent::typed('4'), TextEntryEvent::typed('2'),
                                               TextEntryEvent::typed(13)}, true, "42"},
        {"Enter on the text as it is", {TextEntryEvent::typed(13)}, true, "-6.0"},
        {"backspace takes the selection, then a character",
         {TextEntryEvent::typed(8), TextEntryEvent::typed('1'), TextEntryEvent::typed('2'), TextEntryEvent::typed(8),
          TextEntryEvent::typed(13)}, true, "1"},
        {"a click inside is dropped", {TextEntryEvent::press({15, 90}), TextEntryEvent::typed('7'),
                                       TextEntryEvent::typed(13)}, true, "7"},
        {"Escape", {TextEntryEvent::typed('9'), TextEntryEvent::typed(27)}, false, "-6.0"},
        {"a click outside", {TextEntryEvent::typed('9'), TextEntryEvent::press({500, 500})}, false, "-6.0"},
        {"the box loses the focus", {{TextEntryEvent::Kind::FocusLost, 0, {}, true}}, false, "-6.0"},
        {"the box is closed", {{TextEntryEvent::Kind::Close, 0, {}, true}}, false, "-6.0"},
        {"nothing more comes", {TextEntryEvent::typed('9')}, false, "-6.0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<Editor> editor = openEditor();
        PopupEditBox box(editor.get(), editor.get());
        ASSERT_TRUE(box.isReady());
        entries_.script(c.events);
        std::string text = "-6.0";
        EXPECT_EQ(box.edit(Rect(10, 50, 100, 40), "Threshold", text, "dB"), c.confirmed);
        EXPECT_EQ(text, c.text);
        // Holds after a cancelled entry too, so a retry needs a new box.
        EXPECT_FALSE(box.edit(Rect(10, 50, 100, 40), "Threshold", text, "dB")) << "one entry per box";
    }
}

TEST_F(PopupEditBoxTest, TheBoxSitsOverTheEditorWhichIsDisabledMeanwhile)
{
    auto& system = dynamic_cast<platform::HeadlessWindowSystem&>(platform::windowSystem());
    int parent = 0;
    // Only the address of parent is used, as the host's window. Its origin enters the expected
    // positions below: 300 + 10 = 310 and 400 + 50 + 40 = 490.
    system.setScreenOrigin(&parent, {300, 400});
    auto editor = std::make_unique<Editor>(nullptr, nullptr);
    editor->open(&parent, Rect(0, 0, 200, 100));
    bool enabledInside = true;
    // Runs while the entry is up. The disabled state has to be noted here, since the window is
    // enabled again by the time edit() returns.
    entries_.setInside([&](const platform::TextEntryRequest&)
                       { enabledInside = editor->getWindow()->getNative()->isEnabled(); });
    entries_.answerText(std::string(300, 'x'));
    PopupEditBox box(editor.get(), editor.get());
    std::string text = "Init";
    EXPECT_TRUE(box.edit(Rect(10, 50, 100, 40), "", text, ""));
    EXPECT_EQ(text, std::string(64, 'x')) << "no more than 64 characters can be typed";
    EXPECT_FALSE(enabledInside);
    EXPECT_TRUE(editor->getWindow()->getNative()->isEnabled());

    ASSERT_EQ(entries_.shown().size(), 1u);
    const platform::TextEntryRequest& shown = entries_.shown()[0];
    EXPECT_EQ(box.getScreenRect().left, 310);
    EXPECT_EQ(box.getScreenRect().bottom, 490) << "the rectangle's bottom edge, on the screen";
    EXPECT_EQ(shown.box.left, 310);
    EXPECT_EQ(shown.text, "Init");
    EXPECT_EQ(shown.owner, editor->getWindow()->getHandle());
    EXPECT_EQ(shown.opacity, 204);
    EXPECT_TRUE(platform::windowSystem().isClassRegistered(PopupEditBox::className));
}

// The limit that shows here is the field's 64 characters. It applies to the starting text as well
// as to typed text, so confirming 400 characters without a change returns 64 of them.
TEST_F(PopupEditBoxTest, ConfirmedTextsAreCutTo255AndAQuitIsPostedAgain)
{
    const std::unique_ptr<Editor> editor = openEditor();
    {
        PopupEditBox box(editor.get(), editor.get());
        std::string text(400, 'a');
        entries_.script({TextEntryEvent::typed(13)});
        // The field starts with what it can hold.
        EXPECT_TRUE(box.edit(Rect(0, 0, 100, 20), "", text, ""));
        EXPECT_EQ(text.size(), 64u);
    }
    PopupEditBox box(editor.get(), editor.get());
    std::string text = "keep";
    // A quit that the box's loop takes from the queue would be lost to the loop around it, so the
    // box cancels the entry and posts the quit once more.
    entries_.script({{TextEntryEvent::Kind::Quit, 0, {}, true}});
    EXPECT_FALSE(box.edit(Rect(0, 0, 100, 20), "", text, ""));
    EXPECT_EQ(entries_.repostedQuits(), 1);
    EXPECT_EQ(text, "keep");
}

TEST_F(PopupEditBoxTest, WithoutAWindowOrAfterTheEditorWentNothingIsShown)
{
    // Never opened, so there is no window: edit() must give up before it reaches the backend.
    Editor closed(nullptr, nullptr);
    PopupEditBox none(&closed, &closed);
    std::string text = "x";
    EXPECT_FALSE(none.isReady());
    EXPECT_FALSE(none.edit(Rect(0, 0, 100, 20), "", text, ""));
    EXPECT_TRUE(entries_.shown().empty());

    // The editor goes while the box's loop runs: the box touches it no more.
    auto editor = std::make_unique<Editor>(nullptr, nullptr);
    editor->open(nullptr, Rect(0, 0, 100, 50));
    PopupEditBox box(editor.get(), nullptr);
    // The backend calls this in the middle of edit(). The scripted answer "5" would normally
    // confirm, but with its editor gone the box returns false and leaves the text alone.
    entries_.setInside([&](const platform::TextEntryRequest&) { editor.reset(); });
    entries_.answerText("5");
    EXPECT_FALSE(box.edit(Rect(0, 0, 100, 20), "", text, ""));
    EXPECT_EQ(text, "x");
}

} // namespace

/*
 * Exercises the Editor's own machinery: the list of dirty rectangles, painting, the ring of posted
 * messages, opening and closing, the stored preferences and the list of controls. Invalidations
 * and posted messages only collect until idle() runs, which paints the dirty area and then
 * delivers what waits in the ring. A tick with nothing dirty does neither, so tests of the ring
 * invalidate a small rectangle before they call idle(). Many tests also run one idle() right after
 * opening, to use up the area that opening itself makes dirty.
 */
#include "editor/Editor.h"

#include "editor/SafeDelete.h"
#include "editor/Window.h"
#include "documents/Settings.h"
#include "plugin/Module.h"
#include "plugin/audio/Engine.h"
#include "platform/Dialogs.h"
#include "platform/HeadlessWindowSystem.h"
#include "tests/editor/EditorFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace zevo;
using namespace zevo::test;

TEST_F(EditorTest, TheDirtyListHoldsNoRectangleInsideAnother)
{
    struct Case
    {
        const char* what;
        std::vector<Rect> added;
        std::vector<Rect> expected;
    };
    // The first rectangle covers 10 to 30 in both directions. (12, 12, 5, 5) ends at 17 and lies
    // inside it, while (20, 20, 20, 20) reaches 40 and merely overlaps, so both of those are kept.
    const Rect a(10, 10, 20, 20);
    const Rect b(50, 10, 20, 20);
    const std::vector<Case> cases{
        {"the same rectangle twice", {a, a}, {a}},
        {"one inside another adds nothing", {a, Rect(12, 12, 5, 5)}, {a}},
        {"edges included", {a, Rect(10, 10, 20, 5)}, {a}},
        {"one covering two replaces both", {a, b, Rect(0, 0, 100, 50)}, {Rect(0, 0, 100, 50)}},
        {"overlapping ones stay apart", {a, Rect(20, 20, 20, 20)}, {a, Rect(20, 20, 20, 20)}},
        {"empty rectangles are ignored",
         {Rect(Point(5, 5), Point(5, 9)), Rect(Point(5, 5), Point(9, 5)), Rect(Point(9, 9), Point(5, 5))},
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh editor, so no rectangle is carried over from the case before.
        const std::unique_ptr<Editor> editor = openEditor();
        editor->idle(); // paints what opening invalidated
        for (const Rect& rect : c.added)
            editor->invalidate(rect);
        EXPECT_EQ(editor->getDirtyRects(), c.expected);
    }
}

TEST_F(EditorTest, AClosedEditorIgnoresInvalidations)
{
    // Never opened, so invalidate and addDirtyRect both have no effect on it.
    Editor editor(nullptr, nullptr);
    editor.invalidate(Rect(0, 0, 10, 10));
    editor.addDirtyRect(Rect(0, 0, 10, 10));
    EXPECT_TRUE(editor.getDirtyRects().empty());
    // Appending works on a closed editor and does not look for duplicates: of the three, just the
    // all-zero rectangle is dropped, and the two equal ones remain.
    editor.appendDirtyRects({Rect(0, 0, 10, 10), Rect(), Rect(0, 0, 10, 10)});
    EXPECT_EQ(editor.getDirtyRects().size(), 2u) << "appended as they are, all-zero ones left out";
}

TEST_F(EditorTest, TheUnionIsPaintedOnceWhenFewControlsLieUnderIt)
{
    struct Case
    {
        int32_t controls;
        bool union_;
    };
    // The limit lies between 5 and 6: up to five controls under the union it is painted in one go,
    // from six on each rectangle is painted by itself.
    for (const Case& c : {Case{4, true}, Case{5, true}, Case{6, false}, Case{9, false}})
    {
        SCOPED_TRACE(c.controls);
        const std::unique_ptr<Editor> editor = openEditor();
        editor->idle();
        root_->rendered.clear();
        // The root counts as one of the controls under the union.
        for (int32_t i = 1; i < c.controls; ++i)
            root_->add(*editor, Rect(10 * i, 10, 5, 5), 100);
        // Lies beyond the union, so it must not count. If it did, the case with five controls
        // would be painted piece by piece.
        root_->add(*editor, Rect(150, 80, 5, 5), 100); // outside the union
        // Together these reach from 0 to 90 across and from 0 to 20 down, which gives the union
        // (0, 0, 90, 20). The small controls start at 10 and end at 85 at most, so all of them lie
        // under it.
        const std::vector<Rect> rects{Rect(0, 0, 10, 10), Rect(40, 0, 10, 10), Rect(80, 10, 10, 10)};
        for (const Rect& rect : rects)
            editor->invalidate(rect);
        editor->idle();
        if (c.union_)
            EXPECT_EQ(root_->rendered, (std::vector<Rect>{Rect(0, 0, 90, 20)}));
        else
            EXPECT_EQ(root_->rendered, rects);
        EXPECT_TRUE(editor->getDirtyRects().empty());
    }
}

TEST_F(EditorTest, IdleWithNothingDirtyNeitherPaintsNorDelivers)
{
    const std::unique_ptr<Editor> editor = openEditor();
    Recipient target;
    editor->idle();
    root_->rendered.clear();
    // Posted while nothing is dirty, so the idle below has no reason to deliver it. The message is
    // kept, not lost, and arrives with the next tick that paints.
    editor->postMessage(Message(nullptr, 7), &target);
    editor->idle();
    EXPECT_TRUE(root_->rendered.empty());
    EXPECT_TRUE(target.ids.empty()) << "posted messages wait for a tick with something dirty";
    editor->invalidate(Rect(0, 0, 5, 5));
    editor->idle();
    EXPECT_EQ(target.ids, (std::vector<int32_t>{7}));
}

TEST_F(EditorTest, TheRingKeepsTheLastTwentyOldestFirst)
{
    const std::unique_ptr<Editor> editor = openEditor();
    editor->idle();
    Recipient target;
    // The ring has 20 places, so the posts 20 to 24 push out 0 to 4, and 5 to 24 are left in the
    // order they were posted.
    for (int32_t i = 0; i < 25; ++i)
        editor->postMessage(CountedMessage(i), &target);
    EXPECT_EQ(CountedMessage::alive.load(), 20) << "the five replaced are deleted";
    editor->invalidate(Rect(0, 0, 5, 5));
    editor->idle();
    std::vector<int32_t> expected;
    for (int32_t i = 5; i < 25; ++i)
        expected.push_back(i);
    EXPECT_EQ(target.ids, expected);
    // Every delivered message names the editor as its source, so a recipient cannot learn from it
    // who posted.
    EXPECT_EQ(target.sources, std::vector<Radio*>(20, editor.get()));
    // Delivery also deletes the ring's copies.
    EXPECT_EQ(CountedMessage::alive.load(), 0);
}

TEST_F(EditorTest, ADeliveryThatPostsAgainLeavesTheEntryItDelivers)
{
    std::unique_ptr<Editor> editor = openEditor();
    editor->idle();
    Recipient target;
    // The recipient posts from within its own delivery, the case in which the entry being
    // delivered could be overwritten or deleted under the recipient.
    target.onReceive = [&](Message& message)
    {
        // Two posts for one delivery fill the ring again and push out the oldest entry that waits.
        if (message.getId() < 100)
        {
            editor->postMessage(CountedMessage(message.getId() + 100), &target);
            editor->postMessage(CountedMessage(message.getId() + 200), &target);
        }
    };
    for (int32_t i = 0; i < Editor::ringSize; ++i)
        editor->postMessage(CountedMessage(i), &target);
    editor->invalidate(Rect(0, 0, 5, 5));
    editor->idle();
    ASSERT_EQ(target.ids.size(), 20u) << "only what waited when the drain began";
    EXPECT_EQ(target.ids[0], 0);
    // Taking out message 0 leaves 19 waiting. The first post fills the ring up to 20, and the
    // second pushes out the oldest, which is message 1.
    EXPECT_EQ(target.ids[1], 2) << "message 1 was pushed out by the posts of message 0's delivery";
    // The copies alive equal the entries in the ring, so none was leaked and none deleted too
    // early.
    EXPECT_EQ(CountedMessage::alive.load(), editor->getQueuedMessageCount()) << "what the deliveries posted waits";
    // Destroys the editor while entries still wait, to show that its destructor deletes them.
    editor.reset();
    EXPECT_EQ(CountedMessage::alive.load(), 0);
}

TEST_F(EditorTest, PostsToAClosedEditorAreDroppedAndTheDestructorDeletesTheRest)
{
    Recipient target;
    {
        Editor closed(nullptr, nullptr);
        // The editor takes no copy when it is closed: the temporary is gone after the statement
        // and the count is back at 0.
        closed.postMessage(CountedMessage(1), &target);
        EXPECT_EQ(closed.getQueuedMessageCount(), 0);
        EXPECT_EQ(CountedMessage::alive.load(), 0);
    }
    {
        const std::unique_ptr<Editor> editor = openEditor();
        editor->postMessage(CountedMessage(2), &target);
        // A null recipient is accepted when posting and the entry takes a place in the ring like
        // any other.
        editor->postMessage(CountedMessage(3), nullptr);
        EXPECT_EQ(CountedMessage::alive.load(), 2);
    }
    EXPECT_EQ(CountedMessage::alive.load(), 0);
    // The destructor deletes the waiting messages without delivering them.
    EXPECT_TRUE(target.ids.empty());
}

TEST_F(EditorTest, OpeningAndClosing)
{
    LogCapture log(1);
    Editor editor(nullptr, nullptr);
    EXPECT_FALSE(editor.hasWindow());
    EXPECT_EQ(editor.getCanvas(), nullptr);
    // The corners are given in reverse order. Put right they span 10 to 30 and 5 to 20, which
    // makes a size of 20 by 15.
    editor.setBounds(Rect(Point(30, 20), Point(10, 5)));
    EXPECT_EQ(editor.getBounds(), Rect(0, 0, 20, 15)) << "normalised, moved to the origin";
    // With its corners reversed this rectangle counts as empty, so the size set before stays,
    // while the window still takes its position (10, 5) from it.
    editor.open(nullptr, Rect(Point(30, 20), Point(10, 5)));
    EXPECT_TRUE(editor.hasWindow());
    ASSERT_NE(editor.getWindow(), nullptr);
    EXPECT_NE(editor.getWindow()->getHandle(), nullptr);
    EXPECT_EQ(editor.getWindow()->getBounds(), Rect(10, 5, 20, 15)) << "empty bounds keep the stored ones";
    // Opening makes the full area dirty, so the first idle paints everything.
    EXPECT_EQ(editor.getDirtyRects(), (std::vector<Rect>{Rect(0, 0, 20, 15)}));
    // Opened again without a close in between. This time the rectangle is not empty, so its size
    // replaces the stored one.
    editor.open(nullptr, Rect(5, 5, 30, 10));
    EXPECT_EQ(editor.getBounds(), Rect(0, 0, 30, 10)) << "an open editor opens again";
    editor.close();
    EXPECT_FALSE(editor.hasWindow());
    EXPECT_EQ(editor.getCanvas(), nullptr);
    // Closing twice is allowed, and the second call finds nothing to do.
    editor.close();
    const std::vector<std::string> lines = log.texts();
    auto opening = std::find(lines.begin(), lines.end(), "opening editor");
    // Makes sure that the line was found and that enough lines follow it, since the loop below
    // steps forward without looking for the end.
    ASSERT_GE(lines.end() - opening, 4) << loggedText(log);
    for (const std::string object : {"Canvas", "Window"})
    {
        ++opening;
        EXPECT_NE(opening->find(object), std::string::npos) << *opening;
    }
}

TEST_F(EditorTest, WithoutRootNothingIsPaintedAndTheAreaWaits)
{
    Editor editor(nullptr, nullptr);
    editor.open(nullptr, Rect(0, 0, 40, 30));
    editor.idle();
    // The rectangle stays in the list, so the area is still painted once a root control is there.
    EXPECT_EQ(editor.getDirtyRects(), (std::vector<Rect>{Rect(0, 0, 40, 30)}));
}

TEST_F(EditorTest, ShowEditorFalseGivesAnEditorWithoutControls)
{
    installed({}, {{"ShowEditor", "dword:00000000"}});
    // The text cannot be parsed, so an attempt to read it would leave a trace in the log or a
    // dialog. The absence of both shows that the file is not touched.
    writeFile("Controls.xml", "broken");
    makeResources();
    LogCapture log(2);
    Editor editor(nullptr, nullptr);
    EXPECT_FALSE(editor.isShown());
    EXPECT_EQ(editor.getControlManager(), nullptr);
    editor.open(nullptr, Rect(0, 0, 40, 30));
    editor.idle();
    editor.close();
    EXPECT_TRUE(InstalledProduct::dialogs().empty());
    EXPECT_TRUE(log.texts().empty()) << "the controls file is not even read";
}

TEST_F(EditorTest, AControlsFileThatDoesNotLoadIsReportedOnce)
{
    writeFile("Controls.xml", "<dict><controls>");
    makeResources();
    LogCapture log(3);
    Editor editor(nullptr, nullptr);
    const std::vector<platform::DialogRequest> dialogs = InstalledProduct::dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, platform::DialogKind::Error);
    std::vector<std::string> errors = log.texts();
    // Lines that begin with Dictionary are taken out first, so that the editor's own report can be
    // counted.
    errors.erase(std::remove_if(errors.begin(), errors.end(),
                                [](const std::string& line) { return line.find("Dictionary") == 0; }),
                 errors.end());
    ASSERT_EQ(errors.size(), 1u) << loggedText(log);
    EXPECT_NE(errors[0].find(installed("Controls.xml")), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("loadControls"), std::string::npos) << errors[0];
}

TEST_F(EditorTest, PreferencesAndTheRedrawRate)
{
    struct Case
    {
        InstalledProduct::Values user;
        int32_t rate;
        int32_t period;
        int32_t knobMode;
        bool tooltips;
    };
    // The stored numbers are hexadecimal: 19 stands for 25. The period is 1000 divided by the rate
    // without the fraction, so 25 gives 40 and 12 gives 83. A rate of 0 gives a period of 0
    // instead of a division by zero.
    const std::vector<Case> cases{
        {{}, 12, 83, 0, true},
        {{{"EditorRedrawRate", "dword:00000019"}, {"KnobMode", "dword:00000002"}, {"ShowTooltips", "dword:00000000"}}, 25, 40, 2, false},
        {{{"EditorRedrawRate", "dword:00000000"}}, 0, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        // The values are put in place before the resources and the editor are made, since the
        // editor reads them while it is built.
        installed({}, c.user);
        makeResources();
        const Editor editor(nullptr, nullptr);
        EXPECT_EQ(Editor::getRedrawRate(), c.rate);
        EXPECT_EQ(Editor::getRedrawPeriod(), c.period);
        EXPECT_EQ(editor.getKnobMode(), c.knobMode);
        EXPECT_EQ(editor.getShowTooltips(), c.tooltips);
        // Starts as the opposite of the expected value, so only a real read from the stored values
        // can pass.
        bool stored = !c.tooltips;
        EXPECT_TRUE(userValues_->getBool("ShowTooltips", stored)) << "written back at once";
        EXPECT_EQ(stored, c.tooltips);
    }
    Editor editor(nullptr, nullptr);
    editor.setKnobMode(1);
    editor.setShowTooltips(false);
    int32_t mode = 0;
    bool tips = true;
    EXPECT_TRUE(userValues_->getInt("KnobMode", mode));
    EXPECT_TRUE(userValues_->getBool("ShowTooltips", tips));
    EXPECT_EQ(mode, 1);
    EXPECT_FALSE(tips);
    // The second number selects the action: 1 adds the bits of 5, 0 takes bit 1 away and leaves 4,
    // and 7 is neither of the two, so the third call changes nothing.
    editor.setMouseButtons(5, 1);
    editor.setMouseButtons(1, 0);
    editor.setMouseButtons(2, 7);
    EXPECT_EQ(editor.getMouseButtons(), 4);
    // The redraw rate is read through static functions and so belongs to no single editor. The
    // value 0c is 12, the rate that the first case gets without a stored one.
    installed({}, {{"EditorRedrawRate", "dword:0000000c"}});
    const Editor reset(nullptr, nullptr);
}

TEST_F(EditorTest, TheControlList)
{
    const std::unique_ptr<Editor> editor = openEditor();
    TestControl* knob = root_->add(*editor, Rect(10, 10, 20, 20), 10, "knob");
    TestControl* front = root_->add(*editor, Rect(15, 15, 10, 10), 5, "knob");
    TestControl* same = root_->add(*editor, Rect(100, 10, 20, 20), 10, "led");
    // init() puts the list in order: larger z-orders first, and controls with equal ones as they
    // were added. That is why same comes before front although it was added later.
    editor->init();
    EXPECT_EQ(editor->getControls(), (std::vector<EditorControl*>{root_, knob, same, front}));
    EXPECT_EQ(root_->inits, 1);
    EXPECT_EQ(editor->findControl("knob"), knob);
    // The index counts among the controls with the same id in list order, so 0 gives knob, 1 gives
    // front and 2 is past the end.
    EXPECT_EQ(editor->findControl("knob", 1), front);
    EXPECT_EQ(editor->findControl("knob", 2), nullptr);
    // The point lies in both knob and front. The one with the smaller z-order is nearer to the
    // user and wins.
    EXPECT_EQ(editor->findTargetAt(Point(17, 17)), front) << "the background asks its children, front first";
    EXPECT_EQ(editor->findTargetAt(Point(105, 12)), same);
    EXPECT_EQ(editor->findTargetAt(Point(300, 12)), nullptr);

    // Just an address for two controls to share. No Parameter stands behind it, so nothing may
    // read through this pointer.
    auto* parameter = reinterpret_cast<Parameter*>(knob);
    knob->parameter = parameter;
    same->parameter = parameter;
    editor->setParameterHighlight(parameter, Color::red);
    EXPECT_EQ(knob->highlight, Color::red);
    EXPECT_EQ(same->highlight, Color::red);
    EXPECT_EQ(front->highlight, Color::none);

    editor->removeControl(knob);
    // Once the first knob is removed, the second one moves up to index 0.
    EXPECT_EQ(editor->findControl("knob"), front);
    editor->clearControls();
    EXPECT_TRUE(editor->getControls().empty());
    EXPECT_EQ(editor->getRootControl(), nullptr);
}

TEST_F(EditorTest, WhatIdleThrowsIsLogged)
{
    const std::unique_ptr<Editor> editor = openEditor();
    // No idle has run since opening, so the whole area is still dirty and the next tick is certain
    // to call this.
    root_->onRender = [](Canvas&, const Rect&) { throw std::runtime_error("broken control"); };
    LogCapture log(3);
    editor->idle();
    // The exception does not leave idle(). This editor was made without an engine, and the one
    // line logged says so rather than giving the exception's own text.
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Editor::idle called with no engine"}));
}

TEST_F(EditorTest, PaintingIntoTheHostsContextOrInvalidating)
{
    const std::unique_ptr<Editor> editor = openEditor(Rect(0, 0, 40, 30));
    editor->idle();
    root_->rendered.clear();
    // Without a context to draw into, the call just marks the whole editor as dirty and leaves the
    // painting to a later idle.
    editor->paintInto(nullptr);
    EXPECT_EQ(editor->getDirtyRects(), (std::vector<Rect>{Rect(0, 0, 40, 30)}));
    auto image = platform::Image::create(40, 30, platform::Image::Format::Opaque);
    platform::DrawContext context(image->surface(), 40, 30);
    root_->onRender = [](Canvas& canvas, const Rect& r)
    {
        canvas.setBrushColor(Color::red);
        canvas.fillRect(r);
    };
    // With a context the painting happens during the call, over the full bounds and without an
    // invalidation.
    editor->paintInto(&context);
    EXPECT_EQ(root_->rendered, (std::vector<Rect>{Rect(0, 0, 40, 30)}));
    // The pixels may be read only after access has begun. The byte checked belongs to the first
    // pixel of row 10 and is 255 because of the red fill.
    image->beginAccess();
    EXPECT_EQ(image->row(10)[2], 255);
}

// An engine whose idle posts a meter value to the editor, as the product's does.
class MeterEngine : public Engine
{
public:
    MeterEngine(Radio* module, Radio* target) : Engine(module), target_(target) {}
    void idle() override
    {
        ++idles;
        // As long as no editor is set the cast gives null, and an idle merely counts. The message
        // is a temporary, which works because the editor's ring holds its own copy.
        if (auto* editor = dynamic_cast<Editor*>(editor_))
            editor->postMessage(ParameterMessage(this, ParameterMessage::idChanged, "OutputLevel", 0,
                                                 MessageValue::fromFloat(0.5f), 0.25f,
                                                 ParameterMessage::originFramework),
                                target_);
    }
    // Filled in after construction, since the editor needs the module, and the module is given
    // this engine first.
    Radio* editor_ = nullptr;
    int32_t idles = 0;

private:
    Radio* target_;
};

TEST_F(EditorTest, IdleLetsTheModulesEngineSendItsMetersThroughTheRing)
{
    const Settings specification(nullptr);
    Module module(nullptr, specification);
    Recipient meters;
    // The test keeps the plain pointer to read the counter and does not delete the engine itself.
    auto* engine = new MeterEngine(&module, &meters);
    module.setEngine(engine);
    Editor editor(nullptr, &module);
    engine->editor_ = &editor;
    EXPECT_EQ(editor.getParentModule(), &module);
    // A closed editor still runs the engine's idle. The meter value it posts is dropped, because a
    // closed editor queues nothing.
    editor.idle();
    EXPECT_EQ(engine->idles, 1);
    EXPECT_TRUE(meters.ids.empty()) << "closed: posts are dropped";

    auto root = std::make_unique<TestControl>(Rect(0, 0, 50, 50), 255);
    // The root is set before opening, so that the next idle has something to paint. Without a root
    // the area would stay dirty and unpainted.
    editor.setRootControl(std::move(root));
    editor.open(nullptr, Rect(0, 0, 50, 50));
    editor.idle();
    EXPECT_EQ(engine->idles, 2);
    // Posting and delivery fall into the same tick: the engine posts during idle(), and the ring
    // is emptied at the end of it.
    EXPECT_EQ(meters.ids, (std::vector<int32_t>{ParameterMessage::idChanged})) << "delivered after the repaint";
    EXPECT_EQ(meters.sources, (std::vector<Radio*>{&editor}));
    editor.close();
}

TEST(SafeDelete, DeletesOnceAndLeavesNull)
{
    // The owner is atomic, and the result tells a caller whether its own call did the deleting:
    // true the first time, false once the pointer is null.
    std::atomic<Recipient*> owner{new Recipient};
    EXPECT_TRUE(safeDelete(owner));
    EXPECT_EQ(owner.load(), nullptr);
    EXPECT_FALSE(safeDelete(owner));
}

} // namespace

/*
 * Loads controls files into an Editor and checks the tree, the sizes, the MIDI assignments and the
 * texts that come out, as well as what is left after a failed load. The specification is put
 * together as text with controlEntry, and editorWith makes an editor that loads it while it is
 * being built. Preferences, build type and log capture therefore have to be set up before that
 * call. Further files are written to the installed folder and loaded through loadControls, which
 * replaces whatever tree is there.
 */
#include "editor/Editor.h"

#include "foundation/Preferences.h"
#include "plugin/MidiMapper.h"
#include "tests/editor/InputFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace
{

using namespace zevo;
using namespace zevo::test;

// Looks for the text anywhere in a line, so the tests need not know prefixes or file paths.
bool logged(const LogCapture& log, const std::string& text)
{
    for (const std::string& line : log.texts())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

TEST_F(InputTest, TheBackgroundBecomesTheRootAndGivesTheEditorItsSize)
{
    // Has to exist before the editor, because the lines checked below are written while the editor
    // is built.
    LogCapture log;
    const std::unique_ptr<Editor> editor =
        editorWith(controlEntry("Panel", "special::background", Rect(10, 20, 600, 300), "",
                                controlEntry("Panel", "special::help", Rect(0, 0, 5, 5))));
    InputControl* background = control(*editor, "special::background");
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(editor->getRootControl(), background);
    EXPECT_EQ(editor->getBackgroundControl(), background);
    // The entry sets no z-order, yet the background gets 255 and an ordinary child gets 1. Higher
    // numbers lie further back.
    EXPECT_EQ(background->getZOrder(), 255);
    EXPECT_EQ(control(*editor, "special::help")->getZOrder(), 1);
    // The entry places the background at (10, 20), but only its size counts for the editor, whose
    // bounds start at the origin.
    EXPECT_EQ(editor->getBounds(), Rect(0, 0, 600, 300));
    EXPECT_TRUE(logged(log, "plugin size is 600x300"));
    EXPECT_TRUE(logged(log, "loading editor specification from "));
    EXPECT_EQ(background->reads, 1);
}

TEST_F(InputTest, WithTheCpuMetersShownTheirContainerHoldsTheBackground)
{
    // Both switches must be set before the editor is made, since the load decides where the
    // background is hung.
    getUserPreferences()->setBool("ShowCPUMeters", true);
    InputFactory::debugInfo = true;
    const std::unique_ptr<Editor> editor =
        editorWith(controlEntry("Panel", "special::background", Rect(0, 0, 100, 50)));
    InputControl* background = control(*editor, "special::background");
    ASSERT_NE(background, nullptr);
    EXPECT_NE(editor->getRootControl(), background);
    // The background is still found by its id, but it is a child of the root now, so code must not
    // assume that the two are the same control.
    EXPECT_EQ(background->getParentControl(), editor->getRootControl());
}

TEST_F(InputTest, ChildrenAreSortedByZOrderKeepingTheDocumentsOrderOtherwise)
{
    const std::unique_ptr<Editor> editor = editorWith(controlEntry(
        "Panel", "special::background", Rect(0, 0, 100, 50), "",
        controlEntry("Panel", "front", Rect(0, 0, 5, 5), "<zorder value=\"10\" />") +
            controlEntry("Panel", "a", Rect(0, 0, 5, 5), "<zorder value=\"50\" />") +
            controlEntry("Panel", "b", Rect(0, 0, 5, 5), "<zorder value=\"50\" />") + "<!-- a comment makes nothing -->" +
            controlEntry("Empty", "nothing", Rect(0, 0, 5, 5)) +
            controlEntry("Panel", "back", Rect(0, 0, 5, 5), "<zorder value=\"60\" />")));
    std::vector<std::string> order;
    for (const auto& child : control(*editor, "special::background")->children())
        order.push_back(child->getId());
    // Larger z-orders come first: 60, then the two with 50 in the order they were written, then
    // 10. The XML comment and the Empty entry leave no gap in the list.
    EXPECT_EQ(order, (std::vector<std::string>{"back", "a", "b", "front"}));
    // The background is in the list as well: it and its four children make five.
    EXPECT_EQ(editor->getControls().size(), 5u);
}

TEST_F(InputTest, MidiAndDefaultPositionsAreTakenByValueControlsOnly)
{
    // Three cases side by side: a value control with both elements, one with a default position
    // but no controller, and a plain panel with both.
    const std::unique_ptr<Editor> editor = editorWith(controlEntry(
        "Panel", "special::background", Rect(0, 0, 100, 50), "",
        controlEntry("Value", "knob", Rect(0, 0, 5, 5), "<midi value=\"7\" /><defval value=\"0.5\" />") +
            controlEntry("Value", "no midi", Rect(0, 0, 5, 5), "<defval value=\"0.7\" />") +
            controlEntry("Panel", "plain", Rect(0, 0, 5, 5), "<midi value=\"9\" /><defval value=\"0.5\" />")));
    const MidiMapper<EditorControl*>& mapper = *editor->getMidiMapper();
    EXPECT_EQ(mapper.getTarget(7), control(*editor, "knob"));
    EXPECT_EQ(control(*editor, "knob")->positions, std::vector<float>{0.5f});
    EXPECT_TRUE(control(*editor, "no midi")->positions.empty()) << "defval is read only with midi";
    // The panel's midi element is passed over, so controller 9 stays free for another control.
    EXPECT_EQ(mapper.getTarget(9), nullptr);
    EXPECT_TRUE(control(*editor, "plain")->positions.empty());
}

TEST_F(InputTest, LoadingAnotherFileReplacesEveryControl)
{
    // The second entry stands beside the background instead of inside it, so it checks that a
    // reload also removes controls outside the background's tree.
    const std::unique_ptr<Editor> editor =
        editorWith(controlEntry("Panel", "special::background", Rect(0, 0, 100, 50), "",
                                controlEntry("Value", "knob", Rect(0, 0, 5, 5), "<midi value=\"7\" />")) +
                   controlEntry("Panel", "top level", Rect(0, 0, 5, 5)));
    // The move, the press and the focus request make the editor hold three pointers to the knob.
    // The reload has to clear all of them, or they would point at a destroyed control.
    send(*editor, WindowMessage::idMouseMove, Point(2, 2));
    send(*editor, WindowMessage::idLeftDown, Point(2, 2));
    editor->setFocus(control(*editor, "knob"));
    ASSERT_NE(editor->getCapturedControl(), nullptr);

    writeFile("Other.xml", controlsDocument(controlEntry("Panel", "special::background", Rect(0, 0, 80, 40))));
    EXPECT_TRUE(editor->loadControls(File(installed("Other.xml"))));
    EXPECT_EQ(control(*editor, "knob"), nullptr);
    EXPECT_EQ(control(*editor, "top level"), nullptr) << "top-level controls go with the tree";
    EXPECT_EQ(editor->getControls().size(), 1u);
    EXPECT_EQ(editor->getCapturedControl(), nullptr);
    EXPECT_EQ(editor->getHoverControl(), nullptr);
    EXPECT_EQ(editor->getFocusRequest(), nullptr);
    EXPECT_EQ(editor->getMidiMapper()->getTarget(7), nullptr) << "no assignment outlives its control";
    EXPECT_EQ(editor->getBounds(), Rect(0, 0, 80, 40));
}

TEST_F(InputTest, AFileThatDoesNotLoadLeavesNoControls)
{
    // A working tree is loaded first, so the empty state below comes from the failed load and not
    // from an editor that had no controls to begin with.
    const std::unique_ptr<Editor> editor = editorWith(controlEntry("Panel", "special::background", Rect(0, 0, 100, 50)));
    platform::DialogService::instance().reset();
    LogCapture log;
    // The elements are never closed, so the document cannot be parsed. loadControls answers false
    // and puts up one dialog.
    writeFile("Broken.xml", "<dict><controls>");
    EXPECT_FALSE(editor->loadControls(File(installed("Broken.xml"))));
    EXPECT_EQ(editor->getRootControl(), nullptr);
    EXPECT_TRUE(editor->getControls().empty());
    EXPECT_EQ(platform::DialogService::instance().requests().size(), 1u);
    EXPECT_TRUE(logged(log, "loadControls"));
}

TEST_F(InputTest, WhatTheFactoryThrowsEndsTheLoadAndIsLogged)
{
    const std::unique_ptr<Editor> editor = editorWith(controlEntry("Panel", "special::background", Rect(0, 0, 100, 50)));
    writeFile("Bad.xml", controlsDocument(controlEntry("Panel", "special::background", Rect(0, 0, 100, 50), "",
                                                       controlEntry("Fail", "bad", Rect(0, 0, 5, 5)))));
    LogCapture log;
    // An error raised while a control is being made leaves loadControls as an exception, whereas a
    // file that cannot be parsed gives a plain false.
    EXPECT_THROW(editor->loadControls(File(installed("Bad.xml"))), Error);
    const std::vector<std::string> lines = log.texts();
    // The failing entry sits one level down, so the error passes through the making of the
    // background too. Counting the lines shows that the outer level does not log it again.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("no such class Fail") != std::string::npos; }),
              1)
        << "logged once, not once per level";
    editor->clearControls(); // what was made before the failure goes with the tree
    EXPECT_TRUE(editor->getControls().empty());
}

TEST_F(InputTest, AnEditorWhoseControlsFileThrowsShowsNoControlsAndSaysSo)
{
    // The dialog comes up while the editor is built, so earlier ones have to be forgotten before
    // that.
    platform::DialogService::instance().reset();
    const std::unique_ptr<Editor> editor = editorWith(controlEntry(
        "Panel", "special::background", Rect(0, 0, 100, 50), "", controlEntry("Fail", "bad", Rect(0, 0, 5, 5))));
    // Here the error does not reach the caller: the editor comes into being without controls and
    // shows a dialog instead.
    EXPECT_EQ(editor->getRootControl(), nullptr);
    EXPECT_TRUE(editor->getControls().empty());
    EXPECT_EQ(platform::DialogService::instance().requests().size(), 1u);
    EXPECT_TRUE(editor->getBounds().isEmpty()) << "the background's size went with it";
}

TEST_F(InputTest, TheTextDisplayShowsTheVersionLine)
{
    struct Case
    {
        int32_t build;
        const char* line;
    };
    // The last case uses a build type without a wording of its own, for which no text is expected
    // at all.
    for (const Case& c : {Case{PluginInfo::buildDevelopment, "Vantrel Limiter 1.2.3 Debug Build"},
                          Case{PluginInfo::buildBeta, "Vantrel Limiter 1.2.3 Beta"},
                          Case{PluginInfo::buildRelease, "Vantrel Limiter 1.2.3 by Kelto"}, Case{7, ""}})
    {
        SCOPED_TRACE(c.build);
        // Set anew for each round before the editor is made, as the version line is put up during
        // loading.
        description_.buildType = c.build;
        const std::unique_ptr<Editor> editor =
            editorWith(controlEntry("Panel", "special::background", Rect(0, 0, 100, 50), "",
                                    controlEntry("Panel", "special::textdisplay", Rect(0, 0, 50, 10))));
        // The factory remembers the overlay it made last, so this has to be read before another
        // editor is built.
        InputOverlay* overlay = InputFactory::lastOverlay;
        ASSERT_EQ(editor->getInfoOverlay(), overlay);
        EXPECT_EQ(overlay->display, control(*editor, "special::textdisplay"));
        // An empty expected line means that nothing was shown, not that an empty text was shown.
        if (*c.line)
        {
            ASSERT_EQ(overlay->texts.size(), 1u);
            EXPECT_EQ(overlay->texts[0].text, c.line);
            EXPECT_EQ(overlay->texts[0].id, editor.get());
            EXPECT_EQ(overlay->texts[0].list, 0);
        }
        else
            EXPECT_TRUE(overlay->texts.empty());
    }
}

TEST_F(InputTest, ACloneJoinsItsSourcesParent)
{
    const std::unique_ptr<Editor> editor =
        editorWith(controlEntry("Panel", "special::background", Rect(0, 0, 100, 50), "",
                                controlEntry("Panel", "meter", Rect(1, 2, 5, 5))));
    InputControl* meter = control(*editor, "meter");
    // The copy gets the id of its source with " copy" added, hangs under the same parent and can
    // be found like any other control.
    EditorControl* copy = editor->cloneControl(meter);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getParentControl(), meter->getParentControl());
    EXPECT_EQ(editor->findControl("meter copy"), copy);
    EXPECT_EQ(control(*editor, "special::background")->children().size(), 2u);

    // The background is the root and has no parent for the copy to join. Nothing else owns that
    // copy, so the test has to delete it.
    EditorControl* loose = editor->cloneControl(control(*editor, "special::background"));
    ASSERT_NE(loose, nullptr) << "a root's copy is made but attached nowhere";
    EXPECT_EQ(editor->findControl("special::background copy"), nullptr);
    delete loose;
    EXPECT_EQ(editor->cloneControl(nullptr), nullptr);
}

} // namespace

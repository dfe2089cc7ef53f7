/*
 * Sends mouse, menu, focus, drop, MIDI and system messages into an Editor and checks which control
 * receives each one and what the editor remembers afterwards. The tests build a control tree with
 * editorWith, look up recording controls by id, send messages at points in the editor's
 * coordinates, then read what the controls and the fixture's listener heard. Hover control,
 * captured control and focus request decide where the next message goes, so the steps within a
 * test depend on the ones before them. Records pile up from step to step, which is why they are
 * cleared just before a step whose messages are to be counted.
 */
#include "editor/Editor.h"

#include "editor/Resources.h"
#include "foundation/Preferences.h"
#include "plugin/MidiMapper.h"
#include "tests/editor/InputFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace zevo;
using namespace zevo::test;

using Ids = std::vector<int32_t>;

// A background over the window with a knob at (20, 20, 40, 40) and a button at (100, 20, 40, 40).
// More children of the background may follow.
std::string panel(const std::string& more = "")
{
    // The gaps between the rectangles matter to the tests: (30, 30) lies in the knob, (110, 30) in
    // the button, while (5, 5) and (150, 80) hit the background alone. The text in more goes
    // behind the button, still inside the background.
    return controlEntry("Panel", "special::background", Rect(0, 0, 200, 100), "",
                        controlEntry("Value", "knob", Rect(20, 20, 40, 40)) +
                            controlEntry("Panel", "button", Rect(100, 20, 40, 40)) + more);
}

// A press, an idle tick and a menu command are each refused after close(). The last expectation
// shows that the refused command had no side effect either, as the tooltips are still on.
TEST_F(InputTest, AClosedEditorHandlesNothing)
{
    const std::unique_ptr<Editor> editor = editorWith(panel());
    editor->close();
    EXPECT_FALSE(send(*editor, WindowMessage::idLeftDown, Point(30, 30)));
    EXPECT_FALSE(send(*editor, Editor::idRunIdle, Point()));
    ControlMessage tooltips(nullptr, Editor::idMenuCommand, Point(), MessageValue::fromInt64(Editor::commandTooltips));
    EXPECT_FALSE(editor->receive(tooltips));
    EXPECT_TRUE(editor->getShowTooltips());
}

TEST_F(InputTest, MovesEnterAndLeaveTheControlsUnderTheMouse)
{
    const std::unique_ptr<Editor> editor = editorWith(panel());
    InputControl* knob = control(*editor, "knob");
    InputControl* button = control(*editor, "button");
    InputControl* background = control(*editor, "special::background");

    // One move gives the knob two messages, the entering first and then the move itself. The point
    // is shifted by the knob's corner: (30, 35) less (20, 20) is (10, 15).
    send(*editor, WindowMessage::idMouseMove, Point(30, 35));
    EXPECT_EQ(editor->getHoverControl(), knob);
    EXPECT_EQ(knob->windowIds(), (Ids{Editor::idMouseEntered, WindowMessage::idMouseMove}));
    EXPECT_EQ(knob->received.back().point, Point(10, 15)) << "in the knob's own coordinates";

    send(*editor, WindowMessage::idMouseMove, Point(110, 30));
    EXPECT_EQ(editor->getHoverControl(), button);
    EXPECT_EQ(knob->windowIds().back(), Editor::idMouseLeft);
    // The listener has heard everything since the start of the test, so this also fixes the order:
    // the old control is left before the new one is entered.
    EXPECT_EQ(notices(), (std::vector<std::pair<int32_t, void*>>{{ControlMessage::idMouseEntered, knob},
                                                                  {ControlMessage::idMouseLeft, knob},
                                                                  {ControlMessage::idMouseEntered, button}}));

    // A control that refuses the mouse: the old hover control is left and none takes its place.
    background->refuse.insert(Editor::idMouseEntered);
    // Only the background lies under (5, 5), and it refuses the entering. The button is left all
    // the same, so the editor must not keep the old hover control when the new one declines.
    send(*editor, WindowMessage::idMouseMove, Point(5, 5));
    EXPECT_EQ(editor->getHoverControl(), nullptr);
    EXPECT_EQ(button->windowIds().back(), Editor::idMouseLeft);

    // Where nothing takes the mouse the control it came from is left too.
    send(*editor, WindowMessage::idMouseMove, Point(30, 35));
    // Both controls stop taking the mouse only after the knob has become the hover control again.
    // The next move then finds no target while there is still a control to leave.
    knob->takesMouse = false;
    background->takesMouse = false;
    send(*editor, WindowMessage::idMouseMove, Point(31, 35));
    EXPECT_EQ(editor->getHoverControl(), nullptr);
    EXPECT_EQ(knob->windowIds().back(), Editor::idMouseLeft);
}

TEST_F(InputTest, ARefusedPressCapturesNothing)
{
    const std::unique_ptr<Editor> editor = editorWith(panel());
    InputControl* knob = control(*editor, "knob");
    // The refusal has to be in place before the press, because the control's answer to that press
    // decides whether it is captured.
    knob->refuse.insert(WindowMessage::idLeftDown);
    EXPECT_FALSE(send(*editor, WindowMessage::idLeftDown, Point(30, 30)));
    EXPECT_FALSE(editor->isMouseCaptured());
    EXPECT_EQ(editor->getCapturedControl(), nullptr);
    // No move came before the press, so the press itself made the knob the hover control. That
    // gives the single entered notice, and a begun gesture would show up as a second one.
    EXPECT_TRUE(notices().size() == 1 && notices()[0].first == ControlMessage::idMouseEntered) << "no gesture began";

    knob->received.clear();
    send(*editor, WindowMessage::idMouseMove, Point(32, 30));
    // Had the refused press left a capture behind, this move would have reached the knob as a drag
    // step instead.
    EXPECT_EQ(knob->windowIds(), Ids{WindowMessage::idMouseMove}) << "a hover move, no drag step";
}

TEST_F(InputTest, ADragFollowsThePressedControlUntilTheRelease)
{
    const std::unique_ptr<Editor> editor = editorWith(panel());
    InputControl* knob = control(*editor, "knob");
    InputControl* button = control(*editor, "button");

    EXPECT_TRUE(send(*editor, WindowMessage::idLeftDown, Point(30, 30)));
    EXPECT_EQ(editor->getCapturedControl(), knob);
    EXPECT_EQ(editor->getMouseButtons(), WindowMessage::buttonLeft);
    // Drops what the press delivered, so that the counts below belong to the five moves alone.
    knob->received.clear();
    // The knob spans 20 to 60 across. The path stays inside at 40, is outside at 110 and 120, and
    // comes back in at 30 and 35, which makes one way out and one way in.
    for (const Point& p : {Point(40, 30), Point(110, 30), Point(120, 30), Point(30, 30), Point(35, 30)})
        send(*editor, WindowMessage::idMouseMove, p);
    EXPECT_EQ(knob->count(Editor::idDragStep), 5);
    EXPECT_EQ(knob->count(Editor::idMouseLeft), 1) << "once, on the way out";
    EXPECT_EQ(knob->count(Editor::idMouseEntered), 1) << "once, on the way back";
    // The points at 110 and 120 lie on the button, yet it hears nothing, not even an entering.
    EXPECT_TRUE(button->received.empty()) << "the hover stays put while the mouse is captured";
    // Each step carries the distance from the previous point, not from the press: 30 to 40 gives
    // 10, 40 to 110 gives 70, 120 back to 30 gives -90.
    EXPECT_EQ(knob->movements, (std::vector<Point>{Point(10, 0), Point(70, 0), Point(10, 0), Point(-90, 0), Point(5, 0)}));
    EXPECT_EQ(knob->received.front().button, WindowMessage::buttonLeft);

    EXPECT_TRUE(send(*editor, WindowMessage::idLeftUp, Point(35, 30)));
    EXPECT_EQ(knob->windowIds().back(), WindowMessage::idLeftUp);
    EXPECT_EQ(editor->getCapturedControl(), nullptr);
    EXPECT_FALSE(editor->isMouseCaptured());
    const auto heard = notices();
    ASSERT_GE(heard.size(), 2u);
    // Begin and end are the last two notices with nothing between them, so leaving and re-entering
    // the knob during the drag was told to the knob but not to the listener.
    EXPECT_EQ(heard[heard.size() - 2], std::make_pair(int32_t(ControlMessage::idGestureBegin), static_cast<void*>(knob)));
    EXPECT_EQ(heard.back(), std::make_pair(int32_t(ControlMessage::idGestureEnd), static_cast<void*>(knob)));
}

TEST_F(InputTest, ARefusedDragStepReleasesTheControl)
{
    const std::unique_ptr<Editor> editor = editorWith(panel());
    InputControl* knob = control(*editor, "knob");
    send(*editor, WindowMessage::idLeftDown, Point(30, 30));
    // Set after the press, so the capture succeeds and only the first drag step is turned down.
    knob->refuse.insert(Editor::idDragStep);
    EXPECT_TRUE(send(*editor, WindowMessage::idMouseMove, Point(31, 30)));
    // No release was sent from outside. The editor itself gives the knob a left-up, ends the
    // gesture and forgets the pressed button, so the control sees the same ending as after a real
    // release.
    EXPECT_EQ(knob->windowIds().back(), WindowMessage::idLeftUp);
    EXPECT_EQ(editor->getCapturedControl(), nullptr);
    EXPECT_EQ(notices().back().first, ControlMessage::idGestureEnd);
    EXPECT_EQ(editor->getMouseButtons(), 0);
}

TEST_F(InputTest, TheWheelIsOneGestureOfTheHoverControl)
{
    const std::unique_ptr<Editor> editor = editorWith(panel());
    // The point lies over the knob, but the wheel does not look for a control at its position: it
    // needs a hover control set by an earlier move.
    EXPECT_FALSE(send(*editor, WindowMessage::idMouseWheel, Point(30, 30), MessageValue::fromInt64(120)))
        << "no hover control yet";
    send(*editor, WindowMessage::idMouseMove, Point(30, 30));
    // Removes the entered notice of that move, so the comparison below covers the wheel alone.
    listener_.notices.clear();
    EXPECT_TRUE(send(*editor, WindowMessage::idMouseWheel, Point(30, 30), MessageValue::fromInt64(-240)));
    InputControl* knob = control(*editor, "knob");
    EXPECT_EQ(notices(), (std::vector<std::pair<int32_t, void*>>{{ControlMessage::idGestureBegin, knob},
                                                                  {ControlMessage::idGestureEnd, knob}}));
    // The wheel's amount reaches the control unscaled and with its sign.
    EXPECT_EQ(knob->received.back().value, -240);
}

TEST_F(InputTest, ARightClickOnEmptyBackgroundOpensTheBackgroundsMenuWithTheEditorsEntries)
{
    const std::unique_ptr<Editor> editor = editorWith(panel());
    InputControl* background = control(*editor, "special::background");
    // With the background not taking the mouse, the press finds no target, yet the background is
    // still asked for its menu entries.
    background->takesMouse = false;
    background->menuEntries = {{5, "Background entry"}};
    // The answer is prepared before the press because the menu is shown, answered and acted on
    // within the one send call.
    menus_.answerPath({"Show tooltips"});
    EXPECT_TRUE(send(*editor, WindowMessage::idRightDown, Point(150, 80)));
    ASSERT_EQ(menus_.shown().size(), 1u);
    // The control's own entries come first, and a separator divides them from the editor's.
    EXPECT_EQ(menus_.shown()[0].labels(), (std::vector<std::string>{"Background entry", "-", "Show tooltips"}));
    // The snapshot dates from the moment the menu was shown, so the entry is still checked here
    // although choosing it has switched the tooltips off by now.
    EXPECT_TRUE(menus_.shown()[0].find({"Show tooltips"})->checked);
    EXPECT_EQ(background->menuPoints, std::vector<Point>{Point(150, 80)});
    EXPECT_FALSE(editor->getShowTooltips());
    // Starts as the opposite of the expected value, so a read that leaves it untouched cannot
    // pass.
    bool stored = true;
    ASSERT_TRUE(getUserPreferences()->getBool("ShowTooltips", stored));
    EXPECT_FALSE(stored);
    EXPECT_EQ(editor->getMouseButtons(), 0) << "the right button is up once the menu closed";
}

TEST_F(InputTest, AChosenEntryGoesBackToTheControlThatAddedIt)
{
    const std::unique_ptr<Editor> editor = editorWith(panel());
    InputControl* knob = control(*editor, "knob");
    // The menu is offered only when the control under the mouse turns the right press down, so
    // without this refusal the knob would be captured instead.
    knob->refuse.insert(WindowMessage::idRightDown);
    knob->menuEntries = {{3, "Learn..."}};
    menus_.answerPath({"Learn..."});
    EXPECT_TRUE(send(*editor, WindowMessage::idRightDown, Point(25, 30)));
    // Menu points are in the control's coordinates too: (25, 30) less (20, 20) is (5, 10). The
    // command below carries the same point.
    EXPECT_EQ(knob->menuPoints, std::vector<Point>{Point(5, 10)});
    // This reference points into the knob's record and dangles once received is cleared further
    // down, so every check on it has to come before that.
    const InputControl::Received& command = knob->received.back();
    EXPECT_EQ(command.kind, ControlMessage::kindCode);
    EXPECT_EQ(command.id, Editor::idMenuCommand);
    // The value is the id the knob gave its own entry, so a control can tell its entries apart
    // without knowing where they stood in the menu.
    EXPECT_EQ(command.value, 3);
    EXPECT_EQ(command.point, Point(5, 10));

    // A control that takes right presses is captured instead, and asked once.
    knob->refuse.clear();
    knob->received.clear();
    EXPECT_TRUE(send(*editor, WindowMessage::idRightDown, Point(25, 30)));
    EXPECT_EQ(knob->count(WindowMessage::idRightDown), 1);
    EXPECT_EQ(editor->getCapturedControl(), knob);
    // The count is still the one from the first press, so no second menu was opened.
    EXPECT_EQ(menus_.shown().size(), 1u);
}

TEST_F(InputTest, TheSkinsMenuListsTheSkinsWhenThereAreSeveral)
{
    {
        // The inner scope ends the first editor before the skin folders are written and a second
        // editor is made.
        const std::unique_ptr<Editor> editor = editorWith(panel());
        processResources()->listSkins();
        PopupMenu menu(1);
        editor->showContextMenu(menu, Point());
        EXPECT_EQ(platform::MenuSnapshot::of(menu.getNative(), {}, nullptr).labels(),
                  (std::vector<std::string>{"Show tooltips"}))
            << "one skin: no sub-menu, no separator at the top";
    }
    writeFile("Skins/Dark/Controls.xml", controlsDocument(""));
    writeFile("Skins/Light/Controls.xml", controlsDocument(""));
    const std::unique_ptr<Editor> editor = editorWith(panel());
    // The skins are listed again because the two folders did not exist at the first call. The menu
    // then has three: the default one and the two new ones.
    processResources()->listSkins();
    PopupMenu menu(1);
    editor->showContextMenu(menu, Point());
    ASSERT_EQ(menu.getSubmenus().size(), 1u);
    const PopupMenu& skins = *menu.getSubmenus()[0];
    std::vector<std::string> texts;
    std::vector<int32_t> ids;
    for (size_t i = 0; i < skins.getItemCount(); ++i)
    {
        texts.push_back(const_cast<PopupMenu&>(skins).getItem(i)->text);
        ids.push_back(const_cast<PopupMenu&>(skins).getItem(i)->id);
    }
    // The ids follow each other in list order, so a command's distance from the first id is the
    // position of the skin. The separator uses up no id and is not counted as an item, although
    // the snapshot below shows it as a fourth line.
    EXPECT_EQ(ids, (std::vector<int32_t>{1100, 1101, 1102}));
    EXPECT_EQ(texts[1], "Dark");
    EXPECT_EQ(texts[2], "Light");
    const auto lines = platform::MenuSnapshot::of(menu.getNative(), {}, nullptr);
    const platform::MenuSnapshot::Line* sub = lines.find({"Skins"});
    // A fatal check, because the lines after it read through the pointer.
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->submenu.size(), 4u);
    EXPECT_TRUE(sub->submenu[0].checked) << "the current skin";
    EXPECT_TRUE(sub->submenu[1].isSeparator) << "after the first skin";
}

TEST_F(InputTest, ChoosingASkinLoadsItsControls)
{
    // The new skin differs in size and has no control called knob, so both the reload and the new
    // bounds can be told from the old state.
    writeFile("Skins/Dark/Controls.xml",
              controlsDocument(controlEntry("Panel", "special::background", Rect(0, 0, 300, 150), "",
                                            controlEntry("Panel", "dark knob", Rect(5, 5, 10, 10)))));
    // A skin folder with an info file but no controls file. It is listed and can be chosen, but
    // there is nothing to load from it.
    writeFile("Skins/Empty/info.xml", "<dict><file-format value=\"0.7\" /></dict>");
    const std::unique_ptr<Editor> editor = editorWith(panel());
    processResources()->listSkins();
    PopupMenu menu(1);
    editor->showContextMenu(menu, Point()); // fills the skin positions
    const EditorControl* oldKnob = control(*editor, "knob");
    ASSERT_NE(oldKnob, nullptr);

    // The list is default, Dark, Empty, so an offset of 2 picks Empty. The command counts as
    // handled although the skin stays as it was.
    ControlMessage missing(nullptr, Editor::idMenuCommand, Point(), MessageValue::fromInt64(Editor::commandFirstSkin + 2));
    EXPECT_TRUE(editor->receive(missing));
    EXPECT_EQ(processResources()->getSkinName(), "default") << "a skin without controls is not taken";
    // The same pointer as before shows that the failed choice left the old tree standing rather
    // than building it anew.
    EXPECT_EQ(control(*editor, "knob"), oldKnob);

    ControlMessage dark(nullptr, Editor::idMenuCommand, Point(), MessageValue::fromInt64(Editor::commandFirstSkin + 1));
    EXPECT_TRUE(editor->receive(dark));
    EXPECT_EQ(processResources()->getSkinName(), "Dark");
    // The old controls are gone from here on, so oldKnob must not be used any more.
    EXPECT_EQ(control(*editor, "knob"), nullptr);
    EXPECT_NE(control(*editor, "dark knob"), nullptr);
    EXPECT_EQ(editor->getBounds(), Rect(0, 0, 300, 150));

    // Three skins take the offsets 0 to 2, which makes 3 the first one past the end, and the
    // command is not handled.
    ControlMessage outside(nullptr, Editor::idMenuCommand, Point(), MessageValue::fromInt64(Editor::commandFirstSkin + 3));
    EXPECT_FALSE(editor->receive(outside));
}

TEST_F(InputTest, TheTroubleshootingSwitchesFlipTheUsersValues)
{
    const std::unique_ptr<Editor> editor = editorWith(panel());
    // Forgets earlier dialogs, so that the count below belongs to these commands.
    platform::DialogService::instance().reset();
    // The CPU meters are flipped twice with the diagnostics between them, which shows that each
    // switch changes its own value only.
    for (const int64_t command : {Editor::commandCpuMeters, Editor::commandDiagnostics, Editor::commandCpuMeters})
    {
        ControlMessage message(nullptr, Editor::idMenuCommand, Point(), MessageValue::fromInt64(command));
        EXPECT_TRUE(editor->receive(message));
    }
    // Both start as the opposite of what is expected, so a value missing from the preferences
    // would fail the checks.
    bool cpu = true, diagnostics = false;
    getUserPreferences()->getBool("ShowCPUMeters", cpu);
    getUserPreferences()->getBool("SubmitDiagnostics", diagnostics);
    EXPECT_FALSE(cpu) << "switched on, then off again";
    EXPECT_TRUE(diagnostics);
    const auto asked = platform::DialogService::instance().requests();
    // Three commands lead to two dialogs, so not every flip of a switch puts up a message.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, "Please close and re-open the plugin window for this change to take effect.");

    ControlMessage report(nullptr, Editor::idMenuCommand, Point(), MessageValue::fromInt64(Editor::commandCrashReport));
    EXPECT_FALSE(editor->receive(report)) << "no crash handler in this process";
    ControlMessage unknown(nullptr, Editor::idMenuCommand, Point(), MessageValue::fromInt64(1005));
    EXPECT_FALSE(editor->receive(unknown));
}

TEST_F(InputTest, TheFocusGoesToTheNearestControlWithASmallForm)
{
    const std::unique_ptr<Editor> editor = editorWith(panel());
    InputControl* knob = control(*editor, "knob");
    InputControl* button = control(*editor, "button");
    InputControl* background = control(*editor, "special::background");
    background->thumbnail = true;

    // The request and the focused control are kept apart. The knob has no thumbnail, so the search
    // goes up to the background, which becomes the focused control while the request stays with
    // the knob.
    editor->setFocus(knob);
    EXPECT_EQ(editor->getFocusRequest(), knob);
    EXPECT_EQ(editor->getFocusedControl(), background);
    EXPECT_EQ(background->controlIds(), Ids{ControlMessage::idFocusGained});

    // No small form up the tree: the old focus hears twice that it lost the focus.
    background->thumbnail = false;
    background->received.clear();
    editor->setFocus(button);
    EXPECT_EQ(background->controlIds(), (Ids{ControlMessage::idFocusLost, ControlMessage::idFocusLost}));
    // When the search finds no thumbnail, the requested control itself becomes the focused one,
    // but it is not told so, as its empty record shows.
    EXPECT_EQ(editor->getFocusedControl(), button);
    EXPECT_TRUE(button->controlIds().empty());

    editor->setFocus(button);
    EXPECT_TRUE(button->controlIds().empty()) << "the same request again changes nothing";
    // A focus-lost message whose source is the control holding the request takes the request back.
    ControlMessage clear(button, ControlMessage::idFocusLost);
    EXPECT_TRUE(editor->receive(clear));
    EXPECT_EQ(editor->getFocusRequest(), nullptr);
}

TEST_F(InputTest, DropsGoToTheFocusRequestElseUnderTheMouse)
{
    const std::unique_ptr<Editor> editor = editorWith(panel());
    InputControl* knob = control(*editor, "knob");
    InputControl* button = control(*editor, "button");
    // The one message is sent twice. The second delivery still shows (110, 30), so the first one
    // did not change the message's own point when it shifted it for the button.
    WindowMessage drop(nullptr, WindowMessage::idDrop, editor.get(), Point(110, 30),
                       WindowMessage::DropRecord("a.wav", 0, 10));

    EXPECT_TRUE(editor->receive(drop));
    EXPECT_EQ(button->windowIds(), Ids{WindowMessage::idDrop});
    // Found under the mouse, the button gets the point in its own coordinates: (110, 30) less
    // (100, 20) is (10, 10).
    EXPECT_EQ(button->received.back().point, Point(10, 10));

    // The drop point still lies over the button, but a focus request takes precedence over the
    // position.
    editor->setFocus(knob);
    EXPECT_TRUE(editor->receive(drop));
    EXPECT_EQ(knob->windowIds(), Ids{WindowMessage::idDrop});
    EXPECT_EQ(knob->received.back().point, Point(110, 30)) << "as it came";

    WindowMessage left(nullptr, WindowMessage::idDragLeft, editor.get());
    // Both controls hear that the drag left, although the editor reports the message as not
    // handled.
    EXPECT_FALSE(editor->receive(left));
    EXPECT_EQ(knob->windowIds().back(), WindowMessage::idDragLeft);
    EXPECT_EQ(button->windowIds().back(), WindowMessage::idDragLeft);
}

TEST_F(InputTest, OtherWindowMessagesAndTheSystemsNotices)
{
    const std::unique_ptr<Editor> editor = editorWith(panel());
    // Paints what opening the editor made dirty, so that the list holds nothing but the repaint
    // requests below.
    editor->idle();
    const Rect area(5, 6, 10, 10);
    // The rectangle travels as a pointer inside the message value, so it has to live until the
    // call returns.
    EXPECT_TRUE(send(*editor, Editor::idRepaint, Point(), MessageValue::fromPointer(const_cast<Rect*>(&area))));
    EXPECT_EQ(editor->getDirtyRects(), std::vector<Rect>{area});
    EXPECT_TRUE(send(*editor, Editor::idRunIdle, Point()));
    EXPECT_TRUE(editor->getDirtyRects().empty()) << "the idle painted it";
    // Without a rectangle in the value, the whole editor becomes dirty.
    EXPECT_TRUE(send(*editor, Editor::idRepaint, Point()));
    EXPECT_EQ(editor->getDirtyRects(), std::vector<Rect>{editor->getBounds()});

    EXPECT_FALSE(editor->forwardWindowEvent(nullptr)) << "no hover control";
    send(*editor, WindowMessage::idMouseMove, Point(30, 30));
    InputControl* knob = control(*editor, "knob");
    int32_t key = 0x26;
    // The forwarded event is passed on as a bare pointer, and what the hover control answers
    // decides the result.
    EXPECT_TRUE(send(*editor, Editor::idForwardEvent, Point(), MessageValue::fromPointer(&key)));
    EXPECT_EQ(knob->windowIds().back(), Editor::idForwardEvent);
    EXPECT_TRUE(send(*editor, 3013, Point(31, 32)));
    EXPECT_EQ(knob->received.back().point, Point(11, 12)) << "unknown ids go to the hover control";

    // The editor notes the keyboard focus but answers false, so the result alone does not tell
    // whether the message had an effect.
    EXPECT_TRUE(send(*editor, WindowMessage::idFocusGained, Point()) == false && editor->hasKeyboardFocus());
    // Losing the keyboard focus also ends the hover, and the knob is told that the mouse left.
    send(*editor, WindowMessage::idFocusLost, Point());
    EXPECT_EQ(editor->getHoverControl(), nullptr);
    EXPECT_EQ(knob->windowIds().back(), Editor::idMouseLeft);

    SystemMessage disconnect(nullptr, SystemMessage::idDisconnect);
    EXPECT_TRUE(editor->receive(disconnect));
    EXPECT_EQ(knob->disconnects, 1);
    ResourceMessage skin(nullptr, ResourceMessage::idSkinFolderSet, "x");
    // The earlier repaint request left the full bounds dirty. Without this idle the last check
    // would hold even if the skin message did nothing.
    editor->idle();
    EXPECT_TRUE(editor->receive(skin));
    EXPECT_EQ(editor->getDirtyRects(), std::vector<Rect>{editor->getBounds()});
}

TEST_F(InputTest, AMidiControllerMovesTheControlAssignedToIt)
{
    const std::unique_ptr<Editor> editor = editorWith(panel());
    InputControl* knob = control(*editor, "knob");
    editor->getMidiMapper()->assign(7, knob);
    MidiMessage::Event seven{7, 0.25f, 0};
    MidiMessage moved(nullptr, MidiMessage::idEvent, &seven, 7);
    // The message counts as not handled although the knob moves. The knob's recorded position is
    // the proof, not the result.
    EXPECT_FALSE(editor->receive(moved));
    EXPECT_EQ(knob->positions, std::vector<float>{0.25f});
    MidiMessage::Event eight{8, 0.5f, 0};
    MidiMessage other(nullptr, MidiMessage::idEvent, &eight, 8);
    // Controller 8 has no control assigned, so the knob's single position stays the only one.
    editor->receive(other);
    EXPECT_EQ(knob->positions.size(), 1u);

    // One controller drives one control, and one control listens to one controller.
    InputControl* button = control(*editor, "button");
    MidiMapper<EditorControl*>& mapper = *editor->getMidiMapper();
    // Giving controller 7 to the button takes it from the knob, whose lookup now yields -1, the
    // answer for a control without a controller.
    mapper.assign(7, button);
    EXPECT_EQ(mapper.getTarget(7), button);
    EXPECT_EQ(mapper.getController(knob), -1);
    // Moving the button on to controller 9 frees 7 again, so the two directions of the map never
    // disagree.
    mapper.assign(9, button);
    EXPECT_EQ(mapper.getTarget(7), nullptr);
    EXPECT_EQ(mapper.getController(button), 9);
}

} // namespace

namespace
{

TEST_F(InputTest, TheHelpControlFollowsTheTooltipSwitchTheReleasesAndTheMidiMoves)
{
    const std::unique_ptr<Editor> editor = editorWith(panel(controlEntry("Help", "special::help", Rect(0, 0, 5, 5))));
    auto* help = dynamic_cast<InputHelp*>(editor->findControl("special::help"));
    ASSERT_NE(help, nullptr);
    ASSERT_EQ(editor->getHelpControl(), help);
    // Drops the calls made while the editor was being built, so the list compared below starts
    // with the first command.
    help->calls.clear();

    ControlMessage tooltips(nullptr, Editor::idMenuCommand, Point(), MessageValue::fromInt64(Editor::commandTooltips));
    // The tooltips start switched on, so the same command sent twice disables the help control
    // first and then enables it.
    editor->receive(tooltips);
    editor->receive(tooltips);
    send(*editor, WindowMessage::idLeftDown, Point(30, 30));
    send(*editor, WindowMessage::idLeftUp, Point(30, 30));
    ControlMessage hide(nullptr, Editor::idHideTooltip);
    EXPECT_TRUE(editor->receive(hide));
    EditorControl* knob = editor->findControl("knob");
    editor->getMidiMapper()->assign(1, knob);
    MidiMessage::Event wheel{1, 1.0f, 0};
    MidiMessage moved(nullptr, MidiMessage::idEvent, &wheel, 1);
    editor->receive(moved);
    // The mouse click and the hide message add two hides between them, and the MIDI move adds the
    // track call with the knob as its control.
    EXPECT_EQ(help->calls, (std::vector<std::string>{"disable", "enable", "hide", "hide", "track"}));
    EXPECT_EQ(help->tracked, knob);

    // This file has no help control. Loading it destroys the old tree, so help and knob dangle
    // afterwards and only the editor's own pointer is checked.
    writeFile("Plain.xml", controlsDocument(controlEntry("Panel", "special::background", Rect(0, 0, 80, 40))));
    editor->loadControls(File(installed("Plain.xml")));
    EXPECT_EQ(editor->getHelpControl(), nullptr) << "the old help control went with its tree";
}

} // namespace

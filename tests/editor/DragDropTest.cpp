/*
 * Drives drag and drop from a platform payload to the window messages an editor receives. A
 * DragDropTarget turns enter, move, leave and drop calls into messages for its listener, and
 * RecordingEditor writes each one down as a line of text, so the tests compare whole logs and
 * thereby the order of messages too. Other tests walk a payload through DragDropContainer, feed
 * dropped documents to DragDropHandler with a stand-alone resource cache, and check that an
 * Editor's window is registered for drops just while it is open.
 */
#include "editor/DragDropTarget.h"

#include "documents/Dictionary.h"
#include "documents/SampleCache.h"
#include "editor/Editor.h"
#include "editor/Window.h"
#include "editor/WindowOwner.h"
#include "foundation/Message.h"
#include "foundation/ResourceCache.h"
#include "foundation/System.h"
#include "platform/Clock.h"
#include "platform/DragDrop.h"
#include "platform/HeadlessWindowSystem.h"
#include "sampler/SampleStore.h"
#include "tests/editor/HeadlessWindowTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace zevo;
using platform::DragPayload;
using platform::DropTarget;
using platform::NativePoint;

// An editor that writes down the window messages it gets: "3018 5 (x,y)", "3021 /a.wav", "3022 f 0 10000".
class RecordingEditor : public Radio, public WindowOwner
{
public:
    // Runs while this class's overrides are still in place; once this body ends, virtual calls no
    // longer reach them.
    ~RecordingEditor() override { cutConnections(); }

    Radio* getWindowListener() override { return this; }
    void addDirtyRect(const Rect&) override {}
    void idle() override {}
    // Logs window messages and turns others away with false. The line is the id, a part that
    // depends on the kind of message, then the point.
    bool receive(Message& message) override
    {
        const auto* window = message.as<WindowMessage>();
        if (!window)
            return false;
        std::string line = std::to_string(window->getId());
        const Point at = window->getPoint();
        switch (window->getId())
        {
        case WindowMessage::idHostDrop:
            // The value carries a pointer to a C string here; copying it into the line keeps the
            // log independent of how long that pointer stays valid.
            line += " " + std::string(static_cast<const char*>(window->getValue().getPointer()));
            break;
        case WindowMessage::idDrop:
            line += " " + window->getDrop().text + " " + std::to_string(window->getDrop().start) + " " +
                    std::to_string(window->getDrop().end);
            break;
        default:
            line += " " + std::to_string(window->getValue().getFirst());
        }
        line += " (" + std::to_string(at.x) + "," + std::to_string(at.y) + ")";
        log.push_back(line);
        // The dragged files can be read during the drag alone, so the path is taken now rather
        // than after the drop. Messages whose source is of another type leave draggedFirst
        // unchanged.
        if (const auto* source = dynamic_cast<const FileDragSource*>(window->getSource()))
            draggedFirst.push_back(source->getFile(0).path());
        // Only a drag-over message can be refused; the others are answered with true whatever
        // acceptDrags says.
        return window->getId() != WindowMessage::idDragOver || acceptDrags;
    }

    std::vector<std::string> log;
    std::vector<std::string> draggedFirst;
    bool acceptDrags = true;
};

class DragDropTest : public test::HeadlessWindowTest
{
protected:
    // As a fixture member it outlives the windows and targets that a test body creates with a
    // pointer to it.
    RecordingEditor editor;
};

TEST_F(DragDropTest, DraggingTwoFilesOverTheWindowAndDroppingThem)
{
    // Drag points are in screen coordinates, so the screen origin and the window's corner are both
    // taken off: (115,75) less (100,50) and (10,20) gives (5,5) in the log.
    system_.setScreenOrigin(&host_, {100, 50});
    Window window(&host_, Rect(10, 20, 80, 60), &editor);
    DragDropTarget target(&editor);
    ASSERT_TRUE(target.registerWindow(&window));
    EXPECT_FALSE(DragDropTarget(&editor).registerWindow(&window)) << "one target per window";

    const DragPayload files = DragPayload::ofFiles({"/music/kick.wav", "/music/snare.wav"});
    platform::dragOnto(window.getNative(), files, {{115, 75}, {116, 76}, {117, 77}}, true);
    // The first point enters with a single 3018 5. Each later point asks with 3018 0 and, once
    // accepted, is followed by 3019 5. The drop sends one 3021 per file, in payload order, and a
    // single closing 3020.
    EXPECT_EQ(editor.log, (std::vector<std::string>{"3018 5 (5,5)", "3018 0 (6,6)", "3019 5 (6,6)", "3018 0 (7,7)",
                                                    "3019 5 (7,7)", "3021 /music/kick.wav (7,7)",
                                                    "3021 /music/snare.wav (7,7)", "3020 0 (7,7)"}));
    // While the drag runs its files can be read through the message's source; afterwards nothing.
    EXPECT_EQ(editor.draggedFirst.front(), "/music/kick.wav");
    EXPECT_EQ(target.getFile(0).path(), "");
    EXPECT_EQ(target.getDataKind(), DragDropHandler::dataNone);

    // The registration ends with the window's: a later drag reaches nothing.
    EXPECT_TRUE(target.revokeWindow(&window));
    editor.log.clear();
    platform::dragOnto(window.getNative(), files, {{115, 75}}, true);
    EXPECT_TRUE(editor.log.empty());
    EXPECT_TRUE(target.revokeWindow(&window)) << "nothing registered";
}

TEST_F(DragDropTest, LeavingDiscardsTheDragAndARefusedMoveHasNoEffect)
{
    // The target is called directly with no window registered, and the points arrive in the
    // messages unchanged.
    DragDropTarget target(&editor);
    const DragPayload files = DragPayload::ofFiles({"/a.wav", "/b.wav"});
    int32_t effect = 0;
    EXPECT_EQ(target.dragEnter(&files, 0, {3, 4}, effect), DropTarget::resultOk);
    EXPECT_EQ(effect, DropTarget::effectCopy | DropTarget::effectMove);
    EXPECT_EQ(target.getDataKind(), DragDropHandler::dataFiles);
    EXPECT_EQ(target.getFile(1).path(), "/b.wav");
    EXPECT_EQ(target.getFile(2).path(), "");

    editor.acceptDrags = false;
    // The refused 3018 0 is not followed by a 3019, and the effect that dragEnter had set to copy
    // and move is reset to none.
    EXPECT_EQ(target.dragOver(0, {5, 5}, effect), DropTarget::resultUnexpected);
    EXPECT_EQ(effect, DropTarget::effectNone);
    EXPECT_EQ(target.dragLeave(), DropTarget::resultOk);
    // Leaving passes no point, so the closing 3020 repeats the last one, (5,5), even though that
    // move was refused.
    EXPECT_EQ(editor.log, (std::vector<std::string>{"3018 5 (3,4)", "3018 0 (5,5)", "3020 0 (5,5)"}));
    EXPECT_EQ(target.getFile(0).path(), "");

    // Without a drag a move is refused and a drop gives only the closing message.
    editor.log.clear();
    EXPECT_EQ(target.dragOver(0, {1, 1}, effect), DropTarget::resultUnexpected);
    EXPECT_EQ(target.drop(&files, 0, {1, 1}, effect), DropTarget::resultOk);
    EXPECT_EQ(editor.log, (std::vector<std::string>{"3020 0 (1,1)"}));
    // A null payload is not an error: the call reports success and signals through the effect that
    // nothing can be dropped.
    EXPECT_EQ(target.dragEnter(nullptr, 0, {1, 1}, effect), DropTarget::resultOk);
    EXPECT_EQ(effect, DropTarget::effectNone);
}

TEST_F(DragDropTest, TextIsTakenBeforeFilesAndASourceOfferingNeitherDropsNothing)
{
    DragDropTarget target(&editor);
    // Text wins over the file, so the drop sends no 3021 for "/a.wav"; and as the text is no
    // document, it sends no 3022 either, leaving just the closing message.
    DragPayload both = DragPayload::ofText("not a document");
    both.setFiles({"/a.wav"});
    platform::DragPayload neither;
    int32_t effect = 0;

    target.dragEnter(&both, 0, {0, 0}, effect);
    EXPECT_EQ(target.getDataKind(), DragDropHandler::dataText);
    EXPECT_EQ(target.getText(), "not a document");
    target.drop(&both, 0, {0, 0}, effect);
    EXPECT_EQ(editor.log, (std::vector<std::string>{"3018 5 (0,0)", "3020 0 (0,0)"}));

    editor.log.clear();
    target.dragEnter(&neither, 0, {0, 0}, effect);
    // A payload with neither text nor files still counts as a running drag, so the move is
    // accepted here, unlike a move with no drag at all.
    EXPECT_EQ(target.dragOver(0, {1, 0}, effect), DropTarget::resultOk);
    target.drop(&neither, 0, {1, 0}, effect);
    EXPECT_EQ(editor.log, (std::vector<std::string>{"3018 5 (0,0)", "3018 0 (1,0)", "3019 5 (1,0)", "3020 0 (1,0)"}));
}

TEST(DragDropContainer, TextIsHandedOutOnceWholeAndNamesTooLongAreSkipped)
{
    // The explicit length keeps the zero byte and what follows it; built from the literal alone,
    // the string would end after "ab". getText stops at that zero, while next reports the full
    // size of 5 and leaves a terminator after the data.
    const std::string bytes("ab\0cd", 5);
    const DragPayload text = DragPayload::ofText(bytes);
    DragDropContainer container(&text);
    EXPECT_EQ(container.getKind(), DragDropContainer::kindText);
    EXPECT_EQ(container.getCount(), 1);
    EXPECT_EQ(container.getText(), "ab");
    size_t size = 0;
    int32_t kind = 0;
    const char* datum = container.next(size, kind);
    ASSERT_NE(datum, nullptr);
    EXPECT_EQ(std::string(datum, size), bytes);
    EXPECT_EQ(datum[size], '\0');
    EXPECT_EQ(container.next(size, kind), nullptr);
    EXPECT_EQ(kind, DragDropContainer::kindNone);
    // Going back to the first item makes the text available again after next has run out.
    EXPECT_NE(container.first(size, kind), nullptr);

    const DragPayload files = DragPayload::ofFiles({std::string(1025, 'x'), "/b.wav"});
    DragDropContainer list(&files);
    EXPECT_EQ(list.getCount(), 2);
    // The overlong name still counts and still yields a non-null pointer, but with kindNone. A
    // caller must therefore check the kind before using an item, and take null alone as the end of
    // the list.
    ASSERT_NE(list.next(size, kind), nullptr);
    EXPECT_EQ(kind, DragDropContainer::kindNone);
    datum = list.next(size, kind);
    ASSERT_NE(datum, nullptr);
    EXPECT_EQ(std::string(datum, size), "/b.wav");
    EXPECT_EQ(kind, DragDropContainer::kindFiles);
    EXPECT_EQ(list.next(size, kind), nullptr);
}

// A cache that answers every sample entry with the id "S1" and its file.
class DropCache : public ResourceCache, public SampleCache, public SampleStore
{
public:
    Error load(const File&) override { return NoError(); }
    SkinCredits getSkinCredits() const override { return {}; }
    void retainSamples() override {}
    void releaseSamples() override {}
    void readSamples(const Dictionary&) override {}
    void writeSamples(Dictionary&, const std::set<std::string>&, bool) override {}
    // Records the file name of each entry, empty if the entry has none, so a test can tell which
    // documents went through the cache.
    std::string importSample(const Dictionary& entry) override
    {
        imported.push_back(entry.getString("filename"));
        return "S1";
    }
    void addFolder(const Folder&) override {}
    Sample* findSample(const std::string&) const override { return nullptr; }
    Sample* registerSample(const std::string&, const File&) override { return nullptr; }
    void releaseSample(const std::string&) override {}
    std::string addFile(const File&) override { return {}; }
    std::string getSampleForRate(const std::string&, int32_t) override { return {}; }
    File getSampleFile(const std::string& id) const override { return File(id == "S1" ? "/samples/one.wav" : ""); }

    std::vector<std::string> imported;
};

TEST_F(DragDropTest, DroppedDocumentsBecomeSampleDropsWithTheirFramesAndTheirAnswer)
{
    DropCache cache;
    // The cache is local to this test, so the previous one is kept and put back at the end;
    // otherwise the process would hold a dangling pointer.
    ResourceCache* previous = setResources(&cache);
    DragDropHandler handler(&editor);
    const std::string format = "<file-format value=\"0.7\" />";
    struct Case
    {
        std::string text;
        bool answer;
        std::vector<std::string> log;
    };
    // For a <dict>, the message names the file the cache gives for the imported id, not the path
    // in the text, and the range is 0 to 10000 unless a zone sets it. A <vst-xml> region passes
    // its own path, and its end is either given or start plus length: 100 and 50 give 150. The
    // answer is false for the <dict> documents, even one without samples, and true for the others,
    // including text that is no document.
    for (const Case& c : std::vector<Case>{
             {"<dict>" + format + "<samples><sample><filename value=\"/s/one.wav\" /></sample></samples></dict>",
              false,
              {"3022 /samples/one.wav 0 10000 (2,3)"}},
             {"<dict>" + format +
                  "<samples><sample /></samples><zone><start value=\"10\" /><end value=\"20\" /></zone></dict>",
              false,
              {"3022 /samples/one.wav 10 20 (2,3)"}},
             {R"(<vst-xml><region><segment><filename value="/v/a.wav" /><start value="100" /><length value="50" /></segment></region></vst-xml>)",
              true,
              {"3022 /v/a.wav 100 150 (2,3)"}},
             {R"(<vst-xml><region><filename value="/v/b.wav" /><start value="5" /><end value="9" /></region></vst-xml>)",
              true,
              {"3022 /v/b.wav 5 9 (2,3)"}},
             {"<vst-xml />", true, {}},
             {"<dict>" + format + "</dict>", false, {}},
             {"plain words", true, {}},
             {"<unclosed>", true, {}}})
    {
        editor.log.clear();
        EXPECT_EQ(handler.handleText(c.text, Point(2, 3)), c.answer) << c.text;
        EXPECT_EQ(editor.log, c.log) << c.text;
    }
    // Two imports from eight texts: the <vst-xml> files never pass through the cache, and the
    // sample without a file name arrives as an empty string.
    EXPECT_EQ(cache.imported, (std::vector<std::string>{"/s/one.wav", ""}));
    setResources(previous);
}

} // namespace

namespace
{

// The editor's window takes drops from its opening to its closing.
TEST_F(DragDropTest, TheEditorsWindowTakesDropsWhileItIsOpen)
{
    Editor view(nullptr, nullptr);
    view.open(&host_, Rect(0, 0, 100, 50));
    Window* window = view.getWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(platform::findDropTarget(window->getNative()), &view.getDropTarget());
    EXPECT_EQ(view.getDropTarget().getRegisteredWindow(), window);
    // Fetched while the window is open, because the lookup after closing needs it and the editor's
    // window is gone by then.
    const platform::NativeWindow* native = window->getNative();
    view.close();
    EXPECT_EQ(platform::findDropTarget(native), nullptr);
    EXPECT_EQ(view.getDropTarget().getRegisteredWindow(), nullptr);
    // Opening again must register the same drop target for the new window, so closing may not
    // leave it unusable.
    view.open(&host_, Rect(0, 0, 100, 50));
    EXPECT_EQ(platform::findDropTarget(view.getWindow()->getNative()), &view.getDropTarget());
}

} // namespace

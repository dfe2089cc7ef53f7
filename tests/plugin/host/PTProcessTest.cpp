/*
 * Exercises the binding between a host process and the plug-in behind it, from connection to
 * destruction. Host calls go in through the process and are checked on the plug-in's parameters,
 * engine and presets; edits and gestures go the other way and are checked in the recording host's
 * event list. FakeView stands in for the editor view and shares its settings and records through
 * statics, which the fixture resets for each test. Description settings such as the bypass name or
 * MIDI must be changed before makeInstance, because the connection reads them.
 */
#include "plugin/host/PTProcess.h"

#include "documents/ParameterBinding.h"
#include "documents/ParameterValue.h"
#include "foundation/FourCC.h"
#include "foundation/Message.h"
#include "platform/CEffectProcessRTAS.h"
#include "plugin/host/HostView.h"
#include "plugin/host/RTASParameter.h"
#include "plugin/host/RTASProcess.h"
#include "tests/plugin/host/BindingFixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace zevo;
using namespace zevo::test;
using platform::EffectFormat;
using platform::stemFormatMono;
using platform::stemFormatStereo;

// A view as the editor layer will make it: an editor radio, bounds, a control map and the highlights.
class FakeView : public HostView
{
public:
    // Static because the view factory is a plain function that gets nothing but the process. The
    // recorded highlights also outlive the view this way.
    static inline RecordingRadio* editor = nullptr;
    static inline int32_t controlAnswer = 0;
    static inline std::vector<std::pair<Parameter*, Colour>> highlights;
    static inline int created = 0;
    static inline bool fail = false;

    explicit FakeView(PTProcess& process) : HostView(process) { ++created; }
    // Leaves the process while this object is still whole: once the base destructor runs, virtual
    // calls such as getEditor no longer reach FakeView.
    ~FakeView() override { leaveProcess(); }

    Radio* getEditor() override { return editor; }
    Rect getEditorBounds() override { return bounds; }
    void setEditorBounds(const Rect& newBounds) override { bounds = newBounds; }
    int32_t getControlIdAt(const Point& point) override
    {
        // Kept so that a test can check how the process unpacked the host's packed point.
        lastPoint = point;
        return controlAnswer;
    }
    void highlightParameter(Parameter* parameter, const Colour& colour) override
    {
        highlights.push_back({parameter, colour});
    }
    void idle(int32_t) override { ++idles; }

    // Throws or returns a new view; whoever called createView owns it.
    static HostView* make(PTProcess& process)
    {
        if (fail)
            throw std::runtime_error("no window");
        return new FakeView(process);
    }

    // Starts away from the origin, so that the process moving it shows.
    Rect bounds{10, 20, 400, 300};
    Point lastPoint;
    int idles = 0;
};

// A control bound to a parameter, as gesture messages carry it.
struct BoundControl : ParameterBinding
{
    Parameter* getParameter() const override { return bound; }
    // May be null, as for a control on screen that stands for no parameter.
    Parameter* bound = nullptr;
};

// Installs FakeView as the view factory for one test and removes it afterwards, so no later test
// gets a view that points at this fixture's editor.
class PTProcessTest : public BindingTest
{
protected:
    PTProcessTest()
    {
        PTProcess::setViewFactory(&FakeView::make);
        FakeView::editor = &editor;
        FakeView::controlAnswer = 0;
        FakeView::highlights.clear();
        FakeView::created = 0;
        FakeView::fail = false;
    }
    ~PTProcessTest() override
    {
        PTProcess::setViewFactory(nullptr);
        FakeView::editor = nullptr;
    }

    // The editor knows its plug-in through the first module, as an editor of the plug-in does.
    std::unique_ptr<FakeView> openView(platform::HostedProcess& process)
    {
        // Set before the view is made, so the process finds an editor that already belongs to the
        // plug-in when it links the two.
        editor.setParent(plugin(process).getFirstModule());
        return std::unique_ptr<FakeView>(static_cast<FakeView*>(process.createView()));
    }
    int32_t controlOf(platform::HostedProcess& process, const std::string& name)
    {
        // Control ids start at 1 while parameter indices start at 0.
        return parameter(process, name).getIndex() + 1;
    }

    // A member of the fixture, so it outlives the processes and views that tests hold as locals
    // and that refer to it.
    RecordingRadio editor;
};

TEST_F(PTProcessTest, AnExceptionWhileConnectingMakesNoInstance)
{
    for (EffectFormat format : {EffectFormat::realTime, EffectFormat::offline})
    {
        // The engine then throws from setBlockSize in the middle of connecting. The exception must
        // end inside the library's creation call and give null.
        DelayEngine::failBlockSize = true;
        EXPECT_EQ(makeInstance(format, stemFormatStereo, stemFormatStereo), nullptr);
        DelayEngine::failBlockSize = false;
        // makeInstance also gives null when no effect type matches, so this second try proves that
        // the type exists and the exception was the cause.
        EXPECT_NE(makeInstance(format, stemFormatStereo, stemFormatStereo), nullptr);
    }
}

TEST_F(PTProcessTest, ConnectionRegistersControlsChunkAndMasterBypass)
{
    // Mono to stereo, so that inputs and outputs differ and swapping them would show.
    auto process = makeInstance(EffectFormat::realTime, stemFormatMono, stemFormatStereo);
    ASSERT_NE(process, nullptr);
    PTProcess& bound = binding(*process);
    EXPECT_EQ(bound.getIOConfig().getInputs().toString(), "mono");
    EXPECT_EQ(bound.getIOConfig().getOutputs().toString(), "stereo");
    EXPECT_EQ(bound.getChunkName(), "Kelto Vantrel Limiter State");
    ASSERT_EQ(bound.getRegisteredChunks().size(), 1u);
    EXPECT_EQ(bound.getRegisteredChunks()[0].type, fourCC("totl"));
    EXPECT_EQ(bound.getRegisteredChunks()[0].value, -152);
    EXPECT_EQ(bound.getHostName(), "ProTools");
    EXPECT_EQ(bound.getPlugin(), &plugin(*process));
    // The process controller runs: the first module is the parent and the quantum is the block size.
    EXPECT_EQ(bound.getParent(), plugin(*process).getFirstModule());
    EXPECT_EQ(bound.getBlockSize(), 256);
    EXPECT_EQ(plugin(*process).getBlockSize(), 256);

    int16_t count = 0;
    ASSERT_EQ(process->getControlCount(count), platform::noError);
    EXPECT_EQ(count, plugin(*process).getParameterCount());
    // Ids run from 1 to the count without gaps, and each control is found under its own id.
    for (int32_t id = 1; id <= count; ++id)
        EXPECT_EQ(process->getControl(id)->getId(), id);
    // The master bypass is the control of the parameter whose name the description gives, here
    // "Bypass".
    EXPECT_EQ(process->getMasterBypassControl(), controlOf(*process, "Bypass"));
    int32_t latency = 0;
    process->getLatency(latency);
    EXPECT_EQ(latency, DelayEngine::latency);
    EXPECT_EQ(process->dispatch(12, 0), platform::errorUnsupported);
}

TEST_F(PTProcessTest, WithoutABypassOfThatNameNoMasterBypass)
{
    // "Bypass" is just the beginning of this name, so a match on part of the name would wrongly
    // find it. With no match the answer is 0, which is no control's id.
    BindingInfo::bypassName = "Bypassed";
    auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    EXPECT_EQ(process->getMasterBypassControl(), 0);
}

TEST_F(PTProcessTest, BeforeTheConnectionThereAreNoControls)
{
    // Made directly, without the effect type's createInstance, so nothing has been connected.
    std::unique_ptr<platform::CEffectProcess> process(RTASProcess::create());
    // A preset that must survive: the failed call returns its error and leaves the count alone.
    int16_t count = 12;
    EXPECT_EQ(process->getControlCount(count), platform::errorNotConnected);
    EXPECT_EQ(count, 12);
    int32_t latency = 0;
    process->getLatency(latency);
    // -1 says the latency is not known yet.
    EXPECT_EQ(latency, -1);
    EXPECT_EQ(process->createView(), nullptr);
    int32_t size = 0;
    process->getChunkSize(fourCC("totl"), size);
    // The size still answers, with at least the 56 bytes of the header.
    EXPECT_GE(size, 56);
}

TEST_F(PTProcessTest, TheHostsChangesReachTheParameterAndAreCounted)
{
    auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    const int32_t gain = controlOf(*process, "Gain");
    int32_t before = 0;
    process->getChangeCount(before);
    // The control range is all of int32 laid over the parameter's range: the largest value gives
    // 12 dB, and the smallest gives -12 dB in the next test.
    process->updateControlValue(gain, INT32_MAX);
    EXPECT_EQ(parameter(*process, "Gain").getFloatValue(), 12.0f);
    EXPECT_EQ(process->getControl(gain)->getValue(), INT32_MAX);
    int32_t after = 0;
    process->getChangeCount(after);
    // One host change counts once; setting the parameter must not count it again.
    EXPECT_EQ(after, before + 1);
    // Not told back to the host: the change is its own.
    EXPECT_TRUE(recordingHost().events.empty());
}

TEST_F(PTProcessTest, HostValuesFollowEveryChangeOfTheirParameter)
{
    auto process = makeInstance(EffectFormat::offline, stemFormatStereo, stemFormatStereo);
    const int32_t gain = controlOf(*process, "Gain");
    EXPECT_EQ(process->getControl(gain)->getValue(), 0); // the default, 0 dB, is the middle
    for (int32_t origin : {ParameterMessage::originDocument, ParameterMessage::originFramework, ParameterMessage::originMidi})
    {
        // Each origin sets its own value, so a control that missed one of the changes would still
        // show an earlier value.
        parameter(*process, "Gain").setNormalized(0.1f * float(origin), origin);
        EXPECT_EQ(process->getControl(gain)->getValue(),
                  RTASParameter::normalizedToControl(parameter(*process, "Gain").getNormalized()))
            << origin;
    }
    // And the host's own: the offline process takes them as well.
    process->updateControlValue(gain, INT32_MIN);
    EXPECT_EQ(parameter(*process, "Gain").getFloatValue(), -12.0f);
    EXPECT_TRUE(recordingHost().events.empty());
}

TEST_F(PTProcessTest, EditsInTheEditorReachTheHostOnlyWithAnEditorOfThePlugin)
{
    auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    Parameter& gain = parameter(*process, "Gain");
    // No editor: nothing reaches the host.
    gain.setNormalized(0.75f, ParameterMessage::originEditor);
    EXPECT_TRUE(recordingHost().events.empty());
    // Hands the edit straight to the process. False means it was not handled, since there is no
    // editor it could have come from.
    ParameterMessage edit(&gain, ParameterMessage::idChanged, "Gain", 0, MessageValue::fromFloat(6.0f), 0.75f,
                          ParameterMessage::originEditor);
    EXPECT_FALSE(binding(*process).receive(edit));

    auto view = openView(*process);
    ASSERT_NE(view, nullptr);
    int32_t before = 0;
    process->getChangeCount(before);
    // Drops anything recorded so far, so the list holds just the edit that follows.
    recordingHost().events.clear();
    gain.setNormalized(0.25f, ParameterMessage::originEditor);
    const std::string expected =
        "set " + std::to_string(controlOf(*process, "Gain")) + " " + std::to_string(RTASParameter::normalizedToControl(0.25f));
    // Exactly one event: the edit is passed on once and not echoed.
    EXPECT_EQ(recordingHost().events, std::vector<std::string>{expected});
    int32_t after = 0;
    process->getChangeCount(after);
    // The edit counts as a change of state too; how often is left open.
    EXPECT_GT(after, before);
    // A parameter the host does not automate is handled but not forwarded.
    recordingHost().events.clear();
    parameter(*process, "Session").setNormalized(0.5f, ParameterMessage::originEditor);
    EXPECT_TRUE(recordingHost().events.empty());
}

TEST_F(PTProcessTest, GesturesTouchAndReleaseTheControlOfTheParameter)
{
    auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    BoundControl control;
    control.bound = &parameter(*process, "Gain");
    // The messages carry the control, not its parameter, so setting control.bound below changes
    // what the same two messages refer to.
    const MessageValue carried = MessageValue::fromPointer(static_cast<ParameterBinding*>(&control));
    ControlMessage begin(nullptr, ControlMessage::idGestureBegin, Point(), carried);
    ControlMessage end(nullptr, ControlMessage::idGestureEnd, Point(), carried);
    EXPECT_TRUE(binding(*process).receive(begin));
    EXPECT_TRUE(binding(*process).receive(end));
    control.bound = &parameter(*process, "Session"); // not automatable
    // Still handled, but without an event, as is the end without a parameter below. The final list
    // therefore holds just the first pair. No view is open here: unlike edits, gestures need none.
    EXPECT_TRUE(binding(*process).receive(begin));
    control.bound = nullptr;
    EXPECT_TRUE(binding(*process).receive(end));
    const std::string id = std::to_string(controlOf(*process, "Gain"));
    EXPECT_EQ(recordingHost().events, (std::vector<std::string>{"touch " + id, "release " + id}));
}

TEST_F(PTProcessTest, TheViewIsForgottenWhenItGoes)
{
    auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    PTProcess& bound = binding(*process);
    auto view = openView(*process);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(bound.getView(), view.get());
    EXPECT_EQ(bound.getEditor(), &editor);
    EXPECT_EQ(plugin(*process).getEditor(), &editor);
    // Opening a view links both ways: the process knows view and editor, the plug-in knows the
    // editor, and the process listens to it. Destroying the view must undo all of these.
    EXPECT_TRUE(editor.hasListener(&bound));
    // The bounds at the origin, below the host's 72 pixels (the product takes MIDI).
    EXPECT_EQ(view->bounds, Rect(0, 72, 400, 300));
    platform::ViewRect size;
    process->getViewSize(size);
    EXPECT_EQ(size.top, 0);
    EXPECT_EQ(size.left, 0);
    // The height alone, 300 and not 372: the 72 pixels move the view but do not count towards its
    // size.
    EXPECT_EQ(size.bottom, 300);
    EXPECT_EQ(size.right, 400);
    process->idle(0);
    EXPECT_EQ(view->idles, 1);

    // The destructor calls leaveProcess, and the calls after it must cope with there being no
    // view.
    view.reset();
    EXPECT_EQ(bound.getView(), nullptr);
    EXPECT_EQ(bound.getEditor(), nullptr);
    EXPECT_EQ(plugin(*process).getEditor(), nullptr);
    EXPECT_FALSE(editor.hasListener(&bound));
    process->idle(0);
    process->getViewSize(size);
    // The rectangle still held 400 from the earlier call, so the 0 was really written.
    EXPECT_EQ(size.right, 0);
    int32_t id = 5;
    EXPECT_EQ(process->getControlAt(0x00640032, id), platform::errorNoControl);
    EXPECT_EQ(id, 0);
    // Without the view an edit reaches nobody.
    parameter(*process, "Gain").setNormalized(0.9f, ParameterMessage::originEditor);
    EXPECT_TRUE(recordingHost().events.empty());
}

TEST_F(PTProcessTest, AViewThatOutlivesItsProcessTellsNobody)
{
    auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    auto view = openView(*process);
    process.reset();
    // The process clears the view's pointer as it goes, so the view's own leaveProcess has nobody
    // to tell.
    EXPECT_EQ(view->getProcess(), nullptr);
    view.reset();
}

TEST_F(PTProcessTest, AViewThatCannotBeMadeIsNone)
{
    FakeView::fail = true;
    auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    // The exception from the factory must not reach the host; createView turns it into null and
    // leaves no half-made view behind.
    EXPECT_EQ(process->createView(), nullptr);
    EXPECT_EQ(binding(*process).getView(), nullptr);
    EXPECT_EQ(binding(*process).getEditor(), nullptr);
}

TEST_F(PTProcessTest, ControlsUnderAPointAndHighlights)
{
    auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    auto view = openView(*process);
    FakeView::controlAnswer = 3;
    int32_t id = 0;
    // The high half is horizontal and the low half vertical: 0x0064 is 100 and 0x0032 is 50.
    EXPECT_EQ(process->getControlAt(0x00640032, id), platform::noError);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(view->lastPoint, Point(100, 50));
    // Each half is read as a signed 16-bit number, so 0xFFFF is -1 and not 65535.
    process->getControlAt(int32_t(0xFFFF0005u), id);
    EXPECT_EQ(view->lastPoint, Point(-1, 5));
    // A negative answer from the view counts as no control: the host gets the error and id 0.
    FakeView::controlAnswer = -4;
    EXPECT_EQ(process->getControlAt(0, id), platform::errorNoControl);
    EXPECT_EQ(id, 0);

    const int32_t gain = controlOf(*process, "Gain");
    // The colour that takes a highlight away. It is not black: each component is slightly below
    // zero.
    const HostView::Colour none = {-1.0f / 255, -1.0f / 255, -1.0f / 255, 1.0f};
    // The second argument switches the highlight on or off, the third picks the colour: 0 red, 2
    // green, 3 yellow. Number 7 is unknown and clears, as switching off does.
    process->highlightControl(gain, 1, 0);
    process->highlightControl(gain, 1, 2);
    process->highlightControl(gain, 1, 3);
    process->highlightControl(gain, 1, 7);
    process->highlightControl(gain, 0, 2);
    process->highlightControl(gain, 1, 1); // does nothing at all
    process->highlightControl(gain, 0, 1);
    process->highlightControl(999, 1, 0); // no parameter there
    // Eight calls, five recorded: colour 1 is ignored both on and off, and control 999 has no
    // parameter. The entries are the first five calls in order.
    ASSERT_EQ(FakeView::highlights.size(), 5u);
    for (const auto& [parameterSeen, colour] : FakeView::highlights)
        EXPECT_EQ(parameterSeen, &parameter(*process, "Gain"));
    EXPECT_EQ(FakeView::highlights[0].second, (HostView::Colour{1, 0, 0, 1}));
    EXPECT_EQ(FakeView::highlights[1].second, (HostView::Colour{0, 1, 0, 1}));
    EXPECT_EQ(FakeView::highlights[2].second, (HostView::Colour{1, 1, 0, 1}));
    EXPECT_EQ(FakeView::highlights[3].second, none);
    EXPECT_EQ(FakeView::highlights[4].second, none);
}

TEST_F(PTProcessTest, DragsAndDrops)
{
    auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    PTProcess& bound = binding(*process);
    bool accepted = false;
    // Kind 2 is taken and its path kept; kind 3 is refused and must not replace that path.
    process->offerDragFlavor(2, "/tmp/bank.xml", accepted);
    EXPECT_TRUE(accepted);
    process->offerDragFlavor(3, "/tmp/other.xml", accepted);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(bound.getDroppedFileName(), "/tmp/bank.xml");
    // No editor: tracking goes nowhere.
    EXPECT_EQ(process->trackDrag(5, 5, true), platform::noError);

    auto view = openView(*process);
    // Opening the view may have sent the editor messages, which do not belong to the drag.
    editor.received.clear();
    // The last argument says whether the pointer is inside: true becomes a drag-over message,
    // false a drag-left one.
    process->trackDrag(5, 6, true);
    process->trackDrag(5, 6, false);
    // The test editor takes nothing, so no accepted notice follows.
    EXPECT_EQ(editor.received, (std::vector<RecordingRadio::Received>{{WindowMessage::kindCode, WindowMessage::idDragOver},
                                                                  {WindowMessage::kindCode, WindowMessage::idDragLeft}}));
    // A drop is answered without error wherever it lands, even at a negative coordinate.
    EXPECT_EQ(process->drop(-1, 4), platform::noError);
    EXPECT_EQ(process->drop(4, 4), platform::noError);
    // Preset to 9 so that the 0 has to be written.
    uint8_t answer = 9;
    process->queryByte(answer);
    EXPECT_EQ(answer, 0);
}

TEST_F(PTProcessTest, LibraryRolesAnswerAsGiven)
{
    auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    PTProcess& bound = binding(*process);
    // Set from the start and cleared by notifyLibrary.
    EXPECT_TRUE(bound.getLibraryFlag());
    process->notifyLibrary(1, 2);
    EXPECT_FALSE(bound.getLibraryFlag());
    process->setHostCallback(0x1234);
    EXPECT_EQ(bound.getHostCallback(), 0x1234);
    // These queries just have to answer without an error, whatever they are given.
    EXPECT_EQ(process->queryPair(1, 2), platform::noError);
    EXPECT_EQ(process->queryTriple(1, 2, 3), platform::noError);
    EXPECT_EQ(process->queryControls(1, 2), platform::noError);
    EXPECT_EQ(bound.getInputLatency(), 0);
    EXPECT_EQ(bound.getTransportState(), 0);
}

TEST_F(PTProcessTest, TheSampleRateReachesHostInterfaceAndEngines)
{
    // Differs from makeInstance's default of 48000, so a rate that was not passed on would show.
    auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo, 96000);
    EXPECT_EQ(binding(*process).getSampleRate(), 96000);
    EXPECT_EQ(plugin(*process).getSampleRate(), 96000);
    process->updateSampleRate(44100);
    EXPECT_EQ(binding(*process).getSampleRate(), 44100);
    // A rate of 0 is ignored and the last one stays in force.
    process->updateSampleRate(0);
    EXPECT_EQ(binding(*process).getSampleRate(), 44100);
}

TEST_F(PTProcessTest, MidiReachesThePluginUntilTheProcessGoes)
{
    auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    // The engine belongs to the process's plug-in, so this pointer is good as long as the process
    // lives.
    auto* engine = dynamic_cast<DelayEngine*>(plugin(*process).getFirstModule()->getEngine());
    platform::MidiPacket note;
    // Note-on on the first channel, with key 60 and velocity 100 in the two data bytes.
    note.status = 0x90;
    note.data1 = 60;
    note.data2 = 100;
    process->deliverMidi(0, note);
    process->deliverMidi(1, note); // other kinds are not the plug-in's
    // Two deliveries, one note: the packet of kind 1 was dropped. The assertion also guards the
    // index below.
    ASSERT_EQ(engine->notes.size(), 1u);
    EXPECT_EQ(engine->notes[0].key, 60);
    EXPECT_EQ(engine->notes[0].velocity, 100);
}

TEST_F(PTProcessTest, WithoutTheFeatureNoMidiNode)
{
    BindingInfo::midi = false;
    auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    EXPECT_EQ(binding(*process).getMidiInterface()->getNodeCount(), 0);
    BindingInfo::midi = true;
    // The node is made or left out on connection, so switching the feature on takes a new instance
    // and does not change the first.
    auto withMidi = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    EXPECT_EQ(binding(*withMidi).getMidiInterface()->getNodeCount(), 1);
}

TEST_F(PTProcessTest, ProgramsAreThePluginsPresets)
{
    auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    int32_t count = 0;
    process->getProgramCount(count);
    EXPECT_EQ(count, plugin(*process).getCount());
    // The lines below use preset 0, so there has to be one.
    ASSERT_GT(count, 0);
    std::string name;
    process->getProgramName(0, name);
    EXPECT_EQ(name, plugin(*process).getTitle(0));
    // The count is one past the last index; the process takes it without an error.
    EXPECT_EQ(process->selectProgram(count), platform::noError); // nothing there
    process->selectProgram(0);
    EXPECT_EQ(plugin(*process).getCurrentIndex(), 0);
}

} // namespace

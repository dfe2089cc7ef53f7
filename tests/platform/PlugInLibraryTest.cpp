/*
 * Plays the host against the plug-in library, from opening it and asking a group for types to
 * creating instances and exchanging controls and MIDI. Test doubles on both sides append to one
 * shared event list, so a test can check the order of calls as well as their results. The library
 * is a single shared instance, which the fixture closes and detaches from its services after each
 * test. Processes reach the host through that instance, so tests that expect host calls install
 * the services first.
 */
#include "platform/CCustomView.h"
#include "platform/CEffectGroup.h"
#include "platform/CEffectProcessAS.h"
#include "platform/CEffectProcessRTAS.h"
#include "platform/PlugInLibrary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace zevo::platform;

// Shared by the test doubles and cleared when a fixture is constructed. A TestRealTime going out
// of scope adds "deleted", so comparisons of the whole list are made while the process is alive.
std::vector<std::string> events;

// The host's side, recording what the library tells it.
class RecordingServices : public HostServices
{
public:
    int32_t getMaximumQuantum() override { return quantum; }
    void controlValueSet(int32_t id, int32_t value) override
    {
        events.push_back("set " + std::to_string(id) + " " + std::to_string(value));
    }
    void controlTouched(int32_t id) override { events.push_back("touch " + std::to_string(id)); }
    void controlReleased(int32_t id) override { events.push_back("release " + std::to_string(id)); }
    bool offersMidi() override { return midi; }

    // Read at each call, so a test can change the host's answer while a process exists.
    int32_t quantum = 0;
    bool midi = true;
};

// A plug-in's real-time process as the library sees it: it records the order of the library's calls.
class TestRealTime : public CEffectProcessRTAS
{
public:
    ~TestRealTime() override { events.push_back("deleted"); }
    int32_t updateSampleRate(int32_t rate) override
    {
        events.push_back("rate " + std::to_string(rate));
        return noError;
    }
    void render(float**, float**, int32_t) override {}

    // Static because the library creates the instance itself: a test has to choose the answer
    // before there is an object to set it on. The fixture's destructor resets it for the next
    // test.
    static inline int32_t answer = noError;

protected:
    // Records the stem formats as they stand at this moment, which shows whether they were set
    // before connecting.
    int32_t connect() override
    {
        events.push_back("connect " + std::to_string(getInputStemFormat()) + " " +
                         std::to_string(getOutputStemFormat()));
        return answer;
    }
};

class TestOffline : public CEffectProcessAS
{
public:
    int32_t render(bool) override { return 0; }
};

// Matches the plain function that setCreator takes. The object is made with new, and its ownership
// passes on with the pointer.
CEffectProcess* makeRealTime()
{
    return new TestRealTime;
}

CEffectProcess* makeOffline()
{
    return new TestOffline;
}

class TestGroup : public CEffectGroupMIDI
{
protected:
    // The base class calls this when types are first asked for, and created counts the calls. The
    // order of adding fixes the indexes: 0 is the real-time type from mono to stereo, 1 the
    // offline type with stereo on both sides.
    void createEffectTypes() override
    {
        ++created;
        auto type = std::make_unique<CEffectTypeRTAS>(fourCharCode("Kelt"), fourCharCode("RQ47"), 2, 1);
        type->setCreator(makeRealTime);
        type->setStemFormats(stemFormatMono, stemFormatStereo, 0);
        type->addOption(48);
        addEffectType(std::move(type));
        auto offline = std::make_unique<CEffectTypeAS>(fourCharCode("Kelu"), fourCharCode("RQ47"), 2, 1);
        offline->setCreator(makeOffline);
        offline->setStemFormats(stemFormatStereo, stemFormatStereo, 0);
        addEffectType(std::move(offline));
    }

public:
    int created = 0;
};

std::unique_ptr<CEffectGroup> makeGroup()
{
    return std::make_unique<TestGroup>();
}

// A factory that produces nothing, for checking how open treats a null group.
std::unique_ptr<CEffectGroup> makeNoGroup()
{
    return nullptr;
}

class PlugInLibraryTest : public ::testing::Test
{
protected:
    PlugInLibraryTest() { events.clear(); }
    // Closes as often as the library is still open, so a test that stopped early leaves no count
    // behind. The services pointer is cleared here because the services member is destroyed right
    // after this body.
    ~PlugInLibraryTest() override
    {
        while (PlugInLibrary::instance().getOpenCount() > 0)
            PlugInLibrary::instance().close();
        PlugInLibrary::instance().setServices(nullptr);
        TestRealTime::answer = noError;
    }

    RecordingServices services;
};

TEST_F(PlugInLibraryTest, OpenMakesTheGroupOnceAndTheLastCloseDeletesIt)
{
    PlugInLibrary& library = PlugInLibrary::instance();
    HostedGroup* group = nullptr;
    EXPECT_EQ(library.newPlugIn(&group), errorNotOpen);
    EXPECT_EQ(library.open(&services, makeGroup), noError);
    // Succeeds although this factory returns null, so its result plays no part while a group
    // exists. The open count is now 2: the first close leaves the group usable, the second brings
    // it to 0 and newPlugIn fails again.
    EXPECT_EQ(library.open(&services, makeNoGroup), noError); // the group stays the first one
    ASSERT_EQ(library.newPlugIn(&group), noError);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(&library.services(), &services);
    EXPECT_EQ(library.close(), noError);
    EXPECT_EQ(library.newPlugIn(&group), noError);
    EXPECT_EQ(library.close(), noError);
    EXPECT_EQ(library.newPlugIn(&group), errorNotOpen);
    EXPECT_EQ(library.close(), errorNotOpen);
    // After the last close the library must no longer refer to the services passed to open.
    EXPECT_NE(&library.services(), &services);
}

TEST_F(PlugInLibraryTest, AFactoryWithoutGroupOpensNothing)
{
    EXPECT_EQ(PlugInLibrary::instance().open(&services, makeNoGroup), errorNoGroup);
    EXPECT_EQ(PlugInLibrary::instance().getOpenCount(), 0);
}

TEST_F(PlugInLibraryTest, TypesAreMadeWhenTheHostFirstAsks)
{
    TestGroup group;
    EXPECT_EQ(group.created, 0);
    ASSERT_EQ(group.getEffectTypeCount(), 2);
    // Asking again must not build the types a second time, which would raise created to 2.
    EXPECT_EQ(group.getEffectTypeCount(), 2);
    EXPECT_EQ(group.created, 1);
    HostedEffectType* type = group.getEffectType(0);
    EXPECT_EQ(type->getFormat(), EffectFormat::realTime);
    // The first character lands in the highest byte: K, e, l, t are 4B, 65, 6C, 74.
    EXPECT_EQ(type->getTypeCode(), 0x4B656C74u);
    EXPECT_EQ(type->getInputStem(), stemFormatMono);
    EXPECT_EQ(type->getOutputStem(), stemFormatStereo);
    EXPECT_TRUE(type->hasOption(48));
    EXPECT_FALSE(type->hasOption(54));
    EXPECT_EQ(group.getEffectType(2), nullptr);
    EXPECT_EQ(group.getEffectType(-1), nullptr);
}

TEST_F(PlugInLibraryTest, AnInstanceGetsItsRateBeforeItConnects)
{
    TestGroup group;
    std::unique_ptr<HostedProcess> process(group.getEffectType(0)->createInstance(48000));
    ASSERT_NE(process, nullptr);
    // The rate comes first, so connect can already rely on it. The 0 and 1 are the mono input and
    // stereo output given to the type.
    EXPECT_EQ(events, (std::vector<std::string>{"rate 48000", "connect 0 1"}));
    EXPECT_NE(process->asRealTime(), nullptr);
    EXPECT_EQ(process->asOffline(), nullptr);
}

TEST_F(PlugInLibraryTest, AnInstanceThatDoesNotConnectIsDeleted)
{
    TestGroup group;
    TestRealTime::answer = errorInstanceFailed;
    EXPECT_EQ(group.getEffectType(0)->createInstance(44100), nullptr);
    // The caller gets null and so has nothing to delete; the library has to destroy the instance
    // it made, and that is the last event.
    EXPECT_EQ(events.back(), "deleted");
}

TEST_F(PlugInLibraryTest, OfflineInstancesHaveAConnectorPerChannel)
{
    TestGroup group;
    std::unique_ptr<HostedProcess> process(group.getEffectType(1)->createInstance(44100));
    HostedOffline* offline = process->asOffline();
    ASSERT_NE(offline, nullptr);
    EXPECT_EQ(process->asRealTime(), nullptr);
    // The type is stereo on both sides, so connectors 0 and 1 exist and index 2 is the first one
    // past the end.
    EXPECT_NE(offline->getInputConnector(1), nullptr);
    EXPECT_EQ(offline->getInputConnector(2), nullptr);
    EXPECT_NE(offline->getOutputConnector(1), nullptr);
    EXPECT_EQ(offline->getOutputConnector(2), nullptr);
    EXPECT_EQ(offline->getOutputConnector(-1), nullptr);
}

TEST_F(PlugInLibraryTest, ControlsAreNumberedFromOneAndTellTheHostThePluginsChanges)
{
    PlugInLibrary::instance().setServices(&services);
    TestRealTime process;
    process.addControl(std::make_unique<CProcessControl>());
    process.addControl(std::make_unique<CProcessControl>());
    int16_t count = 0;
    process.getControlCount(count);
    EXPECT_EQ(count, 2);
    // Numbers start at 1, so with two controls both 0 and 3 are outside the range.
    EXPECT_EQ(process.getControl(0), nullptr);
    EXPECT_EQ(process.getControl(3), nullptr);
    ASSERT_NE(process.getControl(2), nullptr);

    process.updateControlValue(2, 1234); // the host's own change: kept, nothing told
    EXPECT_EQ(process.getControl(2)->getValue(), 1234);
    EXPECT_TRUE(events.empty());
    process.touchControl(1);
    // Unlike updateControlValue, this both stores the value and reports it to the host. The touch
    // and release around it are passed on in the order they were made.
    process.setControlValue(1, -5);
    process.releaseControl(1);
    EXPECT_EQ(process.getControl(1)->getValue(), -5);
    EXPECT_EQ(events, (std::vector<std::string>{"touch 1", "set 1 -5", "release 1"}));
}

TEST_F(PlugInLibraryTest, ControlTextsAreCutToTheBuffer)
{
    char buffer[4] = {'x', 'x', 'x', 'x'};
    CProcessControl::copyText("Threshold", buffer, 4);
    // The size includes the terminator, so 4 leaves room for three characters and 1 for none. With
    // 0 the buffer must stay untouched, which the "y" written below makes visible.
    EXPECT_STREQ(buffer, "Thr");
    CProcessControl::copyText("Threshold", buffer, 1);
    EXPECT_STREQ(buffer, "");
    buffer[0] = 'y';
    CProcessControl::copyText("Threshold", buffer, 0);
    EXPECT_EQ(buffer[0], 'y');
}

TEST_F(PlugInLibraryTest, TheQuantumAndMidiComeFromTheHost)
{
    PlugInLibrary::instance().setServices(&services);
    TestRealTime process;
    EXPECT_EQ(process.getMaximumQuantum(), 0);
    services.quantum = 256;
    EXPECT_EQ(process.getMaximumQuantum(), 256);
    PlugInLibrary::instance().setServices(nullptr);
    // Without services from the test the answer falls back to 0, so the 256 was not kept from the
    // earlier call.
    EXPECT_EQ(process.getMaximumQuantum(), 0);
}

struct MidiProcess : CEffectProcessMIDI
{
};

// The context is the node's name as a C string, so each event tells which node received the
// packet.
void record(int32_t kind, const MidiPacket& packet, void* context)
{
    events.push_back(std::string(static_cast<const char*>(context)) + " " + std::to_string(kind) + " " +
                     std::to_string(packet.status));
}

TEST_F(PlugInLibraryTest, MidiReachesTheEnabledNodesWhileTheyLive)
{
    PlugInLibrary::instance().setServices(&services);
    MidiProcess process;
    EXPECT_EQ(process.setUpMidi(), noError);
    services.midi = false;
    // A host without MIDI makes the set-up fail. The nodes below still use the interface, so it
    // has to remain after this refusal.
    EXPECT_NE(process.setUpMidi(), noError);

    MidiPacket packet;
    packet.status = 0x90;
    // Arrays rather than literals, because a string literal is const and does not convert to
    // void*.
    char first[] = "first";
    char second[] = "second";
    auto a = std::make_unique<CEffectMIDIDirectDeliveryNode>(*process.getMidiInterface(), "A", record, first);
    // Declared after process and so destroyed before it, while the interface it was given still
    // exists.
    CEffectMIDIDirectDeliveryNode b(*process.getMidiInterface(), "B", record, second);
    process.deliverMidi(0, packet); // neither is enabled yet
    a->setEnabled(true);
    b.setEnabled(true);
    process.deliverMidi(0, packet);
    // Destroying a node takes it off the interface, so the next packet reaches b alone. Disabling
    // b silences it but leaves it counted, hence the node count of 1 at the end.
    a.reset();
    process.deliverMidi(1, packet);
    b.setEnabled(false);
    process.deliverMidi(0, packet);
    EXPECT_EQ(events, (std::vector<std::string>{"first 0 144", "second 0 144", "second 1 144"}));
    EXPECT_EQ(process.getMidiInterface()->getNodeCount(), 1);
}

TEST_F(PlugInLibraryTest, TheLibrarysOwnAnswers)
{
    TestRealTime process;
    // Starts as true, so the false below must have been written by the call.
    bool accepted = true;
    EXPECT_EQ(process.offerDragFlavor(0, "a.xml", accepted), noError);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(process.createView(), nullptr);
    EXPECT_EQ(process.dispatch(7, 0), noError);
    EXPECT_EQ(process.getMasterBypassControl(), 0);
    EXPECT_TRUE(process.getLibraryFlag());
    process.registerChunk(fourCharCode("totl"), "name", -152);
    ASSERT_EQ(process.getRegisteredChunks().size(), 1u);
    EXPECT_EQ(process.getRegisteredChunks()[0].type, 0x746F746Cu);

    CCustomView view;
    ViewPort port;
    view.setPort(&port);
    EXPECT_EQ(view.getPort(), &port);
    // port is declared after view and dies first, so clearing it leaves view without a dead
    // pointer.
    view.setPort(nullptr);
    EXPECT_EQ(view.getPort(), nullptr);
}

} // namespace

/*
 * Drives a plug-in instance with raw MIDI bytes and with messages, and checks what reaches the
 * engines, the controller mapper, the parameters and the listeners. Each test calls start() first,
 * because it sets the module count, creates the instance and tunes the recorder in; send() works
 * on that instance. Results are read in two places: the editor behind the host notes what it is
 * told, and the recorder keeps the messages it receives from the plug-in. The lists are cleared
 * before a step where counts must belong to that step alone.
 */
#include "plugin/Plugin.h"

#include "documents/ParameterValue.h"
#include "documents/Settings.h"
#include "plugin/SampleFileTypes.h"
#include "tests/plugin/PluginFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace zevo;
using namespace zevo::test;

class Recorder : public Radio
{
public:
    // Answers false for every message, so the recorder only listens and never claims one as
    // handled.
    bool receive(Message& message) override
    {
        heard.push_back({message.getKind(), message.getId()});
        // The cast gives null for other kinds of message. For a program change, the first word of
        // the value is the index of the selected program.
        if (const auto* plugin = message.as<PluginMessage>(); plugin && plugin->getId() == PluginMessage::idProgramChanged)
            programs.push_back(plugin->getValue().getFirst());
        return false;
    }
    int count(int32_t kind, int32_t id) const
    {
        // Kind and id are compared together, because different kinds have messages of the same
        // name: both PluginMessage and WindowMessage have an idProgramChanged, and the tests count
        // them separately.
        return int(std::count(heard.begin(), heard.end(), TestEditor::Received{kind, id}));
    }
    std::vector<TestEditor::Received> heard;
    std::vector<int32_t> programs;
};

// An instance with an editor behind its host, and a recorder listening to it.
class PluginMidi : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        host_.setEditor(&editor_);
    }
    void TearDown() override
    {
        // The pointer is still null if a test never called start(). The recorder lets go of the
        // instance here, before the base class does its own cleaning up.
        if (plugin_)
            recorder_.tuneOut(plugin_);
        PluginTest::TearDown();
    }
    TestPlugin& start(int32_t modules = 1)
    {
        // The count has to be in place before createPlugin(), since the instance builds its
        // modules from this description.
        info_.modules = modules;
        plugin_ = createPlugin(&host_);
        recorder_.tuneIn(plugin_);
        return *plugin_;
    }
    // Passes the bytes on exactly as given, so a test can set high bits that a well-formed message
    // would not have and see how the plug-in treats them.
    void send(uint8_t status, uint8_t first, uint8_t second)
    {
        MidiEvent event;
        event.status = status;
        event.data1 = first;
        event.data2 = second;
        plugin_->midiIn(event);
    }

    TestHost host_;
    TestEditor editor_;
    Recorder recorder_;
    TestPlugin* plugin_ = nullptr;
};

TEST_F(PluginMidi, NotesGoToEveryModulesEngineWithTheirBytesMasked)
{
    TestPlugin& plugin = start(2);
    struct Case
    {
        uint8_t status, key, velocity;
        int32_t state, expectedKey, velocityHeard;
    };
    // The third case works out as 0xC5 & 0x7F = 69 and 0xE4 & 0x7F = 100. The low four bits of a
    // status byte are the channel, so 0x83 and 0x9F also show that notes are not limited to the
    // first channel.
    const Case cases[] = {
        {0x90, 60, 100, Note::stateOn, 60, 100},
        {0x90, 60, 0, Note::stateOff, 60, 0},     // a note on without velocity is a note off
        {0x83, 0xC5, 0xE4, Note::stateOff, 69, 100}, // stray high bits are masked off
        {0x9F, 0x7F, 0x7F, Note::stateOn, 127, 127},
    };
    for (const Case& c : cases)
    {
        auto& first = dynamic_cast<TestEngine&>(*plugin.getModule(0)->getEngine());
        auto& second = dynamic_cast<TestEngine&>(*plugin.getModule(1)->getEngine());
        first.notes.clear();
        second.notes.clear();
        send(c.status, c.key, c.velocity);
        for (TestEngine* engine : {&first, &second})
        {
            // An assertion that ends the test, since the lines below index the first note and must
            // not run on an empty list.
            ASSERT_EQ(engine->notes.size(), 1u);
            EXPECT_EQ(engine->notes[0].state, c.state) << int(c.status);
            EXPECT_EQ(engine->notes[0].key, c.expectedKey) << int(c.status);
            EXPECT_EQ(engine->notes[0].velocity, c.velocityHeard) << int(c.status);
        }
        // One event fed both engines, yet each note names the module it was delivered to as its
        // owner.
        EXPECT_EQ(first.notes[0].owner, plugin.getModule(0));
        EXPECT_EQ(second.notes[0].owner, plugin.getModule(1));
    }
}

TEST_F(PluginMidi, ControllersPressureAndPitchBendReachTheMapperAndTheEditor)
{
    TestPlugin& plugin = start(2);
    struct Case
    {
        uint8_t status, first, second;
        int32_t controller;
        float value;
    };
    // Controller values are scaled by 1/127, so 127 becomes about 1. Pressure carries its value in
    // the first data byte and arrives as controller 129. Pitch bend arrives as controller 128 and
    // joins two seven-bit halves, low half first: 0x00, 0x40 gives 0x40 * 128 = 8192, and 8192 /
    // 16384 = 0.5, while the largest value, 16383, stays just below 1. Amounts are compared
    // exactly, which is why they are written as products and not as rounded decimals.
    const Case cases[] = {
        {0xB0, 74, 127, 74, 127 * 0.007874015718698502f},
        {0xB3, 0x87, 0xFF, 7, 127 * 0.007874015718698502f}, // masked: controller 7, value 127
        {0xB0, 1, 64, 1, 64 * 0.007874015718698502f},
        {0xD0, 32, 0, 129, 32 * 0.007874015718698502f},
        {0xE0, 0x00, 0x40, 128, 0.5f},
        {0xE0, 0x7F, 0x7F, 128, 16383 * 6.103515625e-05f},
    };
    for (const Case& c : cases)
    {
        editor_.controllers.clear();
        send(c.status, c.first, c.second);
        ASSERT_EQ(editor_.controllers.size(), 1u) << int(c.status);
        EXPECT_EQ(editor_.controllers[0].number, c.controller);
        EXPECT_EQ(editor_.controllers[0].amount, c.value);
    }
    // Controller 1 drives the engines' modulation, learned or not.
    EXPECT_EQ(dynamic_cast<TestEngine&>(*plugin.getModule(0)->getEngine()).modulations,
              std::vector<float>{64 * 0.007874015718698502f});
    // One entry is right because a single case above uses controller 1; bend, pressure and the
    // other controllers must not add to the modulation.
    EXPECT_EQ(dynamic_cast<TestEngine&>(*plugin.getModule(1)->getEngine()).modulations.size(), 1u);
    // Program changes and other statuses are not controllers.
    editor_.controllers.clear();
    send(0xC0, 3, 0);
    send(0xF8, 0, 0);
    EXPECT_TRUE(editor_.controllers.empty());
}

TEST_F(PluginMidi, LearnedControllersDriveTheirParameterByRangeAndInvert)
{
    TestPlugin& plugin = start();
    auto& gain = valueOf<float>(plugin, "Gain"); // -12 .. 12
    auto& mix = valueOf<float>(plugin, "Mix");   // 0 .. 1
    struct Case
    {
        const char* name;
        ParameterValue<float>* target;
        int32_t range, invert;
        float controller, normalized;
    };
    // Gain spans negative and positive values, so its range setting matters: 0 maps the controller
    // to the upper half (0.5 + c / 2), 2 to the lower half running downwards (0.5 - c / 2), and 1
    // to the whole span. Inverting replaces c by 1 - c first, so range 2 with c = 1 gives 0.5
    // instead of 0. Mix starts at 0 and uses the whole span under each of the three settings; only
    // inverting changes its result, 0.25 to 0.75.
    const Case cases[] = {
        {"Gain", &gain, 0, 0, 1.0f, 1.0f},  {"Gain", &gain, 0, 0, 0.0f, 0.5f}, {"Gain", &gain, 0, 1, 1.0f, 0.5f},
        {"Gain", &gain, 0, 1, 0.0f, 1.0f},  {"Gain", &gain, 2, 0, 1.0f, 0.0f}, {"Gain", &gain, 2, 0, 0.0f, 0.5f},
        {"Gain", &gain, 2, 1, 1.0f, 0.5f},  {"Gain", &gain, 2, 1, 0.0f, 0.0f}, {"Gain", &gain, 1, 0, 0.25f, 0.25f},
        {"Gain", &gain, 1, 1, 0.25f, 0.75f}, {"Mix", &mix, 0, 1, 0.25f, 0.75f}, {"Mix", &mix, 2, 1, 0.25f, 0.75f},
        {"Mix", &mix, 1, 0, 0.25f, 0.25f},
    };
    for (const Case& c : cases)
    {
        // Target, range and invert are all set anew for each case, so none of them carries over
        // from the one before.
        plugin.assignController(20, c.target);
        plugin.getMidiMapper()->setRange(20, c.range);
        plugin.getMidiMapper()->setInvert(20, c.invert);
        plugin.handleController(20, c.controller, 0);
        EXPECT_FLOAT_EQ(c.target->getNormalized(), c.normalized)
            << c.name << " range " << c.range << " invert " << c.invert << " at " << c.controller;
    }
    EXPECT_FLOAT_EQ(gain.getValue(), 6.0f); // the last Gain case: normalised 0.75 of -12 .. 12
}

TEST_F(PluginMidi, ALearnedChangeIsScheduledAndMarksTheCurrentProgram)
{
    TestPlugin& plugin = start(2);
    plugin.assignController(7, &valueOf<float>(plugin, "Mix"));
    // Cleared after the assignment, so that the mark and the message checked below stem from the
    // controller move alone.
    plugin.getCurrent()->setModified(false);
    recorder_.heard.clear();
    // The last argument is the position of the change within the block; the value is looked up
    // again under the same 70 below.
    plugin.handleController(7, 0.25f, 70);
    for (int32_t m = 0; m < 2; ++m)
    {
        Settings& tree = *plugin.getModuleSettings(m);
        // Starts outside the 0 to 1 span of Mix, so a value that was never filled in cannot pass
        // for a scheduled one.
        float scheduled = -1.0f;
        EXPECT_TRUE(tree.getScheduledValue("Mix", 70, &scheduled));
        EXPECT_EQ(scheduled, 0.25f);
        // The controller was assigned to one parameter, but the parameter of the same name in each
        // module's tree has to follow.
        EXPECT_EQ(dynamic_cast<ParameterValue<float>*>(tree.findParameter("Mix", 0))->getValue(), 0.25f);
    }
    EXPECT_TRUE(plugin.getCurrent()->getProgram(0)->isModified());
    EXPECT_GE(recorder_.count(PluginMessage::kindCode, PluginMessage::idModified), 1);
}

TEST_F(PluginMidi, UserChangesGoToTheCurrentProgramOthersDoNot)
{
    TestPlugin& plugin = start();
    struct Case
    {
        int32_t origin;
        bool marks;
    };
    for (const Case& c : {Case{ParameterMessage::originEditor, true}, Case{ParameterMessage::originMidi, true},
                          Case{ParameterMessage::originHost, false}, Case{ParameterMessage::originDocument, false}})
    {
        plugin.setModified(false);
        recorder_.heard.clear();
        // Gives each origin a value of its own, for example 0.25 for an origin numbered 2, so that
        // every case is a real change and not a repeat of the value already held.
        valueOf<float>(plugin, "Mix").setNormalized(c.origin * 0.1f + 0.05f, c.origin);
        EXPECT_EQ(plugin.getCurrent()->isModified(), c.marks) << c.origin;
        EXPECT_EQ(recorder_.count(PluginMessage::kindCode, PluginMessage::idModified), c.marks ? 1 : 0) << c.origin;
    }
}

TEST_F(PluginMidi, ProgramChangesSelectNotifyAndNeverRecurseWithoutEnd)
{
    TestPlugin& plugin = start();
    // Four copies beside the first preset make indexes 0 to 4 valid, which the selections of 3, 1,
    // 2 and 4 below rely on.
    for (int i = 1; i < 5; ++i)
        plugin.duplicatePreset(0, "P" + std::to_string(i));
    auto& current = valueOf<int32_t>(plugin, "CurrentProgram");
    for (int32_t broadcast : {Parameter::broadcastChange, Parameter::broadcastAlways})
    {
        current.setBroadcast(broadcast);
        recorder_.programs.clear();
        editor_.programs.clear();
        recorder_.heard.clear();
        // The message is built by hand and the parameter itself is not touched, so its new value
        // below shows that the plug-in brings it into line with the selection. That write can
        // raise another change message, which is where endless recursion would start;
        // broadcastAlways is the harder case, as it does not depend on the value being different.
        ParameterMessage message(&current, ParameterMessage::idChanged, "CurrentProgram", 0,
                                 MessageValue::fromWords(broadcast == Parameter::broadcastChange ? 3 : 1, 0), 0.0f,
                                 ParameterMessage::originHost);
        EXPECT_TRUE(plugin.receive(message));
        const int32_t selected = broadcast == Parameter::broadcastChange ? 3 : 1;
        EXPECT_EQ(plugin.getCurrentIndex(), selected);
        EXPECT_EQ(current.getValue(), selected);
        // The parameter's own value message comes back once at most.
        EXPECT_GE(recorder_.programs.size(), 1u) << broadcast;
        EXPECT_LE(recorder_.programs.size(), 2u) << broadcast;
        EXPECT_EQ(recorder_.programs.front(), selected);
        EXPECT_EQ(editor_.programs.front(), selected);
        EXPECT_GE(recorder_.count(WindowMessage::kindCode, WindowMessage::idProgramChanged), 1);
    }

    // Before the plug-in is ready nothing is told.
    plugin.setReady(false);
    recorder_.heard.clear();
    plugin.programChanged(2);
    // The selection still takes place; only the announcements are held back.
    EXPECT_EQ(plugin.getCurrentIndex(), 2);
    EXPECT_EQ(recorder_.count(PluginMessage::kindCode, PluginMessage::idProgramChanged), 0);
    EXPECT_EQ(recorder_.count(WindowMessage::kindCode, WindowMessage::idProgramChanged), 0);

    // A program change as a controller message.
    MidiMessage::Event record{Plugin::controllerProgramChange, 4 * 0.007874015718698502f, 0};
    // The index travels as a controller amount, so 4 goes in as 4 / 127 and has to be scaled back
    // to 4. The plug-in is still not ready here, and the selection works all the same.
    MidiMessage change(nullptr, MidiMessage::idEvent, &record, Plugin::controllerProgramChange);
    EXPECT_TRUE(plugin.receive(change));
    EXPECT_EQ(plugin.getCurrentIndex(), 4);
}

TEST_F(PluginMidi, FilesAndWindowAndSystemMessages)
{
    TestPlugin& plugin = start();
    struct Case
    {
        const char* name;
        bool sampleTest, accepted;
    };
    // The preset extension is compared with its case, so "XML" is not accepted as "xml". Once the
    // sample test is installed, "bank.XML" gets in as a sample, because the function accepts every
    // extension that is not exactly "xml".
    for (const Case& c : {Case{"bank.xml", false, true}, Case{"bank.XML", false, false}, Case{"bank.XML", true, true},
                          Case{"kick.wav", false, false}, Case{"kick.wav", true, true}})
    {
        if (c.sampleTest)
            setSampleFileTypeTest([](const File& file) { return file.extension() != "xml"; });
        File file(c.name);
        EXPECT_EQ(plugin.acceptsFile(file), c.accepted) << c.name << " " << c.sampleTest;
        // The function is shared by the whole process. The cases with sampleTest false count on
        // none being installed, so it is taken out after each round.
        setSampleFileTypeTest({});
    }

    class DragSource : public Radio, public FileDragSource
    {
    public:
        // Only the first index yields a file; a drag message names its source and an index, and
        // the plug-in fetches the file from that source.
        File getFile(int32_t index) const override { return index == 0 ? File("/x/bank.xml") : File(); }
    };
    DragSource source;
    WindowMessage over(&source, WindowMessage::idDragOver, int32_t(0));
    EXPECT_TRUE(plugin.receive(over));
    // Without a source there is no file to ask for, so the same message is not accepted.
    WindowMessage fromElsewhere(nullptr, WindowMessage::idDragOver, int32_t(0));
    EXPECT_FALSE(plugin.receive(fromElsewhere));
    char path[] = "/x/bank.xml";
    WindowMessage drop(nullptr, WindowMessage::idHostDrop, MessageValue::fromPointer(path));
    EXPECT_FALSE(plugin.receive(drop));

    editor_.received.clear();
    SystemMessage disconnect(nullptr, SystemMessage::idDisconnect);
    EXPECT_FALSE(plugin.receive(disconnect));
    // The false answer does not mean the message was dropped: it has still reached the editor,
    // exactly once.
    EXPECT_EQ(editor_.received, (std::vector<TestEditor::Received>{{SystemMessage::kindCode, SystemMessage::idDisconnect}}));
    // The bus node's own reactions do not apply: the plug-in stays connected.
    EXPECT_TRUE(recorder_.hasStation(&plugin));
    PluginMessage other(nullptr, PluginMessage::idTuneOut);
    EXPECT_FALSE(plugin.receive(other));
}

} // namespace

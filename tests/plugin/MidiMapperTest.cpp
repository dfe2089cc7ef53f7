/*
 * Checks how MIDI controllers are bound to parameters, from the mapper in memory, through learning
 * with its time-out, to the packed words in the user preferences and their way back into a second
 * plug-in instance. Controller events enter through the plug-in's handleController or through
 * deliverMidi with an instance's serial, and the results are read from the mapper, the preferences
 * or the recording editor. Time stands still unless a test moves the manual clock, and the timer
 * queue has to be settled before an expired learning shows.
 */
#include "plugin/MidiMapper.h"

#include "documents/Parameter.h"
#include "foundation/KeyNames.h"
#include "foundation/MidiControllerWord.h"
#include "foundation/Preferences.h"
#include "platform/Clock.h"
#include "platform/TimerQueue.h"
#include "plugin/Plugin.h"
#include "tests/plugin/PluginFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace zevo;
using namespace zevo::test;

// The plug-in's mapper, with an editor behind the host and the timers on a manual clock.
class MidiLearn : public PluginTest
{
protected:
    void SetUp() override
    {
        // The manual clock goes in before the base set-up, and the editor before the plug-in is
        // made, so that neither real time nor a missing editor plays a part in the plug-in's
        // start. The clock starts at 100 seconds.
        platform::setTimeSource(&clock_);
        PluginTest::SetUp();
        host_.setEditor(&editor_);
        plugin_ = createPlugin(&host_);
        mapper_ = plugin_->getMidiMapper();
    }
    void TearDown() override
    {
        // The base destroys the plug-in instances here, while the clock, host and editor members
        // still live. The time source is reset after that, because clock_ dies with the fixture
        // and must not stay registered.
        PluginTest::TearDown();
        platform::setTimeSource(nullptr);
    }
    void advance(double seconds)
    {
        // Moving the clock makes a timer due but does not wait for it. Settling the queue
        // afterwards lets a due callback finish, so the expectations that follow do not race with
        // the timer's thread.
        clock_.advance(seconds);
        platform::timerQueue().settle();
    }
    void controller(int32_t number, float value = 0.5f) { plugin_->handleController(number, value, 0); }
    Parameter* parameter(const std::string& name, int32_t section = 0)
    {
        return dynamic_cast<Settings*>(plugin_->getSettings())->findParameter(name, section);
    }
    std::map<std::string, int32_t> storedAssignments()
    {
        std::map<std::string, int32_t> stored;
        const auto key = preferences_->openKey(keyMidiControllers, Preferences::openRead);
        if (!key)
            return stored;
        // Indexing the map creates the entry with 0 before getInt fills it, so a name whose value
        // is not a number would still appear, as 0. A key that does not exist gives an empty map.
        for (const std::string& name : key->getValueNames())
            key->getInt(name, stored[name]);
        return stored;
    }

    platform::ManualClock clock_{100.0};
    TestHost host_;
    TestEditor editor_;
    TestPlugin* plugin_ = nullptr;
    MidiMapper<Parameter*>* mapper_ = nullptr;
};

TEST_F(MidiLearn, AssignmentsPairOneControllerWithOneTarget)
{
    Parameter* a = parameter("Gain");
    Parameter* b = parameter("Mix");
    mapper_->assign(7, a);
    // Taking controller 7 for b must also clear the way back from a, or a would still claim a
    // controller that now moves b.
    mapper_->assign(7, b);
    EXPECT_EQ(mapper_->getTarget(7), b);
    EXPECT_EQ(mapper_->getController(a), -1);

    mapper_->assign(7, a);
    // The same rule from the other side: giving a the controller 9 frees 7, so a parameter never
    // answers to two controllers.
    mapper_->assign(9, a);
    EXPECT_EQ(mapper_->getController(a), 9);
    EXPECT_EQ(mapper_->getTarget(7), nullptr);

    // Modes belong to the controller number.
    EXPECT_EQ(mapper_->getRange(9), 1);
    EXPECT_EQ(mapper_->getTargetMode(9), 0);
    mapper_->setRange(9, 2);
    mapper_->setInvert(9, 1);
    // The target of 9 changes from a to b, yet range 2 and the inversion stay, since they were set
    // for number 9.
    mapper_->assign(9, b);
    EXPECT_EQ(mapper_->getRange(9), 2);
    EXPECT_EQ(mapper_->getTargetMode(9), 1);

    plugin_->forgetController(b);
    EXPECT_EQ(mapper_->getTarget(9), nullptr);
    EXPECT_EQ(plugin_->getController(b), -1);
}

TEST_F(MidiLearn, TheNextControllerIsLearnedAndEndsTheLearning)
{
    Parameter* gain = parameter("Gain");
    EXPECT_TRUE(mapper_->learn(gain, "Gain"));
    // Asserted rather than expected, because the next lines index the first entry.
    ASSERT_EQ(editor_.infos.size(), 1u);
    EXPECT_EQ(editor_.infos[0].text, "MIDI learn : Gain");
    EXPECT_EQ(editor_.infos[0].id, mapper_);
    EXPECT_EQ(editor_.infos[0].time, 10000); // the overlay drops it when the learning times out
    EXPECT_TRUE(mapper_->getLearnTimer().isRunning());

    controller(74);
    EXPECT_EQ(mapper_->getTarget(74), gain);
    EXPECT_EQ(mapper_->getLearnTarget(), nullptr);
    EXPECT_FALSE(mapper_->getLearnTimer().isRunning());
    EXPECT_EQ(editor_.hidden, std::vector<const void*>{mapper_});

    // With the learning over, an unassigned controller binds nothing, and gain keeps 74.
    controller(75);
    EXPECT_EQ(mapper_->getTarget(75), nullptr);
    EXPECT_EQ(mapper_->getController(gain), 74);
}

TEST_F(MidiLearn, LearningTimesOutAfterTenSeconds)
{
    Parameter* gain = parameter("Gain");
    mapper_->learn(gain, "Gain");
    advance(9.9);
    EXPECT_EQ(mapper_->getLearnTarget(), gain);
    // A second learn replaces the target and starts the ten seconds again.
    Parameter* mix = parameter("Mix");
    // Learned at 109.9, so the new deadline is 119.9. At 119.8 the first deadline of 110 is long
    // past and mix is still waiting, which shows that the old timer was replaced. The last step
    // reaches 120.0 and ends the learning.
    mapper_->learn(mix, "Mix");
    advance(9.9);
    EXPECT_EQ(mapper_->getLearnTarget(), mix);
    advance(0.2);
    EXPECT_EQ(mapper_->getLearnTarget(), nullptr);
    EXPECT_FALSE(mapper_->getLearnTimer().isRunning());
    controller(74);
    EXPECT_EQ(mapper_->getTarget(74), nullptr);
    EXPECT_TRUE(editor_.hidden.empty()); // nothing of the editor is touched from the timer's thread
}

TEST_F(MidiLearn, AssignmentsGoToThePreferencesPackedAndComeBack)
{
    Parameter* gain = parameter("Gain");
    Parameter* drive = parameter("Drive", 1);
    mapper_->assign(7, gain);
    mapper_->setInvert(7, 1);
    mapper_->assign(74, drive);
    mapper_->setRange(74, 0);
    mapper_->assign(3, nullptr); // no target: not saved
    // The range is set before there is a target, and still reaches the stored word: 0x400 for
    // range 2 plus 0x14 for controller 20 gives 0x414.
    mapper_->setRange(20, 2);
    mapper_->assign(20, parameter("Mix"));
    mapper_->saveControllers();
    // The section index 1 shows as "(2)" in the stored name, which keeps equally named parameters
    // of different sections apart.
    const std::string driveName = drive->getFittingName(256);
    EXPECT_EQ(driveName, "Drive (2)");
    // Gain is controller 7 with the invert bit 0x100, and its range 1 adds no bit. Drive is 0x4A,
    // controller 74, with 0x200 for range 0.
    EXPECT_EQ(storedAssignments(),
              (std::map<std::string, int32_t>{{"Gain", 0x107}, {driveName, 0x24A}, {"Mix", 0x414}}));

    // Saving again leaves exactly the assignments of the time.
    mapper_->assign(20, nullptr);
    mapper_->saveControllers();
    EXPECT_EQ(storedAssignments(), (std::map<std::string, int32_t>{{"Gain", 0x107}, {driveName, 0x24A}}));

    // Stored words as another instance reads them; a name without a parameter is skipped.
    const auto key = preferences_->openKey(keyMidiControllers, Preferences::openCreate);
    key->setInt("Mix", 0x607);
    key->setInt("Voices", 0x401);
    key->setInt("Gone", 0x10);
    // Replaces the number saved for Gain by text, so the reading instance must leave Gain without
    // a controller. All these values have to be written before createPlugin, since nothing here
    // asks the new instance to load them afterwards.
    key->setString("Gain", "not a number");
    TestPlugin* other = createPlugin(&host_);
    MidiMapper<Parameter*>& read = *other->getMidiMapper();
    Settings& tree = *dynamic_cast<Settings*>(other->getSettings());
    EXPECT_EQ(read.getTarget(74), tree.findParameter("Drive", 1));
    EXPECT_EQ(read.getRange(74), 0);
    EXPECT_EQ(read.getTargetMode(74), 0);
    EXPECT_EQ(read.getTarget(7), tree.findParameter("Mix", 0)); // both range bits: Full
    EXPECT_EQ(read.getRange(7), 1);
    EXPECT_EQ(read.getTarget(1), tree.findParameter("Voices", 0));
    EXPECT_EQ(read.getRange(1), 2);
    EXPECT_EQ(read.getTarget(0x10), nullptr);
    EXPECT_EQ(read.getController(tree.findParameter("Gain", 0)), -1);
}

TEST_F(MidiLearn, TheWordPacksControllerInvertAndRange)
{
    struct Case
    {
        uint32_t word;
        int controller;
        bool invert;
        int32_t range;
    };
    // Bits 0 to 7 hold the controller, bit 8 the inversion, and bits 9 and 10 the range: 0x200 is
    // range 0, 0x400 range 2, neither is range 1. The word 0x81 shows that the eighth bit still
    // belongs to the controller number, giving 129.
    for (const Case& c : {Case{0x107, 7, true, 1}, Case{0x207, 7, false, 0}, Case{0x407, 7, false, 2},
                          Case{0x607, 7, false, 1}, Case{0x81, 129, false, 1}})
    {
        const MidiControllerWord word = MidiControllerWord::unpack(c.word);
        EXPECT_EQ(word.controller, c.controller) << c.word;
        EXPECT_EQ(word.invert, c.invert) << c.word;
        EXPECT_EQ(word.rangeMode, c.range) << c.word;
        // Both range bits read as range 1, which packs without a bit, so 0x607 would come back as
        // 0x007 and cannot make the round trip.
        if (c.word != 0x607)
        {
            EXPECT_EQ(word.pack(), c.word);
        }
    }
}

TEST_F(MidiLearn, ALateDeliveryReachesNothing)
{
    TestPlugin* instance = createPlugin(&host_);
    const uint64_t serial = instance->getSerial();
    EXPECT_NE(serial, plugin_->getSerial());
    MidiEvent event;
    event.status = 0xB0;
    event.data1 = 74;
    event.data2 = 64;
    editor_.controllers.clear();
    // The serial stands in for the pointer, so a delivery that outlives its instance finds nobody
    // and returns false instead of touching freed memory. Status 0xB0 is a control change on the
    // first channel.
    EXPECT_TRUE(Plugin::deliverMidi(serial, event));
    EXPECT_EQ(editor_.controllers.size(), 1u);
    destroy(instance);
    EXPECT_FALSE(Plugin::deliverMidi(serial, event));
    EXPECT_EQ(editor_.controllers.size(), 1u);

    // A learn time-out that is due when the instance goes never arrives.
    TestPlugin* learning = createPlugin(&host_);
    learning->getMidiMapper()->learn(parameter("Gain"), "Gain");
    // Moves the clock past the ten seconds without settling, so the time-out is due but may not
    // have run. The thread then settles while the instance is destroyed, and either order must end
    // without a crash or a deadlock. The target belongs to plugin_'s tree and outlives the
    // instance.
    clock_.advance(20.0);
    std::thread settling([] { platform::timerQueue().settle(); });
    destroy(learning);
    settling.join();
}

} // namespace

/*
 * Drives a whole plug-in through its life with test doubles and checks what a host or an editor
 * would observe. The fixture builds the plug-in from info_ and the files in an install folder, so
 * a test sets module count, preferences and files before it calls createPlugin, which gives a
 * running plug-in or null. Life-cycle steps are logged in the shared events() list, which tests
 * clear at the point from which they want to check. Audio goes through process on a Block, and its
 * effect is read from the output, the engines' render counters or the processed time.
 */
#include "plugin/Plugin.h"

#include "documents/Dictionary.h"
#include "documents/Settings.h"
#include "foundation/Preferences.h"
#include "platform/Dialogs.h"
#include "plugin/Module.h"
#include "plugin/audio/IOConfig.h"
#include "tests/plugin/PluginFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using namespace zevo;
using namespace zevo::test;

using Block = StereoBlock;

// The module must exist and its engine must be a TestEngine, because the result of the cast is
// dereferenced directly.
TestEngine& engineOf(Plugin& plugin, int32_t module)
{
    return *dynamic_cast<TestEngine*>(plugin.getModule(module)->getEngine());
}

using PluginLife = PluginTest;

TEST_F(PluginLife, TwoModulesInitialiseInOrderProcessThroughBothEnginesAndShutDownInOrder)
{
    info_.modules = 2;
    TestHost host;
    TestPlugin* plugin = createPlugin(&host);
    ASSERT_NE(plugin, nullptr);
    // The list is compared whole, so an extra, lost or moved step fails. Each module's engine is
    // created and initialised before the next module starts its init. Presets follow once all
    // modules are up, parameters are connected after the presets, and only then are the engines
    // prepared and reset.
    EXPECT_EQ(events(), (std::vector<std::string>{
                            "willLoadSpecification", "setupSpecification", "willCreateModules", "createModule",
                            "createModule", "module A init", "createEngine", "engine A init", "module B init",
                            "createEngine", "engine B init", "didInitModules", "willInitPresets", "didInitPresets",
                            "willConnectParameters", "didConnectParameters", "engine A prepare", "engine A reset",
                            "engine B prepare", "engine B reset", "ready"}));
    EXPECT_EQ(plugin->getModule(0)->getName(), "A");
    EXPECT_EQ(plugin->getModule(1)->getName(), "B");
    EXPECT_EQ(plugin->getModule(1)->getIndex(), 1);
    // Without an index, parent and settings mean those of the first module, also when there are
    // two.
    EXPECT_EQ(plugin->getParent(), plugin->getFirstModule());
    EXPECT_EQ(plugin->getSettings(), plugin->getModuleSettings(0));
    EXPECT_EQ(plugin->getPlugin(), plugin);
    EXPECT_EQ(plugin->getCurrent()->getProgramCount(), 2);

    Block block(64);
    plugin->process(block.config.getInputs(), block.config.getOutputs(), block.frames);
    EXPECT_EQ(block.out(0, 0), 3.0f); // module A adds 1 × the input, module B 2 ×
    // Frame 63 is the last of the 64, so with the check on frame 0 both ends of the block are
    // covered.
    EXPECT_EQ(block.out(1, 63), 3.0f);
    EXPECT_EQ(engineOf(*plugin, 0).renders.load(), 1);
    EXPECT_EQ(engineOf(*plugin, 1).renders.load(), 1);

    events().clear();
    destroy(plugin);
    // Both modules exit before either is destroyed, so a module can still count on the other
    // during its exit. An engine's exit comes only after its own module is gone.
    EXPECT_EQ(events(), (std::vector<std::string>{"module A exit", "module B exit", "module A destroyed",
                                                  "engine A exit", "module B destroyed", "engine B exit"}));
}

TEST_F(PluginLife, ExitWorksOnce)
{
    TestPlugin* plugin = createPlugin();
    events().clear();
    plugin->exit();
    plugin->exit();
    // The list was cleared after the start, so it holds just what the two calls add. The second
    // call must leave no second event.
    EXPECT_EQ(std::count(events().begin(), events().end(), "module A exit"), 1);
    EXPECT_FALSE(plugin->isRunning());
}

TEST_F(PluginLife, WithoutAHostTheRateIsTheDefaultAndNoTimePasses)
{
    TestPlugin* plugin = createPlugin();
    EXPECT_EQ(plugin->getSampleRate(), 44100);
    EXPECT_EQ(plugin->getProcessedSeconds(), 0.0);
    EXPECT_EQ(plugin->getEditor(), nullptr);
    EXPECT_EQ(plugin->getEditorWindow(), nullptr);
    EXPECT_EQ(plugin->getLatency(), 7);
    EXPECT_EQ(plugin->getBlockSize(), 0);

    TestHost host;
    plugin->setHost(&host);
    host.setSampleRate(48000);
    plugin->setSampleRate(48000);
    plugin->setBlockSize(480);
    // The size was given to the plug-in, yet the host reports it as well: it is handed on, while
    // the rate above is set on both sides.
    EXPECT_EQ(host.getBlockSize(), 480);
    EXPECT_EQ(plugin->getBlockSize(), 480);
    EXPECT_EQ(plugin->getModule(0)->getEngine()->getSampleRate(), 48000);
    Block block(480);
    // 100 blocks of 480 frames are 48000 frames, one second at 48000 Hz.
    for (int i = 0; i < 100; ++i)
        plugin->process(block.config.getInputs(), block.config.getOutputs(), block.frames);
    EXPECT_DOUBLE_EQ(plugin->getProcessedSeconds(), 1.0);
}

TEST_F(PluginLife, TheHostListRunsModuleAfterModule)
{
    info_.modules = 2;
    TestPlugin* plugin = createPlugin();
    Module* second = plugin->getModule(1);
    const int32_t n = plugin->getModuleSettings(0)->getHostParameterCount();
    ASSERT_GT(n, 8);
    EXPECT_EQ(plugin->getParameterCount(), 2 * n);
    Parameter* fourth = second->getSettings()->getHostParameter(3);
    // An index is the module's position times n plus the position within the module. The second
    // module's fourth parameter is therefore at n + 3, and the last valid index is 2n - 1.
    EXPECT_EQ(plugin->getParameter(n + 3), fourth);
    // The way back needs name and section together and has to land on the same index.
    EXPECT_EQ(plugin->getParameterIndex(second, fourth->getName(), fourth->getSectionIndex()), n + 3);
    EXPECT_EQ(plugin->getParameter(2 * n), nullptr);
    EXPECT_EQ(plugin->getParameter(-1), nullptr);
    // Not host-visible, or not one of the plug-in's modules: no index.
    EXPECT_EQ(plugin->getParameterIndex(second, "Hidden", 0), -1);
    EXPECT_EQ(plugin->getParameterIndex(nullptr, "Gain", 0), -1);
    EXPECT_EQ(plugin->findParameter(second, "Drive", 2), second->getSettings()->findParameter("Drive", 2));
    EXPECT_EQ(plugin->findParameter(nullptr, "Drive", 0), nullptr);
}

TEST_F(PluginLife, ModulesSwapCopyResetAndStopRendering)
{
    info_.modules = 2;
    TestPlugin* plugin = createPlugin();
    Module* a = plugin->getModule(0);
    Module* b = plugin->getModule(1);
    valueOf<float>(*plugin, "Mix").setValue(0.25f, 2);
    // 0.25 differs from the default of 1.0, so the copy and the reset after it each show a visible
    // change.
    plugin->copyModuleSettings(0, 1);
    // The pointer is read again after the reset, so resetting has to write into the existing value
    // object, not replace it.
    auto* mixB = dynamic_cast<ParameterValue<float>*>(b->getSettings()->findParameter("Mix", 0));
    EXPECT_EQ(mixB->getValue(), 0.25f);
    plugin->resetModuleSettings(1);
    EXPECT_EQ(mixB->getValue(), 1.0f);

    // A swap moves the module objects and renumbers them, so a and b still name the same modules
    // while their positions change.
    plugin->swapModules(0, 1);
    EXPECT_EQ(plugin->getModule(0), b);
    EXPECT_EQ(b->getIndex(), 0);
    EXPECT_EQ(a->getIndex(), 1);
    // With two modules, 5 is no position. The call has to leave the order as it was.
    plugin->swapModules(0, 5);
    EXPECT_EQ(plugin->getModule(0), b);

    plugin->setModulesEnabled(false);
    Block block(16);
    plugin->process(block.config.getInputs(), block.config.getOutputs(), block.frames);
    EXPECT_EQ(block.out(0, 0), 0.0f);
    // No block was processed earlier in this test, so a count of 0 means the disabled engine was
    // not called at all, not just silenced. Position 0 holds b after the swap.
    EXPECT_EQ(engineOf(*plugin, 0).renders.load(), 0);
}

TEST_F(PluginLife, AMissingDefaultPresetsFileLoadsTheFactoryPresets)
{
    {
        TestPlugin* source = createPlugin();
        source->renameCurrent("Factory/One");
        Dictionary document;
        source->save(document, 0);
        File factory(installFile("Factory Presets.xml"));
        ASSERT_TRUE(document.save(factory));
        destroy(source);
    }
    struct Case
    {
        std::string defaultPresets; // the user value, when set
        std::string loaded;
    };
    const std::string mine = installFile("Mine.xml");
    {
        // The factory file exists by now, so this plug-in starts from Factory/One. Only the rename
        // makes the saved file recognisable as the user's.
        TestPlugin* source = createPlugin();
        source->renameCurrent("User/Mine");
        Dictionary document;
        source->save(document, 0);
        File file(mine);
        ASSERT_TRUE(document.save(file));
        destroy(source);
    }
    // The order matters: the preference stays set from one round to the next and an empty case
    // does not clear it, so the empty case must come first. Placed last, it would still find
    // Mine.xml and load User/Mine.
    for (const Case& c : {Case{"", "Factory/One"}, Case{installFile("Missing.xml"), "Factory/One"}, Case{mine, "User/Mine"}})
    {
        if (!c.defaultPresets.empty())
            preferences_->setString("DefaultPresets", c.defaultPresets);
        events().clear();
        TestPlugin* plugin = createPlugin();
        EXPECT_EQ(plugin->getCurrent()->getTitle(Preset::titleFull), c.loaded) << c.defaultPresets;
        destroy(plugin);
    }
}

TEST_F(PluginLife, NoPresetsFileKeepsWhatTheProgramsMade)
{
    TestPlugin* plugin = createPlugin();
    // rfind with start position 0 can match only at the beginning, so this counts the events that
    // start with loadFile, whatever follows.
    EXPECT_EQ(std::count_if(events().begin(), events().end(),
                            [](const std::string& event) { return event.rfind("loadFile", 0) == 0; }),
              0);
    EXPECT_EQ(plugin->getCount(), 1);
    EXPECT_EQ(plugin->getCurrent()->getProgramCount(), 1);
}

TEST_F(PluginLife, AFailingStartIsCaughtLoggedAndCreatesNoInstance)
{
    struct Case
    {
        const char* what;
        const char* logged;
    };
    for (const Case& c : {Case{"no specification", "Failed to import file"},
                          Case{"a missing section", "caught exception: Nowhere"}})
    {
        // A new capture and a reset dialog service in each round keep the messages of the first
        // failure from satisfying the checks of the second.
        const LogCapture log;
        platform::DialogService::instance().reset();
        // Wrapping the pointer in a std::string compares the text, not the address.
        if (std::string(c.what) == "no specification")
            std::filesystem::remove(installFile("Settings.xml"));
        else
            TestPlugin::replicated = "Nowhere";
        EXPECT_EQ(createPlugin(), nullptr) << c.what;
        EXPECT_NE(loggedText(log).find(c.logged), std::string::npos) << loggedText(log);
        if (std::string(c.what) == "no specification")
        {
            const auto dialogs = platform::DialogService::instance().requests();
            ASSERT_EQ(dialogs.size(), 1u);
            EXPECT_EQ(dialogs[0].kind, platform::DialogKind::Error);
            // The next round needs the specification again to get as far as the missing section.
            std::filesystem::copy_file(pluginDataPath("Settings.xml"), installFile("Settings.xml"));
        }
        // The member is static and outlives the test, so it must go back to Channel, or later
        // plug-ins would ask for Nowhere and fail to start.
        TestPlugin::replicated = "Channel";
    }
}

TEST_F(PluginLife, TuningsNameSelectAndAddWithANotice)
{
    TestPlugin* plugin = createPlugin();
    Listener listener;
    listener.tuneIn(plugin);
    EXPECT_EQ(plugin->getTuningCount(), 1);
    EXPECT_EQ(plugin->getCurrentTuningName(), "Equal Temperament");
    EXPECT_EQ(plugin->getTuningName(1), "");
    // Twelve steps of equal temperament make an octave, which doubles the frequency.
    EXPECT_DOUBLE_EQ(plugin->getFrequency(12, 0.0), 2.0 * plugin->getFrequency(0, 0.0));
    EXPECT_DOUBLE_EQ(plugin->getModule(0)->getFrequency(12, 0.0), plugin->getFrequency(12, 0.0));

    // Only index 0 exists so far, so this selection must be ignored and send no notice.
    plugin->selectTuning(1);
    EXPECT_TRUE(listener.received.empty());
    Tuning stretched;
    // Only the name is set, and that is enough for the tuning to count as new.
    stretched.setName("Stretched");
    EXPECT_EQ(plugin->addTuning(stretched), 1);
    EXPECT_EQ(plugin->addTuning(Tuning()), 0); // the name is known: selected, nothing added
    EXPECT_EQ(plugin->getTuningCount(), 2);
    plugin->selectTuning(1);
    EXPECT_EQ(plugin->getCurrentTuning(), 1);
    const Listener::Entry tuning{MidiMessage::kindCode, MidiMessage::idTuningChanged};
    // Three notices: one for adding Stretched, one for the known tuning that was only selected,
    // and one for selectTuning(1).
    EXPECT_EQ(listener.received, (std::vector<Listener::Entry>{tuning, tuning, tuning}));
    // The listener is a local and this body never destroys the plug-in, so it leaves before it
    // goes out of scope.
    listener.tuneOut(plugin);
}

// --- CPU meters -------------------------------------------------------------------------------------

class CountingMeter : public ActivityMeter
{
public:
    // Counting calls instead of time shows which id reached which meter, independent of the
    // machine's speed.
    void begin() override { ++begins; }
    void end() override { ++ends; }
    int begins = 0, ends = 0;
};

TEST_F(PluginLife, CPUMetersMeasureUnderTheirIds)
{
    TestPlugin* plugin = createPlugin();
    plugin->beginMeasure(0); // no meter: nothing
    CountingMeter engine, midi;
    plugin->setCPUMeter(Plugin::meterEngine, &engine);
    plugin->setCPUMeter(Plugin::meterMidi, &midi);
    plugin->beginMeasure(0);
    plugin->endMeasure(0);
    plugin->beginMeasure(1);
    EXPECT_EQ(engine.begins, 1);
    EXPECT_EQ(engine.ends, 1);
    EXPECT_EQ(midi.begins, 1);
    plugin->removeCPUMeter(0);
    plugin->beginMeasure(0);
    EXPECT_EQ(engine.begins, 1);

    const LogCapture log;
    // The message names 8, so valid ids run from 0 to 7. The meter offered under 8 is refused with
    // a log line, and measuring under that id reaches no meter, so the count stays 1.
    plugin->setCPUMeter(ActivityMeterTable::slotCount, &engine);
    plugin->beginMeasure(ActivityMeterTable::slotCount);
    EXPECT_EQ(engine.begins, 1);
    EXPECT_NE(loggedText(log).find("no CPU meter can be kept under the id 8"), std::string::npos);
}

} // namespace

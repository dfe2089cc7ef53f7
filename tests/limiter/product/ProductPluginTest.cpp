// The product's plug-in as the host binding makes it: from the product's description, over the
// installed files, in each channel configuration.
#include "limiter/product/Plugin.h"

#include "documents/ParameterValue.h"
#include "documents/Settings.h"
#include "editor/Window.h"
#include "foundation/FourCC.h"
#include "foundation/Message.h"
#include "foundation/Mission.h"
#include "foundation/System.h"
#include "limiter/product/Engine.h"
#include "limiter/product/PluginInfo.h"
#include "platform/Clock.h"
#include "plugin/Module.h"
#include "plugin/PluginEditor.h"
#include "plugin/audio/IOConfig.h"
#include "tests/limiter/product/EngineFixtures.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/HostFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MissionFixtures.h"
#include "tests/support/TestFolder.h"
#include "tests/support/UserPreferencesFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace zevo;
using Vantrel::Limiter::Engine;

using RecordingHost = test::StandInHost;

// The editor as the engine sees it: a window while open, and the messages posted for its idle, which
// deliver() hands to their targets.
class MeterEditor : public Radio, public PluginEditor
{
public:
    void showInfo(const void*, const std::string&, int32_t) override {}
    void hideInfo(const void*) override {}
    void programChanged(int32_t) override {}
    Window* getWindow() const override { return open ? &window_ : nullptr; }
    void postMessage(const Message& message, Radio* target) override
    {
        posted.push_back({std::unique_ptr<Message>(message.clone()), target});
    }
    // The latest value of each meter posted since the last delivery, by name and target.
    std::map<std::string, float> deliver()
    {
        std::map<std::string, float> latest;
        for (Post& post : posted)
        {
            const auto* meter = post.message->as<ParameterMessage>();
            latest[meter->getName() + "#" + std::to_string(dynamic_cast<Settings*>(post.target)->getIndex())] =
                meter->getNormalized();
            post.target->receive(*post.message);
        }
        posted.clear();
        return latest;
    }

    struct Post
    {
        std::unique_ptr<Message> message;
        Radio* target;
    };
    bool open = true;
    std::vector<Post> posted;

private:
    mutable Window window_;
};

// The product installed from resources/ (or a folder of the test's), a fresh user hive.
class ProductPlugin : public test::UserPreferencesTest
{
protected:
    void SetUp() override
    {
        UserPreferencesTest::SetUp();
        useInstallFolder(test::productResources());
        ASSERT_NE(dynamic_cast<Vantrel::Limiter::PluginInfo*>(getPluginInfo()), nullptr);
        getPluginInfo()->init();
    }
    void TearDown() override
    {
        plugins_.clear();
        System::setInstallationValueReader(nullptr);
        UserPreferencesTest::TearDown();
    }

    void useInstallFolder(const std::string& folder)
    {
        System::setInstallationValueReader([folder](const std::string& name) -> std::optional<std::string> {
            if (name == "InstallPath")
                return folder;
            return std::nullopt;
        });
    }

    Vantrel::Limiter::Plugin* create(HostInterface* host)
    {
        Plugin* plugin = Plugin::createInstance(host, 0);
        if (!plugin)
            return nullptr;
        plugins_.emplace_back(plugin);
        return dynamic_cast<Vantrel::Limiter::Plugin*>(plugin);
    }
    void destroy(Plugin* plugin)
    {
        std::erase_if(plugins_, [plugin](const auto& held) { return held.get() == plugin; });
    }
    static Settings& tree(Plugin& plugin) { return *dynamic_cast<Settings*>(plugin.getSettings()); }
    static Engine& engine(Plugin& plugin) { return *dynamic_cast<Engine*>(plugin.getFirstModule()->getEngine()); }
    static void set(Plugin& plugin, const std::string& name, float normalized)
    {
        tree(plugin).findParameter(name, 0)->setNormalized(normalized, ParameterMessage::originHost);
    }
    static int32_t favorite(Plugin& plugin)
    {
        return dynamic_cast<ParameterValue<int32_t>*>(tree(plugin).findParameter("Favorite", 0))->getValue();
    }

private:
    const test::InstalledDescription description_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
};

TEST_F(ProductPlugin, TheDescriptionMakesTheProductsObjects)
{
    RecordingHost host(2, 2);
    Vantrel::Limiter::Plugin* plugin = create(&host);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getPluginCode(), fourCC("RQ47"));
    EXPECT_TRUE(plugin->isReady());
    ASSERT_EQ(plugin->getModuleCount(), 1);
    EXPECT_NE(dynamic_cast<Engine*>(plugin->getFirstModule()->getEngine()), nullptr);
    EXPECT_EQ(plugin->getLatency(), 48); // the first preset's 1 ms at 48 kHz, by the core's curve
    // Signed in with the process controller from init to its end.
    const std::vector<MissionMember*>& members = Mission::get().getPlugins();
    EXPECT_NE(std::find(members.begin(), members.end(), plugin), members.end());
    {
        // Its own parts let go of one another: no connection is left for the bus to cut.
        const test::LogCapture log(1);
        destroy(plugin);
        for (const std::string& line : log.texts())
            EXPECT_EQ(line.find("forced"), std::string::npos) << line;
    }
    EXPECT_EQ(std::find(members.begin(), members.end(), plugin), members.end());
}

TEST_F(ProductPlugin, OneMeterSectionOfEachGroupPerChannel)
{
    struct Case
    {
        int32_t inputs, outputs;
    };
    for (const Case& c : {Case{1, 1}, Case{1, 2}, Case{2, 2}})
    {
        SCOPED_TRACE(std::to_string(c.inputs) + "->" + std::to_string(c.outputs));
        RecordingHost host(c.inputs, c.outputs);
        Vantrel::Limiter::Plugin* plugin = create(&host);
        ASSERT_NE(plugin, nullptr);
        const auto count = [&](const char* group) {
            int32_t n = 0;
            while (tree(*plugin).findSection(group, n))
                ++n;
            return n;
        };
        EXPECT_EQ(count("Inputs"), c.inputs);
        EXPECT_EQ(count("Metering"), c.inputs);
        EXPECT_EQ(count("Outputs"), c.outputs);
        // Each copy has meters of its own.
        if (c.outputs > 1)
        {
            EXPECT_NE(tree(*plugin).findSection("Outputs", 1)->findParameter("OutputLevel", 0),
                      tree(*plugin).findSection("Outputs", 0)->findParameter("OutputLevel", 0));
        }
        destroy(plugin);
    }
    // Without a host there is no configuration to follow.
    Vantrel::Limiter::Plugin* alone = create(nullptr);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(tree(*alone).findSection("Outputs", 1), nullptr);
}

TEST_F(ProductPlugin, ANewInstanceOnlyDelaysWhatStaysBelowFullScale)
{
    RecordingHost host(2, 2);
    Vantrel::Limiter::Plugin* plugin = create(&host);
    ASSERT_NE(plugin, nullptr);
    const int32_t latency = plugin->getLatency();
    ASSERT_GT(latency, 0);

    constexpr int32_t frames = 48000 * 2;
    const test::DrumSignal signal = test::drums(48000, frames, -1.0f);
    const std::vector<float>* inputs[] = {&signal.left, &signal.right};
    test::HostBuffers buffers(2, 2, 256);
    // Within 0.002 dB of the input, sample for sample, and silent before the delayed input arrives.
    const float tolerance = std::pow(10.0f, 0.002f / 20.0f) - 1.0f;
    float largestDb = 0.0f;
    for (int32_t first = 0; first + 256 <= frames; first += 256)
    {
        buffers.load(signal.left, signal.right, size_t(first), 256);
        plugin->process(buffers.inputs(), buffers.outputs(), 256);
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < 256; ++i)
            {
                const int32_t at = first + i - latency;
                const float in = at < 0 ? 0.0f : (*inputs[c])[size_t(at)];
                const float out = buffers.output(c)[size_t(i)];
                ASSERT_LE(std::fabs(out - in), tolerance * std::fabs(in) + 1e-7f) << c << " " << first + i;
                if (std::fabs(in) > 1e-3f)
                    largestDb = std::max(largestDb, std::fabs(20.0f * std::log10(std::fabs(out / in))));
            }
    }
    std::printf("largest departure from the delayed input %.4f dB\n", largestDb);
}

TEST_F(ProductPlugin, TheFactoryPresetsAndTheirFavouritesAreLoaded)
{
    RecordingHost host(2, 2);
    Vantrel::Limiter::Plugin* plugin = create(&host);
    ASSERT_NE(plugin, nullptr);
    ASSERT_EQ(plugin->getCount(), 11);
    EXPECT_EQ(plugin->getTitle(0), "Transparent");
    EXPECT_EQ(plugin->getTitle(1), "Clean Ceiling");
    EXPECT_EQ(plugin->getPreset(4)->getCategory(), "Drums");
    const std::vector<int32_t> expected = {1, 2, 3, 4, 6, 7, 8, 10};
    for (int32_t slot = 0; slot < 8; ++slot)
        EXPECT_EQ(plugin->getFavorite(slot), expected[size_t(slot)]) << slot;
    // The core plays the first preset's values.
    EXPECT_NEAR(engine(*plugin).getThreshold(), 0.0f, 1e-4f);
    EXPECT_EQ(engine(*plugin).getLimiter().getParameterValue(1), 0.0f); // Link
    // A preset further on is what the core plays once selected.
    plugin->programChanged(1);
    EXPECT_NEAR(engine(*plugin).getThreshold(), -1.0f, 1e-4f);
    EXPECT_EQ(engine(*plugin).getLimiter().getParameterValue(1), 1.0f);

    // The file loads again without a complaint.
    const test::LogCapture log(2);
    File presets(test::productResources() + "/Factory Presets.xml");
    EXPECT_TRUE(plugin->loadFile(presets));
    EXPECT_TRUE(log.texts().empty()) << test::loggedText(log);
}

TEST_F(ProductPlugin, FavouritesAlwaysNamePresetsThatExist)
{
    // An installation whose factory presets are fewer than the engine's eight favourites, without a
    // list of their own: the slots behind the last preset are empty after the start.
    test::TestFolder install;
    std::filesystem::copy_file(test::productResources() + "/Settings.xml", install.str() + "/Settings.xml");
    std::ifstream full(test::productResources() + "/Factory Presets.xml");
    std::string text((std::istreambuf_iterator<char>(full)), std::istreambuf_iterator<char>());
    const size_t second = text.find("<program>", text.find("<program>") + 1);
    text.erase(second, text.find("</programs>") - second);
    text.erase(text.find("<favorites>"), text.find("</favorites>") + 12 - text.find("<favorites>"));
    std::ofstream(install.str() + "/Factory Presets.xml") << text;
    useInstallFolder(install.str());

    RecordingHost host(2, 2);
    Vantrel::Limiter::Plugin* plugin = create(&host);
    ASSERT_NE(plugin, nullptr);
    ASSERT_EQ(plugin->getCount(), 1);
    EXPECT_EQ(plugin->getFavorite(0), 0);
    for (int32_t slot = 1; slot < 8; ++slot)
        EXPECT_EQ(plugin->getFavorite(slot), -1) << slot;
}

TEST_F(ProductPlugin, PresetCommands)
{
    RecordingHost host(2, 2);
    Vantrel::Limiter::Plugin* plugin = create(&host);
    ASSERT_NE(plugin, nullptr);
    ASSERT_EQ(plugin->getCurrentIndex(), 0);

    // "Favorite" 0 selects nothing; 3 selects the preset of slot 2 and names its slot again.
    set(*plugin, "Favorite", 0.0f);
    EXPECT_EQ(plugin->getCurrentIndex(), 0);
    set(*plugin, "Favorite", 3.0f / 8.0f);
    EXPECT_EQ(plugin->getCurrentIndex(), 3);
    EXPECT_EQ(favorite(*plugin), 3);
    EXPECT_NEAR(engine(*plugin).getPeak(), -1.0f, 1e-4f); // Broadcast Safe

    // Next and previous walk the favourites; a false value does nothing.
    set(*plugin, "SelectNextPreset", 0.0f);
    EXPECT_EQ(plugin->getCurrentIndex(), 3);
    set(*plugin, "SelectNextPreset", 1.0f);
    EXPECT_EQ(plugin->getCurrentIndex(), 4);
    EXPECT_EQ(favorite(*plugin), 4);
    set(*plugin, "SelectNextPreset", 0.0f);
    set(*plugin, "SelectNextPreset", 1.0f);
    EXPECT_EQ(plugin->getCurrentIndex(), 6); // slot 4 holds the seventh preset
    set(*plugin, "SelectPreviousPreset", 1.0f);
    EXPECT_EQ(plugin->getCurrentIndex(), 4);

    // A preset in no slot: "Favorite" 0.
    plugin->programChanged(5);
    EXPECT_EQ(favorite(*plugin), 0);

    // An empty slot, or none in use, selects nothing.
    plugin->setFavorite(6, -1);
    set(*plugin, "Favorite", 7.0f / 8.0f);
    EXPECT_EQ(plugin->getCurrentIndex(), 5);
    for (int32_t slot = 0; slot < 8; ++slot)
        plugin->setFavorite(slot, -1);
    set(*plugin, "SelectNextPreset", 0.0f);
    set(*plugin, "SelectNextPreset", 1.0f);
    set(*plugin, "SelectPreviousPreset", 0.0f);
    set(*plugin, "SelectPreviousPreset", 1.0f);
    EXPECT_EQ(plugin->getCurrentIndex(), 5);
}

TEST_F(ProductPlugin, AProgramChangeKeepsTheCoresAndTheParametersInStep)
{
    RecordingHost host(2, 2);
    Vantrel::Limiter::Plugin* plugin = create(&host);
    ASSERT_NE(plugin, nullptr);
    // A value the core took behind the parameter's back is the one the old preset keeps.
    engine(*plugin).getLimiter().setParameter(2, 0.125f);
    plugin->programChanged(9);
    float kept = 0.0f;
    ASSERT_TRUE(plugin->getPreset(0)->getProgram(0)->getCurrent().findDict("parameters")->get("Knee", kept));
    EXPECT_EQ(kept, 0.125f);
    // The new preset is what the core plays and the parameters hold.
    for (const char* name : {"Knee", "LookAhead", "Release", "Threshold", "Peak"})
        EXPECT_EQ(engine(*plugin).getLimiter().getParameterValue(Engine::coreIndex(name)),
                  tree(*plugin).findParameter(name, 0)->getNormalized())
            << name;
    EXPECT_NEAR(engine(*plugin).getThreshold(), -18.0f, 1e-4f); // Crushed Room
}

TEST_F(ProductPlugin, ALookAheadChangeTellsTheHostTheNewLatency)
{
    RecordingHost host(2, 2);
    Vantrel::Limiter::Plugin* plugin = create(&host);
    ASSERT_NE(plugin, nullptr);
    host.latencies.clear();
    Engine& limiter = engine(*plugin);
    const float fiveMs = limiter.getLimiter().toNormalized(3, 5.0f);
    set(*plugin, "LookAhead", fiveMs);
    ASSERT_FALSE(host.latencies.empty());
    EXPECT_EQ(host.latencies.back(), 240);
    EXPECT_EQ(host.latencies.back(), plugin->getLatency());
}

TEST_F(ProductPlugin, MetersAtWorkAndAtRest)
{
    platform::ManualClock clock(10.0);
    platform::setTimeSource(&clock);
    RecordingHost host(1, 2);
    MeterEditor editor;
    host.setEditor(&editor);
    Vantrel::Limiter::Plugin* plugin = create(&host);
    ASSERT_NE(plugin, nullptr);
    plugin->programChanged(1); // Clean Ceiling: a threshold the tone goes over
    set(*plugin, "Drive", 0.5f);
    Engine& limiter = engine(*plugin);

    // A closed window gets nothing.
    editor.open = false;
    limiter.idle();
    EXPECT_TRUE(editor.posted.empty());
    editor.open = true;

    // At work: blocks of a loud tone every 10 ms, an idle every 50 ms.
    IOConfig config(1, 2);
    test::fill(*config.getInputs().getPin(0), 480, 0.0f);
    test::fill(*config.getOutputs().getPin(0), 480, 0.0f);
    float* in = config.getInputs().getChannel(0)->getData();
    for (int32_t i = 0; i < 480; ++i)
        in[i] = i % 2 ? 0.9f : -0.9f;
    std::map<std::string, float> meters;
    for (int32_t block = 0; block < 50; ++block)
    {
        plugin->process(config.getInputs(), config.getOutputs(), 480);
        clock.advance(0.01);
        if (block % 5 == 4)
        {
            limiter.idle();
            meters = editor.deliver();
        }
    }
    // One input's sections, two outputs'; the output peak goes to the tree.
    const std::vector<std::string> names = {"Attenuation#0", "InputLevel#0", "OutputLevel#0",
                                            "OutputLevel#1", "OutputPeak#0", "TubeActivity#0"};
    std::vector<std::string> posted;
    for (const auto& [name, value] : meters)
        posted.push_back(name);
    EXPECT_EQ(posted, names);
    EXPECT_EQ(meters["InputLevel#0"], 0.5f * limiter.getInputMeter(0).getLevel());
    EXPECT_GT(meters["InputLevel#0"], 0.4f);
    EXPECT_LT(meters["Attenuation#0"], 0.9f);
    EXPECT_GT(meters["OutputLevel#1"], 0.4f);
    EXPECT_EQ(meters["OutputPeak#0"], 0.5f * std::max(limiter.getOutputMeter(0).getPeak(), limiter.getOutputMeter(1).getPeak()));
    // The sections' meter parameters took the values.
    EXPECT_EQ(tree(*plugin).findSection("Outputs", 1)->findParameter("OutputLevel", 0)->getNormalized(),
              meters["OutputLevel#1"]);
    EXPECT_EQ(tree(*plugin).findParameter("OutputPeak", 0)->getNormalized(), meters["OutputPeak#0"]);
    EXPECT_GT(meters["TubeActivity#0"], 0.25f); // half the Drive at least

    // At rest: the host stops; the meters fall to silence and no attenuation.
    for (int32_t idle = 0; idle < 40; ++idle)
    {
        clock.advance(0.05);
        limiter.idle();
        meters = editor.deliver();
    }
    EXPECT_LT(meters["InputLevel#0"], 1e-12f);
    EXPECT_LT(meters["OutputLevel#0"], 1e-12f);
    EXPECT_LT(meters["OutputLevel#1"], 1e-12f);
    EXPECT_NEAR(meters["Attenuation#0"], 1.0f, 1e-6f);
    EXPECT_NEAR(meters["TubeActivity#0"], 0.25f, 1e-6f); // only the Drive's half is left

    // Bypassed, the tube rests.
    set(*plugin, "Bypass", 1.0f);
    limiter.idle();
    meters = editor.deliver();
    EXPECT_EQ(meters["TubeActivity#0"], 0.0f);
    host.setEditor(nullptr);
    platform::setTimeSource(nullptr);
}

} // namespace

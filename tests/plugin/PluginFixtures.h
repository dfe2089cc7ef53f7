#pragma once

// A product of its own for the plug-in's tests: a description with a chosen number of modules, engines
// that add their input into the outputs and note what happens to them, a plug-in that records its
// hooks, a host and an editor, installed with the Settings.xml in tests/data/plugin.

#include "documents/ParameterValue.h"
#include "documents/Settings.h"
#include "foundation/FourCC.h"
#include "foundation/Message.h"
#include "foundation/System.h"
#include "plugin/HostInterface.h"
#include "plugin/Plugin.h"
#include "plugin/PluginEditor.h"
#include "plugin/PluginInfo.h"
#include "plugin/audio/Engine.h"
#include "plugin/audio/IOConfig.h"
#include "plugin/audio/Note.h"
#include "realtime/RelaxedAtomic.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/HostFixtures.h"
#include "tests/support/MissionFixtures.h"
#include "tests/support/PluginInfoStub.h"
#include "tests/support/TestFolder.h"
#include "tests/support/UserPreferencesFixture.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zevo::test
{

// What happened, in order, on the main thread.
inline std::vector<std::string>& events()
{
    static std::vector<std::string> recorded;
    return recorded;
}

inline std::string pluginDataPath(const std::string& name)
{
    const char* root = std::getenv("ZEVO_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/plugin/" + name;
}

// Adds (its module's index + 1) times the first input pin into the first output pin, channel by
// channel; counts its renders on the audio thread.
class TestEngine : public EngineEffect
{
public:
    explicit TestEngine(Module* module) : EngineEffect(module), module_(module) {}
    ~TestEngine() override { note("exit"); }

    // The engine follows the module's "Gain" (plain value) as its weight's factor, as product engines
    // take their parameters: the message on the main thread, one atomic read on the audio thread.
    void init() override
    {
        note("init");
        tuneIn(std::string("Gain"));
    }
    bool receive(Message& message) override
    {
        if (const auto* change = message.as<ParameterMessage>(); change && change->getName() == "Gain")
            gain_.store(change->getValue().asFloat());
        return Engine::receive(message);
    }
    void prepare() override
    {
        note("prepare");
        EngineEffect::prepare();
    }
    void reset() override { note("reset"); }
    void setModulation(float value) override { modulations.push_back(value); }
    void midiIn(const Note& note) override
    {
        notes.push_back({note.getOwner(), note.getState(), note.getKey(), note.getVelocity()});
        Engine::midiIn(note);
    }
    void render(IOPinConfig& inputs, IOPinConfig& outputs, int32_t frames) override
    {
        renders.fetch_add(1, std::memory_order_relaxed);
        IOPin* in = inputs.getPin(0);
        IOPin* out = outputs.getPin(0);
        if (in && out)
            for (int32_t c = 0; c < out->getChannelCount() && c < in->getChannelCount(); ++c)
            {
                const float* source = in->getChannel(c)->getData();
                float* target = out->getChannel(c)->getData();
                const float weight = float(module_->getIndex() + 1) * std::exp2(gain_.load() / 6.0f);
                for (int32_t i = 0; i < frames; ++i)
                    target[i] += weight * source[i];
            }
        EngineEffect::render(inputs, outputs, frames);
    }
    int32_t getLatency() const override { return 7; }

    struct Heard
    {
        Radio* owner;
        int32_t state, key, velocity;
    };
    std::vector<Heard> notes;
    std::vector<float> modulations;
    std::atomic<int64_t> renders{0};

private:
    void note(const std::string& what) { events().push_back("engine " + module_->getName() + " " + what); }

    Module* module_;
    RelaxedAtomic<float> gain_{0.0f};
};

// A module that notes its init, exit and end.
class TestModule : public Module
{
public:
    using Module::Module;
    ~TestModule() override { events().push_back("module " + getName() + " destroyed"); }
    void init() override
    {
        events().push_back("module " + getName() + " init");
        Module::init();
    }
    void exit() override
    {
        events().push_back("module " + getName() + " exit");
        Module::exit();
    }
};

class TestPlugin : public Plugin
{
public:
    static inline bool readyAfterInit = true;
    static inline int32_t channelCopies = 1;
    static inline std::string replicated = "Channel";

    TestPlugin(HostInterface* host, int32_t tag) : Plugin(host, tag) {}

    uint32_t getPluginCode() const override { return fourCC("TEST"); }
    void init() override
    {
        Plugin::init();
        // As the product's engine does: eight favourite slots, empty.
        for (int32_t slot = 0; slot < 8; ++slot)
            setFavorite(slot, -1);
        setReady(readyAfterInit);
        events().push_back("ready");
    }
    void willLoadSpecification() override { events().push_back("willLoadSpecification"); }
    void setupSpecification(Settings& specification) override
    {
        events().push_back("setupSpecification");
        specification.replicateSection(replicated, channelCopies);
    }
    void willCreateModules() override { events().push_back("willCreateModules"); }
    void didInitModules() override { events().push_back("didInitModules"); }
    void willInitPresets() override { events().push_back("willInitPresets"); }
    void didInitPresets() override { events().push_back("didInitPresets"); }
    void willConnectParameters() override { events().push_back("willConnectParameters"); }
    void didConnectParameters() override { events().push_back("didConnectParameters"); }
    void exit() override
    {
        if (isRunning())
            events().push_back("plugin exit");
        Plugin::exit();
    }
    bool loadFile(File& file) override
    {
        events().push_back("loadFile " + file.name());
        return Plugin::loadFile(file);
    }
};

class TestInfo : public PluginInfoStub
{
public:
    int32_t modules = 1;
    bool failSetup = false;

    int32_t getModuleCount() const override { return modules; }
    bool hasFeature(int32_t feature) const override { return feature == 1; }
    Plugin* createPlugin(HostInterface* host, int32_t tag) override { return new TestPlugin(host, tag); }
    Module* createModule(Plugin* plugin, const Settings& specification) override
    {
        events().push_back("createModule");
        return new TestModule(plugin, specification);
    }
    Engine* createEngine(Module* module) override
    {
        events().push_back("createEngine");
        return new TestEngine(module);
    }
};

using TestHost = StandInHost;

// An editor as the plug-in sees it: it records what it is told and every message it receives.
class TestEditor : public Radio, public PluginEditor
{
public:
    void showInfo(const void* id, const std::string& text, int32_t time) override
    {
        infos.push_back({id, text, time});
    }
    void hideInfo(const void* id) override { hidden.push_back(id); }
    void programChanged(int32_t position) override { programs.push_back(position); }
    Window* getWindow() const override { return nullptr; }
    void postMessage(const Message& message, Radio*) override { posted.push_back({message.getKind(), message.getId()}); }
    bool receive(Message& message) override
    {
        received.push_back({message.getKind(), message.getId()});
        if (const auto* midi = message.as<MidiMessage>(); midi && midi->getId() == MidiMessage::idEvent)
            controllers.push_back({midi->getNumber(), midi->getAmount()});
        return false;
    }

    struct Info
    {
        const void* id;
        std::string text;
        int32_t time;
    };
    struct Received
    {
        int32_t kind, id;
        bool operator==(const Received&) const = default;
    };
    struct Controller
    {
        int32_t number;
        float amount;
    };
    std::vector<Info> infos;
    std::vector<const void*> hidden;
    std::vector<int32_t> programs;
    std::vector<Received> received;
    std::vector<Received> posted;
    std::vector<Controller> controllers;
};

// An installed product: the description, its Settings.xml in an install folder, fresh user
// preferences. createPlugin makes an instance as the host binding does.
class PluginTest : public UserPreferencesTest
{
protected:
    void SetUp() override
    {
        UserPreferencesTest::SetUp();
        events().clear();
        TestPlugin::readyAfterInit = true;
        TestPlugin::channelCopies = 1;
        TestPlugin::replicated = "Channel";
        std::filesystem::copy_file(pluginDataPath("Settings.xml"), install_.str() + "/Settings.xml");
        readInstallationFrom(install_.str());
        previous_ = setProductDescription(&info_);
        info_.init();
    }
    void TearDown() override
    {
        plugins_.clear();
        setProductDescription(previous_);
        System::setInstallationValueReader(nullptr);
        UserPreferencesTest::TearDown();
    }

    // A new instance, owned by the test.
    TestPlugin* createPlugin(HostInterface* host = nullptr)
    {
        Plugin* plugin = Plugin::createInstance(host, 0);
        if (!plugin)
            return nullptr;
        plugins_.emplace_back(plugin);
        return dynamic_cast<TestPlugin*>(plugin);
    }
    void destroy(Plugin* plugin)
    {
        for (auto it = plugins_.begin(); it != plugins_.end(); ++it)
            if (it->get() == plugin)
            {
                plugins_.erase(it);
                return;
            }
    }
    std::string installFile(const std::string& name) const { return install_.str() + "/" + name; }

    TestInfo info_;
    TestFolder install_;

private:
    ProductDescription* previous_ = nullptr;
    std::vector<std::unique_ptr<Plugin>> plugins_;
};

// Stereo in and out of a length, the inputs holding a value, the outputs 0.
struct StereoBlock
{
    explicit StereoBlock(int32_t length, float input = 1.0f) : config(2, 2), frames(length)
    {
        fill(*config.getInputs().getPin(0), length, input);
        fill(*config.getOutputs().getPin(0), length, 0.0f);
    }
    float out(int32_t channel, int32_t frame) { return config.getOutputs().getChannel(channel)->getData()[frame]; }
    // One block as the host binding renders it: measured on the engine's CPU meter.
    void render(Plugin& plugin)
    {
        plugin.beginMeasure(Plugin::meterEngine);
        plugin.process(config.getInputs(), config.getOutputs(), frames);
        plugin.endMeasure(Plugin::meterEngine);
    }

    IOConfig config;
    int32_t frames;
};

template <class T>
ParameterValue<T>& valueOf(Plugin& plugin, const std::string& name, int32_t section = 0)
{
    return *dynamic_cast<ParameterValue<T>*>(dynamic_cast<Settings*>(plugin.getSettings())->findParameter(name, section));
}

} // namespace zevo::test

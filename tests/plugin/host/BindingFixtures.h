#pragma once

// The host binding over a small product of its own: a description with the limiter's three channel
// configurations, a plug-in on the Settings.xml in tests/data/binding, and an engine that delays its
// input by its latency and applies its "Gain". The product is installed once for each test program in
// temporary folders and hives and the process controller started on it, as a host's first open does;
// the host's services record what the library tells them.

#include "documents/ParameterValue.h"
#include "documents/Settings.h"
#include "foundation/FourCC.h"
#include "foundation/Message.h"
#include "foundation/Mission.h"
#include "foundation/ResourceCache.h"
#include "platform/Dialogs.h"
#include "platform/PlugInHost.h"
#include "platform/PlugInLibrary.h"
#include "plugin/Module.h"
#include "plugin/Plugin.h"
#include "plugin/PluginInfo.h"
#include "plugin/audio/Engine.h"
#include "plugin/audio/Note.h"
#include "plugin/host/PTProcess.h"
#include "plugin/host/RTASGroup.h"
#include "realtime/RelaxedAtomic.h"
#include "tests/support/MissionFixtures.h"
#include "tests/support/PluginInfoStub.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zevo::test
{

inline std::string bindingDataPath(const std::string& name)
{
    const char* root = std::getenv("ZEVO_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/binding/" + name;
}

// Output channel c gets input channel c (where there is one) delayed by the latency and scaled by the
// "Gain" in dB, added to what the output holds. Notes and renders are counted.
class DelayEngine : public EngineEffect
{
public:
    static constexpr int32_t latency = 7;

    explicit DelayEngine(Module* module) : EngineEffect(module) {}

    void init() override { tuneIn(std::string("Gain")); }
    bool receive(Message& message) override
    {
        if (const auto* change = message.as<ParameterMessage>(); change && change->getName() == "Gain")
            gain_.store(std::pow(10.0f, change->getValue().asFloat() / 20.0f));
        return Engine::receive(message);
    }
    void midiIn(const Note& note) override
    {
        notes.push_back({note.getKey(), note.getVelocity()});
        Engine::midiIn(note);
    }
    void render(IOPinConfig& inputs, IOPinConfig& outputs, int32_t frames) override
    {
        renders.fetch_add(1, std::memory_order_relaxed);
        const float gain = gain_.load();
        for (int32_t c = 0; c < outputs.getChannelCount() && c < int32_t(lines_.size()); ++c)
        {
            const IOPin::Channel* in = c < inputs.getChannelCount() ? inputs.getChannel(c) : nullptr;
            float* out = outputs.getChannel(c)->getData();
            auto& line = lines_[size_t(c)];
            for (int32_t i = 0; i < frames; ++i)
            {
                const float delayed = line[size_t(position_[size_t(c)])];
                line[size_t(position_[size_t(c)])] = in ? in->getData()[i] : 0.0f;
                position_[size_t(c)] = (position_[size_t(c)] + 1) % latency;
                out[i] += gain * delayed;
            }
        }
        EngineEffect::render(inputs, outputs, frames);
    }
    int32_t getLatency() const override { return latency; }
    // Throws while failBlockSize is set, as a plug-in whose connection fails.
    void setBlockSize(int32_t size) override
    {
        if (failBlockSize.load())
            throw std::runtime_error("no room for the block");
        EngineEffect::setBlockSize(size);
    }

    static inline std::atomic<bool> failBlockSize{false};

    struct Heard
    {
        int32_t key, velocity;
    };
    std::vector<Heard> notes;
    std::atomic<int64_t> renders{0};

private:
    RelaxedAtomic<float> gain_{1.0f};
    std::array<std::array<float, latency>, 2> lines_{};
    std::array<int32_t, 2> position_{};
};

class BindingPlugin : public Plugin
{
public:
    using Plugin::Plugin;
    uint32_t getPluginCode() const override { return fourCC("RQ47"); }
    void init() override
    {
        Plugin::init();
        setReady(true);
    }
};

class NoResources : public ResourceCache
{
public:
    Error load(const File&) override { return NoError(); }
    SkinCredits getSkinCredits() const override { return {}; }
};

class BindingInfo : public PluginInfoStub
{
public:
    static inline std::vector<IOConfig> configs;
    static inline std::string bypassName = "Bypass";
    static inline int32_t category = 2;
    static inline bool midi = true;
    // The editor the description makes; none when empty.
    static inline std::function<Editor*(Plugin*, Module*)> makeEditor;

    // Mono to mono, mono to stereo, stereo to stereo; bypass "Bypass"; category 2; MIDI.
    static void reset()
    {
        configs = {IOConfig(1, 1), IOConfig(1, 2), IOConfig(2, 2)};
        bypassName = "Bypass";
        category = 2;
        midi = true;
        makeEditor = nullptr;
    }

    int32_t getCategory() const override { return category; }
    std::vector<IOConfig> getIOConfigs() const override { return configs; }
    std::string getBypassName() const override { return bypassName; }
    bool hasFeature(int32_t feature) const override { return midi && feature == 1; }
    Plugin* createPlugin(HostInterface* host, int32_t tag) override { return new BindingPlugin(host, tag); }
    Engine* createEngine(Module* module) override { return new DelayEngine(module); }
    Editor* createEditor(Plugin* plugin, Module* module) override
    {
        return makeEditor ? makeEditor(plugin, module) : nullptr;
    }
    ResourceCache* createResources() const override { return new NoResources; }
};

// A radio that records the messages it receives, as the tests' editor.
class RecordingRadio : public Radio
{
public:
    bool receive(Message& message) override
    {
        received.push_back({message.getKind(), message.getId()});
        return false;
    }
    struct Received
    {
        int32_t kind, id;
        bool operator==(const Received&) const = default;
    };
    std::vector<Received> received;
};

// The host's side of the library, recording.
class RecordingHost : public platform::HostServices
{
public:
    int32_t getMaximumQuantum() override { return quantum; }
    void controlValueSet(int32_t id, int32_t value) override
    {
        events.push_back("set " + std::to_string(id) + " " + std::to_string(value));
    }
    void controlTouched(int32_t id) override { events.push_back("touch " + std::to_string(id)); }
    void controlReleased(int32_t id) override { events.push_back("release " + std::to_string(id)); }

    int32_t quantum = 256;
    std::vector<std::string> events;
};

inline RecordingHost* currentHost = nullptr;

// The host's services of the test.
inline RecordingHost& recordingHost()
{
    return *currentHost;
}

// Installs the product once for the program and starts the process controller on it.
class BindingEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        product_ = std::make_unique<InstalledProduct>();
        product_->install({{"InstallPath", product_->installFolder()}});
        std::filesystem::copy_file(bindingDataPath("Settings.xml"), product_->installFolder() + "/Settings.xml");
        BindingInfo::reset();
        // The controller owns the description from its start and deletes it at its end.
        setProductDescription(new BindingInfo);
        Mission::get().start();
        ASSERT_TRUE(Mission::get().isStarted());
    }
    void TearDown() override { product_.reset(); }

private:
    std::unique_ptr<InstalledProduct> product_;
};

inline const ::testing::Environment* const bindingEnvironment = ::testing::AddGlobalTestEnvironment(new BindingEnvironment);

// A fresh host side, the description's defaults and an empty event list for each test.
class BindingTest : public ::testing::Test
{
protected:
    BindingTest()
    {
        BindingInfo::reset();
        currentHost = new RecordingHost;
        platform::PlugInLibrary::instance().setServices(currentHost);
        platform::DialogService::instance().reset();
        group_ = RTASGroup::create();
    }
    ~BindingTest() override
    {
        group_.reset();
        platform::PlugInLibrary::instance().setServices(nullptr);
        delete currentHost;
        currentHost = nullptr;
    }

    // A connected instance of the group's first type of the format and stems, as the host makes it.
    std::unique_ptr<platform::HostedProcess> makeInstance(platform::EffectFormat format, int32_t inputStem,
                                                          int32_t outputStem, int32_t rate = 48000)
    {
        for (int32_t i = 0; i < group_->getEffectTypeCount(); ++i)
        {
            platform::HostedEffectType* type = group_->getEffectType(i);
            if (type->getFormat() == format && type->getInputStem() == inputStem && type->getOutputStem() == outputStem)
                return std::unique_ptr<platform::HostedProcess>(type->createInstance(rate));
        }
        return nullptr;
    }
    // Its binding side.
    static PTProcess& binding(platform::HostedProcess& process) { return *dynamic_cast<PTProcess*>(&process); }
    static Plugin& plugin(platform::HostedProcess& process) { return *binding(process).getOwnedPlugin(); }
    // The parameter of the name in the instance's first module.
    static Parameter& parameter(platform::HostedProcess& process, const std::string& name)
    {
        auto* tree = dynamic_cast<Settings*>(plugin(process).getSettings());
        return *tree->findParameter(name, 0);
    }

    std::unique_ptr<platform::CEffectGroup> group_;
};

} // namespace zevo::test

#pragma once

// The product as the host sees it through the binding, in the test program itself: its description,
// its installed files (resources/ of the source tree) in temporary hives, the process controller
// started once for the program, and instances made by the group's effect types at a rate and a
// quantum, rendered as the host does.

#include "foundation/FourCC.h"
#include "foundation/ProductDescription.h"
#include "foundation/Mission.h"
#include "limiter/product/PluginInfo.h"
#include "platform/Dialogs.h"
#include "platform/PlugInHost.h"
#include "platform/PlugInLibrary.h"
#include "plugin/host/RTASGroup.h"
#include "tests/support/MissionFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zevo::test
{

inline constexpr uint32_t stateChunk = fourCC("totl");

// The host's side: the quantum it renders in real time.
class ProductHost : public platform::HostServices
{
public:
    int32_t getMaximumQuantum() override { return quantum; }
    int32_t quantum = 512;
};

inline ProductHost& productHost()
{
    static ProductHost host;
    return host;
}

class ProductEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        product_ = std::make_unique<InstalledProduct>();
        product_->install({{"InstallPath", productResources()}});
        // The product's own description, as the plug-in file's entry points install it.
        installProductDescription();
        ASSERT_NE(dynamic_cast<Vantrel::Limiter::PluginInfo*>(getPluginInfo()), nullptr);
        platform::PlugInLibrary::instance().setServices(&productHost());
        Mission::get().start();
        ASSERT_TRUE(Mission::get().isStarted());
    }
    void TearDown() override
    {
        platform::PlugInLibrary::instance().setServices(nullptr);
        product_.reset();
    }

private:
    std::unique_ptr<InstalledProduct> product_;
};

inline const ::testing::Environment* const productEnvironment = ::testing::AddGlobalTestEnvironment(new ProductEnvironment);

// Stereo samples, one vector per channel.
using Stereo = std::vector<std::vector<float>>;

// A drum-like signal over a tone that peaks just below full scale, with denormal and zero runs between
// the hits, the same for every call.
inline Stereo drumSignal(int32_t rate, int32_t frames)
{
    Stereo signal(2, std::vector<float>(size_t(frames)));
    uint64_t noise = 0x5EEDull;
    for (int32_t i = 0; i < frames; ++i)
    {
        const double t = double(i) / rate;
        const double beat = std::fmod(t, 0.25);
        const double hit = std::exp(-beat / 0.03) * std::sin(2 * M_PI * (60.0 + 90.0 * std::exp(-beat / 0.02)) * beat);
        noise = noise * 6364136223846793005ull + 1442695040888963407ull;
        const double rattle = (double(noise >> 11) / double(1ull << 53) - 0.5) * std::exp(-beat / 0.01);
        const double tone = 0.12 * std::sin(2 * M_PI * 220.0 * t);
        signal[0][size_t(i)] = float(0.85 * hit + 0.2 * rattle + tone);
        signal[1][size_t(i)] = float(0.8 * hit - 0.2 * rattle + 0.9 * tone);
        if (beat > 0.2 && beat < 0.21)
        {
            signal[0][size_t(i)] = 1e-40f;
            signal[1][size_t(i)] = (i % 2) ? -1e-39f : 0.0f;
        }
    }
    return signal;
}

// What every product test needs: the group, instances, their parameters by name, renders, the state.
class ProductTest : public ::testing::Test
{
protected:
    ProductTest()
    {
        productHost().quantum = 512;
        platform::DialogService::instance().reset();
        group_ = RTASGroup::create();
    }

    std::unique_ptr<platform::HostedProcess> makeInstance(platform::EffectFormat format, int32_t rate,
                                                          int32_t channelsIn = 2, int32_t channelsOut = 2)
    {
        const int32_t in = channelsIn == 1 ? platform::stemFormatMono : platform::stemFormatStereo;
        const int32_t out = channelsOut == 1 ? platform::stemFormatMono : platform::stemFormatStereo;
        for (int32_t i = 0; i < group_->getEffectTypeCount(); ++i)
        {
            platform::HostedEffectType* type = group_->getEffectType(i);
            if (type->getFormat() == format && type->getInputStem() == in && type->getOutputStem() == out)
                return std::unique_ptr<platform::HostedProcess>(type->createInstance(rate));
        }
        return nullptr;
    }

    // The control of the parameter of that name (as the host lists it); 0 for none.
    static int32_t controlOf(platform::HostedProcess& process, const std::string& name)
    {
        int16_t count = 0;
        process.getControlCount(count);
        for (int32_t id = 1; id <= count; ++id)
        {
            char text[64];
            process.getControl(id)->getName(text, sizeof text, 0);
            if (name == text)
                return id;
        }
        return 0;
    }

    // Sets the parameter as the host does, from a text in its unit.
    static void set(platform::HostedProcess& process, const std::string& name, const std::string& text)
    {
        const int32_t id = controlOf(process, name);
        ASSERT_NE(id, 0) << name;
        int32_t value = 0;
        std::string shown;
        ASSERT_TRUE(process.getControl(id)->getValueForText(text, value, shown)) << name << " " << text;
        process.updateControlValue(id, value);
    }

    static void selectPreset(platform::HostedProcess& process, const std::string& name)
    {
        int32_t count = 0;
        process.getProgramCount(count);
        for (int32_t i = 0; i < count; ++i)
        {
            std::string title;
            process.getProgramName(i, title);
            if (title == name || title.substr(title.find('/') + 1) == name)
            {
                process.selectProgram(i);
                return;
            }
        }
        ADD_FAILURE() << "no preset " << name;
    }

    static int32_t latencyOf(platform::HostedProcess& process)
    {
        int32_t latency = 0;
        process.getLatency(latency);
        return latency;
    }

    // The real-time process over the whole signal in blocks of the given sizes, taken in turn.
    static Stereo renderRealTime(platform::HostedProcess& process, const Stereo& input, const std::vector<int32_t>& blocks)
    {
        const auto frames = int32_t(input[0].size());
        Stereo in = input;
        Stereo out(input.size(), std::vector<float>(size_t(frames), 0.0f));
        std::vector<float*> inputs(input.size()), outputs(out.size());
        size_t next = 0;
        for (int32_t done = 0; done < frames;)
        {
            const int32_t n = std::min(blocks[next++ % blocks.size()], frames - done);
            for (size_t c = 0; c < in.size(); ++c)
                inputs[c] = in[c].data() + done;
            for (size_t c = 0; c < out.size(); ++c)
                outputs[c] = out[c].data() + done;
            process.asRealTime()->render(inputs.data(), outputs.data(), n);
            done += n;
        }
        return out;
    }

    // One offline pass over the signal and as much silence after it as the latency needs, in blocks of
    // at most 512: the output as long as the input, aligned with it.
    static Stereo renderOffline(platform::HostedProcess& process, const Stereo& input, int32_t block = 512)
    {
        platform::HostedOffline& offline = *process.asOffline();
        const auto frames = int32_t(input[0].size());
        Stereo out(input.size(), std::vector<float>());
        offline.startPass(0);
        std::vector<std::vector<float>> in(input.size(), std::vector<float>(size_t(block)));
        std::vector<std::vector<float>> got(input.size(), std::vector<float>(size_t(block)));
        for (int32_t read = 0; int32_t(out[0].size()) < frames; read += block)
        {
            for (size_t c = 0; c < input.size(); ++c)
            {
                for (int32_t i = 0; i < block; ++i)
                    in[c][size_t(i)] = read + i < frames ? input[c][size_t(read + i)] : 0.0f;
                *offline.getInputConnector(int32_t(c)) = {in[c].data(), block};
                *offline.getOutputConnector(int32_t(c)) = {got[c].data(), 0};
            }
            const int32_t count = offline.render(false);
            for (size_t c = 0; c < input.size(); ++c)
                out[c].insert(out[c].end(), got[c].begin(), got[c].begin() + std::clamp(count, 0, frames - int32_t(out[c].size())));
        }
        return out;
    }

    static std::vector<uint8_t> saveState(platform::HostedProcess& process)
    {
        int32_t size = 0;
        process.getChunkSize(stateChunk, size);
        std::vector<uint8_t> chunk(static_cast<size_t>(size));
        process.getChunk(stateChunk, chunk.data(), size);
        return chunk;
    }

    static int32_t changesOf(platform::HostedProcess& process)
    {
        int32_t count = 0;
        process.getChangeCount(count);
        return count;
    }

    std::unique_ptr<platform::CEffectGroup> group_;
};

} // namespace zevo::test

#pragma once

// What the product engine's tests share: a module of its own over the installed plug-in
// specification, host buffers in every channel configuration, the chain of blocks the engine must
// match, and a drum-like test signal.

#include "documents/ParameterValue.h"
#include "documents/Settings.h"
#include "limiter/effect/Q47.h"
#include "limiter/product/Engine.h"
#include "plugin/audio/IOConfig.h"
#include "plugin/audio/Saturator.h"
#include "plugin/audio/VUMeter.h"
#include "tests/support/AudioFixtures.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zevo::test
{

// The product's plug-in specification as the tree of a module, under a plug-in of the rate: what an
// engine finds through its parent. Parameters are set as the host sets them.
class EngineModule : public Radio
{
public:
    explicit EngineModule(int32_t rate = 48000);
    ~EngineModule() override;

    Radio* getPlugin() override { return &plugin_; }
    ParameterLookup* getModuleSettings() const override { return tree_.get(); }
    Settings& tree() const { return *tree_; }
    int32_t getRate() const { return plugin_.getSampleRate(); }

    Parameter& parameter(const std::string& name) const;
    void setNormalized(const std::string& name, float value) const;
    void setBool(const std::string& name, bool value) const;
    // A core parameter by its plain value, through the core's curve.
    void setPlain(const std::string& name, float plain) const;

private:
    RatePlugin plugin_;
    std::unique_ptr<Settings> tree_;
};

// Host buffers for one channel configuration and the channel configuration pointing at them.
class HostBuffers
{
public:
    HostBuffers(int32_t inputs, int32_t outputs, int32_t frames);

    // The input channels copy the signal's frames from first on (a mono input takes the left one).
    void load(const std::vector<float>& left, const std::vector<float>& right, size_t first, int32_t frames);
    // The outputs become the inputs' buffers (the host processes in place where it can).
    void processInPlace();
    void render(Vantrel::Limiter::Engine& engine, int32_t frames);

    IOPinConfig& inputs() { return inputs_; }
    IOPinConfig& outputs() { return outputs_; }
    std::vector<float>& input(int32_t channel) { return in_[size_t(channel)]; }
    std::vector<float>& output(int32_t channel) { return *out_[size_t(channel)]; }
    int32_t inputCount() const { return int32_t(in_.size()); }
    int32_t outputCount() const { return int32_t(out_.size()); }

private:
    void point();

    std::vector<std::vector<float>> in_;
    std::vector<std::vector<float>> ownOut_;
    std::vector<std::vector<float>*> out_;
    IOPinConfig inputs_;
    IOPinConfig outputs_;
};

// The engine's signal path built from the same blocks, without the engine: per input channel a
// saturator into a buffer of its own and a peak meter on it, then the limiter into the outputs (a mono
// input on both sides, a mono output written by both) and a peak meter on each output; the attenuation
// meters read the limiter's reduction values before each block.
class ReferenceChain
{
public:
    // The blocks under the module's plug-in, the limiter with the values of the module's parameters.
    explicit ReferenceChain(EngineModule& module);

    void setDrive(float amount);
    void render(HostBuffers& host, int32_t frames);
    // The meters' levels and peaks match the engine's.
    void expectMeters(const Vantrel::Limiter::Engine& engine, int32_t inputs, int32_t outputs) const;

private:
    Q47 limiter_;
    Saturator saturators_[2];
    VUMeterPeak inputMeters_[2], attenuationMeters_[2], outputMeters_[2];
    std::vector<float> saturated_[2];
};

// A drum-like pattern at 120 beats per minute (kick on the beats, snare on two and four, hats on the
// eighths, the hats apart between the sides), the same on every run, peaking at the level (dBFS) on
// one side.
struct DrumSignal
{
    std::vector<float> left;
    std::vector<float> right;
};
DrumSignal drums(int32_t rate, int32_t frames, float peakDb);

// The largest magnitude, or infinity when a sample is not finite.
float peakOf(const std::vector<float>& samples, size_t first = 0);

// The product's description installed as the library's entry points install it, for the holder's life
// (one that was installed before stays).
class InstalledDescription
{
public:
    InstalledDescription();
    ~InstalledDescription();
    InstalledDescription(const InstalledDescription&) = delete;
    InstalledDescription& operator=(const InstalledDescription&) = delete;

private:
    bool installed_;
};

} // namespace zevo::test

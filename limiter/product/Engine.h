#pragma once

#include "documents/ValueFeedback.h"
#include "limiter/effect/Q47.h"
#include "plugin/audio/Engine.h"
#include "plugin/audio/Gainer.h"
#include "plugin/audio/IOChannel.h"
#include "plugin/audio/Saturator.h"
#include "plugin/audio/VUMeter.h"
#include "realtime/ObjectMailbox.h"
#include "realtime/RelaxedAtomic.h"

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>

namespace zevo
{
class Parameter;
class Plugin;
class Settings;
} // namespace zevo

namespace Vantrel::Limiter
{

// The product's audio engine, the one engine of the plug-in's module. A block runs, per input channel,
// the saturator (Drive) and the input meter on the saturated signal, then the stereo limiter from the
// saturated signal into the host's output, then per output channel the output meter and, with Compare
// on, the level-matching gain. A mono input feeds both sides of the limiter.
//
// It keeps the plug-in's parameters and the limiter core in step both ways: the parameters' changes
// reach the core, and prepare() publishes the core's values into the parameters; it lends the core's
// curves to the parameters shown with the display scaling "feedback"; its idle() posts the meters.
//
// Threads: render() runs on the audio thread and takes no lock, allocates, frees and logs nothing;
// receive(), prepare(), reset() and setBlockSize() run on the changing (main) thread, also while audio
// renders. What the audio side reads of them are relaxed atomics of the engine and of its blocks, and
// the buffers of the saturated signal, which setBlockSize() hands over whole through a mailbox and
// frees only on the main thread once the audio side has given them back.
class Engine : public zevo::EngineEffect, public zevo::ValueFeedback<float>
{
public:
    static constexpr int32_t channelCount = 2;
    // The frames the saturated signal has room for before the host names its block size.
    static constexpr int32_t initialBlockSize = 1024;

    explicit Engine(zevo::Radio* owner);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    // Publishes the core's values and resets, as prepare() does, before the blocks go.
    ~Engine() override;

    // prepare(), then the core's favourite slots into the plug-in's presets library.
    void init() override;
    // Parameter changes: "Bypass", "Compare", "Drive", "LookAhead", "Peak", "Threshold" and the other
    // names of the core's parameters. Every parameter change counts as handled.
    bool receive(zevo::Message& message) override;
    // The core's values into the plug-in's parameters (origin 3), then the base's prepare (reset).
    void prepare() override;
    // The limiter applies its current program again.
    void reset() override;
    void setBypass(bool on) override;
    // prepare(), buffers for the saturated signal when frames exceeds their room, then the base's.
    void setBlockSize(int32_t frames) override;
    // The limiter's latency in samples.
    int32_t getLatency() const override;
    // With the editor's window open, posts the meters to their sections through the editor: per channel
    // "InputLevel", "Attenuation", "TubeActivity" and "OutputLevel", and "OutputPeak" to the tree; while
    // the host renders no more, the meters are first fed silence and no attenuation. Main thread.
    void idle() override;
    // A block longer than the room of the saturated signal is rendered in parts of that room.
    void render(zevo::IOPinConfig& inputs, zevo::IOPinConfig& outputs, int32_t frames) override;

    // The core's curves for the parameters of its names; 0 for any other parameter.
    float toNormalized(const zevo::Parameter* parameter, const float* plain) override;
    float fromNormalized(const zevo::Parameter* parameter, const float* normalized) override;

    // The core parameter of a plug-in parameter's name; -1 for a name that is not the core's.
    static int32_t coreIndex(const std::string& name);

    const zevo::Q47& getLimiter() const { return limiter_; }
    zevo::Q47& getLimiter() { return limiter_; }
    const zevo::VUMeterPeak& getInputMeter(int32_t channel) const { return inputMeters_[channel]; }
    const zevo::VUMeterPeak& getAttenuationMeter(int32_t channel) const { return attenuationMeters_[channel]; }
    const zevo::VUMeterPeak& getOutputMeter(int32_t channel) const { return outputMeters_[channel]; }
    const zevo::Saturator& getSaturator(int32_t channel) const { return saturators_[channel]; }
    const zevo::Gainer& getGainer(int32_t channel) const { return gainers_[channel]; }
    bool isCompareOn() const { return compare_.load(); }
    // The displayed values of Threshold and Peak in dB, as the compare gain reads them.
    float getThreshold() const { return threshold_.load(); }
    float getPeak() const { return peak_.load(); }
    // The compare gain's smoothed input level.
    float getSmoothedLevel() const { return smoothedLevel_; }
    // The frames the saturated signal has room for now (main thread: of the newest buffers).
    int32_t getBlockRoom() const { return offeredRoom_; }

private:
    // The buffers of the saturated signal, one per channel, handed whole from the main thread to the
    // audio side and back.
    struct Scratch
    {
        explicit Scratch(int32_t frames);
        int32_t room() const { return channels[0].getCapacity(); }
        std::array<zevo::IOChannel<float>, channelCount> channels;
    };

    // The host's samples of one block, looked up once for all its parts: the first two channels of each
    // side (a mono side's one channel twice) and how many of the two it has.
    struct Sides
    {
        std::array<float*, channelCount> input{};
        std::array<float*, channelCount> output{};
        int32_t inputs = 0;
        int32_t outputs = 0;
    };

    // Inside render's guard.
    void renderPart(const Sides& sides, int32_t offset, int32_t frames, bool compare, zevo::VUMeter::Moment& moment,
                    const zevo::FlushDenormals& flush);
    // The compare gain of the smoothed level, worked out again only when it or Threshold or Peak moved.
    float compareGain();
    // Audio side: takes newer buffers when the old ones can go back.
    void adoptScratch();
    // Main thread: frees buffers the audio side gave back.
    void collectScratch();
    void publishValues();
    zevo::Settings* getTree() const;
    zevo::Plugin* getOwnerPlugin();
    // The parameter that sent a change, or the tree's of its name.
    zevo::Parameter* changedParameter(const zevo::ParameterMessage& change) const;

    zevo::Q47 limiter_;
    std::array<zevo::VUMeterPeak, channelCount> inputMeters_;
    std::array<zevo::VUMeterPeak, channelCount> attenuationMeters_;
    std::array<zevo::VUMeterPeak, channelCount> outputMeters_;
    std::array<zevo::Saturator, channelCount> saturators_;
    std::array<zevo::Gainer, channelCount> gainers_;
    float smoothedLevel_ = 0.0f;       // audio side
    // The compare gain of the last block and what it was worked out from (audio side); NaN: none yet.
    struct CompareGain
    {
        float level = std::numeric_limits<float>::quiet_NaN();
        float threshold = 0.0f;
        float peak = 0.0f;
        float gain = 1.0f;
    };
    CompareGain compareGain_;
    float previousAttenuation_ = 0.0f; // main thread (idle)

    // What the audio side reads of the parameters.
    zevo::RelaxedAtomic<bool> compare_{false};
    zevo::RelaxedAtomic<float> threshold_{0.0f};
    zevo::RelaxedAtomic<float> peak_{0.0f};

    std::unique_ptr<Scratch> scratch_; // audio side once rendering
    zevo::ObjectMailbox<Scratch> offered_;
    zevo::ObjectMailbox<Scratch> returned_;
    int32_t offeredRoom_ = 0; // main thread
};

} // namespace Vantrel::Limiter

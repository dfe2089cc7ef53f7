#pragma once

#include "foundation/Radio.h"
#include "plugin/audio/FlushDenormals.h"
#include "plugin/audio/IOConfig.h"
#include "plugin/audio/Mixer.h"
#include "plugin/audio/Note.h"
#include "plugin/audio/SampleSource.h"
#include "realtime/ObjectMailbox.h"
#include "realtime/RelaxedAtomic.h"

#include <array>
#include <cstdint>
#include <memory>

namespace zevo
{

// The audio processor of one module. It keeps the bypass flag, block size and sample rate the host
// passes down, turns notes into bus messages, measures how often it is rendered, and can play one
// attached sample into its first output pin through its mixer.
//
// Threads: render() runs on the audio thread, everything else on the main thread. The attached sample
// travels to the audio side through a one-slot mailbox that render() empties at the start of a block;
// samples the audio side is done with come back through a second set of slots and are released on the
// main thread (attachSample, idle, the destructor), so render() never frees a sample. render() takes
// no lock and allocates nothing once setBlockSize() has sized the work pin.
class Engine : public Radio
{
public:
    explicit Engine(Radio* parent = nullptr);
    ~Engine() override;

    void init() override;
    // Calls reset().
    virtual void prepare();
    virtual void reset();
    virtual void setBypass(bool on);
    // Stores the size and sizes the work pin (allocating: not while rendering).
    virtual void setBlockSize(int32_t size);
    virtual void setSampleRate(int32_t rate);
    virtual int32_t getSampleRate() const;
    virtual int32_t getLatency() const;
    // Run by the editor's idle; the base releases the samples the audio side is done with.
    virtual void idle();
    // Transmits the note as a MIDI message: id 0 for a note-on, 1 otherwise.
    virtual void midiIn(const Note& note);
    // Plays the sample's own frame range after delay frames; null stops the playback.
    virtual void attachSample(SampleSource* sample, int32_t delay);
    // Plays the region, kept within the sample's frames, after delay frames.
    virtual void attachSample(SampleSource* sample, const SampleRegion& region, int32_t delay);
    // The base measures the render interval and plays the attached sample into the first output pin,
    // with denormals flushed (FlushDenormals); an override holds one around its own work too.
    virtual void render(IOPinConfig& inputs, IOPinConfig& outputs, int32_t frames);
    // The base's render with the clock (System::getTime) read by the caller at the block's start.
    void renderAt(IOPinConfig& inputs, IOPinConfig& outputs, int32_t frames, double now);
    // The same inside the caller's guard, which must be held for the call.
    void renderAt(IOPinConfig& inputs, IOPinConfig& outputs, int32_t frames, double now, const FlushDenormals& held);
    virtual int32_t getIntValue(int32_t which);
    virtual double getDoubleValue(int32_t which);
    virtual void setModulation(float value);

    bool isBypassed() const { return bypass_.load(); }
    int32_t getBlockSize() const { return blockSize_.load(); }
    void setSampleGain(float gain) { sampleGain_.store(gain); }
    // True while the time since the last render is below three smoothed render intervals.
    bool isRendering() const;
    double getRenderInterval() const { return renderInterval_.load(); }
    Mixer& getMixer() { return mixer_; }
    // Releases the samples whose playback ended or that were replaced (main thread).
    void releaseFinishedSamples();

private:
    struct Playback;

    void measureInterval(double now);
    void takeAttachedSample();
    // Hands the playback back to the main thread; false, keeping it, while every slot is full.
    bool retire(std::unique_ptr<Playback>& playback);
    void play(IOPinConfig& outputs, int32_t frames);

    std::unique_ptr<IOPinStereo> pin_;
    Mixer mixer_;
    RelaxedAtomic<bool> bypass_{false};
    RelaxedAtomic<int32_t> blockSize_{0};
    RelaxedAtomic<int32_t> sampleRate_{44100};
    RelaxedAtomic<float> sampleGain_{1.0f};
    RelaxedAtomic<double> lastRenderTime_{0.0};
    RelaxedAtomic<double> renderInterval_{static_cast<double>(0.1f)};
    bool measuring_ = false; // audio side: a first render only starts the clock

    ObjectMailbox<Playback> attached_;            // main -> audio
    std::unique_ptr<Playback> playing_;           // audio side only, never freed there
    std::array<ObjectMailbox<Playback>, 4> done_; // audio -> main
};

// The base of effect engines; it prepares itself on construction.
class EngineEffect : public Engine
{
public:
    explicit EngineEffect(Radio* parent = nullptr);
};

} // namespace zevo

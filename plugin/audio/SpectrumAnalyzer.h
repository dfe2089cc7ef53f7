#pragma once

#include "plugin/audio/Effect.h"
#include "plugin/audio/FFT.h"

#include <cstdint>
#include <vector>

namespace zevo
{

// Passes audio through unchanged while an FFT of 4096 points (overlap 2, Hann analysis window)
// accumulates the spectra of what went by, and hands out their average on request.
//
// Each bin is accumulated as its magnitude in the real part and 0 in the imaginary part: the phases of
// successive frames turn, so an average of the complex values would cancel a steady tone.
//
// Threads: audio is only written into the FFT's input; the frames are transformed in getSpectrum. The
// analyser takes no lock, so its owner keeps the two from running at once.
class SpectrumAnalyzer : public Effect, public FFTBase<float>::Transform
{
public:
    static constexpr int32_t size = 4096;

    explicit SpectrumAnalyzer(Radio* parent = nullptr);

    using Effect::process;
    using Effect::processInPlace;

    // The samples go into the FFT and stay as they are.
    int32_t processInPlace(Channel& channel) override;
    // The same, and a copy of the input in the output (within its size).
    int32_t process(const Channel& input, Channel& output) override;
    int32_t prepareOutput(Channel& output) override;
    void processSpectrum(std::vector<float>& spectrum) override;

    // Transforms what is waiting, gives 4096 floats (2048 bins as magnitude and 0) averaged over the
    // frames since the last call, and starts again.
    virtual void getSpectrum(std::vector<float>& spectrum);
    // Nothing accumulated.
    void reset() override;
    int32_t getSize() const { return size; }
    int32_t getFrameCount() const { return frames_; }

private:
    FFT<float> fft_;
    std::vector<float> accumulator_;
    int32_t frames_ = 0;
};

} // namespace zevo

/*
 * Copies passing audio into an FFT's input and leaves the signal unchanged. getSpectrum() later
 * runs the waiting frames, whose magnitudes processSpectrum() adds to accumulator_, then hands out
 * their average and clears the sums.
 */
#include "plugin/audio/SpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>

namespace zevo
{

SpectrumAnalyzer::SpectrumAnalyzer(Radio* parent)
    : Effect(parent), fft_(this, size), accumulator_(static_cast<size_t>(size), 0.0f)
{
    fft_.setOverlap(2);
    fft_.setSize(size);
    fft_.setWindowType(4);
    fft_.setWindowFlags(FFTBase<float>::windowBeforeForward);
    fft_.addListener(this);
}

int32_t SpectrumAnalyzer::processInPlace(Channel& channel)
{
    fft_.writeInput(channel);
    return channel.getLength();
}

int32_t SpectrumAnalyzer::process(const Channel& input, Channel& output)
{
    fft_.writeInput(input);
    output.copySamples(input);
    return output.getLength();
}

int32_t SpectrumAnalyzer::prepareOutput(Channel&)
{
    return 0;
}

void SpectrumAnalyzer::processSpectrum(std::vector<float>& spectrum)
{
    // Values come as pairs of real and imaginary parts, so 4096 floats make 2048 bins. A pair of 3
    // and 4 adds 5 to the even slot.
    const size_t bins = std::min(accumulator_.size(), spectrum.size()) / 2;
    for (size_t bin = 0; bin < bins; ++bin)
        accumulator_[2 * bin] += std::hypot(spectrum[2 * bin], spectrum[2 * bin + 1]);
    ++frames_;
}

void SpectrumAnalyzer::getSpectrum(std::vector<float>& spectrum)
{
    fft_.processFrames();
    spectrum = accumulator_;
    // A single frame is its own average, and with no frames the zeros go out without a division by
    // 0.
    if (frames_ > 1)
    {
        const float factor = 1.0f / static_cast<float>(frames_);
        for (float& value : spectrum)
            value *= factor;
    }
    reset();
}

void SpectrumAnalyzer::reset()
{
    Effect::reset();
    std::fill(accumulator_.begin(), accumulator_.end(), 0.0f);
    frames_ = 0;
}

} // namespace zevo

/*
 * Compares a render's input with its output and words the result as a text report. Peaks cover
 * each whole signal, while the gain reduction comes from short windows at the same frame positions
 * in both, so the output must already be lined up with the input: the latency is only recorded,
 * not applied. The report takes its numbers from the figures alone and needs no audio.
 */
#include "host/Figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Vantrel::Host
{

namespace
{

constexpr double windowSeconds = 0.010;
// A linear peak, equal to -60 dBFS; below it a window's gain would say little about the plug-in.
constexpr double quietInput = 0.001;

// The peak over every channel of frames [start, end).
double peakOf(const AudioData& data, int64_t start, int64_t end)
{
    double peak = 0.0;
    for (const std::vector<float>& channel : data.channels)
        for (int64_t i = start; i < end && i < int64_t(channel.size()); ++i)
            peak = std::max(peak, double(std::fabs(channel[size_t(i)])));
    return peak;
}

std::string printed(const char* format, double value)
{
    // Longer results are cut to 63 characters by snprintf.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

Figures measure(const AudioData& input, const AudioData& output, int32_t latency, double renderSeconds)
{
    Figures figures;
    figures.sampleRate = input.sampleRate;
    figures.latency = latency;
    figures.audioSeconds = input.seconds();
    figures.renderSeconds = renderSeconds;
    // Windows stop at the shorter signal, though the output peak still covers a longer output's
    // tail.
    const int64_t frames = std::min(input.frameCount(), output.frameCount());
    figures.inputPeak = peakOf(input, 0, input.frameCount());
    figures.outputPeak = peakOf(output, 0, output.frameCount());
    // The gain of every window that is not quiet; the one turned down least carries what the plug-in
    // adds to everything (the threshold drives the limiter), the others lie below it by their reduction.
    const auto window = std::max<int64_t>(1, int64_t(std::lround(windowSeconds * input.sampleRate)));
    // The limits start crossed, so they stay crossed when every window is quiet and the reduction
    // then keeps its initial value.
    double most = -HUGE_VAL;
    double least = HUGE_VAL;
    for (int64_t start = 0; start < frames; start += window)
    {
        const double in = peakOf(input, start, std::min(start + window, frames));
        if (in < quietInput)
            continue;
        // The floor keeps the logarithm finite for a silent output: an input peak of 1 then gives
        // -240 dB.
        const double out = std::max(peakOf(output, start, std::min(start + window, frames)), 1e-12);
        const double gain = 20.0 * std::log10(out / in);
        most = std::max(most, gain);
        least = std::min(least, gain);
    }
    if (most >= least)
        figures.largestReduction = most - least;
    return figures;
}

std::string decibelsFullScale(double peak)
{
    // The logarithm of 0 has no finite value, so silence gets its own text.
    if (peak <= 0.0)
        return "-inf dBFS";
    return printed("%.2f dBFS", 20.0 * std::log10(peak));
}

std::string describe(const Figures& figures)
{
    std::string text;
    // 441 samples at 44100 Hz print as 10.00 ms; without a sample rate the time prints as 0.00.
    text += "latency: " + std::to_string(figures.latency) + " samples (" +
            printed("%.2f", figures.sampleRate > 0 ? 1000.0 * figures.latency / figures.sampleRate : 0.0) + " ms)\n";
    text += "input peak: " + decibelsFullScale(figures.inputPeak) + "\n";
    text += "output peak: " + decibelsFullScale(figures.outputPeak) + "\n";
    text += "largest gain reduction: " + printed("%.2f dB", figures.largestReduction) + "\n";
    text += "time: " + printed("%.3f s", figures.renderSeconds);
    // 60 s of audio rendered in 2 s print as 30.0x; a time of 0 leaves the ratio out and avoids
    // the division.
    if (figures.renderSeconds > 0.0)
        text += " (" + printed("%.1f", figures.audioSeconds / figures.renderSeconds) + "x real time)";
    text += " for " + printed("%.2f s", figures.audioSeconds) + " of audio\n";
    return text;
}

} // namespace Vantrel::Host

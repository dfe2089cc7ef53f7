#include "host/TestSignal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Vantrel::Host
{

namespace
{

constexpr double twoPi = 2.0 * std::numbers::pi;

// A small linear congruential generator: noise that is the same on every machine.
class Noise
{
public:
    double next()
    {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return double(state_ >> 11) / double(1ull << 53) * 2.0 - 1.0;
    }

private:
    uint64_t state_ = 0x5EED5EEDull;
};

struct Voice
{
    double gainLeft;
    double gainRight;
};

} // namespace

AudioData makeTestSignal(int32_t sampleRate, double seconds)
{
    const auto frames = size_t(std::max(0.0, std::round(seconds * sampleRate)));
    AudioData data;
    data.sampleRate = sampleRate;
    data.container = Container::wav;
    data.format = SampleFormat::int24;
    data.channels.assign(2, std::vector<float>(frames, 0.0f));
    std::vector<float>& left = data.channels[0];
    std::vector<float>& right = data.channels[1];
    const double rate = sampleRate;
    const double beat = 0.5; // seconds at 120 beats a minute
    Noise noise;

    auto add = [&](size_t frame, double value, const Voice& voice) {
        if (frame < frames)
        {
            left[frame] += float(value * voice.gainLeft);
            right[frame] += float(value * voice.gainRight);
        }
    };

    // The sustained tone: A3 and E4 with a few soft partials and a slow swell, about -16 dBFS.
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = double(i) / rate;
        const double swell = 0.7 + 0.3 * std::sin(twoPi * 0.25 * t);
        const double fadeIn = std::min(1.0, t / 0.05);
        const double a = std::sin(twoPi * 220.0 * t) + 0.3 * std::sin(twoPi * 440.0 * t) +
                         0.12 * std::sin(twoPi * 660.0 * t);
        const double e = std::sin(twoPi * 329.63 * t) + 0.25 * std::sin(twoPi * 659.26 * t);
        const double tone = 0.075 * swell * fadeIn;
        left[i] += float(tone * (a + 0.8 * e));
        right[i] += float(tone * (0.8 * a + e));
    }

    const auto beats = size_t(std::ceil(seconds / beat));
    for (size_t b = 0; b < beats; ++b)
    {
        const auto start = size_t(std::round(double(b) * beat * rate));
        if (b % 2 == 0)
        {
            // Kick: a sine falling from 150 to 48 Hz under a fast decay, the first of a bar loudest.
            const double level = b % 4 == 0 ? 0.765 : 0.67;
            double phase = 0.0;
            for (size_t i = 0; i < size_t(0.35 * rate); ++i)
            {
                const double t = double(i) / rate;
                const double frequency = 48.0 + 102.0 * std::exp(-t / 0.03);
                phase += twoPi * frequency / rate;
                const double envelope = std::exp(-t / 0.09) * std::min(1.0, t / 0.0015);
                add(start + i, level * envelope * std::sin(phase), {1.0, 1.0});
            }
        }
        else
        {
            // Snare: a 190 Hz body under a burst of noise.
            for (size_t i = 0; i < size_t(0.22 * rate); ++i)
            {
                const double t = double(i) / rate;
                const double body = 0.35 * std::exp(-t / 0.05) * std::sin(twoPi * 190.0 * t);
                const double rattle = 0.45 * std::exp(-t / 0.07) * noise.next();
                add(start + i, (body + rattle) * std::min(1.0, t / 0.001), {0.95, 1.0});
            }
        }
        // Closed hats on both eighths of the beat: bright noise, the difference of two samples.
        for (int half = 0; half < 2; ++half)
        {
            const size_t hat = start + size_t(std::round(half * beat * 0.5 * rate));
            double previous = 0.0;
            for (size_t i = 0; i < size_t(0.05 * rate); ++i)
            {
                const double t = double(i) / rate;
                const double value = noise.next();
                add(hat + i, 0.12 * std::exp(-t / 0.012) * (value - previous), {0.7, 1.0});
                previous = value;
            }
        }
    }
    return data;
}

} // namespace Vantrel::Host

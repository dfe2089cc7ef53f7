#include "limiter/Q47Kernel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace zevo
{

int32_t Q47Kernel::init(float sampleRate)
{
    if (!(sampleRate >= minSampleRate && sampleRate <= maxSampleRate))
    {
        return -1;
    }
    sampleRate_ = sampleRate;
    baseCoefficient_ = 6.2831855f / sampleRate;
    inputGain_.store(0.0f);
    outputGain_.store(0.0f);
    knee_.store(Q47Pair{1.0f, 1.0f});
    inverseKnee_.store(Q47Pair{1.0f, 1.0f});
    releaseCoefficient_.store(Q47Pair{});
    filterCoefficient_.store(Q47Pair{});
    reduction_.store(Q47Pair{1.0f, 1.0f});
    for (int32_t c = 0; c < 2; ++c)
    {
        totalGain_[c] = 0.0f;
        envelope_[c] = 0.0f;
        band_[c] = 0.0f;
        low_[c] = 0.0f;
        windows_[c].init(sampleRate);
    }
    for (Q47DelayLine& delay : delays_)
    {
        if (!delay.init(sampleRate))
        {
            return -1;
        }
    }
    return 0;
}

void Q47Kernel::releaseDelayLines()
{
    for (Q47DelayLine& delay : delays_)
    {
        delay.release();
    }
}

void Q47Kernel::setLookAhead(float seconds)
{
    const float t = std::max(seconds, 6.0f / sampleRate_);
    const float samples = sampleRate_ * t;
    const float coefficient = std::clamp(baseCoefficient_ * (2.0f / t), 0.0f, 0.8f);
    filterCoefficient_.store(Q47Pair{coefficient, coefficient});
    for (int32_t c = 0; c < 2; ++c)
    {
        // Compared before converting, so no length can leave its buffer.
        const int32_t capacity = windows_[c].getCapacity();
        windows_[c].setLength(samples < static_cast<float>(capacity - 1)
                                  ? std::max(static_cast<int32_t>(samples) + 1, 1)
                                  : capacity - 1);
        const int32_t lineLength = delays_[c].getLength();
        delays_[c].setDelay(samples < static_cast<float>(lineLength)
                                ? std::max(static_cast<int32_t>(samples), 0)
                                : lineLength - 1);
    }
}

void Q47Kernel::setKnee(float k)
{
    const float knee = std::max(k, 0.000001f);
    const float inverse = 1.0f / knee;
    knee_.store(Q47Pair{knee, knee});
    inverseKnee_.store(Q47Pair{inverse, inverse});
}

void Q47Kernel::setReleaseTime(float seconds)
{
    const float coefficient = 0.693147f / std::max(sampleRate_ * seconds, 1.0f);
    releaseCoefficient_.store(Q47Pair{coefficient, coefficient});
}

namespace
{

// Parameters fill the spare lanes too, so those compute a quiet channel rather than nonsense.
Q47Lanes lanes(Q47Pair pair)
{
    return Q47Lanes{pair.left, pair.right, pair.left, pair.right};
}

Q47Lanes magnitude(Q47Lanes x)
{
    return std::bit_cast<Q47Lanes>(std::bit_cast<Q47Mask>(x) & 0x7FFFFFFF);
}

Q47Lanes maximum(Q47Lanes a, Q47Lanes b)
{
    return a > b ? a : b;
}

float maximum(Q47Lanes x)
{
    const float a = x[0] > x[1] ? x[0] : x[1];
    const float b = x[2] > x[3] ? x[2] : x[3];
    return a > b ? a : b;
}

// Left lane of the first, the others of the second.
Q47Lanes leftOf(Q47Lanes first, Q47Lanes second)
{
    return __builtin_shuffle(first, second, Q47Mask{0, 5, 6, 7});
}

// A sample that is not finite, before or after the input gain, counts as silence: it must not
// reach the detector or the filters, whose states would never recover from it.
struct Scaled
{
    Q47Lanes a;
    Q47Lanes x;
};

inline Scaled scale(Q47Lanes x, Q47Lanes gain)
{
    const Q47Lanes a = gain * x;
    const Q47Mask finite = magnitude(a) <= FLT_MAX;
    return Scaled{finite ? a : q47Lanes(0.0f), finite ? x : q47Lanes(0.0f)};
}

// Scales count samples into scaled and their magnitudes into detected (padded with zeros to four);
// gives the peak of the inputs as kept.
float scaleInput(const float* in, Q47Lanes gain, float* scaled, float* detected, int32_t count)
{
    Q47Lanes peak = q47Lanes(0.0f);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        Q47Lanes x;
        std::memcpy(&x, in + i, sizeof x);
        const Scaled s = scale(x, gain);
        peak = maximum(magnitude(s.x), peak);
        std::memcpy(scaled + i, &s.a, sizeof s.a);
        const Q47Lanes m = magnitude(s.a);
        std::memcpy(detected + i, &m, sizeof m);
    }
    if (i < count)
    {
        Q47Lanes x = q47Lanes(0.0f);
        for (int32_t j = 0; i + j < count; ++j)
        {
            x[j] = in[i + j];
        }
        const Scaled s = scale(x, gain);
        peak = maximum(magnitude(s.x), peak);
        for (int32_t j = 0; i + j < count; ++j)
        {
            scaled[i + j] = s.a[j];
        }
        const Q47Lanes m = magnitude(s.a);
        std::memcpy(detected + i, &m, sizeof m);
    }
    return maximum(peak);
}

// Writes or adds count outputs from four at a time, y computing one group of them; gives the
// peak of what the frames produced.
template <bool replace, class Produce>
float writeOut(float* out, int32_t count, Produce y)
{
    Q47Lanes peak = q47Lanes(0.0f);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        Q47Lanes v = y(i);
        peak = maximum(magnitude(v), peak);
        if constexpr (!replace)
        {
            Q47Lanes before;
            std::memcpy(&before, out + i, sizeof before);
            v = before + v;
        }
        std::memcpy(out + i, &v, sizeof v);
    }
    float last = maximum(peak);
    if (i < count)
    {
        const Q47Lanes v = y(i);
        for (int32_t j = 0; i + j < count; ++j)
        {
            const float magnitude = std::fabs(v[j]);
            last = magnitude > last ? magnitude : last;
            out[i + j] = replace ? v[j] : out[i + j] + v[j];
        }
    }
    return last;
}

// The output of one channel: reduction 1 / low times the output gain times the delayed sample,
// with the lows of both channels side by side.
template <bool replace, int32_t channel>
float writeOutput(const float* lows, const float* delayed, float outputGain, float* out, int32_t count)
{
    return writeOut<replace>(out, count,
                             [&](int32_t i) [[gnu::always_inline]]
                             {
                                 Q47Lanes first;
                                 Q47Lanes second;
                                 Q47Lanes d;
                                 std::memcpy(&first, lows + 2 * i, sizeof first);
                                 std::memcpy(&second, lows + 2 * i + 4, sizeof second);
                                 std::memcpy(&d, delayed + i, sizeof d);
                                 const Q47Lanes l = __builtin_shuffle(
                                     first, second, Q47Mask{channel, channel + 2, channel + 4, channel + 6});
                                 return 1.0f / l * outputGain * d;
                             });
}

template <bool replace>
float writeDelayed(const float* delayed, float* out, int32_t count)
{
    return writeOut<replace>(out, count,
                             [&](int32_t i) [[gnu::always_inline]]
                             {
                                 Q47Lanes d;
                                 std::memcpy(&d, delayed + i, sizeof d);
                                 return d;
                             });
}

float larger(float a, float b)
{
    return a > b ? a : b;
}

} // namespace

// One run of frames on its way through a block: its detector input, where its delayed signal is,
// and its window maxima. The arrays are read four at a time; what lies past the count up to the
// next four is padded.
struct Q47Kernel::Run
{
    static constexpr int32_t size = Q47DelayLine::maxRun;

    int32_t first = 0;
    int32_t count = 0;
    alignas(16) float detectedL[size];
    alignas(16) float detectedR[size];
    const float* delayedL = nullptr;
    const float* delayedR = nullptr;
    alignas(16) float maximumL[size];
    alignas(16) float maximumR[size];
    // The gains that the gain computer asks for, left and right of each frame side by side (and
    // room to read four from the last frame on).
    alignas(16) float gains[2 * size + 2];
};

template <Q47Kernel::Mode mode, bool replace>
Q47Kernel::Peaks Q47Kernel::run(const float* inL, const float* inR, float* outL, float* outR, int32_t frames)
{
    const Q47Lanes inputGain = q47Lanes(mode == Mode::bypassed ? 1.0f : inputGain_.load());
    const float outputGain = outputGain_.load();
    const Q47Lanes k = lanes(knee_.load());
    const Q47Lanes inverseK = lanes(inverseKnee_.load());
    const Q47Lanes releaseCoefficient = lanes(releaseCoefficient_.load());
    const Q47Lanes filterCoefficient = lanes(filterCoefficient_.load());
    const int32_t delayL = delays_[left].getDelay();
    const int32_t delayR = delays_[right].getDelay();

    // The running values live in registers for the block.
    Q47PeakWindow::Cursor windowL = windows_[left].cursor();
    Q47PeakWindow::Cursor windowR = windows_[right].cursor();
    windows_[left].prepare(windowL);
    windows_[right].prepare(windowR);
    Q47DelayLine::Cursor lineL = delays_[left].cursor();
    Q47DelayLine::Cursor lineR = delays_[right].cursor();
    Q47Lanes envelope = q47Lanes(envelope_[left], envelope_[right]);
    Q47Lanes band = q47Lanes(band_[left], band_[right]);
    Q47Lanes low = q47Lanes(low_[left], low_[right]);
    Peaks peaks;

    // The block goes in runs of frames. What does not depend on the frame before (input gain,
    // delay, gain computer, output) is computed for a whole run at a time; the window pushes of one
    // run interleave with the release and smoothing of the run before. Every value is the one that
    // the frame-by-frame order gives.
    Run runs[2];
    for (Run& r : runs)
    {
        r.gains[2 * Run::size] = r.gains[2 * Run::size + 1] = 0.0f;
    }
    // The smoothing filter's outputs, left and right of each frame side by side.
    alignas(16) float lows[2 * Run::size];

    auto begin = [&](Run& r, int32_t first) [[gnu::always_inline]]
    {
        // A run ends where a delay line would wrap.
        r.first = first;
        r.count = std::min({frames - first, Run::size, Q47DelayLine::room(lineL, delayL),
                            Q47DelayLine::room(lineR, delayR)});
        peaks.inputLeft =
            larger(scaleInput(inL + first, inputGain, Q47DelayLine::write(lineL), r.detectedL, r.count),
                   peaks.inputLeft);
        peaks.inputRight =
            larger(scaleInput(inR + first, inputGain, Q47DelayLine::write(lineR), r.detectedR, r.count),
                   peaks.inputRight);
        r.delayedL = Q47DelayLine::read(lineL, delayL);
        r.delayedR = Q47DelayLine::read(lineR, delayR);
        Q47DelayLine::advance(lineL, r.count);
        Q47DelayLine::advance(lineR, r.count);
        for (int32_t i = r.count; i < ((r.count + 3) & ~3); ++i)
        {
            r.maximumL[i] = r.maximumR[i] = 0.0f;
        }
    };

    if constexpr (mode == Mode::bypassed)
    {
        // Bypassing sets the reduction values to 1.0; done here too, so that a limiting block
        // running while the switch was made cannot leave its own behind.
        if (lastMode_ != Mode::bypassed)
        {
            reduction_.store(Q47Pair{1.0f, 1.0f});
        }
        lastMode_ = mode;
        for (int32_t first = 0; first < frames; first += runs[0].count)
        {
            Run& r = runs[0];
            begin(r, first);
            peaks.outputLeft =
                larger(writeDelayed<replace>(r.delayedL, outL + first, r.count), peaks.outputLeft);
            peaks.outputRight =
                larger(writeDelayed<replace>(r.delayedR, outR + first, r.count), peaks.outputRight);
        }
        delays_[left].cursor() = lineL;
        delays_[right].cursor() = lineR;
        return peaks;
    }

    auto detect = [&](Run& r, int32_t i) [[gnu::always_inline]]
    {
        if constexpr (mode == Mode::linked)
        {
            const float p = r.detectedR[i] > r.detectedL[i] ? r.detectedR[i] : r.detectedL[i];
            r.maximumL[i] = windows_[left].push(windowL, p);
        }
        else
        {
            r.maximumL[i] = windows_[left].push(windowL, r.detectedL[i]);
            r.maximumR[i] = windows_[right].push(windowR, r.detectedR[i]);
        }
    };

    // The gain computer has no memory: four frames of a channel at a time.
    const Q47Lanes kL = q47Lanes(k[0]);
    const Q47Lanes kR = q47Lanes(k[1]);
    const Q47Lanes inverseKL = q47Lanes(inverseK[0]);
    const Q47Lanes inverseKR = q47Lanes(inverseK[1]);
    auto computeGains = [&](Run& r) [[gnu::always_inline]]
    {
        for (int32_t i = 0; i < r.count; i += 4)
        {
            Q47Lanes m;
            std::memcpy(&m, r.maximumL + i, sizeof m);
            const Q47Lanes gL = q47GainComputer(m, kL, inverseKL);
            Q47Lanes gR = gL;
            if constexpr (mode != Mode::linked)
            {
                std::memcpy(&m, r.maximumR + i, sizeof m);
                gR = q47GainComputer(m, kR, inverseKR);
            }
            const Q47Lanes first = __builtin_shuffle(gL, gR, Q47Mask{0, 4, 1, 5});
            const Q47Lanes second = __builtin_shuffle(gL, gR, Q47Mask{2, 6, 3, 7});
            std::memcpy(r.gains + 2 * i, &first, sizeof first);
            std::memcpy(r.gains + 2 * i + 4, &second, sizeof second);
        }
    };

    auto follow = [&](const Run& r, int32_t i) [[gnu::always_inline]]
    {
        // The next frame's gains ride along in the spare lanes.
        Q47Lanes g;
        std::memcpy(&g, r.gains + 2 * i, sizeof g);
        const Q47Lanes newEnvelope = q47Release(envelope, g, releaseCoefficient);
        Q47Lanes newBand = band;
        Q47Lanes newLow = low;
        Q47Lanes smoothed = q47Smooth(newBand, newLow, newEnvelope, filterCoefficient);
        if constexpr (mode == Mode::linked)
        {
            // One chain for both; the right one rests and resumes from where it was.
            envelope = leftOf(newEnvelope, envelope);
            band = leftOf(newBand, band);
            low = leftOf(newLow, low);
            smoothed = __builtin_shuffle(smoothed, Q47Mask{0, 0, 0, 0});
        }
        else
        {
            envelope = newEnvelope;
            band = newBand;
            low = newLow;
        }
        std::memcpy(lows + 2 * i, &smoothed, 2 * sizeof(float));
    };

    auto end = [&](const Run& r) [[gnu::always_inline]]
    {
        for (int32_t i = r.count; i < ((r.count + 3) & ~3); ++i)
        {
            lows[2 * i] = lows[2 * i + 1] = 1.0f;
        }
        peaks.outputLeft =
            larger(writeOutput<replace, left>(lows, r.delayedL, outputGain, outL + r.first, r.count),
                   peaks.outputLeft);
        peaks.outputRight =
            larger(writeOutput<replace, right>(lows, r.delayedR, outputGain, outR + r.first, r.count),
                   peaks.outputRight);
    };

    lastMode_ = mode;
    if (frames <= 0)
    {
        return peaks;
    }
    int32_t current = 0;
    begin(runs[current], 0);
    for (int32_t i = 0, n = runs[current].count; i < n; ++i)
    {
        detect(runs[current], i);
    }
    computeGains(runs[current]);
    for (int32_t first = runs[current].count; first < frames; first += runs[current].count)
    {
        Run& previous = runs[current];
        Run& next = runs[current ^ 1];
        begin(next, first);
        const int32_t both = std::min(next.count, previous.count);
        for (int32_t i = 0; i < both; ++i)
        {
            detect(next, i);
            follow(previous, i);
        }
        for (int32_t i = both; i < next.count; ++i)
        {
            detect(next, i);
        }
        for (int32_t i = both; i < previous.count; ++i)
        {
            follow(previous, i);
        }
        computeGains(next);
        end(previous);
        current ^= 1;
    }
    const Run& last = runs[current];
    for (int32_t i = 0, n = last.count; i < n; ++i)
    {
        follow(last, i);
    }
    end(last);

    // The reduction values and total gains after the last frame.
    const float reductionL = 1.0f / lows[2 * last.count - 2];
    const float reductionR = 1.0f / lows[2 * last.count - 1];
    reduction_.store(Q47Pair{reductionL, reductionR});
    totalGain_[left] = reductionL * outputGain;
    totalGain_[right] = reductionR * outputGain;

    windows_[left].cursor() = windowL;
    windows_[right].cursor() = windowR;
    delays_[left].cursor() = lineL;
    delays_[right].cursor() = lineR;
    for (int32_t c = 0; c < 2; ++c)
    {
        envelope_[c] = envelope[c];
        band_[c] = band[c];
        low_[c] = low[c];
    }
    return peaks;
}

Q47Kernel::Peaks Q47Kernel::processBlock(Mode mode, const float* inL, const float* inR, float* outL,
                                         float* outR, int32_t frames, bool replace)
{
    switch (mode)
    {
    case Mode::linked:
        return replace ? run<Mode::linked, true>(inL, inR, outL, outR, frames)
                       : run<Mode::linked, false>(inL, inR, outL, outR, frames);
    case Mode::bypassed:
        return replace ? run<Mode::bypassed, true>(inL, inR, outL, outR, frames)
                       : run<Mode::bypassed, false>(inL, inR, outL, outR, frames);
    case Mode::unlinked:
    default:
        return replace ? run<Mode::unlinked, true>(inL, inR, outL, outR, frames)
                       : run<Mode::unlinked, false>(inL, inR, outL, outR, frames);
    }
}

void Q47Kernel::processUnlinked(float xL, float xR, float& yL, float& yR)
{
    processBlock(Mode::unlinked, &xL, &xR, &yL, &yR, 1, true);
}

void Q47Kernel::processLinked(float xL, float xR, float& yL, float& yR)
{
    processBlock(Mode::linked, &xL, &xR, &yL, &yR, 1, true);
}

void Q47Kernel::processBypassed(float xL, float xR, float& yL, float& yR)
{
    processBlock(Mode::bypassed, &xL, &xR, &yL, &yR, 1, true);
}

} // namespace zevo

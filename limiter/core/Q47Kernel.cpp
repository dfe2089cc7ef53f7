#include "limiter/core/Q47Kernel.h"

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
    lastMode_ = Mode::unlinked;
    lastLimiting_ = Mode::unlinked;
    written_ = 0;
    for (Q47DelayLine& delay : delays_)
    {
        if (!delay.init(sampleRate))
        {
            return -1;
        }
    }
    return gains_.init(delays_[left].getLength()) ? 0 : -1;
}

void Q47Kernel::releaseDelayLines()
{
    for (Q47DelayLine& delay : delays_)
    {
        delay.release();
    }
    gains_.release();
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
    return __builtin_shufflevector(first, second, 0, 5, 6, 7);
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

// Writes or adds four outputs; their magnitudes join peak.
template <bool replace>
[[gnu::always_inline]] inline void putGroup(float* out, Q47Lanes v, Q47Lanes& peak)
{
    peak = maximum(magnitude(v), peak);
    if constexpr (!replace)
    {
        Q47Lanes before;
        std::memcpy(&before, out, sizeof before);
        v = before + v;
    }
    std::memcpy(out, &v, sizeof v);
}

// putGroup of what y gives from output from (a multiple of four) to count, the last group only
// what is left; gives the peak of what the frames produced, peak included.
template <bool replace, class Produce>
float putRest(float* out, int32_t from, int32_t count, Produce y, Q47Lanes peak)
{
    int32_t i = from;
    for (; i + 4 <= count; i += 4)
    {
        putGroup<replace>(out + i, y(i), peak);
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

// Four outputs of one channel: reduction 1 / low times the output gain times the delayed sample.
[[gnu::always_inline]] inline Q47Lanes limit(Q47Lanes low, const float* delayed, float outputGain)
{
    Q47Lanes d;
    std::memcpy(&d, delayed, sizeof d);
    return 1.0f / low * outputGain * d;
}

// The lows of one channel, four frames from i on, from the lows of both side by side.
template <int32_t channel>
[[gnu::always_inline]] inline Q47Lanes lowsOf(const float* lows, int32_t i)
{
    Q47Lanes first;
    Q47Lanes second;
    std::memcpy(&first, lows + 2 * i, sizeof first);
    std::memcpy(&second, lows + 2 * i + 4, sizeof second);
    return __builtin_shufflevector(first, second, channel, channel + 2, channel + 4, channel + 6);
}

// The left lanes of four frames, and the right ones.
struct Channels
{
    Q47Lanes left;
    Q47Lanes right;
};

[[gnu::always_inline]] inline Channels channels(Q47Lanes f0, Q47Lanes f1, Q47Lanes f2, Q47Lanes f3)
{
    const Q47Lanes first = __builtin_shufflevector(f0, f1, 0, 4, 1, 5);
    const Q47Lanes second = __builtin_shufflevector(f2, f3, 0, 4, 1, 5);
    return Channels{__builtin_shufflevector(first, second, 0, 1, 4, 5),
                    __builtin_shufflevector(first, second, 2, 3, 6, 7)};
}

[[gnu::always_inline]] inline Q47Lanes delayedGroup(const float* delayed, int32_t i)
{
    Q47Lanes d;
    std::memcpy(&d, delayed + i, sizeof d);
    return d;
}

float larger(float a, float b)
{
    return a > b ? a : b;
}

} // namespace

// One run of frames on its way through a block: where its scaled input goes and its delayed
// signal comes from, and the gains that the gain computer asks for, which it carries from its
// first stages to its last.
struct Q47Kernel::Run
{
    static constexpr int32_t size = Q47DelayLine::maxRun;

    int32_t first = 0;
    int32_t count = 0;
    float* scaledL = nullptr;
    float* scaledR = nullptr;
    const float* delayedL = nullptr;
    const float* delayedR = nullptr;
    // Left and right of each frame side by side (and room to read four from the last frame on). Zeroed,
    // as the last group of a short run reads a pair past its end into lanes it never uses.
    alignas(16) float gains[2 * size + 2] = {};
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
    const Q47Lanes zero = q47Lanes(0.0f);

    // New lengths and a change of mode act before the block takes its copies.
    const bool newL = windows_[left].prepare(windows_[left].cursor());
    const bool newR = windows_[right].prepare(windows_[right].cursor());
    if (mode != lastMode_ || newL || newR) [[unlikely]]
    {
        switchOver(mode, inputGain[0], newL, newR);
    }
    lastMode_ = mode;
    if constexpr (mode != Mode::bypassed)
    {
        gains_.record(written_, inputGain[0]);
    }

    // The running values live in registers for the block.
    Q47PeakWindow::Cursor windowL = windows_[left].cursor();
    Q47PeakWindow::Cursor windowR = windows_[right].cursor();
    Q47DelayLine::Cursor lineL = delays_[left].cursor();
    Q47DelayLine::Cursor lineR = delays_[right].cursor();
    Q47Lanes envelope = q47Lanes(envelope_[left], envelope_[right]);
    Q47Lanes band = q47Lanes(band_[left], band_[right]);
    Q47Lanes low = q47Lanes(low_[left], low_[right]);
    Peaks peaks;

    // The block goes in runs of frames. A run's first stages (input gain and delay line, for the
    // whole run at its start, then window pushes and gain computer) go beside the last stages of
    // the run before (release and smoothing, output), four frames at a time: the work that does not
    // depend on the frame before fills the time that the smoothing's recurrence waits for itself.
    // The recurrence reads gains computed a run earlier, and the window maxima and lows of the four
    // frames stay in registers, so that nothing waits for a store just made. Every value is the one
    // that the frame-by-frame order gives.
    Run runs[2];
    // Filled and used within one pass: the detector inputs, the window maxima (read four at a time,
    // padded up to the next four) and the smoothing filter's outputs (left and right of each frame
    // side by side).
    alignas(16) float detectedL[Run::size];
    alignas(16) float detectedR[Run::size];
    alignas(16) float maximumL[Run::size];
    alignas(16) float maximumR[Run::size];
    alignas(16) float lows[2 * Run::size];

    // A short block goes in two runs at least, so that they can go beside each other.
    const int32_t runSize = std::clamp(((frames + 1) / 2 + 3) & ~3, 16, Run::size);
    auto begin = [&](Run & r, int32_t first) __attribute__((always_inline))
    {
        // A run ends where a delay line would wrap.
        r.first = first;
        r.count = std::min(
            {frames - first, runSize, Q47DelayLine::room(lineL, delayL), Q47DelayLine::room(lineR, delayR)});
        r.scaledL = Q47DelayLine::write(lineL);
        r.scaledR = Q47DelayLine::write(lineR);
        r.delayedL = Q47DelayLine::read(lineL, delayL);
        r.delayedR = Q47DelayLine::read(lineR, delayR);
        Q47DelayLine::advance(lineL, r.count);
        Q47DelayLine::advance(lineR, r.count);
    };

    if constexpr (mode == Mode::bypassed)
    {
        for (int32_t first = 0; first < frames; first += runs[0].count)
        {
            Run& r = runs[0];
            begin(r, first);
            peaks.inputLeft =
                larger(scaleInput(inL + first, inputGain, r.scaledL, detectedL, r.count), peaks.inputLeft);
            peaks.inputRight =
                larger(scaleInput(inR + first, inputGain, r.scaledR, detectedR, r.count), peaks.inputRight);
            const float* delayedL = r.delayedL;
            const float* delayedR = r.delayedR;
            peaks.outputLeft = larger(
                putRest<replace>(
                    outL + first, 0, r.count,
                    [&](int32_t i) __attribute__((always_inline)) { return delayedGroup(delayedL, i); },
                    zero),
                peaks.outputLeft);
            peaks.outputRight = larger(
                putRest<replace>(
                    outR + first, 0, r.count,
                    [&](int32_t i) __attribute__((always_inline)) { return delayedGroup(delayedR, i); },
                    zero),
                peaks.outputRight);
        }
        delays_[left].cursor() = lineL;
        delays_[right].cursor() = lineR;
        written_ += static_cast<uint64_t>(std::max(frames, 0));
        return peaks;
    }

    // The window maxima of frame i.
    auto detect = [&](int32_t i) __attribute__((always_inline))
    {
        if constexpr (mode == Mode::linked)
        {
            const float p = detectedR[i] > detectedL[i] ? detectedR[i] : detectedL[i];
            const float m = windows_[left].push(windowL, p);
            return Q47Pair{m, m};
        }
        else
        {
            const float mL = windows_[left].push(windowL, detectedL[i]);
            return Q47Pair{mL, windows_[right].push(windowR, detectedR[i])};
        }
    };

    // The gain computer has no memory: four frames of a channel at a time.
    const Q47Lanes kL = q47Lanes(k[0]);
    const Q47Lanes kR = q47Lanes(k[1]);
    const Q47Lanes inverseKL = q47Lanes(inverseK[0]);
    const Q47Lanes inverseKR = q47Lanes(inverseK[1]);
    auto gainsGroup = [&](Run & r, int32_t i, Q47Lanes mL, Q47Lanes mR) __attribute__((always_inline))
    {
        const Q47Lanes gL = q47GainComputer(mL, kL, inverseKL);
        const Q47Lanes gR = mode == Mode::linked ? gL : q47GainComputer(mR, kR, inverseKR);
        const Q47Lanes first = __builtin_shufflevector(gL, gR, 0, 4, 1, 5);
        const Q47Lanes second = __builtin_shufflevector(gL, gR, 2, 6, 3, 7);
        std::memcpy(r.gains + 2 * i, &first, sizeof first);
        std::memcpy(r.gains + 2 * i + 4, &second, sizeof second);
    };

    // Gives the frame's lows (left, right and two spare lanes).
    auto follow = [&](const Run& r, int32_t i) __attribute__((always_inline))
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
            smoothed = __builtin_shufflevector(smoothed, smoothed, 0, 0, 0, 0);
        }
        else
        {
            envelope = newEnvelope;
            band = newBand;
            low = newLow;
        }
        return smoothed;
    };

    if (frames <= 0)
    {
        return peaks;
    }
    // An empty run before the first and one after the last let every run go through one loop.
    runs[1].count = 0;
    int32_t current = 0;
    for (int32_t first = 0;; first += runs[current].count, current ^= 1)
    {
        Run& next = runs[current];
        const Run& previous = runs[current ^ 1];
        begin(next, first);
        const float* nextInL = inL + first;
        const float* nextInR = inR + first;
        float* scaledL = next.scaledL;
        float* scaledR = next.scaledR;
        float* previousOutL = outL + previous.first;
        float* previousOutR = outR + previous.first;
        const float* delayedL = previous.delayedL;
        const float* delayedR = previous.delayedR;
        const int32_t nextCount = next.count;
        const int32_t previousCount = previous.count;
        peaks.inputLeft =
            larger(scaleInput(nextInL, inputGain, scaledL, detectedL, nextCount), peaks.inputLeft);
        peaks.inputRight =
            larger(scaleInput(nextInR, inputGain, scaledR, detectedR, nextCount), peaks.inputRight);
        Q47Lanes outputPeakL = zero;
        Q47Lanes outputPeakR = zero;

        const int32_t both = std::min(nextCount, previousCount) & ~3;
        int32_t i = 0;
        for (; i < both; i += 4)
        {
            Q47Pair m[4];
            Q47Lanes smoothed[4];
            // Unrolled, so that these stay in registers.
#pragma GCC unroll 4
            for (int32_t j = 0; j < 4; ++j)
            {
                m[j] = detect(i + j);
                smoothed[j] = follow(previous, i + j);
            }
            gainsGroup(next, i, Q47Lanes{m[0].left, m[1].left, m[2].left, m[3].left},
                       Q47Lanes{m[0].right, m[1].right, m[2].right, m[3].right});
            const Channels l = channels(smoothed[0], smoothed[1], smoothed[2], smoothed[3]);
            putGroup<replace>(previousOutL + i, limit(l.left, delayedL + i, outputGain), outputPeakL);
            putGroup<replace>(previousOutR + i, limit(l.right, delayedR + i, outputGain), outputPeakR);
        }

        // What is left of either run.
        for (int32_t j = i; j < nextCount; ++j)
        {
            const Q47Pair m = detect(j);
            maximumL[j] = m.left;
            maximumR[j] = m.right;
        }
        for (int32_t j = nextCount; j < ((nextCount + 3) & ~3); ++j)
        {
            maximumL[j] = maximumR[j] = 0.0f;
        }
        for (int32_t j = i; j < nextCount; j += 4)
        {
            Q47Lanes mL;
            Q47Lanes mR;
            std::memcpy(&mL, maximumL + j, sizeof mL);
            std::memcpy(&mR, maximumR + j, sizeof mR);
            gainsGroup(next, j, mL, mR);
        }
        for (int32_t j = i; j < previousCount; ++j)
        {
            const Q47Lanes smoothed = follow(previous, j);
            std::memcpy(lows + 2 * j, &smoothed, 2 * sizeof(float));
        }
        for (int32_t j = previousCount; j < ((previousCount + 3) & ~3); ++j)
        {
            lows[2 * j] = lows[2 * j + 1] = 1.0f;
        }
        peaks.outputLeft = larger(putRest<replace>(
                                      previousOutL, i, previousCount,
                                      [&](int32_t j) __attribute__((always_inline)) {
                                          return limit(lowsOf<left>(lows, j), delayedL + j, outputGain);
                                      },
                                      outputPeakL),
                                  peaks.outputLeft);
        peaks.outputRight = larger(putRest<replace>(
                                       previousOutR, i, previousCount,
                                       [&](int32_t j) __attribute__((always_inline)) {
                                           return limit(lowsOf<right>(lows, j), delayedR + j, outputGain);
                                       },
                                       outputPeakR),
                                   peaks.outputRight);
        if (nextCount == 0)
        {
            break;
        }
    }
    const int32_t lastCount = runs[current ^ 1].count;

    // The reduction values and total gains after the last frame (the last run's lows were kept,
    // as it had no run beside it).
    const float reductionL = 1.0f / lows[2 * lastCount - 2];
    const float reductionR = 1.0f / lows[2 * lastCount - 1];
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
    written_ += static_cast<uint64_t>(frames);
    return peaks;
}

void Q47Kernel::switchOver(Mode mode, float inputGain, bool newL, bool newR)
{
    const bool wasBypassed = lastMode_ == Mode::bypassed;
    if (mode == Mode::bypassed)
    {
        if (!wasBypassed)
        {
            // Bypassing sets the reduction values to 1.0; done here too, so that a limiting block
            // running while the switch was made cannot leave its own behind.
            reduction_.store(Q47Pair{1.0f, 1.0f});
            storedToInput();
        }
        return;
    }
    if (wasBypassed)
    {
        inputToStored(inputGain);
    }
    // A bypassed stretch between two limiting blocks does not hide a change of link from them.
    const bool relinked = mode != lastLimiting_;
    lastLimiting_ = mode;
    // Nothing stored yet, nothing to find: the look-ahead set while building changes nothing.
    if (written_ == 0)
    {
        return;
    }
    if (relinked)
    {
        handOver(mode);
    }
    const bool all = wasBypassed || relinked;
    if (all || newL || newR)
    {
        redetect(mode, all || newL, all || newR);
    }
}

namespace
{

// The frames a delay within the lines' length can still read, up to the frames stored.
struct Readable
{
    uint64_t from;
    uint64_t to;
};

Readable readable(uint64_t written, int32_t lineLength)
{
    const auto span = static_cast<uint64_t>(std::max(lineLength - 1, 0));
    return Readable{written > span ? written - span : 0, written};
}

} // namespace

void Q47Kernel::storedToInput()
{
    const Readable r = readable(written_, delays_[left].getLength());
    gains_.visit(r.from, r.to,
                 [&](uint64_t begin, uint64_t end, float gain)
                 {
                     for (uint64_t n = begin; n < end; ++n)
                     {
                         const auto age = static_cast<uint32_t>(written_ - 1 - n);
                         for (Q47DelayLine& line : delays_)
                         {
                             float& sample = line.stored(age);
                             sample = Q47GainHistory::toInput(sample, gain);
                         }
                     }
                 });
}

void Q47Kernel::inputToStored(float inputGain)
{
    const Readable r = readable(written_, delays_[left].getLength());
    for (uint64_t n = r.from; n < r.to; ++n)
    {
        const auto age = static_cast<uint32_t>(written_ - 1 - n);
        for (Q47DelayLine& line : delays_)
        {
            float& sample = line.stored(age);
            sample = Q47GainHistory::toStored(sample, inputGain);
        }
    }
    gains_.restart(0, inputGain);
}

void Q47Kernel::redetect(Mode mode, bool leftToo, bool rightToo)
{
    const Q47Pair k = knee_.load();
    const Q47Pair inverseK = inverseKnee_.load();
    auto magnitude = [&](int32_t channel, int32_t age)
    { return std::fabs(delays_[channel].stored(static_cast<uint32_t>(age))); };
    if (mode == Mode::linked)
    {
        if (leftToo)
        {
            windows_[left].refill(windows_[left].cursor(),
                                  [&](int32_t age)
                                  {
                                      const float l = magnitude(left, age);
                                      const float r = magnitude(right, age);
                                      return r > l ? r : l;
                                  });
            settle(left, windows_[left].getMaximum(), k.left, inverseK.left);
        }
        return;
    }
    if (leftToo)
    {
        windows_[left].refill(windows_[left].cursor(), [&](int32_t age) { return magnitude(left, age); });
        settle(left, windows_[left].getMaximum(), k.left, inverseK.left);
    }
    if (rightToo)
    {
        windows_[right].refill(windows_[right].cursor(), [&](int32_t age) { return magnitude(right, age); });
        settle(right, windows_[right].getMaximum(), k.right, inverseK.right);
    }
}

void Q47Kernel::handOver(Mode mode)
{
    if (mode == Mode::unlinked)
    {
        // The right chain has rested since the link went on: what it holds belongs to another
        // signal. The left one made the right channel's gain until now.
        envelope_[right] = envelope_[left];
        band_[right] = band_[left];
        low_[right] = low_[left];
        return;
    }
    // The left chain now makes both channels' gain: at least the reduction of either, the low-pass
    // state taken whole from the filter that reduces more.
    envelope_[left] = larger(envelope_[left], envelope_[right]);
    if (low_[left] < low_[right])
    {
        low_[left] = low_[right];
        band_[left] = band_[right];
    }
}

void Q47Kernel::settle(int32_t channel, float maximum, float k, float inverseK)
{
    const float g = q47GainComputer(q47Lanes(maximum), q47Lanes(k), q47Lanes(inverseK))[0];
    if (g > envelope_[channel])
    {
        envelope_[channel] = g;
    }
    if (low_[channel] < g)
    {
        low_[channel] = g;
        band_[channel] = 0.0f;
    }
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

/*
 * Tests the streaming FFT, its windows and the spectrum analyser built around it. Samples are
 * written into an input ring, transformed a hop at a time, shown to listeners as spectra,
 * transformed back and overlapped into the output, which therefore trails the input by the frame
 * size less one. Most tests leave the spectrum alone and expect the delayed input back, whatever
 * the block length. Each FFT carries its state from one process call to the next, so the tests
 * build a new one per case with makeFFT.
 */
#include "plugin/audio/FFT.h"

#include "plugin/audio/FFTWindow.h"
#include "plugin/audio/SpectrumAnalyzer.h"
#include "tests/support/AllocationHook.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/DirectDft.h"
#include "tests/support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using namespace zevo;
using test::Channel;
using test::holding;
using test::valid;

// The signal through the FFT in blocks of the given length, concatenated.
std::vector<float> run(FFT<float>& fft, const std::vector<float>& signal, size_t block)
{
    std::vector<float> out;
    for (size_t start = 0; start < signal.size(); start += block)
    {
        // The last block is shorter when the signal is not a multiple of the block length.
        const size_t n = std::min(block, signal.size() - start);
        Channel input = holding({signal.begin() + long(start), signal.begin() + long(start + n)});
        Channel output(static_cast<int32_t>(n), nullptr);
        // process must deliver as many samples as it was given, even while they are still the
        // initial silence.
        EXPECT_EQ(fft.process(input, output), static_cast<int32_t>(n));
        const std::vector<float> got = valid(output);
        out.insert(out.end(), got.begin(), got.end());
    }
    return out;
}

// The largest difference between the output and the input delayed by the latency.
double delayError(const std::vector<float>& in, const std::vector<float>& out, int32_t latency)
{
    double worst = 0.0;
    for (size_t t = 0; t < out.size(); ++t)
    {
        // With a latency of 255, out[0] to out[254] must be silent and out[255] must equal in[0].
        // A latency of 0 compares the two signals directly.
        const double expected = t < size_t(latency) ? 0.0 : in[t - size_t(latency)];
        worst = std::max(worst, std::abs(out[t] - expected));
    }
    return worst;
}

std::unique_ptr<FFT<float>> makeFFT(int32_t size, int32_t overlap, int32_t window = 0, uint8_t flags = 0)
{
    auto fft = std::make_unique<FFT<float>>(nullptr, size);
    fft->setOverlap(overlap);
    fft->setWindowType(window);
    fft->setWindowFlags(flags);
    // setSize comes last because it runs the set-up again, now with the overlap and window chosen
    // above; the constructor has already done one set-up with the defaults.
    fft->setSize(size);
    return fft;
}

TEST(FFTWindow, ShapesAndNormalisations)
{
    struct Case
    {
        int32_t type;
        std::vector<float> firstHalf; // of N = 8; the second half mirrors it
        float normalization;          // at R = 2
    };
    // Type 5 begins at I0(0) / I0(8.6) = 1 / 750.46, about 0.00133, the edge of a Kaiser window.
    const float k0 = static_cast<float>(1.0 / besselI0(8.6));
    // The windows are symmetric over N - 1 = 7 intervals, so the triangle of type 1 rises in steps
    // of 2/7 and both of its ends are 0. For types 0, 1, 2, 4, 6 and 7 the normalisation is 1 / (R
    // * mean of the squared window): a Hann window squared averages 3/8, which gives 1 / (2 * 3/8)
    // = 4/3. Types 3, 5 and 8 do not follow that formula exactly.
    const Case cases[] = {
        {0, {1, 1, 1, 1}, 0.5f},
        {1, {0, 2.0f / 7, 4.0f / 7, 6.0f / 7}, 1.5f},
        {2, {0, 0.1882551f, 0.6112605f, 0.9504845f}, 4.0f / 3},
        {3, {0.07672f, 0.2505322f, 0.6410846f, 0.9542833f}, 1.2599211f},
        {4, {0, 0.1882551f, 0.6112605f, 0.9504845f}, 4.0f / 3},
        {5, {k0, 0.0911365f, 0.4596438f, 0.9204616f}, 0.5f},
        {6, {0, 0.0354400f, 0.3736394f, 0.9034207f}, 64.0f / 35},
        {7, {0, 0.4338837f, 0.7818315f, 0.9749279f}, 1.0f},
        {8, {1, 1, 1, 1}, 1.0f},
    };
    for (const Case& c : cases)
    {
        const std::vector<float> w = FFTWindow::build(c.type, 8);
        ASSERT_EQ(w.size(), 8u);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(w[i], c.firstHalf[i], 1e-4) << "type " << c.type << ", i = " << i;
            EXPECT_FLOAT_EQ(w[i], w[7 - i]) << "type " << c.type;
        }
        EXPECT_FLOAT_EQ(FFTWindow::normalization(c.type, 2), c.normalization) << "type " << c.type;
    }
    // Half the overlap leaves half as many frames to add up, so the factor doubles from 4/3 to
    // 8/3.
    EXPECT_FLOAT_EQ(FFTWindow::normalization(4, 1), 2.6666667f);
}

TEST(FFTWindow, BesselFunction)
{
    EXPECT_EQ(besselI0(0.0), 1.0);
    EXPECT_DOUBLE_EQ(besselI0(1.0), 1.2660658777495961);
    EXPECT_DOUBLE_EQ(besselI0(2.0), 2.2795853023283965);
    EXPECT_NEAR(besselI0(8.6), 750.46116, 1e-4);
}

TEST(FFT, TheOutputIsTheInputDelayedByNMinusOneForEveryBlockLength)
{
    const std::vector<float> signal = test::uniformNoise(4000, 1);
    for (const int32_t overlap : {1, 2, 4})
        for (const size_t block : {1, 7, 100, 128, 256, 500, 768, 3000})
        {
            auto fft = makeFFT(256, overlap);
            ASSERT_EQ(fft->getLatency(), 255);
            EXPECT_LT(delayError(signal, run(*fft, signal, block), 255), 1e-5)
                << "overlap " << overlap << ", blocks of " << block;
        }
}

TEST(FFT, WindowedFramesAddUpToTheInput)
{
    // Square-root Hann before and after: the two make a Hann window, whose frames at an overlap of 2 and
    // 4 add up to a constant that the normalisation takes out (within what a frame of N - 1 intervals
    // misses of the periodic window).
    const std::vector<float> signal = test::uniformNoise(6000, 2);
    for (const int32_t overlap : {2, 4})
    {
        auto fft = makeFFT(1024, overlap, 7,
                           FFTBase<float>::windowBeforeForward | FFTBase<float>::windowAfterInverse);
        const std::vector<float> out = run(*fft, signal, 333);
        // Skips two frame lengths so that the start, where not all overlapping frames carry
        // signal, stays out of the comparison.
        std::vector<float> settled(out.begin() + 2048, out.end());
        // Takes the delay of 1023 out by hand: out[2048] belongs to signal[1025]. Cutting the same
        // amount off the end makes both vectors 3952 long.
        std::vector<float> expected(signal.begin() + 2048 - 1023, signal.end() - 1023);
        EXPECT_LT(delayError(expected, settled, 0), 5e-3) << "overlap " << overlap;
    }
}

TEST(FFT, LatencyAndTheFirstFrame)
{
    // The input starts with its share of the silence, N - hop, so every frame is transformed as soon as a
    // hop has come in.
    struct Listener : FFTBase<float>::Transform
    {
        void processSpectrum(std::vector<float>&) override { ++frames; }
        int frames = 0;
    };
    // The share is 1024 less the hop: hops of 1024, 512 and 256 give 0, 512 and 768. The rest of
    // the 1023 samples of latency already waits in the output.
    for (const auto& [overlap, share] : {std::pair{1, 0}, {2, 512}, {4, 768}})
    {
        auto fft = makeFFT(1024, overlap);
        Listener listener;
        fft->addListener(&listener);
        EXPECT_EQ(fft->getLatency(), 1023);
        EXPECT_EQ(fft->getInputCount(), share);
        EXPECT_EQ(fft->getFinishedCount(), 1023 - share);
        fft->writeInput(holding(std::vector<float>(size_t(1023 - share), 1.0f))); // a hop less one
        fft->processFrames();
        EXPECT_EQ(listener.frames, 0) << "overlap " << overlap;
        // This one sample completes the hop and must set off exactly one frame.
        fft->writeInput(holding({1.0f}));
        fft->processFrames();
        EXPECT_EQ(listener.frames, 1) << "overlap " << overlap;
    }
}

TEST(FFT, ReadOutputRightAlignsWhatIsFinished)
{
    // Without overlap the output holds all N - 1 samples of silence.
    auto fft = makeFFT(4, 1);
    // Nine samples make two frames of 4 and leave 1 waiting. The output then holds 3 samples of
    // silence and 8 transformed ones, 11 in all.
    fft->writeInput(holding({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    fft->processFrames();
    EXPECT_EQ(fft->getFinishedCount(), 11);
    EXPECT_EQ(fft->getInputCount(), 1);
    // Asking for 13 of 11 puts two zeros in front. The fill of -1 shows that this padding is
    // really written.
    std::vector<float> out(13, -1.0f);
    fft->readOutput(out.data(), 13);
    const std::vector<float> expected = {0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-6) << i;
}

TEST(FFT, ListenersSeeEveryFrameInOrderAndShapeTheOutput)
{
    struct Doubler : FFTBase<float>::Transform
    {
        Doubler(std::vector<std::string>& into, std::string called) : log(into), name(std::move(called)) {}
        void beginFrame(std::vector<float>&) override { log.push_back(name + " begin"); }
        void processSpectrum(std::vector<float>& spectrum) override
        {
            log.push_back(name + " spectrum");
            for (float& value : spectrum)
                value *= 2.0f;
        }
        void endFrame(std::vector<float>&) override { log.push_back(name + " end"); }
        std::vector<std::string>& log;
        std::string name;
    };
    std::vector<std::string> log;
    Doubler a(log, "a"), b(log, "b");
    auto fft = makeFFT(64, 2);
    fft->addListener(&a);
    fft->addListener(&b);
    // Adding a listener twice must have no effect: the log below names "a" once per phase.
    fft->addListener(&a);
    // Two doublings and a gain of 0.5 give 2 * 2 * 0.5 = 2, the factor expected of the output. A
    // listener registered twice would make it 4.
    fft->setGain(0.5f);
    const std::vector<float> signal = test::uniformNoise(200, 3);
    const std::vector<float> out = run(*fft, signal, 200);
    std::vector<float> doubled(signal);
    for (float& v : doubled)
        v *= 2.0f;
    EXPECT_LT(delayError(doubled, out, 63), 1e-5);
    ASSERT_GE(log.size(), 6u);
    // Each phase runs through all listeners before the next phase starts, in the order they were
    // added.
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 6),
              (std::vector<std::string>{"a begin", "b begin", "a spectrum", "b spectrum", "a end", "b end"}));

    // One removal is enough, although "a" was added twice.
    fft->removeListener(&a);
    fft->removeListener(&b);
    log.clear();
    run(*fft, signal, 64);
    EXPECT_TRUE(log.empty());
}

TEST(FFT, DenormalSamplesAreTransformedAsZeros)
{
    struct Probe : FFTBase<float>::Transform
    {
        void processSpectrum(std::vector<float>& spectrum) override
        {
            for (const float value : spectrum)
                nonZero += value != 0.0f;
        }
        int nonZero = 0;
    };
    Probe probe;
    auto fft = makeFFT(16, 1);
    fft->addListener(&probe);
    // 1e-40 lies below the smallest normal float, about 1.2e-38, so it can only be held as a
    // denormal. The 64 samples fill four frames of 16.
    run(*fft, std::vector<float>(64, 1e-40f), 64);
    EXPECT_EQ(probe.nonZero, 0);
}

TEST(FFT, SizesWithoutATransformPassSilenceAndAreLoggedOnce)
{
    test::LogCapture log;
    // 1000 is no power of two, and 0 and -4 are no sizes at all. 32768 and 1 are powers of two but
    // lie outside the supported range.
    for (const int32_t size : {1000, 0, -4, 32768, 1})
    {
        auto fft = makeFFT(size, 2);
        EXPECT_FALSE(fft->isUsable());
        EXPECT_EQ(fft->getLatency(), 0);
        // Starts with nines so that the zeros must come from process, which still reports the full
        // three samples.
        Channel output = holding({9, 9, 9});
        EXPECT_EQ(fft->process(holding({1, 2, 3}), output), 3);
        EXPECT_EQ(valid(output), std::vector<float>(3, 0.0f));
    }
    // Each FFT logs at its construction's set-up and at the set-up the test asks for.
    EXPECT_THAT(log.texts(), testing::Each("error -1: no transform of that size"));
    // Five sizes with two set-ups each make 10 entries, so process adds none of its own.
    EXPECT_EQ(log.texts().size(), 10u);
}

TEST(FFT, BlocksLongerThanItsRingsAndOutputsShorterThanTheInput)
{
    const std::vector<float> signal = test::uniformNoise(100000, 4);
    auto fft = makeFFT(1024, 2);
    // The whole signal arrives as one block of almost 98 frames, which process has to work through
    // in portions.
    EXPECT_LT(delayError(signal, run(*fft, signal, signal.size()), 1023), 1e-5);

    Channel output(100, nullptr);
    // Room for 100 samples against 300 of input: the result is limited by the output.
    output.setSize(100);
    EXPECT_EQ(fft->process(holding(test::uniformNoise(300, 5)), output), 100);
    EXPECT_EQ(output.getLength(), 100);
}

TEST(FFT, ProcessingAllocatesNothing)
{
    auto fft = makeFFT(2048, 4, 4, FFTBase<float>::windowBeforeForward);
    Channel input = holding(test::uniformNoise(4096, 6));
    Channel output(4096, nullptr);
    // Counting starts once the FFT and both channels exist. There is no warm-up call, so even the
    // first process must manage without allocating.
    test::AllocationCounter counter;
    for (int i = 0; i < 4; ++i)
        fft->process(input, output);
    EXPECT_EQ(counter.getAllocations(), 0);
}

TEST(FFT, ScalesAndMemory)
{
    FFT<float> fft(nullptr, 1024);
    // The scales are 1 / sqrt(1024) and sqrt(1024), whose product is 1.
    EXPECT_DOUBLE_EQ(fft.getForwardScale(), 1.0 / 32.0);
    EXPECT_DOUBLE_EQ(fft.getInverseScale(), 32.0);
    float* memory = fft.allocate(10);
    ASSERT_NE(memory, nullptr);
    // The memory has to be aligned to 16 bytes, and it goes back through the same object's free.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % 16, 0u);
    fft.free(memory);
    Channel output(4, nullptr);
    EXPECT_EQ(fft.prepareOutput(output), 0);
}

TEST(SpectrumAnalyzer, OneFrameIsItsSpectrumAndMoreAreAveraged)
{
    // A cosine at the centre of bin 5 of the 4096-point frame; a full Hann-windowed frame shows it with
    // a magnitude of sqrt(4096) / 4 = 16 (the window's mean is 1/2, the transform scales by 1/sqrt(N)).
    std::vector<float> tone(2048 * 10);
    for (size_t t = 0; t < tone.size(); ++t)
        tone[t] = static_cast<float>(std::cos(2.0 * std::numbers::pi * 5.0 * double(t) / 4096.0));

    SpectrumAnalyzer analyzer;
    EXPECT_EQ(analyzer.getSize(), 4096);
    // The first frame comes after one hop (2048 samples), half of it the silence before the input.
    Channel first = holding({tone.begin(), tone.begin() + 2048});
    analyzer.processInPlace(first);
    std::vector<float> once;
    analyzer.getSpectrum(once);
    ASSERT_EQ(once.size(), 4096u);
    // The spectrum holds two floats per bin, so bin 5 is at index 10 with its magnitude, followed
    // by a 0. Half of this first frame is silence, which halves the 16 to 8.
    EXPECT_NEAR(once[10], 8.0f, 0.1f);
    EXPECT_EQ(once[11], 0.0f);

    // The phase of an odd bin turns by half a cycle every hop: its magnitude still averages to that of
    // one frame.
    Channel rest = holding({tone.begin() + 2048, tone.end()});
    const std::vector<float> unchanged = valid(rest);
    // Nine more hops, and by now each frame is filled with the tone. Averaging the complex values
    // instead of the magnitudes would leave about 16 / 9, since their sign alternates.
    EXPECT_EQ(analyzer.processInPlace(rest), 2048 * 9);
    EXPECT_EQ(valid(rest), unchanged);
    std::vector<float> average;
    analyzer.getSpectrum(average);
    EXPECT_NEAR(average[10], 16.0f, 0.05f);
    // Bin 40 is far from the tone, so next to nothing may leak into it.
    EXPECT_LT(average[2 * 40], 1e-4f);

    std::vector<float> after;
    // Reading the spectrum also resets the average: with no new frame since, it is all zeros but
    // keeps its full length.
    analyzer.getSpectrum(after);
    EXPECT_EQ(after, std::vector<float>(4096, 0.0f));
}

TEST(SpectrumAnalyzer, PassesAudioThrough)
{
    SpectrumAnalyzer analyzer;
    const std::vector<float> samples = {0.5f, -0.25f, 1.0f};
    Channel output(8, nullptr);
    // The audio comes out undelayed, without the FFT's latency, and the output takes the input's
    // length of 3 despite being made for 8.
    EXPECT_EQ(analyzer.process(holding(samples), output), 3);
    EXPECT_EQ(valid(output), samples);
    EXPECT_EQ(analyzer.prepareOutput(output), 0);
}

} // namespace

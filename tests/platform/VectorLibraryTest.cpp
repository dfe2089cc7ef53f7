/*
 * Compares the real FFT with a transform computed by definition in double precision, with known
 * spectra for eight points, and with the signal's own energy. Transform owns one set-up and turns
 * samples into a spectrum and back, checking each status on the way. A spectrum of N samples is N
 * + 2 floats: the bins 0 to N/2 as pairs of real and imaginary part. The last test covers rejected
 * arguments, status texts and aligned memory.
 */
#include "platform/VectorLibrary.h"

#include "tests/support/DirectDft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using namespace zevo::platform;

// A set-up of the transforms of 2^order points, freed at the end.
struct Transform
{
    explicit Transform(int32_t order, FFTScaling scaling = FFTScaling::bySqrtN)
        : status(createRealFFT(spec, order, scaling))
    {
    }
    // Runs for a failed set-up too, where spec is still null.
    ~Transform() { freeRealFFT(spec); }
    // A copy would free the same set-up a second time.
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    std::vector<float> forward(const std::vector<float>& samples)
    {
        // Filled with -1 so that a value the transform leaves unwritten shows up; for 8 samples it
        // has 10 floats, bin k at 2k and 2k + 1.
        std::vector<float> spectrum(samples.size() + 2, -1.0f);
        EXPECT_EQ(forwardRealFFT(samples.data(), spectrum.data(), spec), vectorOk);
        return spectrum;
    }
    std::vector<float> inverse(const std::vector<float>& spectrum)
    {
        std::vector<float> samples(spectrum.size() - 2, -1.0f);
        EXPECT_EQ(inverseRealFFT(spectrum.data(), samples.data(), spec), vectorOk);
        return samples;
    }

    // Must stay declared before status: members are initialised in this order, and
    // createRealFFT(), run to initialise status, stores the set-up here. The other way round, the
    // null would overwrite the pointer and the set-up would never be freed.
    RealFFT* spec = nullptr;
    VectorStatus status;
};

std::vector<float> tone(size_t n, double cycles, double phase)
{
    std::vector<float> x(n);
    for (size_t t = 0; t < n; ++t)
        x[t] = static_cast<float>(std::cos(2.0 * std::numbers::pi * cycles * double(t) / double(n) + phase));
    return x;
}

// Against the transform by definition in double, scaled by 1/sqrt(N) as ours: for inputs within
// [-1, 1] every bin is within 2e-5 (single precision loses about 1e-7 per stage of log2 N stages,
// on values of the order of 1), and so is every sample of the round trip.
constexpr double tolerance = 2e-5;

TEST(VectorLibrary, ForwardAgreesWithTheDirectTransformAndInverseUndoesIt)
{
    struct Case
    {
        std::string name;
        std::vector<float> x;
    };
    for (int32_t order : {1, 2, 3, 6, 10, 12})
    {
        const size_t n = size_t(1) << order;
        const Case cases[] = {
            {"noise", zevo::test::uniformNoise(n, static_cast<uint32_t>(order))},
            {"tone at bin 1", tone(n, 1.0, 0.0)},
            {"tone between bins", tone(n, n / 4.0 + 0.37, 0.5)},
            {"Nyquist", tone(n, n / 2.0, 0.0)},
        };
        // One set-up serves the four inputs, forward and back, so a transform that altered it
        // would spoil the later cases.
        Transform transform(order);
        ASSERT_EQ(transform.status, vectorOk);
        ASSERT_EQ(sizeOf(*transform.spec), static_cast<int32_t>(n));
        for (const Case& c : cases)
        {
            const std::vector<float> spectrum = transform.forward(c.x);
            const std::vector<double> reference = zevo::test::directDft(c.x, 1.0 / std::sqrt(double(n)));
            double worst = 0.0;
            for (size_t i = 0; i < spectrum.size(); ++i)
                worst = std::max(worst, std::abs(spectrum[i] - reference[i]));
            EXPECT_LT(worst, tolerance) << c.name << ", N = " << n;
            // The imaginary parts at DC and Nyquist must be exactly zero, not just within the
            // tolerance.
            EXPECT_EQ(spectrum[1], 0.0f);
            EXPECT_EQ(spectrum[n + 1], 0.0f);

            // Checks the reference itself by undoing it; kept to small N because the work by
            // definition grows with N squared.
            if (n <= 64)
            {
                const std::vector<double> direct =
                    zevo::test::directInverseDft(reference, 1.0 / std::sqrt(double(n)));
                for (size_t t = 0; t < n; ++t)
                    ASSERT_NEAR(direct[t], c.x[t], 1e-9) << "the reference's inverse, N = " << n;
            }
            const std::vector<float> back = transform.inverse(spectrum);
            for (size_t t = 0; t < n; ++t)
                ASSERT_NEAR(back[t], c.x[t], tolerance) << c.name << ", N = " << n << ", t = " << t;
        }
    }
}

TEST(VectorLibrary, KeepsTheEnergyOfTheSignal)
{
    // Parseval's identity with the unitary scaling: the bins between DC and Nyquist stand for two.
    for (int32_t order : {4, 9, 13})
    {
        const size_t n = size_t(1) << order;
        Transform transform(order);
        const std::vector<float> x = zevo::test::uniformNoise(n, 99);
        const std::vector<float> spectrum = transform.forward(x);
        double time = 0.0, frequency = 0.0;
        for (const float v : x)
            time += double(v) * v;
        // Both ends count once: for N = 16 the nine bins weigh 1 + 7 * 2 + 1 = 16.
        for (size_t k = 0; k <= n / 2; ++k)
        {
            const double power =
                double(spectrum[2 * k]) * spectrum[2 * k] + double(spectrum[2 * k + 1]) * spectrum[2 * k + 1];
            frequency += (k == 0 || k == n / 2) ? power : 2.0 * power;
        }
        EXPECT_NEAR(frequency / time, 1.0, 1e-5) << "N = " << n;
    }
}

TEST(VectorLibrary, SmallTransformsByValue)
{
    // N = 8: an impulse, a constant, a cosine and a sine at bin 1, and the alternating signal.
    const float r = 0.35355339f; // 1/sqrt(8)
    const float s = 1.4142136f;  // sqrt(8) / 2
    struct Case
    {
        std::vector<float> x;
        std::vector<float> spectrum;
    };
    // Each value is a sum over eight samples times r: the impulse gives r, the constant 8r = 2s at
    // DC, the cosine 4r = s at bin 1. The sine has the same size but falls on the negative
    // imaginary part, and the alternating signal puts 8r on bin 4, at index 8.
    const Case cases[] = {
        {{1, 0, 0, 0, 0, 0, 0, 0}, {r, 0, r, 0, r, 0, r, 0, r, 0}},
        {{1, 1, 1, 1, 1, 1, 1, 1}, {2 * s, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {tone(8, 1.0, 0.0), {0, 0, s, 0, 0, 0, 0, 0, 0, 0}},
        {tone(8, 1.0, -std::numbers::pi / 2), {0, 0, 0, -s, 0, 0, 0, 0, 0, 0}},
        {{1, -1, 1, -1, 1, -1, 1, -1}, {0, 0, 0, 0, 0, 0, 0, 0, 2 * s, 0}},
    };
    Transform transform(3);
    for (const Case& c : cases)
    {
        const std::vector<float> spectrum = transform.forward(c.x);
        for (size_t i = 0; i < spectrum.size(); ++i)
            EXPECT_NEAR(spectrum[i], c.spectrum[i], 1e-6) << i;
    }
}

TEST(VectorLibrary, UnscaledTransformsRoundTripToNTimes)
{
    Transform transform(4, FFTScaling::none);
    const std::vector<float> x = zevo::test::uniformNoise(16, 5);
    // Neither direction divides, so the round trip multiplies by N, here 16.
    const std::vector<float> back = transform.inverse(transform.forward(x));
    for (size_t t = 0; t < x.size(); ++t)
        EXPECT_NEAR(back[t], 16.0f * x[t], 1e-4);
}

TEST(VectorLibrary, StatusesAndTheirTexts)
{
    for (const int32_t order : {0, -3, maxFFTOrder + 1})
    {
        Transform transform(order);
        EXPECT_EQ(transform.status, vectorBadOrder) << order;
        EXPECT_EQ(transform.spec, nullptr);
    }
    float sample = 1.0f;
    EXPECT_EQ(forwardRealFFT(&sample, &sample, nullptr), vectorNullPointer);
    EXPECT_EQ(multiplyByConstant(2.0f, nullptr, 1), vectorNullPointer);
    EXPECT_EQ(multiplyByConstant(2.0f, &sample, -1), vectorBadLength);
    EXPECT_EQ(multiplyByConstant(2.0f, &sample, 1), vectorOk);
    EXPECT_EQ(sample, 2.0f);
    EXPECT_STREQ(vectorStatusText(vectorBadOrder), "no transform of that size");
    // An unknown code is named by its sign: negative for an error, positive for a warning.
    EXPECT_STREQ(vectorStatusText(-77), "unknown error");
    EXPECT_STREQ(vectorStatusText(5), "unknown warning");

    float* memory = allocateFloats(5);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % 64, 0u);
    freeFloats(memory);
    EXPECT_EQ(allocateFloats(0), nullptr);
}

} // namespace

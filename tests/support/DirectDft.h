#pragma once

// The discrete Fourier transform of real samples by its definition, in double: the reference the FFT is
// checked against, and the cost it is measured against. O(N^2). And the noise it is fed.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace zevo::test
{

// n samples uniform in [-1, 1], the same for the same seed.
inline std::vector<float> uniformNoise(size_t n, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x)
        v = value(generator);
    return x;
}

// N / 2 + 1 bins as (real, imaginary) pairs, DC to Nyquist, with e^(-i) and the given scale.
template <class Sample>
std::vector<double> directDft(const std::vector<Sample>& x, double scale = 1.0)
{
    const size_t n = x.size();
    std::vector<double> spectrum(n + 2, 0.0);
    for (size_t k = 0; k <= n / 2; ++k)
    {
        double re = 0.0, im = 0.0;
        for (size_t t = 0; t < n; ++t)
        {
            // The phase reduced modulo N first keeps it exact for large N.
            const double phase = 2.0 * std::numbers::pi * double((k * t) % n) / double(n);
            re += double(x[t]) * std::cos(phase);
            im -= double(x[t]) * std::sin(phase);
        }
        spectrum[2 * k] = re * scale;
        spectrum[2 * k + 1] = im * scale;
    }
    return spectrum;
}

// N real samples back from N / 2 + 1 bins as directDft gives them (the imaginary parts of DC and Nyquist
// are not used), with the given scale.
inline std::vector<double> directInverseDft(const std::vector<double>& spectrum, double scale = 1.0)
{
    const size_t n = spectrum.size() - 2;
    std::vector<double> x(n, 0.0);
    for (size_t t = 0; t < n; ++t)
    {
        double sum = spectrum[0] + ((t % 2) ? -spectrum[n] : spectrum[n]);
        for (size_t k = 1; k < n / 2; ++k)
        {
            const double phase = 2.0 * std::numbers::pi * double((k * t) % n) / double(n);
            sum += 2.0 * (spectrum[2 * k] * std::cos(phase) - spectrum[2 * k + 1] * std::sin(phase));
        }
        x[t] = sum * scale;
    }
    return x;
}

} // namespace zevo::test

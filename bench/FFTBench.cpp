// Forward and inverse real transforms of 256 to 8192 points: the platform's vector library (what the
// FFT classes call), KissFFT alone under it, and the transform by definition (O(N^2)), whose growth the
// fitted complexities show. Also the FFT effect on blocks of audio.

#include "platform/VectorLibrary.h"
#include "plugin/audio/FFT.h"
#include "tests/support/DirectDft.h"

#include <benchmark/benchmark.h>
#include <kiss_fftr.h>

#include <bit>
#include <vector>

namespace
{

void vectorLibrary(benchmark::State& state)
{
    const auto n = static_cast<int32_t>(state.range(0));
    zevo::platform::RealFFT* spec = nullptr;
    zevo::platform::createRealFFT(spec, std::countr_zero(static_cast<uint32_t>(n)),
                                  zevo::platform::FFTScaling::bySqrtN);
    std::vector<float> x = zevo::test::uniformNoise(size_t(n), 11), spectrum(size_t(n) + 2);
    for (auto _ : state)
    {
        zevo::platform::forwardRealFFT(x.data(), spectrum.data(), spec);
        zevo::platform::inverseRealFFT(spectrum.data(), x.data(), spec);
        benchmark::ClobberMemory();
    }
    zevo::platform::freeRealFFT(spec);
    state.SetComplexityN(n);
}
BENCHMARK(vectorLibrary)->RangeMultiplier(2)->Range(256, 8192)->Complexity(benchmark::oNLogN);

void kissFFTAlone(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    kiss_fftr_cfg forward = kiss_fftr_alloc(n, 0, nullptr, nullptr);
    kiss_fftr_cfg inverse = kiss_fftr_alloc(n, 1, nullptr, nullptr);
    std::vector<float> x = zevo::test::uniformNoise(size_t(n), 11);
    std::vector<kiss_fft_cpx> spectrum(size_t(n) / 2 + 1);
    for (auto _ : state)
    {
        kiss_fftr(forward, x.data(), spectrum.data());
        kiss_fftri(inverse, spectrum.data(), x.data());
        benchmark::ClobberMemory();
    }
    kiss_fftr_free(forward);
    kiss_fftr_free(inverse);
    state.SetComplexityN(n);
}
BENCHMARK(kissFFTAlone)->RangeMultiplier(2)->Range(256, 8192)->Complexity(benchmark::oNLogN);

void directTransform(benchmark::State& state)
{
    const auto n = size_t(state.range(0));
    const std::vector<float> x = zevo::test::uniformNoise(n, 11);
    for (auto _ : state)
    {
        const std::vector<double> spectrum = zevo::test::directDft(x);
        benchmark::DoNotOptimize(zevo::test::directInverseDft(spectrum, 1.0 / double(n)));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(directTransform)
    ->RangeMultiplier(2)
    ->Range(256, 8192)
    ->Complexity(benchmark::oNSquared)
    ->Unit(benchmark::kMillisecond);

// The effect on blocks of 512 samples: frames of N at an overlap of 4 with a Hann analysis window.
void fftEffect(benchmark::State& state)
{
    const auto n = static_cast<int32_t>(state.range(0));
    zevo::FFT<float> fft(nullptr, n);
    fft.setOverlap(4);
    fft.setWindowType(4);
    fft.setWindowFlags(zevo::FFTBase<float>::windowBeforeForward);
    fft.setSize(n);
    std::vector<float> samples = zevo::test::uniformNoise(512, 11);
    zevo::IOChannel<float> input(512, samples.data());
    input.setLength(512);
    zevo::IOChannel<float> output(512, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(fft.process(input, output));
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(fftEffect)->Arg(1024)->Arg(4096);

} // namespace

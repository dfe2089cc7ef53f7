// WAV reading and writing of a 60 s stereo 24-bit file at 48 kHz (17.3 MB of data), in MB/s of file,
// beside libsndfile reading the same file into floats.

#include "foundation/File.h"
#include "sampler/MemoryStreams.h"
#include "sampler/SampleWav.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace
{

constexpr int32_t rate = 48000;
constexpr int32_t channels = 2;
constexpr int32_t frames = 60 * rate;

// Built on the first call and shared by every later caller, so the encoding benchmarks work on the
// same audio that the read benchmarks decode. It is never deleted.
zevo::SampleWav& testSample()
{
    static zevo::SampleWav* sample = []
    {
        std::vector<float> values(static_cast<size_t>(frames * channels));
        // The fixed seed repeats the same noise in every run, which keeps results comparable.
        std::mt19937 random(3);
        std::uniform_real_distribution<float> noise(-0.1f, 0.1f);
        // i / 2 is the frame number, so both channels get the same sine phase: values 6 and 7 both
        // use frame 3. Only the noise differs between them. The sum stays within about 0.8, below
        // full scale.
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = 0.7f * std::sin(static_cast<float>(i / 2) * 0.0575f) + noise(random);
        zevo::SampleDescriptor descriptor;
        descriptor.layout = zevo::SampleDescriptor::layoutInterleaved;
        descriptor.channels = channels;
        descriptor.frames = frames;
        descriptor.bitDepth = 24;
        descriptor.sampleRate = rate;
        descriptor.data = values.data();
        auto* made = new zevo::SampleWav(zevo::Sample(nullptr, descriptor));
        made->setLoop(zevo::Sample::loopInRelease, rate, 50 * rate);
        // The bounds are 0 to 479,999 and 480,000 to 2,879,999: the second region starts one frame
        // after the first one's last and ends on the final frame.
        made->setRegions({zevo::SampleRegion(0, 10 * rate - 1), zevo::SampleRegion(10 * rate, frames - 1)});
        return made;
    }();
    return *sample;
}

const std::string& testFile()
{
    static const std::string path = []
    {
        // The process ID in the name keeps two runs at the same time from writing to one file.
        const std::string file = (std::filesystem::temp_directory_path() /
                                  ("zevo-wav-bench-" + std::to_string(getpid()) + ".wav"))
                                     .string();
        if (!testSample().save(zevo::File(file)).isSuccess())
            std::abort();
        std::atexit([] { std::filesystem::remove(testFile()); });
        return file;
    }();
    return path;
}

int64_t fileSize()
{
    // Taken from the disk, so the rate counts headers and other chunks as well as audio data.
    return static_cast<int64_t>(std::filesystem::file_size(testFile()));
}

void wavReadFile(benchmark::State& state)
{
    const zevo::File file(testFile());
    for (auto _ : state)
    {
        // A new object for each pass, so its construction and destruction are part of the measured
        // time.
        zevo::SampleWav sample(nullptr);
        if (!sample.load(file, true).isSuccess())
            state.SkipWithError("the file did not read");
        benchmark::DoNotOptimize(sample.getData());
    }
    state.SetBytesProcessed(state.iterations() * fileSize());
}

void wavReadMemory(benchmark::State& state)
{
    // Encoded once before the loop: only the decoding is timed, without the file access that
    // wavReadFile includes.
    const std::vector<uint8_t> bytes = testSample().toBytes();
    for (auto _ : state)
    {
        zevo::SampleWav sample(nullptr);
        zevo::MemoryInputStream in(bytes.data(), bytes.size());
        if (!sample.load(in, true).isSuccess())
            state.SkipWithError("the image did not read");
        benchmark::DoNotOptimize(sample.getData());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// The file into interleaved floats, as a host reads it.
void sndfileRead(benchmark::State& state)
{
    const std::string& path = testFile();
    // Allocated once and reused, so this benchmark does not time the allocation of its output
    // buffer.
    std::vector<float> values(static_cast<size_t>(frames * channels));
    for (auto _ : state)
    {
        // libsndfile wants the format field zero when it opens a file for reading, hence the
        // cleared struct in each pass.
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        // sf_readf_float counts frames, not floats: 2,880,000 frames fill the 5,760,000 values. A
        // short read counts as a failure.
        if (file == nullptr || sf_readf_float(file, values.data(), frames) != frames)
            state.SkipWithError("libsndfile did not read the file");
        sf_close(file);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetBytesProcessed(state.iterations() * fileSize());
}

void wavEncode(benchmark::State& state)
{
    zevo::SampleWav& sample = testSample();
    int64_t size = 0;
    for (auto _ : state)
    {
        const std::vector<uint8_t> bytes = sample.toBytes();
        size = static_cast<int64_t>(bytes.size());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// Written whole beside the target, flushed to the disk and renamed over it.
void wavSaveFile(benchmark::State& state)
{
    zevo::SampleWav& sample = testSample();
    // A name of its own, so saving does not replace the file the read benchmarks use.
    const zevo::File file(testFile() + ".out.wav");
    for (auto _ : state)
        if (!sample.save(file).isSuccess())
            state.SkipWithError("the file was not written");
    // The size has to be read before the file is removed below.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(file.path())));
    std::filesystem::remove(file.path());
}

} // namespace

// Google Benchmark may call a function several times to settle its iteration count; the statics in
// testSample and testFile keep those calls from repeating the setup.
BENCHMARK(wavReadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(wavReadMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(sndfileRead)->Unit(benchmark::kMillisecond);
BENCHMARK(wavEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(wavSaveFile)->Unit(benchmark::kMillisecond);

// PNG decoding: Bitmap::loadFile (libpng row by row, every layout converted and premultiplied) against
// libpng's own simplified read of the same files into blue, green, red, alpha. In megapixels a second.

#include "editor/Bitmap.h"
#include "foundation/File.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// One pixel layout to test: name goes into the file name and the benchmark label, format is a
// libpng PNG_FORMAT value, and the picture is a square of side pixels.
struct Sample
{
    const char* name;
    uint32_t format;
    int32_t side;
};

// The benchmark argument indexes this table and the paths in file() alike, so the DenseRange
// bounds at the end must follow its length.
const Sample samples[] = {
    {"rgba", PNG_FORMAT_RGBA, 1024},
    {"rgb", PNG_FORMAT_RGB, 1024},
    {"greyalpha", PNG_FORMAT_GA, 1024},
};

// A skin-like picture: smooth gradients with soft-edged shapes, so it compresses as skins do.
std::string write(const Sample& sample)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("zevo-bench-" + std::string(sample.name) + ".png"))
                                 .string();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(sample.side);
    image.height = uint32_t(sample.side);
    image.format = sample.format;
    // 4, 3 and 2 for the three samples; pixels are packed with no padding between rows.
    const size_t channels = PNG_IMAGE_PIXEL_CHANNELS(sample.format);
    std::vector<uint8_t> pixels(size_t(sample.side) * size_t(sample.side) * channels);
    for (int32_t y = 0; y < sample.side; ++y)
        for (int32_t x = 0; x < sample.side; ++x)
        {
            // Each cell of 128 by 128 holds a disc of radius 60 with an edge one pixel wide: at
            // distance 59 or less alpha is 255, at 59.5 it is 127, from 60 on it is 0.
            const double d = std::hypot(x % 128 - 64.0, y % 128 - 64.0);
            const auto alpha = uint8_t(std::clamp(60.0 - d, 0.0, 1.0) * 255);
            uint8_t* p = &pixels[(size_t(y) * size_t(sample.side) + size_t(x)) * channels];
            const uint8_t values[4] = {uint8_t(x / 4), uint8_t(y / 4), uint8_t((x + y) / 8), alpha};
            // In grey-alpha the second channel is alpha, so it takes values[3] instead of the
            // green gradient. With three channels the alpha is left out.
            for (size_t c = 0; c < channels; ++c)
                p[c] = channels == 2 && c == 1 ? values[3] : values[c];
        }
    png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr);
    return path;
}

const std::string& file(size_t index)
{
    // The files are written once, on the first call. Both benchmarks call file() before their
    // loops, which keeps the writing out of the timing.
    static const std::vector<std::string> paths = []
    {
        std::vector<std::string> made;
        for (const Sample& sample : samples)
            made.push_back(write(sample));
        return made;
    }();
    return paths[index];
}

void setRate(benchmark::State& state, int32_t side)
{
    // Megapixels of one iteration, 1.048576 for a side of 1024; the flag multiplies them by the
    // iterations and divides by the time.
    state.counters["MP/s"] = benchmark::Counter(double(side) * side / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void loadFile(benchmark::State& state)
{
    const auto index = size_t(state.range(0));
    const zevo::File png(file(index));
    for (auto _ : state)
    {
        zevo::Bitmap bitmap;
        benchmark::DoNotOptimize(bitmap.loadFile(png).isSuccess());
    }
    state.SetLabel(samples[index].name);
    setRate(state, samples[index].side);
}

void libpngSimplifiedRead(benchmark::State& state)
{
    const auto index = size_t(state.range(0));
    const std::string& path = file(index);
    // Four bytes a pixel whatever the layout of the file, since the read below always asks for
    // BGRA.
    std::vector<uint8_t> pixels(size_t(samples[index].side) * size_t(samples[index].side) * 4);
    for (auto _ : state)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_file(&image, path.c_str());
        // This has to stand between the two calls: the first fills in the format found in the
        // file, and the second converts to the one set here.
        image.format = PNG_FORMAT_BGRA;
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetLabel(samples[index].name);
    setRate(state, samples[index].side);
}

} // namespace

BENCHMARK(loadFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(libpngSimplifiedRead)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

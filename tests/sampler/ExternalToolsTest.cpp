// WAV files of other programs read here, and ours read by them: SoX and Python's wave module, run at
// test time (scripts/install-deps installs both; without them these tests are skipped).

#include "sampler/SampleWav.h"

#include "foundation/File.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program. It is handed to the child so that it runs with
// this process's environment.
extern char** environ;

namespace
{

using namespace zevo;

// Runs the program (found on PATH) with the arguments, its output into stdoutPath when one is given;
// the exit status, or -1 when it cannot run.
int run(const std::vector<std::string>& arguments, const std::string& stdoutPath = "")
{
    // The pointers lead into the strings of arguments, which outlive the call. The cast is needed
    // because posix_spawnp takes pointers to non-const char, and the list must end with a null
    // pointer.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These redirections happen in the child alone, so the test's own output is untouched. O_TRUNC
    // matters because the tests write to the same output path again and again: a shorter result
    // must not keep the tail of a longer one.
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.empty() ? "/dev/null" : stdoutPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // The result is an error number, not -1 with errno. When it is not 0 there is no child to wait
    // for.
    const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    int status = 0;
    // A child ended by a signal has no exit status and counts as one that could not run.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Some systems report a missing program as a failed start (-1), others as exit status 127. Neither
// is 0, so both mean not installed.
bool installed(const std::string& program)
{
    return run({program, "--version"}) == 0;
}

// A file that cannot be opened gives an empty vector, which then fails the caller's comparison
// with the expected values.
std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before
// another program is started on it.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Value codes of the given width, the same sequence the Python script makes.
std::vector<uint8_t> codes(uint32_t width, size_t count)
{
    std::vector<uint8_t> bytes;
    for (uint64_t i = 0; i < count; ++i)
    {
        // The product is formed in 64 bits and does not wrap at the counts used here, so it agrees
        // with Python's unbounded integers, and the mask does what % does there. For width 1, i =
        // 0 gives 12345 = 0x3039, cut to 0x39, and i = 1 gives 0xEA. Bytes are stored lowest
        // first.
        const uint64_t code = (i * 2654435761u + 12345) & ((uint64_t{1} << (8 * width)) - 1);
        for (uint32_t b = 0; b < width; ++b)
            bytes.push_back(static_cast<uint8_t>(code >> (8 * b)));
    }
    return bytes;
}

// The framework's value of one integer code of that width.
float valueOf(const uint8_t* p, uint32_t width)
{
    // Puts the code at the top of a 32-bit word, so one scale of 2^-31 serves each width. With
    // width 2 the bytes land at bits 16 and 24: 0x4000 becomes 0x40000000, which is 0.5.
    uint32_t word = 0;
    for (uint32_t b = 0; b < width; ++b)
        word |= uint32_t{p[b]} << (8 * (4 - width + b));
    // 8-bit WAV codes are unsigned with the middle at 0x80: that becomes 0x80000000, scaled to
    // 1.0, less 1.0 is 0. The wider codes are signed and need no offset.
    if (width == 1)
        return static_cast<float>(word) * 0x1p-31f - 1.0f;
    return static_cast<float>(static_cast<int32_t>(word)) * 0x1p-31f;
}

// What the reader makes of interleaved frames: each frame's mean, channel by channel.
std::vector<float> monoOf(const std::vector<float>& values, int32_t channels)
{
    // The tests compare these floats for exact equality, so the order of rounding counts: each
    // channel is divided before it is added, not the sum afterwards. Values left over at the end
    // that do not fill a frame are dropped.
    std::vector<float> mono;
    for (size_t k = 0; k + static_cast<size_t>(channels) <= values.size(); k += static_cast<size_t>(channels))
    {
        if (channels == 1)
        {
            mono.push_back(values[k]);
            continue;
        }
        float sum = 0.0f;
        for (int32_t c = 0; c < channels; ++c)
            sum += values[k + static_cast<size_t>(c)] / static_cast<float>(channels);
        mono.push_back(sum);
    }
    return mono;
}

// Trailing bytes too few for a whole code are ignored.
std::vector<float> integerValues(const std::vector<uint8_t>& bytes, uint32_t width)
{
    std::vector<float> values;
    for (size_t i = 0; i + width <= bytes.size(); i += width)
        values.push_back(valueOf(bytes.data() + i, width));
    return values;
}

// On a refused file the result is empty, bitDepth keeps the caller's value and refusal holds the
// reason, which the callers print with the failed comparison. The frame count alone gives the
// number of floats, as a loaded file has its channels folded into one.
std::vector<float> readBack(const std::string& path, int32_t& bitDepth, std::string& refusal)
{
    const SharedObjectPtr<SampleWav> sample(new SampleWav(nullptr));
    if (!sample->load(File(path), true).isSuccess())
    {
        refusal = sample->getRefusal();
        return {};
    }
    bitDepth = sample->getBitDepth();
    return std::vector<float>(sample->getData(), sample->getData() + sample->getFrameCount());
}

// Odd on purpose of coverage: mono data of 1 or 3 bytes per value then has an odd length, 1001 or
// 3003 bytes, which RIFF follows with a pad byte. The Python script below repeats this number and
// must change with it.
constexpr size_t frames = 1001;

TEST(ExternalTools, FilesWrittenByPythonsWaveModule)
{
    if (!installed("python3"))
        GTEST_SKIP() << "python3 is not installed; scripts/install-deps installs it";
    test::TestFolder folder;
    // One run of the script writes a file for each pairing of width and channel count. Its formula
    // must stay the same as the one in codes, since the expected values are computed here and not
    // taken from the script.
    std::ofstream(folder.str() + "/write.py") << R"(import sys, wave
out = sys.argv[1]
for width in (1, 2, 3, 4):
    for channels in (1, 2, 6):
        data = bytearray()
        for i in range(1001 * channels):
            data += ((i * 2654435761 + 12345) % (1 << (8 * width))).to_bytes(width, 'little')
        w = wave.open('%s/py-%d-%d.wav' % (out, width, channels), 'wb')
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(22050)
        w.writeframes(bytes(data))
        w.close()
)";
    ASSERT_EQ(run({"python3", folder.str() + "/write.py", folder.str()}), 0);
    for (const uint32_t width : {1u, 2u, 3u, 4u})
        for (const int32_t channels : {1, 2, 6})
        {
            const std::string name = "py-" + std::to_string(width) + "-" + std::to_string(channels) + ".wav";
            int32_t bitDepth = 0;
            std::string refusal;
            const std::vector<float> values = readBack(folder.str() + "/" + name, bitDepth, refusal);
            // No tolerance: each integer code has one exact expected float, so a wrong scale,
            // offset or byte order fails at once.
            EXPECT_EQ(values, monoOf(integerValues(codes(width, frames * static_cast<size_t>(channels)), width), channels))
                << name << " " << refusal;
            EXPECT_EQ(bitDepth, static_cast<int32_t>(width * 8)) << name;
        }
}

TEST(ExternalTools, FilesWrittenBySox)
{
    if (!installed("sox"))
        GTEST_SKIP() << "sox is not installed; scripts/install-deps installs it";
    test::TestFolder folder;
    struct Case
    {
        const char* encoding;
        uint32_t width;
    };
    // The width is in bytes. Each encoding runs with three channel counts, and each of those once
    // to a named file and once through standard output.
    for (const Case& c : {Case{"unsigned-integer", 1}, Case{"signed-integer", 2}, Case{"signed-integer", 3},
                          Case{"signed-integer", 4}, Case{"floating-point", 4}, Case{"floating-point", 8}})
        for (const int32_t channels : {1, 2, 6})
            for (const bool toPipe : {false, true})
            {
                const std::string what = std::string(c.encoding) + " " + std::to_string(c.width * 8) + " bits, " +
                                         std::to_string(channels) + " channels" + (toPipe ? ", to a pipe" : "");
                const size_t count = frames * static_cast<size_t>(channels);
                std::vector<uint8_t> raw;
                std::vector<float> values;
                if (std::string(c.encoding) == "floating-point")
                {
                    // Values on a 16-bit grid, which SoX's 32-bit integers carry exactly.
                    const std::vector<uint8_t> grid = codes(2, count);
                    for (const float value : integerValues(grid, 2))
                    {
                        values.push_back(value);
                        // The file needs the bit pattern of the value, not its number. Going from
                        // float to double is exact, so both widths stand for the same expected
                        // value.
                        const uint64_t bits = c.width == 4 ? std::bit_cast<uint32_t>(value)
                                                           : std::bit_cast<uint64_t>(static_cast<double>(value));
                        for (uint32_t b = 0; b < c.width; ++b)
                            raw.push_back(static_cast<uint8_t>(bits >> (8 * b)));
                    }
                }
                else
                {
                    // Here the raw bytes come first and the expected values are worked out from
                    // them; for floating point it is the other way round.
                    raw = codes(c.width, count);
                    values = integerValues(raw, c.width);
                }
                const std::string input = folder.str() + "/in.raw", output = folder.str() + "/sox.wav";
                writeFile(input, raw);
                // Raw data has no header, so rate, encoding, width and channels must be named.
                // They come before the input file because SoX applies options to the file that
                // follows them. The output is given only its type and takes the rest from the
                // input.
                const std::vector<std::string> format = {"-r", "8000", "-e", c.encoding, "-b", std::to_string(c.width * 8),
                                                         "-c", std::to_string(channels)};
                // -D turns off dither, whose noise would break the exact comparison.
                std::vector<std::string> command = {"sox", "-D", "-t", "raw"};
                command.insert(command.end(), format.begin(), format.end());
                command.push_back(input);
                command.insert(command.end(), {"-t", "wav", toPipe ? "-" : output});
                // With "-" SoX writes to standard output, which run sends into the same output
                // path, so readBack finds the result there either way.
                ASSERT_EQ(run(command, toPipe ? output : ""), 0) << what;

                int32_t bitDepth = 0;
                std::string refusal;
                EXPECT_EQ(readBack(output, bitDepth, refusal), monoOf(values, channels)) << what << " " << refusal;
                EXPECT_EQ(bitDepth, static_cast<int32_t>(c.width * 8)) << what;
            }
}

// Our files as other programs read them: every channel's values, frame by frame.
TEST(ExternalTools, OurFilesReadByThem)
{
    // One of the two programs is enough to run the test; each does its own part of the checks
    // below.
    const bool haveSox = installed("sox"), havePython = installed("python3");
    if (!haveSox && !havePython)
        GTEST_SKIP() << "neither sox nor python3 is installed; scripts/install-deps installs them";
    test::TestFolder folder;
    std::ofstream(folder.str() + "/read.py") << R"(import sys, wave
w = wave.open(sys.argv[1], 'rb')
open(sys.argv[2], 'wb').write(w.readframes(w.getnframes()))
print(w.getnchannels(), w.getsampwidth(), w.getframerate())
)";
    for (const int32_t bitDepth : {8, 16, 24, 32})
        for (const int32_t channels : {1, 2, 6})
        {
            const std::string what = std::to_string(bitDepth) + " bits, " + std::to_string(channels) + " channels";
            const uint32_t width = static_cast<uint32_t>(bitDepth / 8);
            const size_t count = frames * static_cast<size_t>(channels);
            // The values start as codes of the file's own width, so saving has nothing to round.
            // For 32 bits they come from 16-bit codes instead: a float has 24 significant bits and
            // could not hold arbitrary 32-bit codes exactly.
            std::vector<float> values = integerValues(codes(bitDepth == 32 ? 2 : width, count), bitDepth == 32 ? 2 : width);
            SampleDescriptor descriptor;
            descriptor.layout = SampleDescriptor::layoutInterleaved;
            descriptor.channels = channels;
            descriptor.frames = static_cast<int32_t>(frames);
            descriptor.bitDepth = bitDepth;
            descriptor.sampleRate = 22050;
            descriptor.data = values.data();
            SampleWav sample(Sample(nullptr, descriptor));
            // The sample carries a loop and regions too, so the other programs must find the right
            // frames in a file saved from more than plain audio. The positions lie within its
            // frames 0 to 1000.
            sample.setLoop(Sample::loopInRelease, 100, 900);
            sample.setRegions({SampleRegion(0, 499), SampleRegion(500, 999)});
            const std::string ours = folder.str() + "/ours.wav";
            ASSERT_TRUE(sample.save(File(ours)).isSuccess()) << what;

            if (havePython && bitDepth != 32)
            {
                const std::string frameBytes = folder.str() + "/frames.raw";
                ASSERT_EQ(run({"python3", folder.str() + "/read.py", ours, frameBytes}), 0) << what;
                // Python hands back the codes at the file's own width, 8-bit ones unsigned, which
                // is the form valueOf expects.
                EXPECT_EQ(integerValues(readFile(frameBytes), width), values) << what << ", read by Python";
            }
            if (haveSox)
            {
                const std::string converted = folder.str() + "/sox.raw";
                // SoX widens each depth to signed 32 bits, so one width reads them all back. An
                // 8-bit 0xC0, for example, comes out as 0x40000000, and both stand for 0.5. -D
                // again keeps dither out.
                ASSERT_EQ(run({"sox", "-D", ours, "-t", "raw", "-e", "signed-integer", "-b", "32", converted}), 0)
                    << what;
                EXPECT_EQ(integerValues(readFile(converted), 4), values) << what << ", read by SoX";
            }
        }
}

} // namespace

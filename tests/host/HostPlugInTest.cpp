// The host program with the plug-in file of the build, as a user runs them.

#include "tests/host/HostRun.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace
{

using namespace zevo::test;

// A plain, case-sensitive search. An empty part is found in any text, so callers must pass a real
// phrase.
bool mentions(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Gives 0 for data without channels, which is what readSoundFile returns for a file it cannot
// read. An upper bound on the peak therefore proves nothing alone and needs a lower one beside it.
float peakOf(const SoundFileData& data)
{
    float peak = 0.0f;
    for (const auto& channel : data.channels)
        for (float sample : channel)
            peak = std::max(peak, std::fabs(sample));
    return peak;
}

// A failed open ends only this helper, since ASSERT returns from the function it stands in. The
// test is marked failed but carries on with its next line.
void writeSound(const std::string& path, int format, int channels, int frames, int rate = 44100)
{
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // Samples are interleaved. The integer division by channels gives every channel of a frame the
    // same value: with 6 channels, samples 0 to 5 are frame 0 and sample 6 starts frame 1. The
    // 0.99 keeps the sine below full scale for the integer formats.
    std::vector<float> samples(size_t(frames * channels));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(0.99 * std::sin(0.01 * double(i / size_t(channels))));
    // This call counts frames, not samples, so it consumes frames × channels values from the
    // buffer.
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
}

// A folder with the test signal, and the plug-in's own folders (log, user preferences) inside it.
class HostPlugInTest : public ::testing::Test
{
protected:
    // Runs anew for each test, so each one starts with its own signal.wav. The environment has to
    // be filled before run() is called, because run() hands it on. EXPECT is used because ASSERT
    // does not compile in a constructor.
    HostPlugInTest()
    {
        environment_ = {"HOME=" + folder_.str(), "XDG_STATE_HOME=" + folder_.str() + "/state",
                        "XDG_CONFIG_HOME=" + folder_.str() + "/config"};
        const HostRun made = run({"--test-signal", "signal.wav", "--seconds", "1.5"});
        EXPECT_EQ(made.status, 0) << made.err;
    }

    // All runs of one test share the folder and its environment, so a file written by one run can
    // be named without a path in the next.
    HostRun run(const std::vector<std::string>& arguments) { return runHostProgram(arguments, folder_.str(), environment_); }
    std::string file(const std::string& name) const { return folder_.str() + "/" + name; }
    // For runs that fail on a file or on what the plug-in refuses: status 1, not the 2 of a bad
    // command line. Counting newlines also catches a message that lacks its line end.
    void expectError(const HostRun& result, const std::string& part)
    {
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_TRUE(mentions(result.err, part)) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }

    TestFolder folder_;
    std::vector<std::string> environment_;
};

TEST_F(HostPlugInTest, OfflineAndRealTimeRendersAgreeAndKeepToTheCeiling)
{
    const HostRun offline = run({"--preset", "Clean Ceiling", "signal.wav", "offline.wav"});
    ASSERT_EQ(offline.status, 0) << offline.err;
    for (const char* figure : {"latency: ", " samples (", " ms)", "input peak: ", "output peak: ",
                               "largest gain reduction: ", "x real time", "wrote offline.wav (WAV, 24-bit integer)"})
        EXPECT_TRUE(mentions(offline.out, figure)) << figure << "\n" << offline.out;
    // Blocks of 256 frames, where the offline run keeps the host's own setting, so the comparison
    // below covers both the mode and the block size.
    const HostRun realTime = run({"--preset", "Clean Ceiling", "--realtime", "--block", "256", "signal.wav", "realtime.wav"});
    ASSERT_EQ(realTime.status, 0) << realTime.err;
    EXPECT_TRUE(mentions(realTime.out, "real-time"));

    const SoundFileData input = readSoundFile(file("signal.wav"));
    const SoundFileData first = readSoundFile(file("offline.wav"));
    const SoundFileData second = readSoundFile(file("realtime.wav"));
    // Stops here if the output did not read, since the lines below index channel 0.
    ASSERT_EQ(first.channels.size(), 2u);
    EXPECT_EQ(first.rate, 48000);
    EXPECT_EQ(first.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    // Equal lengths show that removing the latency neither shortens the output nor leaves a tail.
    EXPECT_EQ(first.channels[0].size(), input.channels[0].size());
    // The latency is out of both, and the block partition makes no difference.
    EXPECT_EQ(first.channels, second.channels);
    // The preset's ceiling is -0.3 dBFS; the limiter keeps within a quarter of a decibel of it,
    // and works for it.
    EXPECT_LE(peakOf(first), std::pow(10.0f, (-0.3f + 0.25f) / 20));
    // A reduction printed as 0.00 dB would mean the signal never reached the limiter's threshold,
    // and the ceiling check would then pass without any limiting.
    EXPECT_FALSE(mentions(offline.out, "largest gain reduction: 0.00 dB")) << offline.out;
    // The ceiling bound is 10^(-0.05 / 20), about 0.994, which silence would meet too. The floor
    // of 0.5, about -6 dBFS, rules that out.
    EXPECT_GT(peakOf(first), 0.5f);
}

TEST_F(HostPlugInTest, ParametersByNameInTheirOwnUnit)
{
    // Uses both spellings of an option. In --set=Drive=25 only the first equals sign ends the
    // option's name; the second belongs to NAME=VALUE.
    const HostRun set = run({"--set", "Threshold=-6", "--set=Drive=25", "--list-parameters", "signal.wav", "out.wav"});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_TRUE(mentions(set.out, "Threshold = -6.0")) << set.out;
    EXPECT_TRUE(mentions(set.out, "Drive = 25")) << set.out;
    EXPECT_TRUE(mentions(set.out, "parameters:"));
    EXPECT_TRUE(mentions(set.out, "Look Ahead")) << set.out;

    // The three --set errors come from separate checks: the name, then whether the text is a
    // number, then the parameter's range.
    expectError(run({"--set", "Loudness=3", "signal.wav", "out.wav"}), "unknown parameter 'Loudness'");
    expectError(run({"--set", "Threshold=loud", "signal.wav", "out.wav"}), "'loud' is not a value");
    expectError(run({"--set", "Threshold=-100", "signal.wav", "out.wav"}), "-100 is out of range");
    // The start value 0 is accepted elsewhere in this test, so it is the end value -400 that must
    // be refused.
    expectError(run({"--automate", "Threshold=0:-400", "signal.wav", "out.wav"}), "out of range");
    EXPECT_EQ(run({"--automate", "Threshold=0:-12", "--realtime", "signal.wav", "moved.wav"}).status, 0);
}

TEST_F(HostPlugInTest, FactoryPresetsByName)
{
    // Listing needs no audio file on the command line.
    const HostRun listed = run({"--list-presets"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_TRUE(mentions(listed.out, "  Loud Master\n")) << listed.out;
    // The name is given in lower case, and the output must show the preset's own spelling, so the
    // match ignores case.
    const HostRun preset = run({"--preset", "loud master", "signal.wav", "loud.wav"});
    ASSERT_EQ(preset.status, 0) << preset.err;
    EXPECT_TRUE(mentions(preset.out, "preset: Loud Master")) << preset.out;
    expectError(run({"--preset", "Quietest", "signal.wav", "out.wav"}), "unknown preset 'Quietest'");
}

TEST_F(HostPlugInTest, TheStateGoesToAFileAndComesBack)
{
    ASSERT_EQ(run({"--set", "Threshold=-9", "--save-state", "limiter.state", "signal.wav", "out.wav"}).status, 0);
    // No output file is named here. Together with --list-parameters that is accepted, while an
    // input file alone is a command line error.
    const HostRun restored = run({"--load-state", "limiter.state", "--list-parameters", "signal.wav"});
    ASSERT_EQ(restored.status, 0) << restored.err;
    const size_t at = restored.out.find("Threshold");
    // Has to stop the test, because substr throws when given npos.
    ASSERT_NE(at, std::string::npos);
    // The 40 characters from the name on keep the search near Threshold's own entry, so a -9.0
    // further down the list does not count. The spaces around the figure exclude longer numbers
    // such as -9.05.
    EXPECT_TRUE(mentions(restored.out.substr(at, 40), " -9.0 ")) << restored.out;

    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // host opens it.
    std::ofstream(file("broken.state")) << "not a state";
    expectError(run({"--load-state", "broken.state", "signal.wav", "out.wav"}), "did not take this state");
}

TEST_F(HostPlugInTest, ChannelsAndFormats)
{
    writeSound(file("six.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, 1000);
    expectError(run({"six.wav", "out.wav"}), "6 channels cannot go through Vantrel Limiter");

    writeSound(file("mono.aiff"), SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 20000);
    // Without --bits the output keeps the input's 16 bits, and the file name's extension picks the
    // container: AIFF here, FLAC below.
    ASSERT_EQ(run({"mono.aiff", "mono-out.aiff"}).status, 0);
    const SoundFileData mono = readSoundFile(file("mono-out.aiff"));
    EXPECT_EQ(mono.channels.size(), 1u);
    EXPECT_EQ(mono.format, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
    EXPECT_EQ(mono.channels[0].size(), 20000u);
    ASSERT_EQ(run({"--mono-to-stereo", "--realtime", "mono.aiff", "wide.flac"}).status, 0);
    const SoundFileData wide = readSoundFile(file("wide.flac"));
    EXPECT_EQ(wide.channels.size(), 2u);
    EXPECT_EQ(wide.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);

    writeSound(file("float.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 5000, 96000);
    // The number 32 asks for 32-bit integers even from a float input; the float format has its own
    // word, "float". The 96000 rate must pass through unchanged.
    ASSERT_EQ(run({"--bits", "32", "float.wav", "int.wav"}).status, 0);
    EXPECT_EQ(readSoundFile(file("int.wav")).format, SF_FORMAT_WAV | SF_FORMAT_PCM_32);
    EXPECT_EQ(readSoundFile(file("int.wav")).rate, 96000);
}

TEST_F(HostPlugInTest, TheEffectTypes)
{
    const HostRun listed = run({"--list-types"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    // Matches the version and the number of types literally, so a change to either has to be made
    // here as well.
    EXPECT_TRUE(mentions(listed.out, "Vantrel Limiter 1.0.0.0 by Kelto ('Kelt'), 6 effect types")) << listed.out;
    EXPECT_TRUE(mentions(listed.out, "Vantrel Limiter (mono/stereo)")) << listed.out;
}

} // namespace

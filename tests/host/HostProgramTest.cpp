/*
 * Runs the host as a child process, each test in a folder of its own, and judges it by exit
 * status, printed text and the files it leaves. Command lines the host cannot use must end with
 * status 2, and files or plug-ins it cannot use with status 1, both with a single line on standard
 * error. The generated test signal is read back and measured, then made a second time to show that
 * it is repeatable.
 */
#include "tests/host/HostRun.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>

namespace
{

using namespace zevo::test;

bool mentions(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// One line on standard error and the status, whatever else.
void expectOneLine(const HostRun& run, int status, const std::string& part)
{
    // These are EXPECTs, so one failing case does not hide those after it. A host that could not
    // be started has status -1 and fails here too.
    EXPECT_EQ(run.status, status) << run.err;
    EXPECT_TRUE(mentions(run.err, part)) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

TEST(HostProgram, TheTestSignalIsAStereoDrumLoopJustBelowFullScale)
{
    TestFolder folder;
    const HostRun run = runHostProgram({"--test-signal", "signal.wav", "--seconds", "2"}, folder.str());
    ASSERT_EQ(run.status, 0) << run.err;
    const SoundFileData signal = readSoundFile(folder.str() + "/signal.wav");
    ASSERT_EQ(signal.channels.size(), 2u);
    EXPECT_EQ(signal.rate, 48000);
    EXPECT_EQ(signal.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    // 2 seconds at 48000 frames a second.
    ASSERT_EQ(signal.channels[0].size(), 96000u);
    float peak = 0.0f;
    double energy = 0.0;
    for (const auto& channel : signal.channels)
        for (float sample : channel)
        {
            peak = std::max(peak, std::fabs(sample));
            // The sum runs over both channels, so the mean below divides by 2 × 96000 = 192000
            // samples.
            energy += double(sample) * sample;
        }
    EXPECT_GT(peak, 0.95f);
    EXPECT_LT(peak, 1.0f);
    // Loud throughout: the tone is never silent between the hits.
    EXPECT_GT(std::sqrt(energy / 192000.0), 0.05);
    // Identical channels would be a mono signal stored twice.
    EXPECT_NE(signal.channels[0], signal.channels[1]);

    // The same every time.
    ASSERT_EQ(runHostProgram({"--test-signal=again.wav", "--seconds=2"}, folder.str()).status, 0);
    // The second run writes its options with equals signs and the first with spaces, so equal
    // samples also show that both spellings are read alike.
    EXPECT_EQ(readSoundFile(folder.str() + "/again.wav").channels, signal.channels);
}

TEST(HostProgram, BadCommandLinesAndFilesGetOneLineAndAStatus)
{
    TestFolder folder;
    std::ofstream(folder.str() + "/text.wav") << "not audio at all";
    // A good input for the cases below, so that each command line has just the one fault it is
    // meant to show.
    ASSERT_EQ(runHostProgram({"--test-signal", "signal.wav", "--seconds", "0.5"}, folder.str()).status, 0);
    {
        // A valid file that libsndfile can read, but in a sample format the host refuses. It must
        // get a message of its own, unlike text.wav, which is no audio at all.
        SF_INFO info = {};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
        SNDFILE* file = sf_open((folder.str() + "/byte.wav").c_str(), SFM_WRITE, &info);
        const float samples[4] = {0.0f, 0.5f, -0.5f, 0.0f};
        sf_writef_float(file, samples, 4);
        // Closing completes the file, which has to happen before the host opens it.
        sf_close(file);
    }

    // From here to the FROM:TO case the command line itself is wrong, which gives status 2.
    expectOneLine(runHostProgram({}, folder.str()), 2, "no input file");
    expectOneLine(runHostProgram({"--frob"}, folder.str()), 2, "unknown option --frob");
    expectOneLine(runHostProgram({"signal.wav"}, folder.str()), 2, "no output file");
    expectOneLine(runHostProgram({"--block", "0", "signal.wav", "out.wav"}, folder.str()), 2, "--block");
    expectOneLine(runHostProgram({"--bits", "12", "signal.wav", "out.wav"}, folder.str()), 2, "--bits");
    expectOneLine(runHostProgram({"--set", "Threshold", "signal.wav", "out.wav"}, folder.str()), 2, "NAME=VALUE");
    expectOneLine(runHostProgram({"--automate", "Threshold=-6", "signal.wav", "out.wav"}, folder.str()), 2,
                  "FROM:TO");
    // From here on the command line is well formed and what it names cannot be used, which gives
    // status 1.
    expectOneLine(runHostProgram({"missing.wav", "out.wav"}, folder.str()), 1, "missing.wav: No such file");
    expectOneLine(runHostProgram({".", "out.wav"}, folder.str()), 1, "not a regular file");
    expectOneLine(runHostProgram({"text.wav", "out.wav"}, folder.str()), 1, "text.wav: not a readable audio file");
    expectOneLine(runHostProgram({"byte.wav", "out.wav"}, folder.str()), 1, "8-bit integer");
    expectOneLine(runHostProgram({"signal.wav", "out.mp3"}, folder.str()), 1, "out.mp3: unsupported file type");
    expectOneLine(runHostProgram({"--bits", "float", "signal.wav", "out.flac"}, folder.str()), 1,
                  "FLAC holds 16 or 24-bit");
    expectOneLine(runHostProgram({"--load-state", "nothing.state", "signal.wav", "out.wav"}, folder.str()), 1,
                  "nothing.state");
    expectOneLine(runHostProgram({"--plugin", "no-such.so", "signal.wav", "out.wav"}, folder.str()), 1,
                  "cannot load the plug-in");
    // The file exists but is no shared library, and gets the same message as the missing one
    // above.
    expectOneLine(runHostProgram({"--plugin", "text.wav", "signal.wav", "out.wav"}, folder.str()), 1,
                  "cannot load the plug-in");
    // Nothing was written on the way.
    EXPECT_FALSE(std::ifstream(folder.str() + "/out.wav").good());
}

TEST(HostProgram, HelpNamesEveryOption)
{
    TestFolder folder;
    const HostRun run = runHostProgram({"--help"}, folder.str());
    EXPECT_EQ(run.status, 0);
    // The list is written by hand, so a new option is checked only once it is added here.
    for (const char* option : {"--offline", "--realtime", "--paced", "--block", "--set", "--preset", "--automate",
                               "--save-state", "--load-state", "--list-parameters", "--bits", "--test-signal"})
        EXPECT_TRUE(mentions(run.out, option)) << option;
}

} // namespace

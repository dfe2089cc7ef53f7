/*
 * Checks how a Sample takes settings, flags and frames from a Dictionary and writes them back, and
 * how it makes regions and a loop from a marker text beside the sample's file. The tests build on
 * a ramp of known values, turn short XML text into a Dictionary, let the sample read it and
 * compare its getters or a copy of its frames. Reading can change the frames in place when the
 * entry is marked resident, so there the number of reads on one buffer matters.
 */
#include "sampler/Sample.h"

#include "foundation/File.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <numeric>

namespace
{

using namespace zevo;

// Fills all channels with one rising run: 4 mono frames give 0.25, 0.5, 0.75 and 1. No two values
// are equal and none is 0, so shifted, swapped or missing data shows. The local vector ends with
// this function, so the tests depend on the Sample having its own copy.
SharedObjectPtr<Sample> rampSample(int32_t frames, int32_t channels = 1)
{
    std::vector<float> values(static_cast<size_t>(frames * channels));
    std::iota(values.begin(), values.end(), 1.0f);
    for (float& value : values)
        value /= static_cast<float>(values.size());
    SampleDescriptor descriptor;
    descriptor.layout = SampleDescriptor::layoutInterleaved;
    descriptor.channels = channels;
    descriptor.frames = frames;
    descriptor.data = values.data();
    return SharedObjectPtr<Sample>(new Sample(nullptr, descriptor));
}

// Counts the values of all channels but leaves out the guard frame behind the last one. A sample
// without data gives an empty vector.
std::vector<float> valuesOf(const Sample& sample)
{
    const size_t count = static_cast<size_t>(sample.getFrameCount()) * static_cast<size_t>(sample.getChannels());
    return sample.getData() ? std::vector<float>(sample.getData(), sample.getData() + count) : std::vector<float>();
}

// Parses the given entries inside a minimal document. Text that does not parse marks the test as
// failed but does not stop it, so later failures in the same test may only follow from that one.
Dictionary entry(const std::string& entries)
{
    Dictionary document;
    EXPECT_TRUE(document.parse("<dict><file-format value=\"0.7\" />" + entries + "</dict>")) << entries;
    return document;
}

TEST(SampleDocument, ReadingSettings)
{
    struct Case
    {
        const char* what;
        std::string entries;
        int32_t start, end, loopMode, loopStart, loopEnd, rootKey, detune;
    };
    // The numbers are, in order, start, end, loop mode, loop start, loop end, root key and detune.
    // Ends are the last frame included, so 1000 frames end at 999. In the loop cases no entry
    // names a mode: the loop end alone switches it to 2.
    for (const Case& c :
         {Case{"nothing", "", 0, 999, 0, 0, 0, 60, 0},
          Case{"an end of 0 is the last frame", "<SampleStart value=\"10\" /><SampleEnd value=\"0\" />", 10, 999, 0, 0,
               0, 60, 0},
          Case{"an end past the data is the last frame", "<SampleEnd value=\"5000\" />", 0, 999, 0, 0, 0, 60, 0},
          Case{"a loop end alone turns the loop on", "<SampleLoopEnd value=\"700\" />", 0, 999, 2, 0, 700, 60, 0},
          Case{"both ends", "<SampleLoopStart value=\"100\" /><SampleLoopEnd value=\"700\" />", 0, 999, 2, 100, 700,
               60, 0},
          Case{"the sample's root key wins", "<SampleRootNote value=\"64\" /><WaveRootNote value=\"48\" />", 0, 999,
               0, 0, 0, 64, 0},
          Case{"the wave's root key alone", "<WaveRootNote value=\"48\" /><SampleDetuneCoarse value=\"-30\" />", 0,
               999, 0, 0, 0, 48, -30}})
    {
        // A fresh sample for each case, so no setting is carried over from the one before.
        const SharedObjectPtr<Sample> sample = rampSample(1000);
        sample->read(entry(c.entries));
        EXPECT_EQ(sample->getStart(), c.start) << c.what;
        EXPECT_EQ(sample->getEnd(), c.end) << c.what;
        EXPECT_EQ(sample->getLoopMode(), c.loopMode) << c.what;
        EXPECT_EQ(sample->getLoopStart(), c.loopStart) << c.what;
        EXPECT_EQ(sample->getLoopEnd(), c.loopEnd) << c.what;
        EXPECT_EQ(sample->getRootKey(), c.rootKey) << c.what;
        EXPECT_EQ(sample->getDetune(), c.detune) << c.what;
        EXPECT_EQ(sample->getFrameCount(), 1000) << c.what;
    }
}

TEST(SampleDocument, SettingsWrittenReadBack)
{
    const SharedObjectPtr<Sample> written = rampSample(2000);
    written->setEnd(1500);
    written->setStart(200);
    written->setLoop(Sample::loopInRelease, 300, 1400);
    written->setRootKey(55);
    written->setDetune(12);
    Dictionary document;
    written->writeSettings(document);
    // The entry names are checked by themselves first. A name spelled wrongly in both the writer
    // and the reader would still survive the round trip below.
    EXPECT_EQ(document.getInt("SampleStart"), 200);
    EXPECT_EQ(document.getInt("SampleEnd"), 1500);
    EXPECT_EQ(document.getInt("SampleLoopStart"), 300);
    EXPECT_EQ(document.getInt("SampleLoopEnd"), 1400);
    EXPECT_EQ(document.getInt("SampleRootNote"), 55);
    EXPECT_EQ(document.getInt("SampleDetuneCoarse"), 12);

    // It has the same length as the written one because an end beyond the data is brought back to
    // the last frame: in a shorter sample 1500 would not survive.
    const SharedObjectPtr<Sample> read = rampSample(2000);
    read->read(document);
    EXPECT_EQ(read->getStart(), 200);
    EXPECT_EQ(read->getEnd(), 1500);
    EXPECT_EQ(read->getLoop().start, 300);
    EXPECT_EQ(read->getLoop().end, 1400);
    // The mode is checked only through the reader, not under an entry name of its own.
    EXPECT_EQ(read->getLoop().mode, Sample::loopInRelease);
    EXPECT_EQ(read->getRootKey(), 55);
    EXPECT_EQ(read->getDetune(), 12);
}

TEST(SampleDocument, FlagsFromTheEntry)
{
    const SharedObjectPtr<Sample> sample = rampSample(10);
    sample->read(entry("<resident value=\"true\" /><unencrypted value=\"true\" /><export value=\"false\" />"));
    EXPECT_TRUE(sample->testFlags(Sample::flagResident));
    EXPECT_FALSE(sample->testFlags(Sample::flagExport));
    // The second read must clear a flag that is set as well as set one that is clear, so reading
    // cannot merely add flags.
    sample->read(entry("<resident value=\"false\" /><export value=\"true\" />"));
    EXPECT_FALSE(sample->testFlags(Sample::flagResident));
    EXPECT_TRUE(sample->testFlags(Sample::flagExport));
}

TEST(SampleDocument, ResidentDataIsDescrambledOnce)
{
    const SharedObjectPtr<Sample> sample = rampSample(16);
    const std::vector<float> plain = valuesOf(*sample);
    const Dictionary resident = entry("<resident value=\"true\" />");

    // The first read of a resident entry alters the values in place. It happens here to plain
    // data, so what comes out is the scrambled form, kept to compare the later reads against.
    sample->read(resident);
    const std::vector<float> scrambled = valuesOf(*sample);
    ASSERT_EQ(scrambled.size(), plain.size());
    // Each frame must change, so one left out at either end is noticed. Bits are compared because
    // float comparison is no test of that: a NaN differs even from itself.
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_NE(std::bit_cast<uint32_t>(scrambled[i]), std::bit_cast<uint32_t>(plain[i])) << i;
    // Index 16 is one past the last of the 16 frames and repeats frame 0. It has to be renewed
    // after the values change, or it would still hold the old first value.
    EXPECT_EQ(sample->getData()[16], scrambled[0]) << "the guard follows";

    // The resource cache reads an entry again for an id it holds: the data must stay as it is.
    sample->read(resident);
    EXPECT_EQ(valuesOf(*sample), scrambled);
    // The clone must carry over that its data has been through the step already; otherwise this
    // read would turn it back into the plain values.
    const SharedObjectPtr<Sample> copy(sample->clone());
    copy->read(resident);
    EXPECT_EQ(valuesOf(*copy), scrambled);

    // A new buffer of the same values goes back through it: twice is the identity.
    SampleDescriptor descriptor = sample->getDescriptor();
    // Unlike clone, the constructor starts a buffer that has not been through the step, so the
    // next read applies it to the scrambled values and brings back the plain ones.
    const SharedObjectPtr<Sample> again(new Sample(nullptr, descriptor));
    again->read(resident);
    EXPECT_EQ(valuesOf(*again), plain);

    // Samples this short pass through unchanged, so the step must leave them out and not merely
    // happen to keep their values.
    for (const int32_t frames : {1, 2})
    {
        const SharedObjectPtr<Sample> tiny = rampSample(frames);
        const std::vector<float> before = valuesOf(*tiny);
        tiny->read(resident);
        EXPECT_EQ(valuesOf(*tiny), before) << frames << " frames are never scrambled";
    }
    // The entry is resident but says its data is not encrypted, so the values stay. It is a second
    // ramp of the same length, which is why plain serves as the expectation.
    const SharedObjectPtr<Sample> unencrypted = rampSample(16);
    unencrypted->read(entry("<resident value=\"true\" /><unencrypted value=\"true\" />"));
    EXPECT_EQ(valuesOf(*unencrypted), plain);
}

TEST(SampleDocument, DataRoundTrips)
{
    for (const int32_t channels : {1, 2, 6})
    {
        const SharedObjectPtr<Sample> written = rampSample(300, channels);
        Dictionary document;
        // Unlike writeSettings, this also stores the format and the frames, which lets a sample
        // without data be filled from the document alone.
        written->write(document);
        EXPECT_EQ(document.getInt("channels"), channels);
        EXPECT_EQ(document.getInt("samples"), 300);
        EXPECT_EQ(document.getInt("samplerate"), 44100);

        // A fresh sample, as the resource cache makes for an entry that holds its data.
        const SharedObjectPtr<Sample> read(new Sample(nullptr));
        read->read(document);
        EXPECT_EQ(read->getChannels(), channels);
        EXPECT_EQ(read->getFrameCount(), 300);
        EXPECT_EQ(valuesOf(*read), valuesOf(*written));
        // The reading sample starts with no frames, where a last frame worked out as count minus 1
        // would be -1. The end must be set again once the data has arrived.
        EXPECT_EQ(read->getEnd(), 299) << "not -1";
        // Frame 300 is one past the last, 299, and must repeat frame 0. For several channels the
        // guard therefore has to be a whole frame, not a single value.
        EXPECT_EQ(read->getValue(0, 300), read->getValue(0, 0)) << "a guard frame";
    }

    const SharedObjectPtr<Sample> empty(new Sample(nullptr));
    Dictionary document;
    empty->write(document);
    EXPECT_FALSE(document.getElement("sampledata")) << "no data, no entry";
    EXPECT_EQ(document.getInt("samples"), 0);
}

TEST(SampleDocument, FormatWithoutDataLeavesTheData)
{
    test::LogCapture log;
    const SharedObjectPtr<Sample> sample = rampSample(500);
    // Channels and samples describe data, and this entry has none, so the sample keeps its own 1
    // and 500 and the mismatch is logged. Sample rate and bit depth do not affect the buffer's
    // shape and are taken over.
    sample->read(entry("<channels value=\"2\" /><samples value=\"1000\" /><samplerate value=\"48000\" />"
                       "<bitdepth value=\"24\" />"));
    EXPECT_EQ(sample->getFrameCount(), 500);
    EXPECT_EQ(sample->getChannels(), 1);
    EXPECT_EQ(sample->getSampleRate(), 48000);
    EXPECT_EQ(sample->getBitDepth(), 24);
    EXPECT_EQ(sample->getEnd(), 499);
    EXPECT_NE(test::loggedText(log).find("the entry says 2 channels of 1000 frames"), std::string::npos);
}

TEST(SampleDocument, DataThatCannotBeDecodedLeavesNoData)
{
    test::LogCapture log;
    Dictionary good;
    // Supplies valid encoded data of 8 stereo frames, so that the entries below with channel
    // counts of 0 and -3 fail for the count and not for the data.
    rampSample(8, 2)->write(good);
    std::string data;
    ASSERT_TRUE(good.get("sampledata", data));

    // The second element is spelled as a std::string because the list needs one type for all its
    // elements, and the other two are strings already.
    for (const std::string& entries :
         {"<channels value=\"0\" /><samples value=\"8\" /><sampledata value=\"" + data + "\" />",
          std::string("<channels value=\"2\" /><samples value=\"8\" /><sampledata value=\"H4sIAAAA\" />"),
          "<channels value=\"-3\" /><sampledata value=\"" + data + "\" />"})
    {
        // Starts with 4 frames of its own. After the exception they must be gone, so that old
        // audio cannot pass for what the entry was meant to hold.
        const SharedObjectPtr<Sample> sample = rampSample(4);
        EXPECT_THROW(sample->read(entry(entries)), Exception::SampleDataCorrupt) << entries;
        EXPECT_EQ(sample->getFrameCount(), 0) << entries;
        EXPECT_EQ(sample->getData(), nullptr) << entries;
    }
    // The decoded size decides the frames, whatever the entry claims.
    const SharedObjectPtr<Sample> sample(new Sample(nullptr));
    // The data holds 16 values, which at 2 channels make 8 frames, whatever the claim of a
    // million.
    sample->read(entry("<channels value=\"2\" /><samples value=\"1000000\" /><sampledata value=\"" + data + "\" />"));
    EXPECT_EQ(sample->getFrameCount(), 8);
}

// --- Markers -------------------------------------------------------------------------------------

class SampleMarkers : public ::testing::Test
{
protected:
    // Writes the marker text and returns the path of a sample file that is not created:
    // loadMarkers needs only its name. Both names are passed, so each test states which marker
    // name it expects for which sample name.
    File sampleFile(const std::string& name, const std::string& markerName, const std::string& markers)
    {
        std::ofstream(folder.str() + "/" + markerName) << markers;
        return File(folder.str() + "/" + name);
    }

    // The test framework makes a new fixture for each test, so marker files do not carry over from
    // one test to the next. Within a test, the same name is overwritten.
    test::TestFolder folder;
};

TEST_F(SampleMarkers, PositionsMakeRegionsAndTheLoop)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::vector<std::pair<int32_t, int32_t>> regions;
        int32_t loopStart, loopEnd;
    };
    // A region runs from its position to the frame before the next one, so 100 and 300 give 100 to
    // 299 and 300 to 998. The last region ends at 998, the frame count less 2, and the loop spans
    // from the first position to there. Lower-case "pos=30" is passed over, and so are values that
    // are not numbers. Positions are held to 0 and 999; a region starting at 999 then ends before
    // it starts, which users of regions must expect.
    for (const Case& c : {Case{"two", "Pos=100 Pos=300", {{100, 299}, {300, 998}}, 100, 998},
                          Case{"one", "Pos=250\n", {{250, 998}}, 250, 998},
                          Case{"other words between", "[markers]\nPos=10\nName=x Pos=20 pos=30\tPos=40", {{10, 19}, {20, 39}, {40, 998}}, 10, 998},
                          Case{"a number that does not read", "Pos=1 Pos=x Pos= Pos=5", {{1, 4}, {5, 998}}, 1, 998},
                          Case{"positions held to the sample", "Pos=-7 Pos=99999", {{0, 998}, {999, 998}}, 0, 998},
                          Case{"no position", "nothing here", {}, 11, 22}})
    {
        const SharedObjectPtr<Sample> sample = rampSample(1000);
        sample->setLoop(Sample::loopOff, 11, 22);
        // Taken from the sample after setLoop, not assumed to be 11 and 22, so a text without
        // positions is shown to leave the loop just as it was.
        const int32_t loopStart = sample->getLoopStart(), loopEnd = sample->getLoopEnd();
        sample->loadMarkers(sampleFile("kick.wav", "kick.mrk", c.text));
        std::vector<std::pair<int32_t, int32_t>> regions;
        for (const SampleRegion& region : sample->getRegions())
            regions.emplace_back(region.start, region.end);
        EXPECT_EQ(regions, c.regions) << c.what;
        if (c.regions.empty())
        {
            EXPECT_EQ(sample->getLoopStart(), loopStart) << c.what;
            EXPECT_EQ(sample->getLoopEnd(), loopEnd) << c.what;
        }
        else
        {
            EXPECT_EQ(sample->getLoopStart(), c.loopStart) << c.what;
            EXPECT_EQ(sample->getLoopEnd(), c.loopEnd) << c.what;
        }
    }
}

TEST_F(SampleMarkers, TheMarkerFileIsTheSamplesNameWithMrk)
{
    const SharedObjectPtr<Sample> sample = rampSample(1000);
    // A name without an extension gets .mrk added, while kick.wav above has its extension
    // replaced.
    sample->loadMarkers(sampleFile("snare", "snare.mrk", "Pos=500"));
    ASSERT_EQ(sample->getRegionCount(), 1);
    EXPECT_EQ(sample->getRegion(0).start, 500);
}

TEST_F(SampleMarkers, WithoutAMarkerFileTheWholeSampleIsOneRegion)
{
    const SharedObjectPtr<Sample> sample = rampSample(1000);
    sample->setLoop(Sample::loopOff, 100, 900);
    // A missing marker file differs from one without positions: it gives a single region from 0 to
    // 998, where the other gives none. The loop set before stays in both cases.
    sample->loadMarkers(File(folder.str() + "/missing.wav"));
    ASSERT_EQ(sample->getRegionCount(), 1);
    EXPECT_EQ(sample->getRegion(0).start, 0);
    EXPECT_EQ(sample->getRegion(0).end, 998);
    EXPECT_EQ(sample->getLoopStart(), 100);
    EXPECT_EQ(sample->getLoopEnd(), 900);

    // A folder under the marker's name is no marker file.
    std::filesystem::create_directory(folder.str() + "/dir.mrk");
    // The same sample loads a second time, so the region must replace the earlier one: adding to
    // it would make the count 2.
    sample->loadMarkers(File(folder.str() + "/dir.wav"));
    EXPECT_EQ(sample->getRegionCount(), 1);
}

} // namespace

/*
 * Builds pack and WAV images in memory, writes them to a test folder and reads them back through
 * readSamplePack and Sample::import. A pack is read entry by entry until an empty name, the end of
 * the file or an entry that does not fit. What was read before a broken entry is kept, while an
 * entry that fits but is not WAV is passed over. The log is captured because refusals show up
 * there or as an empty result, not as a message box.
 */
#include "sampler/SamplePack.h"

#include "foundation/File.h"
#include "platform/Dialogs.h"
#include "tests/sampler/WavFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{

using namespace zevo;
using test::fromHex;
using test::valuesOf;

// Lays out ten magic bytes and the spare byte, then for each entry the name, a zero, a 32-bit size
// and the image. The final zero is an empty name, which closes the list; with ended false the pack
// stops right after the last image, so callers can append a damaged entry.
std::vector<uint8_t> packOf(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries,
                            uint8_t spare = 0, bool ended = true)
{
    std::vector<uint8_t> pack = {'K', 'e', 'l', 't', 'o', '.', 'p', 'a', 'c', 'k', spare};
    for (const auto& [name, image] : entries)
    {
        pack.insert(pack.end(), name.begin(), name.end());
        pack.push_back(0);
        test::WavBuilder::put32(pack, static_cast<uint32_t>(image.size()));
        pack.insert(pack.end(), image.begin(), image.end());
    }
    if (ended)
        pack.push_back(0);
    return pack;
}

std::vector<uint8_t> monoWav(std::vector<uint8_t> values)
{
    return test::WavBuilder().pcm(1, 8).data(values).build();
}

class SamplePack : public ::testing::Test
{
protected:
    File write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = folder.str() + "/" + name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the returned File can be read.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return File(path);
    }

    static std::vector<std::string> namesOf(const std::vector<SamplePackEntry>& entries)
    {
        std::vector<std::string> names;
        for (const SamplePackEntry& entry : entries)
            names.push_back(entry.name);
        return names;
    }

    test::TestFolder folder;
};

TEST_F(SamplePack, TheExampleOfOneSample)
{
    const std::vector<uint8_t> bytes = fromHex(std::string("4b656c746f2e7061636b 00 4b69636b00 2e000000") +
                                               std::string(test::oneFrameWav) + "00");
    // 11 bytes of magic and spare, 5 for "Kick" and its zero, 4 for the size, 46 (0x2e) for the
    // image and 1 for the closing name make 67.
    ASSERT_EQ(bytes.size(), 67u);
    Radio owner;
    const std::vector<SamplePackEntry> entries = readSamplePack(write("Drums.pack", bytes), &owner);
    ASSERT_EQ(entries.size(), 1u);
    SampleWav& kick = *entries[0].sample;
    EXPECT_EQ(entries[0].name, "Kick");
    EXPECT_EQ(kick.getRefCount(), 1);
    EXPECT_EQ(kick.getParent(), &owner);
    EXPECT_EQ(valuesOf(kick), std::vector<float>{0.5f});
    // Index 1 is the guard frame behind the only frame and repeats it. The end is inclusive, hence
    // 0 for one frame.
    EXPECT_EQ(kick.getData()[1], 0.5f);
    EXPECT_EQ(kick.getEnd(), 0);
    EXPECT_EQ(kick.getLoopStart(), 0);
    EXPECT_EQ(kick.getLoopEnd(), 0);
    EXPECT_EQ(kick.getLoopMode(), Sample::loopOff);
    EXPECT_EQ(kick.getSampleRate(), 44100);
    EXPECT_EQ(kick.getBitDepth(), 16);
}

TEST_F(SamplePack, EntriesInFileOrderAndWhatEndsTheList)
{
    const std::vector<uint8_t> a = monoWav({0xC0}), c = monoWav({0x40, 0x80});
    const std::vector<uint8_t> junk = {'J', 'U', 'N', 'K'};
    std::vector<uint8_t> cutInsideC = packOf({{"A", a}, {"C", c}}, 0, false);
    // C's size field still counts the three bytes removed here, so the entry reaches past the end
    // of the file and only A remains.
    cutInsideC.resize(cutInsideC.size() - 3);
    std::vector<uint8_t> nameWithoutSize = packOf({{"A", a}}, 0, false);
    // Only one of the four size bytes follows the name.
    nameWithoutSize.insert(nameWithoutSize.end(), {'B', 0, 7});
    std::vector<uint8_t> oversize = packOf({{"A", a}}, 0, false);
    // The size reads as 4294967295 with three bytes left, so a bounds check that adds it to a
    // 32-bit position could wrap around.
    oversize.insert(oversize.end(), {'B', 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3});

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<std::string> names;
    };
    for (const Case& c_ : {Case{"the magic, the spare byte and an empty name", packOf({}), {}},
                           Case{"an entry that is not WAV is skipped", packOf({{"A", a}, {"B", junk}, {"C", c}}), {"A", "C"}},
                           Case{"the spare byte is ignored", packOf({{"A", a}}, 1), {"A"}},
                           Case{"no empty name at the end", packOf({{"A", a}, {"C", c}}, 0, false), {"A", "C"}},
                           Case{"the file ends inside an entry", cutInsideC, {"A"}},
                           Case{"a name without its size", nameWithoutSize, {"A"}},
                           Case{"a size beyond the file", oversize, {"A"}},
                           Case{"names with any bytes", packOf({{"Drums/Kick \x01", a}}), {"Drums/Kick \x01"}},
                           Case{"no magic", {'K', 'e', 'l', 't', 'o', '.', 'p', 'a', 'c', 'x', 0, 'A', 0}, {}},
                           Case{"shorter than the magic", {'K', 'e', 'l'}, {}}, Case{"empty", {}, {}}})
    {
        test::LogCapture log(3);
        const std::vector<SamplePackEntry> entries = readSamplePack(write("p.pack", c_.bytes), nullptr);
        EXPECT_EQ(namesOf(entries), c_.names) << c_.what;
        for (const SamplePackEntry& entry : entries)
            EXPECT_GT(entry.sample->getFrameCount(), 0) << c_.what;
    }
    EXPECT_TRUE(readSamplePack(File(folder.str() + "/missing.pack"), nullptr).empty());
    EXPECT_TRUE(readSamplePack(File(folder.str()), nullptr).empty()) << "a folder";
}

TEST_F(SamplePack, NamesReachTheLogWithoutTheirControlCharacters)
{
    std::vector<uint8_t> pack = packOf({{"Kick\nforged line", monoWav({0x80})}}, 0, false);
    // This entry is named "B\r" and its size bytes FF FF 00 00 are 65535, low byte first. No image
    // follows, so it appears in the log but not among the results.
    pack.insert(pack.end(), {'B', '\r', 0, 0xFF, 0xFF, 0, 0});
    test::LogCapture log(0);
    EXPECT_EQ(readSamplePack(write("p.pack", pack), nullptr).size(), 1u);
    const std::string text = test::loggedText(log);
    EXPECT_NE(text.find("loading Kick?forged line (46 bytes)"), std::string::npos) << text;
    EXPECT_NE(text.find("entry B? claims 65535 bytes"), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST_F(SamplePack, ImportingAFile)
{
    platform::DialogService::instance().reset();
    test::LogCapture log(2);
    Radio owner;
    EXPECT_FALSE(Sample::import(&owner, File(folder.str() + "/missing.wav"), true));
    // A missing file yields an empty pointer and no captured line, unlike the broken one below,
    // which is reported.
    EXPECT_TRUE(log.texts().empty()) << test::loggedText(log);
    EXPECT_FALSE(Sample::import(&owner, write("broken.wav", {'R', 'I', 'F', 'F'}), true));
    EXPECT_EQ(log.texts(), std::vector<std::string>{"WAV file refused: shorter than a RIFF header"});

    std::vector<uint8_t> values(1000, 0x80);
    const File file = write("loop.wav", monoWav(values));
    // The marker file shares the stem of loop.wav and lies beside it. Each region ends one frame
    // before the next marker, so 100 and 300 give 100 to 299 for the first. The last region stops
    // at 998, one before the last frame 999, and the loop spans from the first region's start to
    // the last one's end.
    std::ofstream(folder.str() + "/loop.mrk") << "Pos=100 Pos=300";
    const SharedObjectPtr<Sample> sample = Sample::import(&owner, file, true);
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->getRefCount(), 1);
    EXPECT_EQ(sample->getParent(), &owner);
    EXPECT_EQ(sample->getFrameCount(), 1000);
    ASSERT_EQ(sample->getRegionCount(), 2);
    EXPECT_EQ(sample->getRegion(0).start, 100);
    EXPECT_EQ(sample->getRegion(0).end, 299);
    EXPECT_EQ(sample->getRegion(1).end, 998);
    EXPECT_EQ(sample->getLoopStart(), 100);
    EXPECT_EQ(sample->getLoopEnd(), 998);
    EXPECT_NE(dynamic_cast<SampleWav*>(sample.get()), nullptr);

    const SharedObjectPtr<Sample> header = Sample::import(&owner, file, false);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->getFrameCount(), 0);
    EXPECT_EQ(header->getRegionCount(), 0) << "markers come with the data";

    // Formats that the filter offers but no reader reads fail with a line in the log.
    EXPECT_FALSE(Sample::import(&owner, write("song.aiff", {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'A', 'I', 'F', 'F'}), true));
    EXPECT_NE(test::loggedText(log).find("unsupported sample format: " + folder.str() + "/song.aiff"), std::string::npos)
        << test::loggedText(log);
    EXPECT_TRUE(platform::DialogService::instance().requests().empty()) << "no message box";
}

TEST(SampleFiles, WhichFilesAreSamples)
{
    struct Case
    {
        const char* name;
        bool sample;
    };
    // None of these files is created here, so the answer rests on the extension, compared without
    // regard to case. Being listed does not mean a reader exists: import refuses an .aiff above.
    for (const Case& c : {Case{"x.Wav", true}, Case{"x.wav", true}, Case{"x.aiff", true}, Case{"x.AU", true},
                          Case{"x.txt", false}, Case{"x.mp3", false}, Case{"x", false}, Case{"x.xml", false}})
        EXPECT_EQ(isSampleFile(File(c.name)), c.sample) << c.name;
}

} // namespace

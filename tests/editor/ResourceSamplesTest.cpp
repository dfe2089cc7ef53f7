/*
 * Checks how a Resources cache keeps samples: counting the uses of an entry, sharing one sample
 * among ids, copying, locating files, reading packs and sample lists, and writing lists back. The
 * fixture gives each test a fresh cache inside an installed product, with a listener that records
 * the names in resource messages. Tests usually put WAV files in place first, then register, load
 * or import them, and judge by pointers, reference counts, ids, paths and logged text.
 * loadDocument() swaps the cache for a new one, so a test calls it before taking sample pointers.
 */
#include "editor/Resources.h"

#include "foundation/Message.h"
#include "foundation/Radio.h"
#include "foundation/Random.h"
#include "sampler/Sample.h"
#include "tests/editor/ResourcesFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

using namespace zevo;
using namespace zevo::test;

// Supplies everything around the samples element, so a caller passes only whole elements to go
// inside it.
std::string document(const std::string& samples)
{
    return "<?xml version=\"1.0\" ?>\n<dict>\n<file-format value=\"0.7\" />\n<bitmaps />\n<samples>\n" + samples +
           "</samples>\n</dict>\n";
}

class SampleMessages : public Radio
{
public:
    bool receive(Message& message) override
    {
        // Messages of other kinds give null here and leave no trace in ids, so a test can compare
        // the whole list.
        if (const ResourceMessage* resource = message.as<ResourceMessage>())
            ids.push_back(resource->getName());
        return true;
    }
    std::vector<std::string> ids;
};

// Adds messages_ as listener to each cache it makes. The recorded names run on for the whole test,
// through a loadDocument() as well, since nothing clears them.
class ResourceSamples : public ResourcesTest
{
protected:
    void SetUp() override
    {
        // The base sets up the preferences that a Resources reads while it is built, so it goes
        // first.
        ResourcesTest::SetUp();
        resources_ = std::make_unique<Resources>();
        resources_->addListener(&messages_);
    }
    void TearDown() override
    {
        // The cache goes while the preferences are still set and its listener, messages_, still
        // exists.
        resources_.reset();
        ResourcesTest::TearDown();
    }
    // ASSERT_TRUE leaves only this helper when it fails; the calling test runs on after a failed
    // load.
    void loadDocument(const std::string& samples)
    {
        writeFile("Resources.xml", document(samples));
        resources_ = std::make_unique<Resources>();
        resources_->addListener(&messages_);
        ASSERT_TRUE(resources_->load(File(installed("Resources.xml"))).isSuccess());
    }
    std::string samples(const std::string& name) const { return installed("Samples/" + name); }

    SampleMessages messages_;
    std::unique_ptr<Resources> resources_;
};

TEST_F(ResourceSamples, RandomIdsAreEightGroupsOfFourCapitals)
{
    std::set<std::string> seen;
    for (int32_t i = 0; i < 50; ++i)
    {
        const std::string id = makeRandomId();
        // Eight groups of four letters make 32 characters, and the seven dashes between them make
        // 39.
        ASSERT_EQ(id.size(), 39u) << id;
        for (size_t at = 0; at < id.size(); ++at)
        {
            // Counting from one, every fifth character is a dash: indexes 4, 9 and so on up to 34.
            // The last index, 38, counts as 39, so the id does not end in a dash.
            if ((at + 1) % 5 == 0)
                EXPECT_EQ(id[at], '-') << id;
            else
                EXPECT_TRUE(id[at] >= 'A' && id[at] <= 'Z') << id;
        }
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST_F(ResourceSamples, UsesComeAndGoWithRegistrations)
{
    writeWav(samples("kick.wav"), 600, 0.5f);
    Sample* sample = resources_->registerSample("kick", File(samples("kick.wav")));
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->getFrameCount(), 600);
    // The id is known already, so the empty file does not matter: the same sample comes back with
    // one more use, and two releases are needed below.
    EXPECT_EQ(resources_->registerSample("kick", File()), sample);
    EXPECT_EQ(resources_->getSampleFile("kick").path(), samples("kick.wav"));

    resources_->releaseSample("kick");
    EXPECT_EQ(resources_->findSample("kick"), sample) << "registered twice, released once";
    resources_->releaseSample("kick");
    EXPECT_EQ(resources_->findSample("kick"), nullptr);
    EXPECT_EQ(resources_->getSampleFile("kick").path(), "");
    EXPECT_EQ(resources_->registerSample("", File(samples("kick.wav"))), nullptr);
    EXPECT_EQ(resources_->registerSample("missing", File(samples("none.wav"))), nullptr);
}

TEST_F(ResourceSamples, TheSameFileUnderTwoIdsIsOneSample)
{
    writeWav(samples("kick.wav"), 600, 0.5f);
    Sample* first = resources_->registerSample("a", File(samples("kick.wav")));
    Sample* second = resources_->registerSample("b", File(samples("kick.wav")));
    // The second registration finds the sample by its file, so two entries hold one Sample with
    // two uses. Releasing a takes one use away, and releasing b takes the last.
    EXPECT_EQ(first, second);
    EXPECT_EQ(resources_->getSampleIds(), (std::vector<std::string>{"a", "b"}));
    resources_->releaseSample("a");
    EXPECT_EQ(resources_->findSample("b"), first);
    resources_->releaseSample("b");
    EXPECT_TRUE(resources_->getSampleIds().empty()) << "the last use removes every entry that holds it";
    // Two registrations and two releases leave a single message, for b, the id added to a sample
    // that was already held.
    EXPECT_EQ(messages_.ids, (std::vector<std::string>{"b"}));
}

TEST_F(ResourceSamples, SamplesWithoutAFileAreNeverTakenForEachOther)
{
    loadDocument("<sample><name value=\"one\" /><channels value=\"1\" /><samples value=\"600\" /></sample>\n");
    auto held = new Sample();
    resources_->storeSample("held", held, "");
    // Gives up the use that came with new. The pointer stays valid through the use that the entry
    // took.
    held->release();
    // This file and the stored one both have an empty path. That must not count as the same file,
    // or held would come back under the id other.
    EXPECT_EQ(resources_->registerSample("other", File()), nullptr);
    EXPECT_EQ(resources_->findSample("held"), held);
    resources_->releaseSample("held");
}

TEST_F(ResourceSamples, StoringTellsTheListenersAndGivesRandomIds)
{
    auto sample = new Sample();
    const std::string id = resources_->storeSample("", sample, "x.wav");
    EXPECT_EQ(id.size(), 39u);
    // One use came with new, the other was taken by the entry.
    EXPECT_EQ(sample->getRefCount(), 2);
    sample->release(); // the entry holds it now
    // The entry has the only use left, and the sample replaces itself. The new use has to be taken
    // before the old one is given up, or the count would touch zero on the way; it goes 1, 2, 1.
    EXPECT_EQ(resources_->storeSample(id, sample, "y.wav"), id);
    EXPECT_EQ(sample->getRefCount(), 1) << "replacing an entry gives up its use";
    EXPECT_EQ(resources_->getSampleFile(id).path(), "y.wav");
    // Replacing keeps the path an entry already has, here y.wav. An id without an entry gets a new
    // one whose path is a question mark.
    resources_->replaceSample(id, sample);
    EXPECT_EQ(resources_->getSampleFile(id).path(), "y.wav");
    resources_->replaceSample("fresh", sample);
    EXPECT_EQ(resources_->getSampleFile("fresh").path(), "?");
    // Two stores and two replacements sent one message each, also where the id already had an
    // entry.
    EXPECT_EQ(messages_.ids, (std::vector<std::string>{id, id, id, "fresh"}));
    // Two entries now share one sample with two uses. This release takes the count from 2 to 1 and
    // removes no entry, not even the one it names; the next takes it to 0 and both go.
    resources_->releaseSample("fresh");
    EXPECT_EQ(resources_->getSampleIds().size(), 2u);
    resources_->releaseSample(id);
    EXPECT_TRUE(resources_->getSampleIds().empty());
}

TEST_F(ResourceSamples, ADuplicateIsACopyHeldByItsEntryAndTheCaller)
{
    writeWav(samples("kick.wav"), 600, 0.5f);
    const std::string id = resources_->addSample("", File(samples("kick.wav")));
    Sample* original = resources_->findSample(id);
    const std::string copyId = resources_->duplicateSample(id);
    Sample* copy = resources_->findSample(copyId);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->getFrameCount(), 600);
    // One use belongs to the entry and one to the caller of duplicateSample(), so the test ends
    // with two releases.
    EXPECT_EQ(copy->getRefCount(), 2);
    EXPECT_EQ(resources_->getSampleFile(copyId).path(), samples("kick.wav"));
    EXPECT_EQ(resources_->findSample(id), nullptr) << "the caller's use of the original went";
    EXPECT_EQ(resources_->duplicateSample(""), "");
    EXPECT_EQ(resources_->duplicateSample("unknown"), "");
    resources_->releaseSample(copyId);
    resources_->releaseSample(copyId);
}

TEST_F(ResourceSamples, RetainingAndReleasingKeepsOnlyWhatTheNewListNames)
{
    writeWav(samples("a.wav"), 600, 0.1f);
    writeWav(samples("b.wav"), 600, 0.2f);
    resources_->registerSample("a", File(samples("a.wav")));
    resources_->registerSample("b", File(samples("b.wav")));
    // The outcome fits one use more per sample here and one less at each release: a goes 1, 2, 1,
    // 0, while b, registered again in between, goes 1, 2, 3, 2, 1. So the first release removes
    // nothing and the second removes a.
    resources_->retainAllSamples();
    resources_->registerSample("b", File());
    resources_->releaseUnusedSamples();
    EXPECT_EQ(resources_->getSampleIds(), (std::vector<std::string>{"a", "b"}));
    resources_->releaseUnusedSamples();
    EXPECT_EQ(resources_->getSampleIds(), (std::vector<std::string>{"b"}));
}

TEST_F(ResourceSamples, APackMakesItsSamplesAvailableUnderTheBankName)
{
    // The pack is a zero-terminated signature, then for each sample its name with a closing zero,
    // a four-byte length and that many bytes of WAV data. The single zero after the loop stands as
    // an empty name and ends the list.
    std::vector<uint8_t> pack = {'K', 'e', 'l', 't', 'o', '.', 'p', 'a', 'c', 'k', 0};
    for (const std::string name : {"Kick", "Snare"})
    {
        const std::vector<uint8_t> wav = wavBytes(600, 0.25f);
        pack.insert(pack.end(), name.begin(), name.end());
        pack.push_back(0);
        // The length goes lowest byte first: 1200 would be B0 04 00 00. The cast keeps the low
        // eight bits of each shifted value.
        for (int shift = 0; shift < 32; shift += 8)
            pack.push_back(uint8_t(wav.size() >> shift));
        pack.insert(pack.end(), wav.begin(), wav.end());
    }
    pack.push_back(0);
    writeFile("Samples/Drums.pack", std::string(pack.begin(), pack.end()));

    // The document names the pack and none of its samples. They appear as Drums/Kick and
    // Drums/Snare, so the ending of the bank name after the colon is not part of their ids.
    loadDocument("<bank><name value=\"Drums:pack\" /><filename value=\"Drums.pack\" /></bank>\n");
    ASSERT_NE(resources_->findSample("Drums/Kick"), nullptr);
    EXPECT_EQ(resources_->findSample("Drums/Kick")->getFrameCount(), 600);
    EXPECT_NE(resources_->findSample("Drums/Snare"), nullptr);
    EXPECT_EQ(resources_->findSample("Drums/Kick")->getRefCount(), 1);
}

TEST_F(ResourceSamples, BanksGoOnPastAnEntryWithoutData)
{
    writeWav(samples("tone.wav"), 600, 0.5f);
    // The first element has neither a file nor data and gets no entry; reading has to go on to the
    // second all the same.
    loadDocument("<s><name value=\"empty\" /></s>\n"
                 "<s><name value=\"tone\" /><filename value=\"tone.wav\" /><resident value=\"true\" />"
                 "<unencrypted value=\"true\" /><SampleRootNote value=\"48\" /></s>\n");
    EXPECT_EQ(resources_->findSample("empty"), nullptr);
    Sample* tone = resources_->findSample("tone");
    ASSERT_NE(tone, nullptr);
    EXPECT_EQ(tone->getRootKey(), 48);
    EXPECT_EQ(tone->getRefCount(), 2) << "resident: one more use";
    // Takes the count from 2 to 1. With a single use the sample would be gone after this call.
    resources_->releaseUnusedSamples();
    EXPECT_EQ(resources_->findSample("tone"), tone) << "kept by its extra use";
}

TEST_F(ResourceSamples, LocatingTriesEachPlaceOnce)
{
    LogCapture log(0);
    File lost("Kits/Acoustic/snare.wav");
    EXPECT_FALSE(resources_->locateSampleFile(lost));

    const std::string base = samples("");
    const std::string up = product_.installFolder();
    const std::string upper = std::filesystem::path(up).parent_path().string();
    std::vector<std::string> expected;
    auto tries = [&](const std::string& folder)
    {
        // Each folder is tried with the bare name, then with the nearest folder of the lost path,
        // then with both of its folders.
        for (const std::string& candidate : {folder, folder + "/Acoustic", folder + "/Kits/Acoustic"})
            if (std::find(expected.begin(), expected.end(), "candidate: " + candidate + "/snare.wav") ==
                expected.end())
                expected.push_back("candidate: " + candidate + "/snare.wav");
    };
    // The path from samples() ends in a slash here, and the candidates add their own.
    const std::string samplesFolder = base.substr(0, base.size() - 1);
    // The log is compared in order: from the samples folder out to the install folder and its
    // parent, then from the current folder up two levels.
    tries(samplesFolder);
    tries(up);
    tries(upper);
    const Folder current = Folder::current();
    tries(current.path());
    tries(current.parent().path());
    tries(current.parent().parent().path());
    expected.push_back("Unable to locate sample file Kits/Acoustic/snare.wav");
    EXPECT_EQ(log.texts(), expected);

    // Now the install folder's second candidate exists, and the search writes the path it found
    // into lost.
    writeWav(installed("Acoustic/snare.wav"), 600, 0.5f);
    EXPECT_TRUE(resources_->locateSampleFile(lost));
    EXPECT_EQ(lost.path(), installed("Acoustic/snare.wav"));
}

TEST_F(ResourceSamples, NamesFromDocumentsStayInsideTheKnownFolders)
{
    writeWav(samples("kick.wav"), 600, 0.5f);
    const TestFolder elsewhere;
    const std::string outside = elsewhere.str() + "/deep/a/b";
    writeWav(outside + "/kick.wav", 600, 0.9f);
    writeWav(outside + "/only.wav", 600, 0.9f);
    // A folder with a sample's name, in a place that is searched: a matching name alone must not
    // be enough.
    std::filesystem::create_directories(samples("folder.wav"));

    // The file only.wav exists solely outside the searched folders. Neither a relative path
    // leading upwards nor its full path, tried further down, may find it.
    File up("../outside/only.wav");
    EXPECT_FALSE(resources_->locateSampleFile(up));
    // A file does stand at this very path, so the result shows that Samples/kick.wav is preferred
    // to the path as given.
    File absolute(outside + "/kick.wav");
    EXPECT_TRUE(resources_->locateSampleFile(absolute));
    EXPECT_EQ(absolute.path(), samples("kick.wav")) << "only its name and folders are looked for";
    File onlyThere(outside + "/only.wav");
    EXPECT_FALSE(resources_->locateSampleFile(onlyThere));
    File folder(samples("folder.wav"));
    EXPECT_FALSE(resources_->locateSampleFile(folder));
    File inside(samples("kick.wav"));
    EXPECT_TRUE(resources_->locateSampleFile(inside));
    EXPECT_EQ(inside.path(), samples("kick.wav"));
}

TEST_F(ResourceSamples, ImportingEntries)
{
    writeWav(samples("kick.wav"), 600, 0.5f);
    Dictionary state;
    const Dictionary::View list = state.addArray("samples");
    const Dictionary::View fromFile = list->addArray("sample");
    fromFile->set("id", std::string("K"));
    fromFile->set("filename", std::string("kick.wav"));
    fromFile->set("SampleRootNote", int32_t(50));
    // The data of this entry cannot be decoded and its file does not exist, so both ways to a
    // sample fail.
    const Dictionary::View corrupt = list->addArray("sample");
    corrupt->set("id", std::string("C"));
    corrupt->set("filename", std::string("none.wav"));
    corrupt->set("channels", int32_t(1));
    corrupt->set("samples", int32_t(600));
    corrupt->set("sampledata", std::string("not data"));

    LogCapture log(3);
    resources_->readSamples(state);
    Sample* kick = resources_->findSample("K");
    ASSERT_NE(kick, nullptr);
    EXPECT_EQ(resources_->findSample("C"), nullptr);
    EXPECT_EQ(kick->getFrameCount(), 600);
    EXPECT_EQ(resources_->getSampleFile("K").path(), samples("kick.wav"));
    const std::vector<std::string> errors = log.texts();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(std::find(errors.begin(), errors.end(), "caught exception: the sample data cannot be decoded"),
              errors.end())
        << loggedText(log);
    // The missing file is reported last, after the decoding error: data that cannot be read does
    // not end the entry, and its file is still looked for.
    EXPECT_EQ(errors.back(), "Unable to locate sample file none.wav");
    // C is announced although it got no sample.
    EXPECT_EQ(messages_.ids, (std::vector<std::string>{"K", "C"}));
}

TEST_F(ResourceSamples, WritingAndReadingBackASampleWithItsData)
{
    writeWav(samples("kick.wav"), 600, 0.5f);
    // A and B are one sample from one file. C, D and E are made in memory below and stored without
    // a file path.
    resources_->registerSample("A", File(samples("kick.wav")));
    resources_->registerSample("B", File(samples("kick.wav")));
    SampleDescriptor descriptor;
    std::vector<float> values(601, 0.25f);
    descriptor.channels = 1;
    descriptor.frames = 600;
    descriptor.data = values.data();
    for (const std::string id : {"C", "D", "E"})
    {
        auto held = new Sample(nullptr, descriptor);
        resources_->storeSample(id, held, "");
        held->release();
    }
    for (const std::string id : {"A", "B", "C", "D"})
        resources_->findSample(id)->setFlags(Sample::flagExport);
    resources_->findSample("E")->clearFlags(Sample::flagExport);

    Dictionary written;
    resources_->writeSampleList(written);
    const Dictionary::View list = written.getArray("samples");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->countChildren("sample"), 4u) << "E is not exported";
    std::vector<bool> withData;
    for (uint32_t i = 0; i < 4; ++i)
        withData.push_back(list->getChild(i, "sample")->hasValue("sampledata"));
    // B shares the file whose data A already carries, so it goes without. C and D both lack a
    // path, and that must not make D a repeat of C.
    EXPECT_EQ(withData, (std::vector<bool>{true, false, true, true})) << "one file's data once";

    Dictionary few;
    // The list holds just the ids passed in, and false as the last argument leaves the data out.
    resources_->writeSamples(few, {"C"}, false);
    ASSERT_EQ(few.getArray("samples")->countChildren("sample"), 1u);
    EXPECT_FALSE(few.getArray("samples")->getChild(0, "sample")->hasValue("sampledata"));

    // C has no file, so in this second cache its frames can come only from the written data. B was
    // written without data and must still end up as A's sample.
    Resources again;
    again.readSamples(written);
    ASSERT_NE(again.findSample("C"), nullptr);
    EXPECT_EQ(again.findSample("C")->getFrameCount(), 600);
    EXPECT_FLOAT_EQ(again.findSample("C")->getValue(0, 10), 0.25f);
    EXPECT_NE(again.findSample("B"), nullptr);
    EXPECT_EQ(again.findSample("B"), again.findSample("A"));
}

} // namespace

namespace
{

// A drop hands over a file where the user keeps it: read when it is a regular file, wherever it is.
TEST_F(ResourceSamples, ADroppedFileIsReadWhereItIsAndOnlyWhenItIsARegularFile)
{
    // This folder is not among those a name search covers, which does not matter here, as
    // addFile() takes the path as it is.
    const TestFolder elsewhere;
    const std::string dropped = elsewhere.str() + "/desk/loop.wav";
    writeWav(dropped, 600, 0.5f);
    std::filesystem::create_directories(elsewhere.str() + "/folder.wav");

    const std::string id = resources_->addFile(File(dropped));
    ASSERT_FALSE(id.empty());
    ASSERT_NE(resources_->findSample(id), nullptr);
    EXPECT_EQ(resources_->findSample(id)->getFrameCount(), 600);
    EXPECT_EQ(resources_->getSampleFile(id).path(), dropped);
    EXPECT_EQ(messages_.ids, std::vector<std::string>{id});
    // Adding the file again also adds a use, so the entry goes only with the second release.
    EXPECT_EQ(resources_->addFile(File(dropped)), id) << "the same file is one sample";
    resources_->releaseSample(id);
    EXPECT_NE(resources_->findSample(id), nullptr);
    resources_->releaseSample(id);
    EXPECT_EQ(resources_->findSample(id), nullptr);

    // Neither a folder nor a missing file gets an entry, and the empty id tells the caller so.
    EXPECT_EQ(resources_->addFile(File(elsewhere.str() + "/folder.wav")), "");
    EXPECT_EQ(resources_->addFile(File(elsewhere.str() + "/none.wav")), "");
}

TEST_F(ResourceSamples, TheCopyForARateIsKeptUnderItsOwnIdWithOneUse)
{
    writeWav(samples("kick.wav"), 600, 0.5f);
    Sample* source = resources_->registerSample("kick", File(samples("kick.wav")));
    ASSERT_NE(source, nullptr);
    const std::string id = resources_->getSampleForRate("kick", 22050);
    EXPECT_EQ(id, "kick@22050");
    Sample* copy = resources_->findSample(id);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_EQ(copy->getFrameCount(), 600);
    EXPECT_EQ(resources_->getSampleFile(id).path(), samples("kick.wav"));
    // The id is made of the source's id and the rate, so the same request finds the copy made
    // before instead of making another.
    EXPECT_EQ(resources_->getSampleForRate("kick", 22050), id);
    EXPECT_EQ(resources_->findSample(id), copy);
    resources_->releaseSample(id);
    resources_->releaseSample(id);
    EXPECT_EQ(resources_->findSample(id), nullptr);
    // Letting go of the copy leaves the source's entry and sample alone.
    EXPECT_EQ(resources_->findSample("kick"), source);

    // A rate of zero and an unknown id both give an empty id.
    EXPECT_EQ(resources_->getSampleForRate("kick", 0), "");
    EXPECT_EQ(resources_->getSampleForRate("missing", 22050), "");
}

} // namespace

/*
 * Saves states, presets and tunings as documents, loads them into other instances and checks that
 * they come back the same, that refused documents change nothing, and that samples named in files
 * are followed only within bounds. Whole states are compared as text, produced by stateOf().
 * During a load the plug-in hands sample entries to RecordingCache, which calls back into the
 * plug-in for references holding "?"; its plugin pointer therefore has to be set before such a
 * file is loaded. Dialog answers are scripted before the call that opens the dialogs.
 */
#include "plugin/Plugin.h"

#include "documents/Dictionary.h"
#include "documents/ParameterCustom.h"
#include "documents/ParameterEnum.h"
#include "documents/ParameterText.h"
#include "documents/ParameterValue.h"
#include "documents/SampleCache.h"
#include "documents/Settings.h"
#include "foundation/Folder.h"
#include "foundation/ResourceCache.h"
#include "platform/Dialogs.h"
#include "tests/plugin/PluginFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace zevo;
using namespace zevo::test;

// Sets the button alone; everything else in the answer keeps its default.
platform::DialogAnswer answer(platform::DialogButton button)
{
    platform::DialogAnswer answered;
    answered.button = button;
    return answered;
}

// The complete saved text serves as the measure of equality: two instances count as equal when
// these strings are, and an unchanged string shows that a refused load left nothing behind.
std::string stateOf(Plugin& plugin)
{
    Dictionary document;
    plugin.save(document, 0);
    return document.toString();
}

Dictionary documentOf(const std::string& text)
{
    Dictionary document;
    // A failed parse is reported but does not stop the test here, since the assertions that do so
    // cannot be used in a function that returns a value.
    EXPECT_TRUE(document.parse(text)) << text;
    return document;
}

// A resource cache that keeps no samples but notes what it is asked, and follows "?" references
// through the plug-in as the real cache does.
class RecordingCache : public ResourceCache, public SampleCache
{
public:
    Error load(const File&) override { return NoError(); }
    SkinCredits getSkinCredits() const override { return {}; }
    void retainSamples() override { ++retained; }
    void releaseSamples() override { ++released; }
    void readSamples(const Dictionary& resources) override
    {
        // The view is null when the resources hold no sample list, and then nothing is imported.
        if (const Dictionary::View list = resources.getArray("samples"))
            for (uint32_t i = 0; i < list->countChildren("sample"); ++i)
                importSample(*list->getChild(i, "sample"));
    }
    void writeSamples(Dictionary& resources, const std::set<std::string>&, bool) override
    {
        // Leaves an empty list, as this cache has no samples to write.
        resources.addArray("samples");
    }
    std::string importSample(const Dictionary& entry) override
    {
        const std::string name = entry.getString("filename");
        // Noted before the reference is followed, so in the record a reference stands ahead of the
        // names it leads to.
        imported.push_back(name);
        const size_t mark = name.find('?');
        // Splits at the first "?": "bank.xml?s1" becomes the file "bank.xml" and the id "s1". The
        // plug-in then reads that entry and may call importSample() again, so this function can be
        // entered recursively. Without a plug-in set, the name is only noted.
        if (mark != std::string::npos && plugin)
            plugin->readSampleList(File(name.substr(0, mark)), name.substr(mark + 1));
        return entry.getString("id");
    }
    void addFolder(const Folder& folder) override { folders.push_back(folder.path()); }

    Plugin* plugin = nullptr;
    int retained = 0, released = 0;
    std::vector<std::string> imported;
    std::vector<std::string> folders;
};

class PluginState : public PluginTest
{
protected:
    void TearDown() override
    {
        // cache_ is a member of the fixture, so it has to be uninstalled before the fixture is
        // destroyed.
        setResources(previousCache_);
        PluginTest::TearDown();
    }
    RecordingCache& installCache()
    {
        previousCache_ = setResources(&cache_);
        return cache_;
    }
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the caller loads it.
    void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

    RecordingCache cache_;
    ResourceCache* previousCache_ = nullptr;
};

// --- Tunings ---------------------------------------------------------------------------------------

TEST_F(PluginState, AFreshStateHoldsOneTuningAndReadsBackToIt)
{
    TestPlugin* plugin = createPlugin();
    Dictionary document;
    plugin->save(document, 0);
    const Dictionary::View tunings = document.getArray("tunings");
    ASSERT_NE(tunings, nullptr);
    EXPECT_EQ(tunings->countChildren("tuning"), 1u);
    // The list opens with the index of the current tuning, which is not a tuning itself; that is
    // why the first tuning is child 1 while only one is counted.
    EXPECT_EQ(tunings->getChild(0)->toString(), "<current value=\"0\" />");
    EXPECT_EQ(tunings->getChild(1)->getString("description"), "Equal Temperament");

    TestPlugin* fresh = createPlugin();
    const LogCapture log;
    EXPECT_TRUE(fresh->load(document));
    EXPECT_EQ(fresh->getTuningCount(), 1);
    EXPECT_EQ(fresh->getCurrentTuning(), 0);
    // "current" is no scale of its own, so nothing falls back to equal temperament.
    EXPECT_EQ(loggedText(log).find("no usable frequencies"), std::string::npos) << loggedText(log);
}

TEST_F(PluginState, TuningsReadBackWithTheirCurrentOne)
{
    struct Case
    {
        const char* list;
        int32_t count, current;
    };
    // Equal temperament is present once whether or not the list names it: naming both tunings
    // gives two, and naming Stretched alone gives two as well. An index of 7 fits no tuning and
    // leaves the last added one current, and an empty list leaves equal temperament alone.
    const Case cases[] = {
        {"<current value=\"1\" /><tuning><description value=\"Equal Temperament\" /></tuning>"
         "<tuning><description value=\"Stretched\" /></tuning>",
         2, 1},
        {"<tuning><description value=\"Stretched\" /></tuning>", 2, 1}, // the last added is current
        {"<current value=\"7\" /><tuning><description value=\"Stretched\" /></tuning>", 2, 1},
        {"", 1, 0},
    };
    for (const Case& c : cases)
    {
        TestPlugin* plugin = createPlugin();
        // A tuning from before the read; the expected counts leave no room for it, so reading has
        // to replace the old list and not add to it.
        Tuning other;
        other.setName("Other");
        plugin->addTuning(other);
        Dictionary document = documentOf(std::string("<dict><file-format value=\"0.7\" /><tunings>") + c.list +
                                         "</tunings></dict>");
        plugin->readTunings(document);
        EXPECT_EQ(plugin->getTuningCount(), c.count) << c.list;
        EXPECT_EQ(plugin->getCurrentTuning(), c.current) << c.list;
        destroy(plugin);
    }
}

// --- Whole states -------------------------------------------------------------------------------------

// Sets every kind of parameter of the plug-in's first module at random.
void randomise(Plugin& plugin, std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto& tree = *dynamic_cast<Settings*>(plugin.getSettings());
    // "Session" is of the host's realm: presets keep it but do not apply it, so its value in a preset
    // that is not current follows the present one on every program change; it stays put here.
    for (const char* name : {"Gain", "Mix", "Voices", "Bypass", "Master", "Hidden"})
        tree.findParameter(name, 0)->setNormalized(unit(random), ParameterMessage::originEditor);
    // Drive and Link exist once in each of two sections, and each copy gets a value of its own, so
    // mixing up sections would show in the saved text.
    for (int32_t section : {0, 1})
    {
        tree.findParameter("Drive", section)->setNormalized(unit(random), ParameterMessage::originEditor);
        tree.findParameter("Link", section)->setNormalized(unit(random), ParameterMessage::originEditor);
    }
    for (const char* name : {"Mode", "Curve", "Style"})
        tree.findParameter(name, 0)->setNormalized(unit(random), ParameterMessage::originEditor);
    dynamic_cast<ParameterText*>(tree.findParameter("Title", 0))
        ->setText("Title " + std::to_string(random() % 1000), ParameterMessage::originEditor);
    dynamic_cast<ParameterCustom*>(tree.findParameter("Layout", 0))
        ->set("layout-" + std::to_string(random() % 1000), ParameterMessage::originEditor);
}

// A random state: presets with values of their own, favourites, tunings, a current preset.
void makeRandomState(Plugin& plugin, std::mt19937& random)
{
    // Between 1 and 10 presets. The instance already has one, so the loop below adds one fewer
    // than this number.
    const int presets = 1 + int(random() % 10);
    const char* categories[] = {"", "Bass", "Drums", "Keys"};
    for (int i = 1; i < presets; ++i)
        plugin.duplicatePreset(0, "P" + std::to_string(i));
    for (int i = 0; i < presets; ++i)
    {
        const std::string category = categories[random() % 4];
        // A category is put before the name with a slash, as in "Bass/Preset 12"; without a
        // category the slash is left out too.
        plugin.renamePreset(i, (category.empty() ? "" : category + "/") + "Preset " + std::to_string(random() % 100));
        // The preset must be selected before randomise() runs, because user changes go to the
        // current preset; the other way round the values would land in the one selected before.
        plugin.programChanged(i);
        randomise(plugin, random);
    }
    // About one slot in three is set to -1, the others to the index of an existing preset; several
    // slots may name the same one.
    for (int32_t slot = 0; slot < 8; ++slot)
        plugin.setFavorite(slot, random() % 3 == 0 ? -1 : int32_t(random() % uint32_t(presets)));
    // Adds none, one or two tunings; the random number is drawn once, when the loop starts.
    for (uint32_t t = random() % 3; t > 0; --t)
    {
        Tuning tuning;
        tuning.reset();
        tuning.setName("Tuning " + std::to_string(random() % 50));
        // The first argument lies between 0 and 23, and the frequency is one of four multiples of
        // 6.875, up to 27.5.
        tuning.setAnchor(int32_t(random() % 24), 6.875 * (1 + random() % 4));
        plugin.addTuning(tuning);
    }
    // The remainder is taken on unsigned numbers, so the index cannot become negative, and there
    // is at least one tuning to divide by.
    plugin.selectTuning(int32_t(random() % uint32_t(plugin.getTuningCount())));
    plugin.programChanged(int32_t(random() % uint32_t(presets)));
    randomise(plugin, random); // unsaved changes of the current preset
}

TEST_F(PluginState, AWholeStateLoadsIntoAFreshInstanceAsItWasSaved)
{
    // A fixed seed makes every run build the same state, so a failure can be repeated.
    std::mt19937 random(7);
    TestPlugin* plugin = createPlugin();
    makeRandomState(*plugin, random);
    // The two assignments differ in kind: controller 7 gets a range, and controller 74 is inverted
    // and drives the copy of Drive in section 1. Both settings have to survive together with the
    // section.
    plugin->assignController(7, &valueOf<float>(*plugin, "Gain"));
    plugin->getMidiMapper()->setRange(7, 2);
    plugin->assignController(74, &valueOf<float>(*plugin, "Drive", 1));
    plugin->getMidiMapper()->setInvert(74, 1);
    const std::string saved = stateOf(*plugin);
    // Makes sure that presets, favourites, text and the second section are really in the document;
    // otherwise two equally incomplete texts would still compare as equal below.
    EXPECT_NE(saved.find("<programs><program><id value=\""), std::string::npos);
    EXPECT_NE(saved.find("<favorites><index value=\""), std::string::npos);
    EXPECT_NE(saved.find("<Title><value value=\"Title "), std::string::npos);
    EXPECT_NE(saved.find("<Channel clone=\"1\"><Drive clone=\"1\" value=\""), std::string::npos);
    // The assignments live in the user preferences, which the instance writes when it goes.
    destroy(plugin);

    TestPlugin* fresh = createPlugin();
    Dictionary document = documentOf(saved);
    ASSERT_TRUE(fresh->load(document));
    EXPECT_EQ(stateOf(*fresh), saved);
    EXPECT_EQ(fresh->getController(&valueOf<float>(*fresh, "Gain")), 7);
    EXPECT_EQ(fresh->getMidiMapper()->getRange(7), 2);
    EXPECT_EQ(fresh->getController(&valueOf<float>(*fresh, "Drive", 1)), 74);
    // The inversion set with setInvert(74, 1) is read back through getTargetMode().
    EXPECT_EQ(fresh->getMidiMapper()->getTargetMode(74), 1);
}

TEST_F(PluginState, TwoHundredRandomStatesRoundTrip)
{
    // One generator runs through all the rounds, so each builds a different state while the whole
    // sequence stays repeatable.
    std::mt19937 random(2024);
    for (int round = 0; round < 200; ++round)
    {
        TestPlugin* plugin = createPlugin();
        makeRandomState(*plugin, random);
        const std::string saved = stateOf(*plugin);
        // The first instance is gone before the second is created, so the round trip rests on the
        // saved text and not on a living neighbour.
        destroy(plugin);
        TestPlugin* fresh = createPlugin();
        Dictionary document = documentOf(saved);
        ASSERT_TRUE(fresh->load(document)) << round;
        ASSERT_EQ(stateOf(*fresh), saved) << round;
        destroy(fresh);
    }
}

TEST_F(PluginState, RefusedDocumentsChangeNothing)
{
    struct Case
    {
        const char* what;
        std::string text;
        const char* logged;
    };
    TestPlugin* plugin = createPlugin();
    std::mt19937 random(3);
    makeRandomState(*plugin, random);
    const std::string before = stateOf(*plugin);
    // Everything from the format entry onwards, so that a case can put another header before an
    // otherwise genuine state.
    const std::string tail = before.substr(before.find("<file-format"));
    // The last case passes the header check and fails only while values are read. It writes the
    // format entry itself, adds a Gain with an unknown scope, and then continues the genuine state
    // after the first "/>", which is the end of the original format entry.
    const Case cases[] = {
        {"another product", "<dict><info creator=\"Other Plugin\" version=\"1.0\" />" + tail,
         "state document refused: These settings were created by Other Plugin and cannot be loaded."},
        {"no header", "<dict><file-format value=\"0.7\" /></dict>",
         "state document refused: These settings were created by an unknown plugin"},
        {"a value that cannot be read", "<dict><info creator=\"Vantrel Limiter\" version=\"1.0\" />" +
                                            std::string("<file-format value=\"0.7\" /><Gain scope=\"nowhere\" value=\"3\" />") +
                                            tail.substr(tail.find("/>") + 2),
         "caught exception: unknown scope!"},
    };
    for (const Case& c : cases)
    {
        const LogCapture log;
        platform::DialogService::instance().reset();
        Dictionary document = documentOf(c.text);
        EXPECT_FALSE(plugin->load(document)) << c.what;
        // Compared after each case, so a partial change would be pinned to the document that
        // caused it.
        EXPECT_EQ(stateOf(*plugin), before) << c.what;
        EXPECT_NE(loggedText(log).find(c.logged), std::string::npos) << c.what << "\n" << loggedText(log);
    }
    // Malformed and truncated texts are no documents at all: they never reach the plug-in.
    for (const std::string& text : {before.substr(0, before.size() / 2), std::string("<dict><a></b></dict>"),
                                    std::string("not a document")})
    {
        const LogCapture log;
        Dictionary document;
        EXPECT_FALSE(document.parse(text));
        EXPECT_NE(loggedText(log), "");
    }
    EXPECT_EQ(stateOf(*plugin), before);
}

TEST_F(PluginState, AnOlderFormatIsRefusedWithTheReasonShown)
{
    // Raising the plug-in's own format to 1.0 is what turns a document of format 0.7 into an older
    // one.
    class NewerInfo : public TestInfo
    {
    public:
        Version getFileFormatVersion() const override { return Version("1.0"); }
    };
    NewerInfo newer;
    // Installed before the instance is created. The description is a local object, so the previous
    // one is put back at the end, after the instance has been destroyed.
    ProductDescription* previous = setProductDescription(&newer);
    TestPlugin* plugin = createPlugin();
    const std::string before = stateOf(*plugin);
    platform::DialogService::instance().reset();
    Dictionary document = documentOf("<dict><info creator=\"Vantrel Limiter\" version=\"1.0\" />"
                                     "<file-format value=\"0.7\" /><programs /></dict>");
    EXPECT_FALSE(plugin->load(document));
    const auto dialogs = platform::DialogService::instance().requests();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, platform::DialogKind::Error);
    // Searching backwards from position 0 can only match at the very start, so this tests how the
    // text begins and leaves the rest of the wording open.
    EXPECT_EQ(dialogs[0].text.rfind("These settings were created by an older version of Vantrel Limiter", 0), 0u);
    EXPECT_EQ(stateOf(*plugin), before);
    destroy(plugin);
    setProductDescription(previous);
}

TEST_F(PluginState, AStateWithoutPresetsStillLoadsAndKeepsACurrentPreset)
{
    TestPlugin* plugin = createPlugin();
    // Moves Gain away first, so that the -3 found afterwards must have come from the document.
    valueOf<float>(*plugin, "Gain").setValue(5.0f, 2);
    Dictionary document = documentOf("<dict><info creator=\"Vantrel Limiter\" version=\"1.0\" />"
                                     "<file-format value=\"0.7\" /><Gain value=\"-3\" /></dict>");
    EXPECT_TRUE(plugin->load(document));
    ASSERT_NE(plugin->getCurrent(), nullptr);
    EXPECT_EQ(plugin->getCount(), 1);
    EXPECT_EQ(valueOf<float>(*plugin, "Gain").getValue(), -3.0f);
    EXPECT_EQ(valueOf<float>(*plugin, "Mix").getValue(), 1.0f); // no entry: the default
    EXPECT_EQ(plugin->getTuningCount(), 1);
}

TEST_F(PluginState, APresetFileCarriesTheCurrentPresetIntoAnotherInstance)
{
    TestPlugin* source = createPlugin();
    source->duplicatePreset(0, "Other");
    // The second preset is made current, so the file written below has to hold that one and not
    // simply the first.
    source->programChanged(1);
    source->renameCurrent("Bass/Deep");
    valueOf<float>(*source, "Gain").setValue(4.0f, ParameterMessage::originEditor);
    valueOf<float>(*source, "Master").setValue(0.75f, ParameterMessage::originEditor);
    Dictionary written;
    EXPECT_TRUE(source->writeCurrentPreset(written));
    File file(install_.str() + "/deep.xml");
    ASSERT_TRUE(written.save(file));

    TestPlugin* target = createPlugin();
    Dictionary read;
    ASSERT_TRUE(read.load(file));
    // The source has two presets, but only the current one was written.
    EXPECT_EQ(read.getArraySize("programs"), 1u);
    // The preset goes to index 0, where the fresh instance has its only one. It takes that place
    // instead of being added, so the count stays at 1.
    EXPECT_TRUE(target->importPrograms(read, 0));
    EXPECT_EQ(target->getCount(), 1);
    EXPECT_EQ(target->getCurrent()->getTitle(Preset::titleFull), "Bass/Deep");
    EXPECT_EQ(valueOf<float>(*target, "Gain").getValue(), 4.0f);
    EXPECT_EQ(valueOf<float>(*target, "Master").getValue(), 0.75f);
}

// --- Files and the samples they name ------------------------------------------------------------------

TEST_F(PluginState, APresetFileMakesItsSamplesReferencesIntoItself)
{
    RecordingCache& cache = installCache();
    TestPlugin* plugin = createPlugin();
    // Must be set before loading, or the cache would note the references without following them.
    cache.plugin = plugin;
    const std::string bank = install_.str() + "/bank.xml";
    write(bank, "<dict><info creator=\"Vantrel Limiter\" version=\"1.0\" /><file-format value=\"0.7\" />"
                "<resources><samples><sample id=\"s1\" filename=\"kick.wav\" />"
                "<sample id=\"s2\" filename=\"other.xml?s9\" /></samples></resources></dict>");
    File file(bank);
    EXPECT_TRUE(plugin->loadFile(file));
    // Every name became a reference into the file; the first one's entry is then read from the file
    // itself, with its name next to it; the one already holding "?" stays.
    EXPECT_EQ(cache.imported, (std::vector<std::string>{bank + "?s1", install_.str() + "/kick.wav", "other.xml?s9"}));
    EXPECT_GE(cache.retained, 1);
    // Samples held while loading are let go again; an uneven count would keep them in memory.
    EXPECT_EQ(cache.retained, cache.released);

    File missing(install_.str() + "/none.xml");
    EXPECT_FALSE(plugin->loadFile(missing));
    write(install_.str() + "/broken.xml", "<dict><programs>");
    File broken(install_.str() + "/broken.xml");
    // Text that breaks off in the middle is no document, so this fails like a file that does not
    // exist.
    EXPECT_FALSE(plugin->loadFile(broken));
    // A document that is read counts as loaded, whatever load answers.
    write(install_.str() + "/foreign.xml", "<dict><info creator=\"Other\" version=\"1\" /></dict>");
    File foreign(install_.str() + "/foreign.xml");
    EXPECT_TRUE(plugin->loadFile(foreign));
}

TEST_F(PluginState, SampleReferencesStayInTheirFoldersAndEndInCircles)
{
    RecordingCache& cache = installCache();
    TestPlugin* plugin = createPlugin();
    cache.plugin = plugin;
    const std::string folder = install_.str();
    const std::string header = "<dict><info creator=\"Vantrel Limiter\" version=\"1.0\" /><file-format value=\"0.7\" />";
    // The first entry starts a circle with b.xml, which points back to it. The other two try to
    // leave the folder, one by climbing up and one by an absolute path.
    write(folder + "/a.xml", header + "<resources><samples><sample id=\"x\" filename=\"b.xml?y\" />"
                                      "<sample id=\"up\" filename=\"../secret.wav\" />"
                                      "<sample id=\"abs\" filename=\"/etc/passwd\" /></samples></resources></dict>");
    write(folder + "/b.xml", header + "<resources><samples><sample id=\"y\" filename=\"a.xml?x\" /></samples></resources></dict>");
    write(folder + "/c.xml", header + "<samples />");

    const LogCapture log;
    File a(folder + "/a.xml");
    // Refused references are only logged; the document itself still counts as loaded.
    EXPECT_TRUE(plugin->loadFile(a));
    const std::string text = loggedText(log);
    // b.xml?y leads to a.xml?x, which leads back to b.xml?y: the circle ends there.
    EXPECT_NE(text.find("sample references lead round in a circle or too deep: " + folder + "/b.xml?y"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("a sample entry names a file outside its document's folder: ../secret.wav"), std::string::npos);
    EXPECT_NE(text.find("a sample entry names a file outside its document's folder: /etc/passwd"), std::string::npos);
    // The log shows that the names were refused; this shows that they never got as far as the
    // cache.
    for (const std::string& name : cache.imported)
    {
        EXPECT_EQ(name.find("secret"), std::string::npos) << name;
        EXPECT_EQ(name.find("/etc/"), std::string::npos) << name;
    }

    // Outside a load, a reference may only name a document the plug-in read.
    EXPECT_FALSE(plugin->readSampleList(File("b.xml"), "y"));
    EXPECT_FALSE(plugin->readSampleList(File("/etc/hosts"), "y"));
    EXPECT_FALSE(plugin->readSampleList(File(folder + "/c.xml"), "y")); // never read, and no resources
    // a.xml was read during the load above, and that is still remembered after the load has ended.
    EXPECT_TRUE(plugin->readSampleList(File(folder + "/a.xml"), "x"));
}

TEST_F(PluginState, AMissingSampleIsLocatedOnlyWhenTheUserSaysYes)
{
    RecordingCache& cache = installCache();
    TestPlugin* plugin = createPlugin();
    File sample(install_.str() + "/kick.wav");
    platform::DialogService& dialogs = platform::DialogService::instance();

    dialogs.reset();
    EXPECT_FALSE(plugin->askForMissingSample(sample)); // no editor: nothing shown
    EXPECT_TRUE(dialogs.requests().empty());

    TestHost host;
    TestEditor editor;
    host.setEditor(&editor);
    // With an editor behind its host, the plug-in may now show dialogs.
    plugin->setHost(&host);
    dialogs.reset();
    // Answering No ends the matter after one dialog: the call fails and no file dialog follows.
    dialogs.script(answer(platform::DialogButton::No));
    EXPECT_FALSE(plugin->askForMissingSample(sample));
    ASSERT_EQ(dialogs.requests().size(), 1u);
    // The user sees the file name alone, although the sample was given with its full path.
    EXPECT_EQ(dialogs.requests()[0].text, "The sample 'kick.wav' could not be found!\r\nDo you want to locate it "
                                          "yourself?\r\nChoose Cancel to skip the sample.");

    dialogs.reset();
    // Answers are used up in the order the dialogs open: the question, the file dialog, then the
    // folder question. A different order here would answer the wrong dialog.
    dialogs.script(answer(platform::DialogButton::Yes));
    dialogs.script(answer(platform::DialogButton::Cancel)); // the file dialog
    dialogs.script(answer(platform::DialogButton::Ok));     // include the folder
    EXPECT_TRUE(plugin->askForMissingSample(sample));
    EXPECT_EQ(sample.path(), "kick.wav");
    ASSERT_EQ(dialogs.requests().size(), 3u);
    EXPECT_EQ(dialogs.requests()[1].title, "Locate sample 'kick.wav'.");
    EXPECT_EQ(dialogs.requests()[2].text, "Include this folder in future searches?");
    EXPECT_EQ(cache.folders.size(), 1u);
    // Host and editor are locals and the plug-in outlives this function, so the link is cut before
    // they go.
    plugin->setHost(nullptr);
}

} // namespace

/*
 * Checks how presets, their programs and the library around them keep a module's values through
 * storing, switching, erasing, copying and files. Most tests build a test library, start it before
 * anything else, and then work through its current preset. A gain travels from the module into a
 * program by storing, from there into a dictionary by writing, and back to the module by reading
 * and applying. Tests that switch presets recognise each one by its gain, because the presets made
 * by name carry 0.1, 0.2, 0.3 and so on in order of position. Each case of a table starts with new
 * objects, so no flag, favourite or recorded callback leaks from one row into the next.
 */
#include "documents/Dictionary.h"
#include "documents/Preset.h"
#include "documents/PresetsLibrary.h"
#include "documents/Program.h"
#include "foundation/File.h"
#include "tests/documents/PresetFixtures.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace
{

using namespace zevo;
using zevo::test::PresetModule;
using zevo::test::TestLibrary;

// The two origins separate a user's edit from a value that the document itself sets: the same
// change of "Gain" marks a program modified with the first origin below and leaves it unmodified
// with this one.
constexpr int32_t originDocument = ParameterMessage::originDocument;
constexpr int32_t originEditor = ParameterMessage::originEditor;

// Comparisons through this string cover the order of the entries and the printed digits as well as
// the values, so a change to how numbers are formatted breaks them too.
std::string text(const Dictionary& document)
{
    return document.toString();
}

// --- Presets -------------------------------------------------------------------------------------

TEST(Preset, IdsAreEightGroupsOfFourLowercaseHexDigitsAndNewForEveryPreset)
{
    // A set drops duplicates, so its size at the end equals the number of presets only if no two
    // ids were the same.
    std::set<std::string> ids;
    for (int i = 0; i < 50; ++i)
    {
        const Preset preset(nullptr);
        const std::string& id = preset.getId();
        // Eight groups of four digits and seven dashes between them make 8 * 4 + 7 = 39
        // characters. The check stops the test on a wrong length, since the positions tested below
        // only make sense for this one.
        ASSERT_EQ(id.size(), 39u);
        for (size_t k = 0; k < id.size(); ++k)
        {
            // Each group and its dash take five characters, so the dashes sit at positions 4, 9,
            // 14 and so on up to 34. The last group ends at position 38 and has no dash behind it.
            if (k % 5 == 4)
                EXPECT_EQ(id[k], '-') << id;
            else
                EXPECT_TRUE(std::isdigit(id[k]) || (id[k] >= 'a' && id[k] <= 'f')) << id;
        }
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 50u);

    Preset original(nullptr);
    original.setName("Drums/Kick");
    // Copying takes over the category and name but not the identity: two presets with equal
    // content still differ by id.
    const Preset copy(original);
    EXPECT_NE(copy.getId(), original.getId());
    EXPECT_EQ(copy.getTitle(Preset::titleFull), "Drums/Kick");
}

TEST(Preset, NamesSplitIntoCategoryAndNameAtTheSlash)
{
    struct Case
    {
        std::vector<std::string> names; // set one after the other
        std::string category, name, title;
    };
    // Only the last two parts of a name count, so "A/B/C" gives category "B" and name "C". A slash
    // at the end sets the category and leaves the name empty, which is why "Bass/" keeps its slash
    // in the full title, while "Clean" without a category gets none.
    const Case cases[] = {
        {{"Drums/Kick"}, "Drums", "Kick", "Drums/Kick"},
        {{"Drums/Kick", "Snare"}, "Drums", "Snare", "Drums/Snare"}, // no slash keeps the category
        {{"A/B/C"}, "B", "C", "B/C"},                               // one folder level only
        {{"Clean"}, "", "Clean", "Clean"},
        {{"Bass/"}, "Bass", "", "Bass/"},
    };
    for (const Case& c : cases)
    {
        // One preset takes all names of a row in turn, because the second name has to meet the
        // category left by the first: "Snare" after "Drums/Kick" must give "Drums/Snare".
        Preset preset(nullptr);
        for (const std::string& name : c.names)
            preset.setName(name);
        EXPECT_EQ(preset.getCategory(), c.category) << c.names.back();
        EXPECT_EQ(preset.getName(), c.name) << c.names.back();
        EXPECT_EQ(preset.getTitle(Preset::titleFull), c.title) << c.names.back();
        EXPECT_EQ(preset.getTitle(Preset::titleName), c.name) << c.names.back();
    }
}

TEST(Preset, TitleStyleSevenMarksAModifiedPreset)
{
    TestLibrary library;
    library.start();
    library.renameCurrent("Drums/Kick");
    Preset& preset = *library.getCurrent();
    EXPECT_EQ(preset.getTitle(7), "Drums/Kick");
    preset.markModified();
    EXPECT_EQ(preset.getTitle(7), "Drums/Kick*");
    // The flags combine freely: the name flag leaves out the category, and the modified flag adds
    // the star because the preset was marked above.
    EXPECT_EQ(preset.getTitle(Preset::titleName | Preset::titleModified), "Kick*");
}

TEST(Preset, AnEntryWithFewerModulesResetsTheOthersToTheirDefaults)
{
    TestLibrary library(2);
    library.start();
    library.module(0).setGain(0.9f);
    library.module(1).setGain(0.8f);
    // Takes the live gains 0.9 and 0.8 into the preset, so that the entry written next carries
    // them.
    library.getCurrent()->store();
    Dictionary entry;
    library.getCurrent()->write(entry);
    // Built by hand instead of removing a module from the full entry: it has its own id and name,
    // and a copy of the first module's data, so both dictionaries stay complete.
    Dictionary cut; // the entry with the first module only
    cut.set("id", std::string("x"));
    cut.set("name", std::string("Cut"));
    cut.addArray("modules")->appendCopy(*entry.getArray("modules")->getChild(0));

    // Moves the first module away from its saved 0.9, so that finding 0.9 at the end can only come
    // from the entry.
    library.module(0).setGain(0.1f);
    library.getCurrent()->read(cut);
    // The second module stood at 0.8 and is at its default 0.5 without a call to apply(): reading
    // into the current preset reaches the modules at once.
    EXPECT_FLOAT_EQ(library.module(1).gain(), 0.5f);
    EXPECT_FALSE(library.getCurrent()->isModified());
    // Applying it again gives the module its saved value and the other its defaults.
    library.module(1).setGain(0.3f);
    library.getCurrent()->apply(Parameter::realmDefault);
    EXPECT_FLOAT_EQ(library.module(0).gain(), 0.9f);
    EXPECT_FLOAT_EQ(library.module(1).gain(), 0.5f);
}

TEST(Preset, ReadingAFullTitleWithoutCategoryClearsTheOldCategory)
{
    TestLibrary library;
    library.start();
    library.renameCurrent("Bass/Warm");
    Dictionary entry;
    entry.set("id", std::string("id"));
    entry.set("name", std::string("Clean"));
    // Reading treats the stored name as a full title, unlike setName(), where "Clean" after
    // "Bass/Warm" would keep the category and give "Bass/Clean".
    library.getCurrent()->read(entry);
    EXPECT_EQ(library.getCurrent()->getTitle(Preset::titleFull), "Clean");
}

// --- Programs ------------------------------------------------------------------------------------

TEST(Program, OnlyUserChangesOfExportedDefaultRealmParametersMarkItModified)
{
    struct Case
    {
        const char* parameter;
        int32_t origin;
        bool marks;
    };
    // A change counts only if the origin is a user's, the parameter is known and exported, and its
    // realm is the default one. The first four rows vary the origin alone, the last three the
    // parameter alone, so a failing row points at the condition that broke.
    const Case cases[] = {
        {"Gain", originEditor, true},
        {"Gain", ParameterMessage::originHost, true},
        {"Gain", ParameterMessage::originMidi, true},
        {"Gain", originDocument, false},
        {"Hidden", originEditor, false},  // not exported
        {"Session", originEditor, false}, // realm of the host
        {"Nothing", originEditor, false}, // no such parameter
    };
    for (const Case& c : cases)
    {
        // A new library for each row, because the modified flag and the list of calls would
        // otherwise carry over from the row before.
        TestLibrary library;
        library.start();
        Program& program = *library.getCurrent()->getProgram(0);
        ParameterMessage message(nullptr, ParameterMessage::idChanged, c.parameter, 0, MessageValue(), 0.5f,
                                 c.origin);
        // The program accepts the message even where it ignores the change, also for an unknown
        // name, so the result says nothing about the modified flag.
        EXPECT_TRUE(program.receive(message));
        EXPECT_EQ(program.isModified(), c.marks) << c.parameter << " " << c.origin;
        // The library hears of the change exactly once when the program becomes modified, and not
        // at all for an ignored change.
        EXPECT_EQ(library.modifiedCalls, c.marks ? std::vector<bool>{true} : std::vector<bool>{})
            << c.parameter << " " << c.origin;
    }
}

TEST(Program, WritesItsParametersOrAnEmptyModule)
{
    TestLibrary library;
    library.start();
    Program& program = *library.getCurrent()->getProgram(0);
    Dictionary module;
    program.write(module);
    // "Session" is written although a change to it does not mark the program, while "Hidden" is
    // absent because it is not exported. Being saved and marking as modified are therefore two
    // separate questions.
    EXPECT_EQ(text(module), "<dict><parameters><Gain value=\"0.5000000000000000\" /><Mode value=\"0\" />"
                            "<Session value=\"0\" /></parameters></dict>");

    // Reading a module without parameters drops the values the program held before. Writing it
    // again must give an empty dictionary, not the three values from above.
    Dictionary empty;
    program.read(empty);
    Dictionary written;
    program.write(written);
    EXPECT_EQ(text(written), "<dict />");
}

TEST(Program, RevertGoesBackToTheValuesLastReadOrSaved)
{
    TestLibrary library;
    library.start();
    PresetModule& module = library.module();
    Program& program = *library.getCurrent()->getProgram(0);
    module.setGain(0.25f);
    program.storeFrom();
    // Clearing the flag after storing makes 0.25 the state that a later revert returns to.
    program.setModified(false);

    module.setGain(0.75f);
    // Stores 0.75 without clearing the flag, so the program now holds a newer value than its saved
    // state.
    program.storeFrom();
    // Storing alone does not report a user's change. The message does, and it gives the revert a
    // modified flag to clear.
    ParameterMessage change(nullptr, ParameterMessage::idChanged, "Gain", 0, MessageValue(), 0.75f, originEditor);
    program.receive(change);
    ASSERT_TRUE(program.isModified());
    library.getCurrent()->revert();
    EXPECT_FALSE(program.isModified());
    // revert() is called on the preset and works on the values held by its programs; the module's
    // gain is compared only after those values have been applied to it.
    program.applyTo(Parameter::realmDefault);
    EXPECT_FLOAT_EQ(module.gain(), 0.25f);
}

// --- The library ---------------------------------------------------------------------------------

TEST(PresetsLibrary, InitMakesOnePresetOrAsManyAsASubclassCounts)
{
    TestLibrary library;
    library.start();
    EXPECT_EQ(library.getCount(), 1);
    EXPECT_EQ(library.getCurrent(), library.getPreset(0));
    EXPECT_EQ(library.getCurrent()->getProgramCount(), 1);

    class Counted : public TestLibrary
    {
    public:
        // Overriding the count alone makes start() create four presets, with no further setup in
        // the subclass.
        int32_t getCount() const override { return 4; }
    };
    Counted counted;
    counted.start();
    std::vector<std::string> names;
    for (int32_t i = 0; i < 4; ++i)
        names.push_back(counted.getTitle(i));
    // The first preset stays without a title, and the others are named by position plus one, so
    // position 1 is "init 2".
    EXPECT_EQ(names, (std::vector<std::string>{"", "init 2", "init 3", "init 4"}));
    EXPECT_EQ(counted.getPreset(3)->getProgramCount(), 1);
}

TEST(PresetsLibrary, MenuFoldersAndOrderFollowCategoriesAndNames)
{
    TestLibrary library;
    library.start();
    // The positions follow this list, 0 to 2, whatever the menu does. The names are out of
    // alphabetical order on purpose, so that position and menu order differ.
    library.makePresets({"Bass/Warm", "Bass/Dark", "Clean"});
    const PresetsLibrary::Folder& root = library.getMenu();
    ASSERT_EQ(root.folders.size(), 1u);
    const PresetsLibrary::Folder& bass = root.folders.at("Bass");
    EXPECT_EQ(bass.entries, (std::map<std::string, int32_t>{{"Dark", 1}, {"Warm", 0}}));
    EXPECT_EQ(root.entries, (std::map<std::string, int32_t>{{"Clean", 2}}));
    // Folders come before the entries beside them, and names are sorted inside each: "Dark" (1),
    // "Warm" (0), then "Clean" (2).
    EXPECT_EQ(library.getMenuOrder(), (std::vector<int32_t>{1, 0, 2}));

    struct Case
    {
        int32_t current, next, previous;
    };
    // Stepping follows the menu order 1, 0, 2 and wraps at both ends: after 2 comes 1, and before
    // 1 comes 2. Going by plain positions would fail in each row.
    for (const Case& c : {Case{1, 0, 2}, Case{0, 2, 1}, Case{2, 1, 0}})
    {
        library.select(c.current);
        EXPECT_EQ(library.getNextPosition(), c.next) << c.current;
        EXPECT_EQ(library.getPreviousPosition(), c.previous) << c.current;
    }
}

TEST(PresetsLibrary, SelectStoresTheOldPresetAndAppliesTheNewOne)
{
    TestLibrary library;
    library.start();
    library.makePresets({"One", "Two"});
    library.select(0);
    // This edit lives in the module only. Selecting another preset has to store it first, or
    // returning to "One" would bring back 0.1.
    library.module().setGain(0.9f);
    library.select(1);
    EXPECT_FLOAT_EQ(library.module().gain(), 0.2f);
    library.select(0);
    EXPECT_FLOAT_EQ(library.module().gain(), 0.9f);

    // An invalid position neither stores nor applies.
    library.module().setGain(0.7f);
    library.select(5);
    library.select(-1);
    EXPECT_EQ(library.getCurrentIndex(), 0);
    EXPECT_FLOAT_EQ(library.module().gain(), 0.7f);
    // Leaving and returning shows that the invalid calls did not disturb the pairing of preset and
    // module: 0.7 goes into "One" here and comes back from it.
    library.select(1);
    library.select(0);
    EXPECT_FLOAT_EQ(library.module().gain(), 0.7f);
}

TEST(PresetsLibrary, ReadAllMakesAsManyPresetsAsTheDocumentHolds)
{
    struct Case
    {
        std::vector<std::string> stored;
        int32_t before;
    };
    // The rows cover a target with fewer, more and equally many presets than the document, so
    // presets have to be added, removed or just overwritten.
    const Case cases[] = {
        {{"A", "B", "C"}, 1},
        {{"A"}, 3},
        {{"A", "B"}, 2},
    };
    for (const Case& c : cases)
    {
        TestLibrary source;
        source.start();
        source.makePresets(c.stored);
        Dictionary document;
        source.writeAll(document);

        TestLibrary target;
        target.start();
        std::vector<std::string> before;
        for (int32_t i = 0; i < c.before; ++i)
            before.push_back("Old" + std::to_string(i));
        target.makePresets(before);
        // Makes the last old preset current. With three old presets and one stored, position 2 no
        // longer exists after reading, so the library must go back to 0.
        target.select(c.before - 1);
        target.readAll(document);
        EXPECT_EQ(target.names(), c.stored);
        EXPECT_EQ(target.getCurrentIndex(), 0);
        // The first stored preset is applied to the module as part of reading, without a select().
        EXPECT_FLOAT_EQ(target.module().gain(), 0.1f);
        for (int32_t i = 0; i < target.getCount(); ++i)
        {
            // Reading keeps the stored ids, in contrast to copying a preset, which makes a new
            // one.
            EXPECT_EQ(target.getPreset(i)->getId(), source.getPreset(i)->getId());
            EXPECT_EQ(target.getPreset(i)->getProgramCount(), 1);
            EXPECT_FALSE(target.getPreset(i)->isModified());
        }
    }
}

TEST(PresetsLibrary, ADocumentWithoutPresetsLeavesOneFreshCurrentPreset)
{
    // A missing list and an empty list must give the same result.
    for (const char* document : {"<dict />", "<dict><programs /></dict>"})
    {
        TestLibrary library;
        library.start();
        library.makePresets({"A", "B"});
        // Puts the current position at 1, which is out of range once a single preset is left.
        library.select(1);
        library.readAll(Dictionary(std::string(document)));
        ASSERT_EQ(library.getCount(), 1) << document;
        ASSERT_NE(library.getCurrent(), nullptr);
        EXPECT_EQ(library.getCurrent()->getProgramCount(), 1);
        EXPECT_EQ(library.getMenuOrder(), std::vector<int32_t>{0});
        // Everything that needs a current preset still works.
        Dictionary written;
        EXPECT_TRUE(library.writeCurrent(written));
        EXPECT_NE(written.getArrayItem("programs", 0), nullptr);
        // With one preset in the menu, stepping forward wraps to that same preset.
        EXPECT_EQ(library.getNextPosition(), 0);
        library.select(0);
    }
}

TEST(PresetsLibrary, ErasingMovesTheCurrentPresetAndTheFavourites)
{
    struct Case
    {
        int32_t current, erased;
        std::vector<std::string> names;
        std::string currentName;
        std::vector<int32_t> favourites; // slots 0..3 held positions 0..3 before
    };
    // A favourite of the erased position becomes -1, and those behind it move down by one to keep
    // pointing at the same preset. Erasing 1 turns slots 0, 1, 2, 3 into 0, -1, 1, 2. The last row
    // erases a position that does not exist and changes nothing.
    const Case cases[] = {
        {3, 3, {"A", "B", "C"}, "A", {0, 1, 2, -1}}, // the current last: the first becomes current
        {1, 1, {"A", "C", "D"}, "C", {0, -1, 1, 2}}, // the current: the next one
        {2, 0, {"B", "C", "D"}, "C", {-1, 0, 1, 2}}, // before the current: it stays current
        {0, 2, {"A", "B", "D"}, "A", {0, 1, -1, 2}}, // behind the current
        {0, 7, {"A", "B", "C", "D"}, "A", {0, 1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        TestLibrary library;
        library.start();
        library.makePresets({"A", "B", "C", "D"});
        for (int32_t slot = 0; slot < 4; ++slot)
            library.setFavorite(slot, slot);
        library.select(c.current);
        library.erasePreset(c.erased);
        EXPECT_EQ(library.names(), c.names) << c.erased;
        EXPECT_EQ(library.getCurrent()->getName(), c.currentName) << c.erased;
        std::vector<int32_t> favourites;
        for (int32_t slot = 0; slot < 4; ++slot)
            favourites.push_back(library.getFavorite(slot));
        EXPECT_EQ(favourites, c.favourites) << c.erased;
        // Each gain follows from the name's original position, so "C" means 0.3. This proves that
        // a preset which becomes current by erasing is also applied to the module, not only
        // selected.
        EXPECT_FLOAT_EQ(library.module().gain(), 0.1f * float(1 + (c.currentName[0] - 'A'))) << c.erased;
    }
}

TEST(PresetsLibrary, ErasingTheOnlyPresetLeavesAFreshOne)
{
    TestLibrary library;
    library.start();
    library.renameCurrent("Only");
    library.setFavorite(0, 0);
    library.erasePreset(0);
    ASSERT_EQ(library.getCount(), 1);
    EXPECT_EQ(library.getCurrentTitle(), "");
    EXPECT_EQ(library.getCurrent()->getProgramCount(), 1);
    // The new preset sits at position 0 as well, but the favourite belonged to the erased one and
    // must not pass to it.
    EXPECT_EQ(library.getFavorite(0), -1);
}

TEST(PresetsLibrary, DuplicateAndCopyPresets)
{
    TestLibrary library;
    library.start();
    library.makePresets({"Bass/Warm", "Clean"});
    // The result is the position of the new preset, at the end of the list. "Deep" has no slash,
    // so the copy keeps the category "Bass".
    EXPECT_EQ(library.duplicatePreset(0, "Deep"), 2);
    // There is no preset at 9 to copy: the result is -1 and nothing is added, as the names below
    // confirm.
    EXPECT_EQ(library.duplicatePreset(9, "None"), -1);
    EXPECT_EQ(library.names(), (std::vector<std::string>{"Bass/Warm", "Clean", "Bass/Deep"}));
    EXPECT_NE(library.getPreset(2)->getId(), library.getPreset(0)->getId());

    // A copy carries the values of the preset it copies, current or not.
    library.select(1);
    library.select(2);
    EXPECT_FLOAT_EQ(library.module().gain(), 0.1f);
    // Makes another preset current before "Clean" is duplicated, so its 0.2 has to come from the
    // values the preset holds and not from the module, which stands at 0.1.
    library.select(0);
    EXPECT_EQ(library.duplicatePreset(1, "Clean copy"), 3);
    library.select(3);
    EXPECT_FLOAT_EQ(library.module().gain(), 0.2f);

    library.select(1);
    library.copyPreset(0, 1, "Lead/Warm copy");
    EXPECT_EQ(library.getCurrent()->getTitle(Preset::titleFull), "Lead/Warm copy");
    EXPECT_FLOAT_EQ(library.module().gain(), 0.1f); // the current one takes the values at once
    // Copying needs an existing target. Position 5 is not created, so the count stays at four.
    library.copyPreset(0, 5, "Nowhere");
    EXPECT_EQ(library.getCount(), 4);
}

TEST(PresetsLibrary, FavouritesWriteEverySlotAndReadOnlyThoseThatExist)
{
    TestLibrary library;
    library.start();
    // Slots accept a position without a preset: the library has one preset here, and the slot
    // still keeps 2.
    library.setFavorite(0, 2);
    library.setFavorite(1, -1);
    Dictionary written;
    library.writeFavorites(written);
    // An empty slot is -1 and is written as an unsigned 32-bit number, 2^32 - 1 = 4294967295.
    // Reading has to turn it back into -1.
    EXPECT_EQ(text(written),
              "<dict><favorites><index value=\"2\" /><index clone=\"1\" value=\"4294967295\" /></favorites></dict>");

    // Reading fills existing slots and creates none, so a library without slots succeeds and still
    // has none.
    TestLibrary withoutSlots;
    withoutSlots.start();
    EXPECT_TRUE(withoutSlots.readFavorites(written));
    EXPECT_EQ(withoutSlots.getFavoriteCount(), 0);

    TestLibrary withSlots;
    withSlots.start();
    withSlots.setFavorite(0, 7);
    withSlots.setFavorite(1, 7);
    // A document without favourites reports false and leaves the slots alone, so the 7 set above
    // survives.
    EXPECT_FALSE(withSlots.readFavorites(Dictionary(std::string("<dict />"))));
    EXPECT_EQ(withSlots.getFavorite(0), 7);
    EXPECT_TRUE(withSlots.readFavorites(written));
    EXPECT_EQ(withSlots.getFavorite(0), 2);
    EXPECT_EQ(withSlots.getFavorite(1), -1);
}

TEST(PresetsLibrary, FavouritesSelectAndStepThroughTheirPresets)
{
    TestLibrary library;
    library.start();
    library.makePresets({"A", "B", "C", "D"});
    library.setFavorite(0, 2);
    library.setFavorite(1, -1);
    library.setFavorite(2, 3);
    library.setFavorite(3, 0);

    library.selectFavorite(0);
    // Slot 9 does not exist, so the recorded changes below hold only the selection made through
    // slot 0.
    library.selectFavorite(9);
    EXPECT_EQ(library.changes, std::vector<int32_t>{2});
    EXPECT_EQ(library.getCurrentFavorite(), 0);
    // Stepping returns the position of a preset, not the number of a slot: the 3 is what slot 2
    // holds.
    EXPECT_EQ(library.getNextFavorite(), 3);     // slot 2, the empty slot 1 skipped
    EXPECT_EQ(library.getPreviousFavorite(), 0); // wraps to slot 3
    library.select(1);                          // in no slot
    EXPECT_EQ(library.getCurrentFavorite(), -1);
    // Without a current slot, stepping forward starts at slot 0, which holds 2, and stepping back
    // starts at slot 3, which holds 0.
    EXPECT_EQ(library.getNextFavorite(), 2);
    EXPECT_EQ(library.getPreviousFavorite(), 0);
    // Slot 5 lies beyond the four slots in use, so setting it makes room for it.
    library.setCurrentAsFavorite(5);
    EXPECT_EQ(library.getFavorite(5), 1);
    EXPECT_EQ(library.getFavoriteOf(1), 5);
}

TEST(PresetsLibrary, SelectFirstUsableSkipsPresetsWithoutPrograms)
{
    TestLibrary library;
    library.start();
    // The current preset is usable already, so it is kept and no change is reported.
    EXPECT_EQ(library.selectFirstUsable(), 0);
    EXPECT_TRUE(library.changes.empty());

    // With no modules, the presets have no programs and none is usable. The search then ends at
    // position 0 without a change.
    TestLibrary empty(0);
    empty.start();
    EXPECT_EQ(empty.selectFirstUsable(), 0);
    EXPECT_TRUE(empty.changes.empty());
}

TEST(PresetsLibrary, LoadIntoCurrentReadsOneEntryAndCountsAsModified)
{
    TestLibrary source;
    source.start();
    source.makePresets({"A", "B"});
    Dictionary document;
    source.writeAll(document);

    TestLibrary target;
    target.start();
    EXPECT_TRUE(target.loadIntoCurrent(document, 1));
    EXPECT_EQ(target.getCurrentTitle(), "B");
    EXPECT_FLOAT_EQ(target.module().gain(), 0.2f);
    EXPECT_EQ(target.modifiedCalls, std::vector<bool>{true});
    // The document has no entry 7. The call still reports true, and the current preset keeps the
    // content loaded before.
    EXPECT_TRUE(target.loadIntoCurrent(document, 7));
    EXPECT_EQ(target.getCurrentTitle(), "B");
}

// --- Bank files ----------------------------------------------------------------------------------

// A bank written to a file and read back into a fresh library after an edit of the source.
TEST(PresetsLibrary, BankFilesRoundTripAfterEdits)
{
    struct Case
    {
        const char* edit;
        std::vector<std::string> names;
        float currentGain; // of the first preset after reading back
    };
    // Only "change" keeps the edited gain of 0.9. "erase" gives 0.2 because "Clean" moves to the
    // front, and "revert" must write the old 0.1 although 0.9 had been stored.
    const Case cases[] = {
        {"none", {"Bass/Warm", "Clean", "Lead"}, 0.1f},
        {"rename", {"Bass/Warm", "Keys/Soft", "Lead"}, 0.1f},
        {"erase", {"Clean", "Lead"}, 0.2f},
        {"change", {"Bass/Warm", "Clean", "Lead"}, 0.9f},
        {"revert", {"Bass/Warm", "Clean", "Lead"}, 0.1f},
    };
    for (const Case& c : cases)
    {
        const test::TestFolder folder;
        File file(folder.str() + "/bank.xml");
        TestLibrary source;
        source.start();
        source.makePresets({"Bass/Warm", "Clean", "Lead"});
        source.select(0);
        const std::string edit = c.edit;
        if (edit == "rename")
            source.renamePreset(1, "Keys/Soft");
        else if (edit == "erase")
            source.erasePreset(0);
        else if (edit == "change" || edit == "revert")
        {
            source.module().setGain(0.9f);
            // The edited gain has to be in the preset before the revert, or there would be nothing
            // to take back.
            source.getCurrent()->store();
            source.getCurrent()->markModified();
            if (edit == "revert")
            {
                source.getCurrent()->revert();
                // Brings the module back to the reverted value too, so that preset and module
                // agree when the bank is written.
                source.getCurrent()->apply(Parameter::realmDefault);
            }
        }
        Dictionary bank;
        // Set before the presets and repeated for the second document below, because the two texts
        // are compared in full.
        bank.set("file-format", std::string("0.7"));
        source.writeAll(bank);
        ASSERT_TRUE(bank.save(file)) << c.edit;

        TestLibrary target;
        target.start();
        Dictionary loaded;
        ASSERT_TRUE(loaded.load(file)) << c.edit;
        target.readAll(loaded);
        EXPECT_EQ(target.names(), c.names) << c.edit;
        EXPECT_FLOAT_EQ(target.module().gain(), c.currentGain) << c.edit;
        Dictionary again;
        again.set("file-format", std::string("0.7"));
        target.writeAll(again);
        // Writing the loaded bank again must give the same text, which covers ids, titles and
        // values of all presets at once, not only the current gain checked above.
        EXPECT_EQ(text(again), text(bank)) << c.edit;
    }
}

} // namespace

/*
 * Checks the tree of parameters that a specification file describes: loading it, replicating its
 * sections, looking parameters up and sharing them between copies. Most tests load the common test
 * specification, some with further copies of its section "Channel", and compare pointers to tell a
 * shared parameter from a copied one. Tests of single rules and of errors write a small
 * specification to a temporary folder first. A parameter's scope decides both whether replication
 * copies it and whether a new owner takes it over. The section index tells apart parameters of the
 * same name in replicated sections.
 */
#include "documents/Settings.h"

#include "documents/Parameter.h"
#include "documents/ParameterManager.h"
#include "documents/ParameterValue.h"
#include "foundation/File.h"
#include "tests/documents/SettingsFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace zevo;
using test::loadSpecification;
using test::loadTestSettings;
using test::namesOf;

// Looks for a whole log entry equal to the text, not for a part of one, so expected lines must
// include their leading spaces.
bool logged(const test::LogCapture& log, const std::string& text)
{
    const std::vector<std::string> texts = log.texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Joins name and index, so that one comparison covers the order of the sections and their
// numbering. Sections nested deeper are not included.
std::vector<std::string> sectionNames(const Settings& tree)
{
    std::vector<std::string> names;
    for (const Settings::Section& section : tree.getSections())
        names.push_back(section.name + "#" + std::to_string(section.index));
    return names;
}

TEST(Settings, LoadsSectionsAndParametersInSpecificationOrder)
{
    Radio owner;
    const auto tree = loadTestSettings(&owner);
    ASSERT_TRUE(tree);
    // The tree's own list leaves out the parameters of its sections, which are checked through the
    // section below.
    EXPECT_EQ(namesOf(tree->getParameters()),
              (std::vector<std::string>{"Bypass", "Gain", "Voices", "Look.Ahead", "Hidden", "Session", "Mode",
                                        "Curve", "Style", "Title", "Layout", "Tags"}));
    EXPECT_EQ(sectionNames(*tree), std::vector<std::string>{"Channel#0"});
    Settings* channel = tree->findSection("Channel", 0);
    ASSERT_TRUE(channel);
    EXPECT_EQ(namesOf(channel->getParameters()),
              (std::vector<std::string>{"Drive", "Gain", "Link", "Trim", "Meter", "Shape", "Label"}));
    EXPECT_EQ(sectionNames(*channel), std::vector<std::string>{"Band#0"});
    // The count covers the whole tree: 12 of its own, 7 in "Channel" and 1 in "Band" make 20.
    EXPECT_EQ(tree->countParameters(), 20);
    EXPECT_EQ(channel->getParentSection(), tree.get());
    EXPECT_EQ(channel->getRoot(), tree.get());

    // Each parameter read its whole entry and belongs to its tree and owner.
    Parameter* gain = tree->findParameter("Gain", 0);
    EXPECT_EQ(gain->getLabel(), "Output Gain");
    EXPECT_EQ(gain->getFloatValue(), -6.0f);
    EXPECT_EQ(gain->getScope(), Parameter::scopeModule);
    EXPECT_EQ(gain->getParent(), &owner);
    // The parameter's own name is among its aliases, beside the one the specification adds.
    EXPECT_EQ(channel->findParameter("Drive", 0)->getAliases(), (std::set<std::string>{"Drive", "Drv"}));
    // A parameter belongs to the section that holds it, not to the root.
    EXPECT_EQ(channel->findParameter("Drive", 0)->getSettings(), static_cast<ParameterLookup*>(channel));
    EXPECT_EQ(tree->findParameter("Session", 0)->getRealm(), Parameter::realmHost);
    // A search from the root also reaches into sections: "Link" is declared in "Channel".
    EXPECT_EQ(tree->findParameter("Link", 0)->getScope(), Parameter::scopePlugin);
    EXPECT_EQ(tree->findParameter("Mode", 0)->getValueText(), "Warm");
    EXPECT_EQ(tree->findParameter("Mode", 0)->getStepCount(), 3);
    EXPECT_EQ(tree->findParameter("Title", 0)->getValueText(), "Untitled");
    EXPECT_EQ(tree->findParameter("Layout", 0)->getValueText(), "grid");
}

TEST(Settings, SteppedFloatsStartOnTheirGrid)
{
    // The tree steps its parameters, so "steps" alone puts the first value on the grid.
    const auto tree = loadSpecification(R"(
        <Mix class="ParameterValue" type="float" steps="5" value="0.3" />
        <section name="Channel"><Pan class="ParameterValue" type="float" steps="3" value="0.8" /></section>)");
    // Five steps put the grid at 0, 0.25, 0.5, 0.75 and 1, and 0.3 is nearest to 0.25. In the
    // section, three steps give 0, 0.5 and 1, so 0.8 becomes 1.
    EXPECT_EQ(tree->findParameter("Mix", 0)->getFloatValue(), 0.25f);
    EXPECT_EQ(tree->findParameter("Pan", 0)->getFloatValue(), 1.0f);
}

TEST(Settings, FilesThatDoNotLoadChangeNothing)
{
    struct Case
    {
        const char* what;
        const char* text; // null: no file at all
    };
    const Case cases[] = {
        {"missing file", nullptr},
        {"broken document", "<dict><file-format value=\"0.7\" /><parameters><Gain class="},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        test::SpecificationFile spec("", c.text ? c.text : "");
        // The fixture writes a file in both cases, so the missing one is a path beside it that
        // nothing creates.
        const std::string path = c.text ? spec.path() : spec.path() + ".missing";
        Settings tree(nullptr);
        File file(path);
        const Error result = tree.load(file);
        // A missing file and a broken document give the same error, which names the path. Callers
        // cannot tell the two apart by the code.
        EXPECT_EQ(result.getCode(), "EIFL");
        EXPECT_EQ(result.getMessage(), "Failed to import file " + path);
        EXPECT_NE(result.getLocation().find("Settings::load"), std::string::npos);
        EXPECT_EQ(tree.countParameters(), 0);
        EXPECT_TRUE(tree.getSections().empty());
    }

    // The opposite case: a readable document without a parameter list is a success, not an error.
    Settings empty(nullptr);
    test::SpecificationFile bare("", "<dict><file-format value=\"0.7\" /></dict>");
    File file(bare.path());
    EXPECT_TRUE(empty.load(file).isSuccess()) << "a specification without parameters declares none";
    EXPECT_EQ(empty.countParameters(), 0);
}

TEST(Settings, AnErrorOfTheFactoryOrOfAReadEndsTheLoadAndIsItsResult)
{
    struct Case
    {
        const char* what;
        const char* entry;
        const char* code;
        const char* message;
    };
    // The message puts class and type together as "class<type>", so a missing type leaves the
    // brackets empty. Scope names are matched by exact case, which is why "Plugin" is refused, and
    // with a different code than an unknown type.
    const Case cases[] = {
        {"unknown type", R"(<Bad class="ParameterValue" type="double" />)", "ENSPT",
         "Unknown parameter type ParameterValue<double>"},
        {"no type", R"(<Bad class="ParameterValue" />)", "ENSPT", "Unknown parameter type ParameterValue<>"},
        {"bad scope", R"(<Bad class="ParameterValue" type="float" scope="Plugin" />)", "EGEN", "unknown scope!"},
        {"enumeration of bool", R"(<Bad class="ParameterEnum" type="bool" />)", "ENSPT",
         "Unknown parameter type ParameterEnum<bool>"},
        {"array of strings", R"(<Bad class="ParameterArray" type="string" />)", "ENSPT",
         "Unknown parameter type ParameterArray<string>"},
    };
    for (const Case& c : cases)
    {
        // Each entry is tried in the root list and in a section, because an error inside a section
        // has to end the load of the whole tree.
        for (const bool inSection : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (inSection ? " in a section" : ""));
            test::LogCapture log;
            // A good entry before the bad one shows what is kept, and one behind it shows where
            // loading stops.
            const std::string good = R"(<Before class="ParameterValue" type="float" />)";
            const std::string after = R"(<After class="ParameterValue" type="bool" />)";
            const std::string entries =
                inSection ? good + "<section name=\"Inner\">" + c.entry + after + "</section>" + after
                          : good + c.entry + after;
            test::SpecificationFile spec(entries);
            Settings tree(nullptr);
            File file(spec.path());
            const Error result = tree.load(file);
            // The exception does not leave load(): it is logged and comes back as the result, with
            // its own code in place of the general import error.
            EXPECT_EQ(result.getCode(), c.code);
            EXPECT_EQ(result.getMessage(), c.message);
            EXPECT_TRUE(logged(log, std::string("caught exception: ") + c.message));
            // Sections load first: an error in one ends the load before any parameter of the list.
            EXPECT_EQ(namesOf(tree.getParameters()),
                      inSection ? std::vector<std::string>{} : std::vector<std::string>{"Before"});
        }
    }
}

TEST(Settings, EntriesWithoutAParameterAreLeftOutAndTheLoadGoesOn)
{
    struct Case
    {
        const char* what;
        const char* entry;
        const char* line; // the text the log shows for it
    };
    // These entries are skipped, not fatal. An unknown class only costs its own entry, whereas a
    // known class with an unknown type ends the load. A name is refused when no letter comes
    // first, which stored values need.
    const Case cases[] = {
        {"unknown class", R"(<Bad class="Knob" type="float" />)", "  [0x0] Knob<float>::Bad"},
        {"name without letters or digits", R"(<_ class="ParameterValue" type="float" />)",
         "Parameter : refusing the name \"_\": stored values need a letter first"},
        {"name starting with a digit", R"(<_1st class="ParameterValue" type="float" />)",
         "Parameter : refusing the name \"_1st\": stored values need a letter first"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        test::LogCapture log;
        const std::string good = R"(<Before class="ParameterValue" type="float" />)";
        const std::string after = R"(<After class="ParameterValue" type="bool" />)";
        // The bad entry stands once in the root list and once in the section, each time followed
        // by a good one that must still be loaded.
        test::SpecificationFile spec(good + c.entry + "<section name=\"Inner\">" + c.entry + after +
                                     "</section>" + after);
        Settings tree(nullptr);
        File file(spec.path());
        EXPECT_TRUE(tree.load(file).isSuccess());
        EXPECT_EQ(namesOf(tree.getParameters()), (std::vector<std::string>{"Before", "After"}));
        // Stops the test if the section is missing, since the next check uses the pointer.
        ASSERT_TRUE(tree.findSection("Inner", 0));
        EXPECT_EQ(namesOf(tree.findSection("Inner", 0)->getParameters()), std::vector<std::string>{"After"});
        EXPECT_TRUE(logged(log, c.line));
    }
}

TEST(Settings, ReplicationCopiesModuleAndZoneParametersAndSharesTheOthers)
{
    Radio owner;
    const auto tree = loadTestSettings(&owner, 2);
    ASSERT_TRUE(tree);
    EXPECT_EQ(sectionNames(*tree), (std::vector<std::string>{"Channel#0", "Channel#1", "Channel#2"}));
    // The root's 12 are not replicated. Each of the three sections counts 8, its 7 and the one in
    // "Band", which makes 36. Shared parameters count once for each section that lists them.
    EXPECT_EQ(tree->countParameters(), 12 + 3 * 8);

    const Settings* original = tree->findSection("Channel", 0);
    for (int32_t i = 1; i <= 2; ++i)
    {
        SCOPED_TRACE(i);
        const Settings* copy = tree->findSection("Channel", i);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->getIndex(), i);
        EXPECT_EQ(copy->getParentSection(), tree.get());
        EXPECT_EQ(namesOf(copy->getParameters()), namesOf(original->getParameters()));
        for (size_t p = 0; p < copy->getParameters().size(); ++p)
        {
            Parameter* mine = copy->getParameters()[p];
            const Parameter* theirs = original->getParameters()[p];
            SCOPED_TRACE(mine->getName());
            // Holds in both directions: parameters of module or zone scope must be different
            // objects, and those of wider scope must be the same object in original and copy.
            EXPECT_EQ(mine == theirs, mine->getScope() > Parameter::scopeModule)
                << "shared exactly above module";
            // The owner is the same for copied and shared parameters, so replication must pass it
            // on to the new ones.
            EXPECT_EQ(mine->getParent(), &owner);
        }
        // The section inside is a tree of the copy's own, holding its own zone parameter.
        const Settings* band = copy->findSection("Band", 0);
        ASSERT_TRUE(band);
        EXPECT_EQ(band->getParentSection(), copy);
        // If the copy reused the inner section, both channels would change the same zone
        // parameter.
        EXPECT_NE(band->getParameters()[0], original->findSection("Band", 0)->getParameters()[0]);
        // "Drive" comes first in the section and is copied, so it has to carry the index of its
        // new section.
        EXPECT_EQ(copy->getParameters()[0]->getSectionIndex(), i);
    }

    // An unknown section name is reported by throwing a string, not by an error result as in
    // load().
    EXPECT_THROW(tree->replicateSection("Nowhere", 1), std::string);
    // Changing a flag does not update the host list by itself, so the count taken next is still
    // the old one.
    tree->findParameter("Meter", 0)->setFlags(Parameter::flagAutomatable);
    const int32_t listed = tree->getHostParameterCount();
    tree->replicateSection("Channel", 0);
    EXPECT_EQ(tree->getSections().size(), 3u) << "count 0 adds nothing";
    // The list grows by one, not three: each section has its own "Meter", and only the one at
    // index 0 was given the flag.
    EXPECT_EQ(tree->getHostParameterCount(), listed + 1) << "and still rebuilds the host list";
}

TEST(Settings, FindsParametersBySectionIndex)
{
    const auto tree = loadTestSettings(nullptr, 2);
    ASSERT_TRUE(tree);
    struct Case
    {
        const char* name;
        int32_t index;
        Parameter* expected;
    };
    // Goes to the numbered section first and asks it directly, so the expected pointers do not
    // depend on the search from the root that is being tested.
    auto in = [&](int32_t section, const char* name)
    { return tree->findSection("Channel", section)->findParameter(name, section); };
    // "Gain" exists in the root and in each channel. Index 0 finds the root's, because a tree's
    // own parameters come before its sections here, and 1 and 2 find the copies. "Bypass" has no
    // copy, so index 1 finds nothing, and upper and lower case matter, so "gain" fails.
    const Case cases[] = {
        {"Gain", 0, tree->getParameters()[1]},
        {"Gain", 1, in(1, "Gain")},
        {"Gain", 2, in(2, "Gain")},
        {"Gain", 5, nullptr},
        {"Drive", 0, tree->findSection("Channel", 0)->getParameters()[0]},
        {"Q", 0, tree->findSection("Channel", 0)->findSection("Band", 0)->getParameters()[0]},
        {"Bypass", 1, nullptr},
        {"gain", 0, nullptr},
        {"Nothing", 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
        EXPECT_EQ(tree->findParameter(c.name, c.index), c.expected);
        // The scope of a null parameter is 0, so a failed search can be passed on without a check.
        EXPECT_EQ(tree->getParameterScope(c.expected), c.expected ? c.expected->getScope() : 0);
    }
    EXPECT_NE(in(1, "Gain"), in(2, "Gain"));
    EXPECT_EQ(tree->getNormalizedValue("Gain"), tree->getParameters()[1]->getNormalized());
    // An unknown name reads as 0, which cannot be told apart from a parameter standing at 0.
    EXPECT_EQ(tree->getNormalizedValue("Nothing"), 0.0f);
}

TEST(Settings, PathsNumberTheLevelsWhoseNameIsShared)
{
    const auto single = loadTestSettings();
    ASSERT_TRUE(single);
    // One channel needs no number, so its path is empty although its index is 0.
    EXPECT_EQ(single->findSection("Channel", 0)->getPath(), "");

    const auto tree = loadTestSettings(nullptr, 2);
    ASSERT_TRUE(tree);
    tree->replicateSection("Band", 1); // the first Band found: inside the first Channel
    struct Case
    {
        const Settings* section;
        const char* path;
    };
    Settings* first = tree->findSection("Channel", 0);
    // Path numbers start at 1 while indices start at 0, so "Channel" with index 2 is "3". A level
    // adds a number only when siblings share its name: "Band" in the third channel is alone and
    // adds nothing, but the first channel has two, giving "1.1" and "1.2".
    const Case cases[] = {
        {tree.get(), ""},
        {first, "1"},
        {tree->findSection("Channel", 1), "2"},
        {tree->findSection("Channel", 2), "3"},
        {tree->findSection("Channel", 2)->findSection("Band", 0), "3"},
        {first->findSection("Band", 0), "1.1"},
        {first->findSection("Band", 1), "1.2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(c.section);
        EXPECT_EQ(c.section->getPath(), c.path);
    }
}

TEST(Settings, HostListHoldsAutomatableAndExportedParametersByVersion)
{
    const auto tree = loadTestSettings();
    ASSERT_TRUE(tree);
    std::vector<Parameter*> list;
    for (int32_t i = 0; i < tree->getHostParameterCount(); ++i)
        list.push_back(tree->getHostParameter(i));
    // Versions: Session 0; Bypass 1, Voices 1 (after Gain 2 in the tree); the section's parameters 4, Q 5,
    // the other kinds 6 wherever they are.
    EXPECT_EQ(namesOf(list),
              (std::vector<std::string>{"Session", "Bypass", "Voices", "Gain", "Look.Ahead", "Drive", "Gain",
                                        "Link", "Trim", "Q", "Mode", "Curve", "Style", "Title", "Layout",
                                        "Tags", "Shape", "Label"}));
    EXPECT_EQ(tree->getHostParameter(-1), nullptr);
    // The list has 18 entries, so 18 is the first position behind its end.
    EXPECT_EQ(tree->getHostParameter(18), nullptr);

    const Parameter* meter = tree->findParameter("Meter", 0);
    // Callers must compare the index with the count, since an unlisted parameter gives a number
    // and not -1.
    EXPECT_EQ(tree->getHostParameterIndex(meter), 18) << "not listed: the list's length";
    EXPECT_EQ(tree->getHostParameterIndex(tree->findParameter("Drive", 0)), 5);
    EXPECT_EQ(tree->findParameter("Drive", 0)->getIndex(), 5)
        << "parameters find their position through the root";

    const auto replicated = loadTestSettings(nullptr, 2);
    // The root adds 5 and, of version 6, another 6. Each of the three sections adds 4 of version
    // 4, then "Q", then 2 of version 6. That makes 5 + 12 + 3 + 6 + 6 = 32, with shared parameters
    // listed once for each section.
    EXPECT_EQ(replicated->getHostParameterCount(), 5 + 3 * 4 + 3 + 6 + 3 * 2);
}

TEST(Settings, FindsByFittingNameAndFindsTheSectionOfAParameter)
{
    const auto tree = loadTestSettings(nullptr, 2);
    ASSERT_TRUE(tree);
    auto drive = [&](int32_t i) { return tree->findSection("Channel", i)->getParameters()[0]; };
    struct FullName
    {
        const char* text;
        uint32_t length;
        Parameter* expected;
    };
    // The number in a full name is the index plus one, so "Drive (3)" means section 2. It may
    // stand in brackets or bare, and an alias or a label fits as well as the name. "Drive" alone
    // fits none of the three.
    const FullName names[] = {
        {"Drive (1)", 16, drive(0)},
        {"Drive (3)", 16, drive(2)},
        {"Drv 2", 5, drive(1)},
        {"Drive", 16, nullptr},
        {"Output Gain", 16, tree->getParameters()[1]},
    };
    for (const FullName& c : names)
    {
        SCOPED_TRACE(c.text);
        // The length may exceed the text, as the 16 does here, or match it exactly, as the 5 for
        // "Drv 2" does.
        EXPECT_EQ(tree->findParameterByFullName(c.text, c.length), c.expected);
    }

    struct SectionOf
    {
        const char* name;
        int32_t index;
        const Settings* expected;
    };
    // The result is the tree that holds the parameter, so the root itself comes back for "Bypass".
    // The index picks the copy: "Drive" with 2 gives the third channel.
    const SectionOf sections[] = {
        {"Drive", 2, tree->findSection("Channel", 2)},
        {"Drive", 1, tree->findSection("Channel", 1)},
        {"Gain", 0, tree->findSection("Channel", 0)}, // sections are asked before the tree's own parameters
        {"Bypass", 0, tree.get()},
        {"Nothing", 0, nullptr},
    };
    for (const SectionOf& c : sections)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
        EXPECT_EQ(tree->findSectionOf(c.name, c.index), c.expected);
    }
}

TEST(Settings, SharedParametersOutliveEveryTreeButTheLast)
{
    // Both orders are needed, because neither the original nor the copy may count as the sole
    // owner of what they share.
    for (const bool copyGoesFirst : {true, false})
    {
        SCOPED_TRACE(copyGoesFirst ? "copy destroyed first" : "original destroyed first");
        Radio module;
        auto tree = loadTestSettings(nullptr, 1);
        ASSERT_TRUE(tree);
        // Copies the whole tree for a new owner, as opposed to replicating a section inside one
        // tree.
        auto copy = std::make_unique<Settings>(*tree, &module);
        EXPECT_EQ(copy->countParameters(), tree->countParameters());
        EXPECT_EQ(copy->getOwner(), &module);
        EXPECT_EQ(copy->findParameter("Gain", 0)->getParent(), &module)
            << "copied parameters get the new owner";
        EXPECT_EQ(copy->findParameter("Drive", 1)->getParent(), &module) << "so do those of its sections";
        // Equal pointers show that parameters of plug-in and program scope are shared between the
        // trees, so destroying one tree must not delete them.
        EXPECT_EQ(copy->findParameter("Link", 0), tree->findParameter("Link", 0));
        EXPECT_EQ(copy->findParameter("Voices", 0), tree->findParameter("Voices", 0));

        (copyGoesFirst ? copy : tree).reset();
        Settings& survivor = copyGoesFirst ? *tree : *copy;
        // Looks "Link" up through the replicated section and reads it, which would touch freed
        // memory if the destroyed tree had taken the parameter with it.
        Parameter* link = survivor.findParameter("Link", 1);
        ASSERT_TRUE(link);
        EXPECT_EQ(link->getName(), "Link");
        EXPECT_EQ(survivor.findParameter("Voices", 0)->getFloatValue(), 4.0f);
    }

    // A lone copy of one section: destroying it leaves the section's shared parameters alive.
    const auto tree = loadTestSettings(nullptr, 1);
    Settings* channel = tree->findSection("Channel", 0);
    {
        // The copy ends with this block, while the section it came from lives on and must still
        // find "Trim" below.
        Settings copy(*channel);
        EXPECT_EQ(copy.findParameter("Trim", 0), channel->findParameter("Trim", 0));
    }
    EXPECT_EQ(channel->findParameter("Trim", 0)->getName(), "Trim");
}

TEST(Settings, NewOwnerTakesOverTheParametersOfTheWholeTree)
{
    const auto tree = loadTestSettings(nullptr, 1);
    ASSERT_TRUE(tree);
    Radio module, other;
    // The tree was loaded without an owner, so its parameters have no parent yet and all those
    // checked here take the first one they are given.
    tree->setParent(&module);
    EXPECT_EQ(tree->getOwner(), &module);
    EXPECT_EQ(tree->getParent(), &module);
    EXPECT_EQ(tree->findParameter("Gain", 0)->getParent(), &module);
    EXPECT_EQ(tree->findParameter("Drive", 1)->getParent(), &module);

    // A second owner meets parameters that already have a parent. Now the scope decides: those of
    // module scope stay with the first owner, and the others move on.
    tree->setParent(&other);
    struct Case
    {
        const char* name;
        int32_t index;
        Radio* parent;
    };
    const Case cases[] = {
        {"Gain", 0, &module},  // module scope with a parent keeps it
        {"Drive", 1, &module}, // in a section as well
        {"Voices", 0, &other}, // program scope
        {"Link", 1, &other},   // plug-in scope, in a section
        {"Q", 0, &other},      // zone scope
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tree->findParameter(c.name, c.index)->getParent(), c.parent);
    }
}

TEST(Settings, RadiosTuneInByNameThroughTheTree)
{
    const auto tree = loadTestSettings(nullptr, 2);
    ASSERT_TRUE(tree);
    test::ParameterListener listener;
    // The listener needs the tree before it tunes in, because it asks for the parameter by name
    // only.
    listener.setSettings(tree.get());
    listener.tuneIn(std::string("Drive"));
    // Drops whatever tuning in may have delivered, so that the count below covers the one change
    // made next.
    listener.messages.clear();

    // Changes the "Drive" of the last channel. Tuning in gave no index, so a message from section
    // 2 shows that the name covers the replicated parameters too.
    tree->findParameter("Drive", 2)->setNormalized(0.25f, ParameterMessage::originEditor);
    ASSERT_EQ(listener.messages.size(), 1u);
    EXPECT_EQ(listener.messages[0].sectionIndex, 2);
    EXPECT_EQ(listener.messages[0].origin, ParameterMessage::originEditor);
    // Tunes out while both the tree and the listener still exist.
    listener.tuneOut(std::string("Drive"));
}

// A factory that counts the trees it serves.
class CountingManager : public ParameterManager
{
public:
    // Counts in the constructor, so the number tells how many factories were made, not how many
    // are alive. The pointer is used only here and not kept.
    CountingManager(Radio* owner, int* made) : ParameterManager(owner) { ++*made; }
};

TEST(Settings, TakesItsFactoryAndGranularityFromTheDescription)
{
    int made = 0;
    // The first function makes a factory for a given owner, and the second gives the granularity
    // in samples. The counter is captured by reference and declared before the tree, so it
    // outlives the calls.
    Settings::Description description{
        [&made](Radio* owner) { return std::make_unique<CountingManager>(owner, &made); }, [] { return 64; }};
    test::SpecificationFile spec(R"(<Gain class="ParameterValue" type="float" />
        <section name="A"><Drive class="ParameterValue" type="float" scope="module" /></section>)");
    Settings tree(nullptr, description);
    File file(spec.path());
    ASSERT_TRUE(tree.load(file).isSuccess());
    EXPECT_EQ(made, 2) << "the tree and its section";
    tree.replicateSection("A", 1);
    EXPECT_EQ(made, 3) << "and the copy";
    // The copied section uses the described factory as well, so replication has to hand the
    // description on and not fall back to the default.
    EXPECT_TRUE(dynamic_cast<CountingManager*>(&tree.findSection("A", 1)->getParameterManager()));

    tree.scheduleValue("Gain", 64, 0.5f);
    float value = 0.0f;
    // The value was scheduled at 64 and is found at 127, because both lie in the step from 64 to
    // 127: 127 / 64 is 1 in whole numbers. Position 128 would begin the next step.
    EXPECT_TRUE(tree.getScheduledValue("Gain", 127, &value));
    EXPECT_EQ(value, 0.5f) << "steps of 64 samples";
    tree.clearScheduled();
    // The same query succeeded before, so only the clearing can explain that nothing is found now.
    EXPECT_FALSE(tree.getScheduledValue("Gain", 127, &value));
}

} // namespace

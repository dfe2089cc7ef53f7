/*
 * Checks what Parameter itself provides apart from a value: the settings read from a description,
 * aliases and names, its place in the section tree and the rules for stored names. Kind stubs out
 * the value methods, so the calls under test reach base-class code. Descriptions are wrapped by
 * describe, while FakeModule is passed as the parent and FakeSection through setSettings to supply
 * the surroundings that longer names and indexes depend on.
 */
#include "documents/Parameter.h"

#include "documents/ParameterValue.h"
#include "foundation/Error.h"
#include "tests/documents/ParameterFixtures.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

using namespace zevo;
using test::describe;
using test::FakeModule;
using test::FakeSection;

// The least kind: a type code and nothing else.
class Kind : public Parameter
{
public:
    // Name and label both start as "Kind", so tests that look at the label set their own first.
    explicit Kind(int32_t type = typeFloat, Radio* parent = nullptr)
        : Parameter(parent, "Kind", "Kind"), type_(type)
    {
    }
    // The value methods give fixed answers and the setters drop their input, so no test of this
    // class can rely on a stored value.
    float getNormalized() const override { return 0.0f; }
    void setNormalized(float, int32_t) override {}
    float getFloatValue() const override { return 0.0f; }
    void setFloatValue(float, int32_t) override {}
    std::string getValueText() const override { return ""; }
    bool setValueText(const std::string&, int32_t) override { return true; }
    int32_t getStepCount() const override { return 0; }
    int32_t getType() const override { return type_; }

private:
    int32_t type_;
};

// The empty description shows the defaults: scope 8, realm 1, broadcast 3 and version 0. An
// unrecognized broadcast such as "Always" quietly keeps the default, whereas an unrecognized scope
// throws.
TEST(Parameter, DescriptionSetsFlagsScopeRealmBroadcastAndVersion)
{
    struct Case
    {
        const char* description;
        // Set before the read to show that false does not clear a flag: 1 with automatable false
        // still ends as 5.
        uint32_t flagsBefore;
        uint32_t flags;
        int32_t scope;
        int32_t realm;
        int32_t broadcast;
        float version;
    };
    // The 4 in the flags belongs to export, which counts as true when absent. Automatable adds 1,
    // and meta and persistent together add 0x22, hence 0x26 for those two with export.
    const Case cases[] = {
        {"", 0, 4, 8, 1, 3, 0.0f},
        {"<automatable value=\"true\" />", 0, 5, 8, 1, 3, 0.0f},
        {"<automatable value=\"false\" />", 1, 5, 8, 1, 3, 0.0f},
        {"<export value=\"false\" />", 0, 0, 8, 1, 3, 0.0f},
        {"<export value=\"true\" /><meta value=\"true\" /><persistent value=\"true\" />", 0, 0x26, 8, 1, 3,
         0.0f},
        {"<meta value=\"false\" /><persistent value=\"false\" />", 0x22, 0x26, 8, 1, 3, 0.0f},
        {"<scope value=\"none\" />", 0, 4, 8, 1, 3, 0.0f},
        {"<scope value=\"module\" /><realm value=\"host\" />", 0, 4, 2, 2, 3, 0.0f},
        {"<scope value=\"program\" /><realm value=\"plugin\" />", 0, 4, 4, 1, 3, 0.0f},
        {"<scope value=\"zone\" /><broadcast value=\"never\" />", 0, 4, 1, 1, 0, 0.0f},
        {"<broadcast value=\"always\" /><version value=\"2.5\" />", 0, 4, 8, 1, 4, 2.5f},
        {"<broadcast value=\"Always\" />", 0, 4, 8, 1, 3, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.description);
        // A new parameter for each row, because flags survive a read and would leak into the next
        // one.
        Kind parameter;
        parameter.setFlags(c.flagsBefore);
        parameter.read(describe(c.description));
        EXPECT_EQ(parameter.getFlags(), c.flags);
        EXPECT_EQ(parameter.getScope(), c.scope);
        EXPECT_EQ(parameter.getRealm(), c.realm);
        EXPECT_EQ(parameter.getBroadcast(), c.broadcast);
        EXPECT_EQ(parameter.getVersion(), c.version);
    }

    // Keys may be attributes of the entry as well.
    Kind parameter;
    parameter.read(
        Dictionary("<dict scope=\"module\" automatable=\"true\"><file-format value=\"0.7\" /></dict>"));
    EXPECT_EQ(parameter.getScope(), Parameter::scopeModule);
    EXPECT_TRUE(parameter.testFlags(Parameter::flagAutomatable));
    // The argument is a mask, and one matching scope in it is enough: module or zone accepts a
    // module parameter.
    EXPECT_TRUE(parameter.matchesScope(Parameter::scopeModule | Parameter::scopeZone));
    EXPECT_FALSE(parameter.matchesRealm(Parameter::realmHost));
}

// The error comes midway through the read. Keys taken before the scope keep their effect and later
// ones are not applied, so a failed read leaves the parameter partly updated. Scope words are
// case-sensitive, which makes "Plugin" unknown.
TEST(Parameter, UnknownScopeThrowsAfterTheKeysBeforeIt)
{
    Kind parameter;
    try
    {
        parameter.read(
            describe("<version value=\"3\" /><info><alias value=\"G\" /></info>"
                     "<automatable value=\"true\" /><scope value=\"Plugin\" />"
                     "<broadcast value=\"never\" /><export value=\"false\" /><realm value=\"host\" />"));
        // Leaves the test at once, so the state below is examined only after a throw.
        FAIL() << "no error";
    }
    catch (const Error& error)
    {
        EXPECT_EQ(error.getCode(), "EGEN");
        EXPECT_EQ(error.getMessage(), "unknown scope!");
        EXPECT_NE(error.getLocation().find("zevo::Parameter::read"), std::string::npos);
    }
    EXPECT_EQ(parameter.getVersion(), 3.0f);
    EXPECT_EQ(parameter.getAliases(), std::set<std::string>{"G"});
    // The sum of automatable, 1, and export, 4. The description's export false is not reached, so
    // the 4 remains.
    EXPECT_EQ(parameter.getFlags(), 5u);
    EXPECT_EQ(parameter.getScope(), Parameter::scopePlugin);
    EXPECT_EQ(parameter.getBroadcast(), Parameter::broadcastChange);
    EXPECT_EQ(parameter.getRealm(), Parameter::realmDefault);
}

// Duplicates collapse, and the label serves as display name only while there are no aliases. An
// empty alias still counts as one, so the display name is then empty and not the label.
TEST(Parameter, AliasesAreASetAndTheSmallestIsTheDisplayName)
{
    struct Case
    {
        const char* info;
        std::set<std::string> aliases;
        const char* displayName;
    };
    const Case cases[] = {
        {"", {}, "Label"},
        {"<info><alias value=\"b\" /><alias value=\"a\" /><alias value=\"a\" /></info>", {"a", "b"}, "a"},
        // An attribute answers for every index: it is taken once.
        {"<info alias=\"x\" />", {"x"}, "x"},
        {"<info alias=\"\" />", {""}, ""},
        {"<info alias=\"x\"><alias value=\"y\" /></info>", {"x", "y"}, "x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.info);
        Kind parameter;
        parameter.setLabel("Label");
        parameter.read(describe(c.info));
        EXPECT_EQ(parameter.getAliases(), c.aliases);
        EXPECT_EQ(parameter.getDisplayName(), c.displayName);
    }
}

// The longest alias that fits is taken, and between equal lengths the smaller, so "Aa" beats "Bb".
// If none fits, the name is cut to the room. A product with several modules puts the module name
// in front, and a section path follows the name. In room 7 the plain "Thr 2" is expected although
// "Thr (2)" has 7 characters too. Trailing spaces are kept, as in "A  ".
TEST(Parameter, FittingNameNeverExceedsItsRoom)
{
    struct Case
    {
        std::vector<std::string> aliases;
        int32_t modules;
        const char* path;
        uint32_t room;
        const char* name;
    };
    const std::vector<std::string> threshold = {"Threshold", "Thresh", "Thr"};
    const Case cases[] = {
        {threshold, 1, "", 7, "Thresh"},
        {threshold, 1, "", 100, "Threshold"},
        {threshold, 1, "", 2, "Th"},
        {threshold, 1, "", 0, ""},
        {{}, 1, "", 0, ""},
        {{}, 1, "", 4, "Labe"},
        {{"Bb", "Aa", "C"}, 1, "", 2, "Aa"},
        {threshold, 1, "2", 7, "Thr 2"},
        {threshold, 1, "2", 16, "Threshold (2)"},
        {threshold, 2, "", 7, "A Thr"},
        {threshold, 2, "1.2", 20, "[A] Threshold (1.2)"},
        {threshold, 2, "1.2", 3, "A  "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Module and section are declared before the parameter that points to them, so they are
        // destroyed after it.
        FakeModule module("A", c.modules);
        FakeSection section(0, c.path);
        Kind parameter(Parameter::typeFloat, &module);
        parameter.setLabel("Label");
        parameter.setSettings(&section);
        for (const std::string& alias : c.aliases)
            parameter.addAlias(alias);
        EXPECT_EQ(parameter.getFittingName(c.room), c.name);
    }
}

TEST(Parameter, TypeNames)
{
    struct Case
    {
        int32_t type;
        const char* name;
    };
    // Codes outside 0 to 4, negative ones included, are named "unknown" and cause no error.
    for (const Case& c : {Case{0, "bool"}, Case{1, "enum"}, Case{2, "long"}, Case{3, "float"},
                          Case{4, "string"}, Case{5, "unknown"}, Case{-1, "unknown"}})
        EXPECT_EQ(Kind(c.type).getTypeName(), c.name);
    EXPECT_EQ(ParameterValue<bool>(nullptr, "B", "B", false, false, true).getTypeName(), "bool");
    EXPECT_EQ(ParameterValue<float>(nullptr, "F", "F", 0.0f, 0.0f, 1.0f).getTypeName(), "float");
    EXPECT_EQ(ParameterValue<int32_t>(nullptr, "L", "L", 0, 0, 1).getTypeCode(), Parameter::typeLong);
}

// Without a section both indexes are 0. With one, the section index is the section's own, while
// the host index is looked up in the root's list.
TEST(Parameter, SectionAndHostIndexComeFromTheTree)
{
    Kind parameter, other;
    EXPECT_EQ(parameter.getSectionIndex(), 0);
    EXPECT_EQ(parameter.getIndex(), 0);

    FakeSection root, copy(3);
    // Without this the section would be its own root, and its empty host list would answer 0.
    copy.root = &root;
    parameter.setSettings(&copy);
    root.hostList = {&other, &parameter};
    EXPECT_EQ(parameter.getSectionIndex(), 3);
    EXPECT_EQ(parameter.getIndex(), 1);
    // The answer is 1 again for another reason: the parameter is no longer listed, and FakeSection
    // then returns the size of the list.
    root.hostList = {&other};
    EXPECT_EQ(parameter.getIndex(), 1);
}

// toEntryName drops everything but ASCII letters and digits, and a name is storable if what
// remains starts with a letter. "2 Band" becomes "2Band", which is a digit first and so refused;
// the two non-ASCII bytes leave nothing.
TEST(Parameter, StoredNamesAreLettersAndDigitsStartingWithALetter)
{
    struct Case
    {
        const char* name;
        const char* entry;
        bool storable;
    };
    const Case cases[] = {
        {"Gain", "Gain", true},    {"Look Ahead", "LookAhead", true},
        {"Band 2", "Band2", true}, {"2 Band", "2Band", false},
        {" -", "", false},         {"", "", false},
        {"\xc3\x84", "", false},
    };
    // Starts before the table runs, so the single line expected below also shows that the
    // conversions log nothing and that admitName logs only its refusal.
    test::LogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parameter::toEntryName(c.name), c.entry);
        EXPECT_EQ(Parameter::isStorableName(c.name), c.storable);
    }
    EXPECT_TRUE(Parameter::admitName("Look Ahead"));
    EXPECT_FALSE(Parameter::admitName("2 Band"));
    const std::vector<std::string> lines = log.texts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"2 Band\""), std::string::npos);
}

} // namespace

/*
 * Checks how a settings tree stores its parameters in a dictionary, reads them back under scope
 * and realm masks, and sets, announces, copies or resets them. The tests build a tree from a
 * fixture, alter parameters by name and index, run one tree operation and compare what the
 * parameters then hold. Where parameter kinds differ, stateOf turns a parameter into text, so that
 * one table can hold the expected states. Looked-up parameters are used without a null check, so
 * an address that a test looks up has to exist in the tree it loaded.
 */
#include "documents/Settings.h"

#include "documents/Dictionary.h"
#include "documents/Parameter.h"
#include "documents/ParameterArray.h"
#include "documents/ParameterCustom.h"
#include "documents/ParameterEnum.h"
#include "documents/ParameterText.h"
#include "documents/ParameterValue.h"
#include "foundation/Message.h"
#include "tests/documents/SettingsFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace zevo;
using test::loadSpecification;
using test::loadTestSettings;

// Sets the low 16 bits, so the mask leaves out none of the scopes used here; the mask test narrows
// it to show what gets excluded.
constexpr int32_t allScopes = 0xFFFF;
constexpr int32_t allRealms = 0xFFFF;
constexpr int32_t editor = ParameterMessage::originEditor;

// The values that a test sets and reads back, by address.
struct Value
{
    const char* name;
    int32_t index;
    float value;
};

// Indexes reach 2, so the tree needs two copies besides the original section. 0.1f has no exact
// binary form and shows that the stored decimals bring back the same float, because the round trip
// compares without a tolerance.
const std::vector<Value> edited = {
    {"Bypass", 0, 1.0f},  {"Gain", 0, -3.0f},  {"Voices", 0, 9.0f}, {"Look.Ahead", 0, 2.5f},
    {"Session", 0, 7.0f}, {"Drive", 0, 0.1f},  {"Drive", 1, 0.75f}, {"Drive", 2, 0.25f},
    {"Gain", 2, 6.0f},    {"Trim", 0, 0.125f},
};

// A parameter's state as one text: "#index" for enumerations, the items joined with "|" for word lists,
// the text for texts and custom parameters, the float value for the rest.
std::string stateOf(const Parameter* parameter)
{
    // Each instantiation of ParameterEnum is a class of its own, so every element type needs its
    // own cast. The pointer must not be null: the casts would yield null one after another and the
    // last line would dereference it.
    if (const auto* e = dynamic_cast<const ParameterEnum<int32_t>*>(parameter))
        return "#" + std::to_string(e->getChoiceIndex());
    if (const auto* e = dynamic_cast<const ParameterEnum<float>*>(parameter))
        return "#" + std::to_string(e->getChoiceIndex());
    if (const auto* e = dynamic_cast<const ParameterEnum<std::string>*>(parameter))
        return "#" + std::to_string(e->getChoiceIndex());
    if (const auto* words = dynamic_cast<const ParameterArray<std::string>*>(parameter))
    {
        // Words are joined in the order the parameter holds them. The separator depends on joined
        // being empty, so none stands before the first word.
        std::string joined;
        for (const std::string& word : words->getElements())
            joined += (joined.empty() ? "" : "|") + word;
        return joined;
    }
    if (dynamic_cast<const ParameterText*>(parameter) || dynamic_cast<const ParameterCustom*>(parameter))
        return parameter->getValueText();
    // gtest prints a float without trailing zeros: 9.0f becomes 9 and -6.0f becomes -6, the form
    // the expected texts use.
    return testing::PrintToString(parameter->getFloatValue());
}

// Uses setFloatValue for bools and integers too. Entries are applied in order, so the last one
// wins if an address is repeated.
void apply(Settings& tree, const std::vector<Value>& values)
{
    for (const Value& v : values)
        tree.findParameter(v.name, v.index)->setFloatValue(v.value, editor);
}

TEST(SettingsValues, RoundTripThroughADocument)
{
    const auto source = loadTestSettings(nullptr, 2);
    ASSERT_TRUE(source);
    apply(*source, edited);
    // Hidden is not exported, so this 0.9 has to stay out of both the document and the target.
    source->findParameter("Hidden", 0)->setFloatValue(0.9f, editor);
    // Parameters that are more than a plain number go through the setter of their kind. Mode ends
    // on its third choice, which stateOf shows as #2.
    source->setLong({"Mode", 0}, 2, editor);
    source->setFloat({"Curve", 0}, 1.0f, editor);
    source->setBool({"Style", 0}, true, editor);
    source->setText({"Title", 0}, "Live", editor);
    source->setText({"Layout", 0}, "rows", editor);
    // The words are added as keys, then drums, yet expected as drums|keys: the stored order is not
    // the order of adding.
    static_cast<ParameterArray<std::string>*>(source->findParameter("Tags", 0))->add("keys", editor);
    static_cast<ParameterArray<std::string>*>(source->findParameter("Tags", 0))->add("drums", editor);
    source->setLong({"Shape", 1}, 2, editor);
    source->setText({"Label", 1}, "Left", editor);
    source->setText({"Label", 2}, "Right", editor);
    // Shape 0 and Label 0 are not set above; their #0 and empty text show that setting a copy
    // leaves the original alone.
    const std::vector<std::pair<ParameterAddress, std::string>> kinds = {
        {{"Mode", 0}, "#2"},     {{"Curve", 0}, "#1"},        {{"Style", 0}, "#1"},    {{"Title", 0}, "Live"},
        {{"Layout", 0}, "rows"}, {{"Tags", 0}, "drums|keys"}, {{"Shape", 0}, "#0"},    {{"Shape", 1}, "#2"},
        {{"Label", 0}, ""},      {{"Label", 1}, "Left"},      {{"Label", 2}, "Right"},
    };

    Dictionary document;
    source->writeValues(document, allScopes, false);
    const std::string text = document.toString();
    // The stored name drops the dot of Look.Ahead, and the value carries sixteen decimals.
    EXPECT_NE(text.find(R"(<LookAhead value="2.5000000000000000" />)"), std::string::npos) << text;
    // A copy is marked by its clone number on the section and again on the parameter inside it; 1
    // is the index used to address Drive.
    EXPECT_NE(text.find(R"(<Channel clone="1"><Drive clone="1" value="0.7500000000000000" />)"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Hidden"), std::string::npos) << "not exported";
    EXPECT_EQ(text.find("Meter"), std::string::npos) << "not exported";

    const auto target = loadTestSettings(nullptr, 2);
    ASSERT_TRUE(target);
    // The target is freshly loaded, so an edited value can reach it only through the document.
    target->readValues(document, allScopes, allRealms, false);
    for (const Value& v : edited)
    {
        SCOPED_TRACE(std::string(v.name) + " " + std::to_string(v.index));
        EXPECT_EQ(target->findParameter(v.name, v.index)->getFloatValue(), v.value);
    }
    for (const auto& [address, state] : kinds)
    {
        SCOPED_TRACE(address.name + " " + std::to_string(address.index));
        // Checking the source as well tells a setter that failed from a value lost on the way
        // through the document.
        EXPECT_EQ(stateOf(source->findParameter(address.name, address.index)), state);
        EXPECT_EQ(stateOf(target->findParameter(address.name, address.index)), state);
    }
    EXPECT_EQ(target->findParameter("Drive", 0)->getSectionIndex(), 0);
    // Still the loaded 0.5, not the source's 0.9, since the document has no entry for it and the
    // read is not forced.
    EXPECT_EQ(target->findParameter("Hidden", 0)->getFloatValue(), 0.5f);

    // Writing the target again must give an equal document, which also covers entries not listed
    // in the tables above.
    Dictionary again;
    target->writeValues(again, allScopes, false);
    EXPECT_EQ(again, document);
}

TEST(SettingsValues, MasksChooseWhatIsReadAndAbsentEntriesGiveDefaults)
{
    struct Case
    {
        const char* what;
        // Applies even to a forced read: with mask 0 and force set, the four values stay as they
        // were.
        int32_t scopeMask;
        // With the default realm alone, Session keeps its 7 because it belongs to the host realm,
        // while Gain and Voices still fall back to 0 and 4.
        int32_t realmMask;
        // Includes parameters that are not exported: Hidden goes from 0.9 to its default 0.5 in
        // the forced case and keeps 0.9 in the others.
        bool force;
        // Gain (module), Voices (program), Session (module, host realm), Hidden (module, not exported)
        std::vector<float> expected;
    };
    // Before the read: Gain -3, Voices 9, Session 7, Hidden 0.9; the document holds nothing.
    const Case cases[] = {
        {"everything exported", allScopes, allRealms, false, {0.0f, 4.0f, 0.0f, 0.9f}},
        {"module scope only", Parameter::scopeModule, allRealms, false, {0.0f, 9.0f, 0.0f, 0.9f}},
        {"default realm only", allScopes, Parameter::realmDefault, false, {0.0f, 4.0f, 7.0f, 0.9f}},
        {"forced", allScopes, allRealms, true, {0.0f, 4.0f, 0.0f, 0.5f}},
        {"no scope", 0, allRealms, true, {-3.0f, 9.0f, 7.0f, 0.9f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto tree = loadTestSettings(nullptr, 1);
        apply(*tree, {{"Gain", 0, -3.0f},
                      {"Voices", 0, 9.0f},
                      {"Session", 0, 7.0f},
                      {"Hidden", 0, 0.9f},
                      {"Drive", 1, 0.75f}});
        // An empty dictionary makes each entry absent, so a parameter that passes the masks takes
        // its default.
        tree->readValues(Dictionary(), c.scopeMask, c.realmMask, c.force);
        std::vector<float> values;
        // The order of names has to match the order of the expected values.
        for (const char* name : {"Gain", "Voices", "Session", "Hidden"})
            values.push_back(tree->findParameter(name, 0)->getFloatValue());
        EXPECT_EQ(values, c.expected);
        // Drive 1 sits in a section. With no entry for that section the read does not descend into
        // it, so 0.75 survives even the forced case.
        EXPECT_EQ(tree->findParameter("Drive", 1)->getFloatValue(), 0.75f)
            << "a section without entry is left";
    }
}

TEST(SettingsValues, CopiesWithoutExportedParametersAreLeftOutUnlessForced)
{
    const auto tree = loadSpecification(R"(<section name="Channel">
        <Meter class="ParameterValue" type="float" export="false" scope="module" /></section>)");
    // Adds one copy, whose single parameter is not exported either.
    tree->replicateSection("Channel", 1);
    struct Case
    {
        bool force;
        const char* text;
    };
    // The original section is written as an empty element in both cases; force decides whether the
    // copy gets one too. Neither text holds an entry for Meter.
    const Case cases[] = {
        {false, "<dict><Channel /></dict>"},
        {true, R"(<dict><Channel /><Channel clone="1" /></dict>)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.force);
        Dictionary document;
        tree->writeValues(document, allScopes, c.force);
        EXPECT_EQ(document.toString(), c.text);
    }
}

TEST(SettingsValues, NamesAreStoredInTheirLettersAndDigits)
{
    const auto tree = loadSpecification(R"(<Look-Ahead class="ParameterValue" type="float" />
        <section name="Side Chain"><Gain.Left class="ParameterValue" type="float" /></section>)");
    // 0.25 and 0.75 are exact in binary, so their sixteen decimals can be compared as literal
    // text.
    tree->findParameter("Look-Ahead", 0)->setFloatValue(0.25f, editor);
    tree->findParameter("Gain.Left", 0)->setFloatValue(0.75f, editor);
    Dictionary document;
    tree->writeValues(document, allScopes, false);
    EXPECT_EQ(document.toString(), "<dict><LookAhead value=\"0.2500000000000000\" />"
                                   "<SideChain><GainLeft value=\"0.7500000000000000\" /></SideChain></dict>");

    // Cleared first, so that 0.25 and 0.75 can come back only if the read maps the full names to
    // the same shortened ones.
    tree->findParameter("Look-Ahead", 0)->setFloatValue(0.0f, editor);
    tree->findParameter("Gain.Left", 0)->setFloatValue(0.0f, editor);
    tree->readValues(document, allScopes, allRealms, false);
    EXPECT_EQ(tree->findParameter("Look-Ahead", 0)->getFloatValue(), 0.25f);
    EXPECT_EQ(tree->findParameter("Gain.Left", 0)->getFloatValue(), 0.75f);
}

TEST(SettingsValues, CopyValuesFromTakesModuleScopeOnly)
{
    const auto source = loadTestSettings(nullptr, 1);
    const auto target = loadTestSettings(nullptr, 1);
    apply(*source, {{"Gain", 0, -3.0f}, {"Hidden", 0, 0.9f}, {"Drive", 1, 0.75f}, {"Voices", 0, 9.0f}});
    // Reaches into sections, as Drive 1 shows, and takes Hidden although it is not exported.
    // Voices has program scope and keeps the target's 4.
    target->copyValuesFrom(*source);
    EXPECT_EQ(target->findParameter("Gain", 0)->getFloatValue(), -3.0f);
    EXPECT_EQ(target->findParameter("Hidden", 0)->getFloatValue(), 0.9f) << "forced at the top";
    EXPECT_EQ(target->findParameter("Drive", 1)->getFloatValue(), 0.75f);
    EXPECT_EQ(target->findParameter("Voices", 0)->getFloatValue(), 4.0f) << "program scope stays";
}

TEST(SettingsValues, SettersByAddressReachTheirKindOnly)
{
    enum class Set
    {
        boolean,
        whole,
        real,
        text,
    };
    struct Case
    {
        const char* what;
        Set set;
        ParameterAddress at;
        float number; // as the setter's type
        const char* text;
        // Differs from the set address where a row checks a neighbour: setting Gain 2 must leave
        // Gain 1 at 0, and setting the absent Gain 7 must leave Gain 0 at -6.
        ParameterAddress read;
        const char* expected;
    };
    // A setter that does not fit the parameter leaves the loaded value, so a float on Bypass still
    // reads 0 and a long on Drive 0.5. Enumerations take more: 0.6 picks the nearest choice of
    // Curve, while 1.9 is cut to 1 for the texts of Style. Mode loads at #1, so 3 and -1, both
    // outside its choices, leave #1.
    const Case cases[] = {
        {"bool", Set::boolean, {"Bypass", 0}, 1, "", {"Bypass", 0}, "1"},
        {"long", Set::whole, {"Voices", 0}, 9, "", {"Voices", 0}, "9"},
        {"float in a copy", Set::real, {"Gain", 2}, 6.0f, "", {"Gain", 2}, "6"},
        {"float leaves the others", Set::real, {"Gain", 2}, 6.0f, "", {"Gain", 1}, "0"},
        {"float on a bool", Set::real, {"Bypass", 0}, 1.0f, "", {"Bypass", 0}, "0"},
        {"long on a float", Set::whole, {"Drive", 0}, 1, "", {"Drive", 0}, "0.5"},
        {"bool on a long", Set::boolean, {"Voices", 0}, 1, "", {"Voices", 0}, "4"},
        {"no such address", Set::real, {"Gain", 7}, 1.0f, "", {"Gain", 0}, "-6"},
        {"bool selects a text choice", Set::boolean, {"Style", 0}, 1, "", {"Style", 0}, "#1"},
        {"no bool enumeration", Set::boolean, {"Mode", 0}, 0, "", {"Mode", 0}, "#1"},
        {"long selects a position", Set::whole, {"Mode", 0}, 2, "", {"Mode", 0}, "#2"},
        {"long in a copy", Set::whole, {"Shape", 1}, 2, "", {"Shape", 1}, "#2"},
        {"long past the choices", Set::whole, {"Mode", 0}, 3, "", {"Mode", 0}, "#1"},
        {"negative long", Set::whole, {"Mode", 0}, -1, "", {"Mode", 0}, "#1"},
        {"long on texts", Set::whole, {"Style", 0}, 1, "", {"Style", 0}, "#1"},
        {"float to the nearest", Set::real, {"Curve", 0}, 0.6f, "", {"Curve", 0}, "#1"},
        {"float cut for texts", Set::real, {"Style", 0}, 1.9f, "", {"Style", 0}, "#1"},
        {"float NaN", Set::real, {"Curve", 0}, std::nanf(""), "", {"Curve", 0}, "#0"},
        {"float too large", Set::real, {"Style", 0}, 1e30f, "", {"Style", 0}, "#0"},
        {"float on an integer list", Set::real, {"Mode", 0}, 2.0f, "", {"Mode", 0}, "#1"},
        {"text", Set::text, {"Title", 0}, 0, "Live", {"Title", 0}, "Live"},
        {"text in a copy", Set::text, {"Label", 2}, 0, "Right", {"Label", 2}, "Right"},
        {"custom", Set::text, {"Layout", 0}, 0, "rows", {"Layout", 0}, "rows"},
        {"text on a value", Set::text, {"Gain", 0}, 0, "3", {"Gain", 0}, "-6"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new tree for each row keeps one row's change from showing in the next.
        const auto tree = loadTestSettings(nullptr, 2);
        switch (c.set)
        {
        case Set::boolean:
            tree->setBool(c.at, c.number != 0.0f, editor);
            break;
        case Set::whole:
            tree->setLong(c.at, static_cast<int32_t>(c.number), editor);
            break;
        case Set::real:
            tree->setFloat(c.at, c.number, editor);
            break;
        case Set::text:
            tree->setText(c.at, c.text, editor);
            break;
        }
        // stateOf returns a std::string, so the characters are compared with the expected text and
        // not the pointers.
        EXPECT_EQ(stateOf(tree->findParameter(c.read.name, c.read.index)), c.expected);
    }
}

TEST(SettingsValues, ParameterMessagesSetTheParameterTheyName)
{
    const auto tree = loadTestSettings(nullptr, 2);
    test::ParameterListener listener;
    listener.tuneIn(tree->findParameter("Drive", 2));
    // Drops whatever tuning in may have delivered, so the count below covers the message under
    // test alone.
    listener.messages.clear();

    // The 0.25 is a normalized value, and name and index together pick the parameter: Drive 1
    // keeps 0.5.
    ParameterMessage named(nullptr, ParameterMessage::idChanged, "Drive", 2, {}, 0.25f, editor);
    EXPECT_TRUE(tree->receive(named));
    EXPECT_EQ(tree->findParameter("Drive", 2)->getNormalized(), 0.25f);
    EXPECT_EQ(tree->findParameter("Drive", 1)->getNormalized(), 0.5f);
    ASSERT_EQ(listener.messages.size(), 1u);
    // The listener hears the framework as origin, although the message that caused the change
    // named the editor.
    EXPECT_EQ(listener.messages[0].origin, ParameterMessage::originFramework);

    // A parameter message with an unknown name still counts as handled; a message of another type
    // returns false.
    ParameterMessage unknown(nullptr, ParameterMessage::idChanged, "Nothing", 0, {}, 0.25f, editor);
    EXPECT_TRUE(tree->receive(unknown)) << "handled and ignored";
    PluginMessage other(nullptr, PluginMessage::idModified);
    EXPECT_FALSE(tree->receive(other)) << "left to the radio";
}

TEST(SettingsValues, ResetToDefaultsTouchesModuleAndZoneScopeOfTheTreeItself)
{
    const auto tree = loadTestSettings(nullptr, 1);
    apply(*tree, {{"Gain", 0, -3.0f}, {"Voices", 0, 9.0f}, {"Drive", 1, 0.75f}});
    tree->findParameter("Bypass", 0)->setFloatValue(1.0f, editor);
    // Gain goes to its default 0, not back to the -6 it holds after loading.
    tree->resetToDefaults();
    EXPECT_EQ(tree->findParameter("Gain", 0)->getFloatValue(), 0.0f);
    EXPECT_EQ(tree->findParameter("Bypass", 0)->getFloatValue(), 0.0f);
    EXPECT_EQ(tree->findParameter("Voices", 0)->getFloatValue(), 9.0f) << "program scope";
    EXPECT_EQ(tree->findParameter("Drive", 1)->getFloatValue(), 0.75f) << "sections are not visited";
}

TEST(SettingsValues, AnnounceAllSendsEveryValueOwnParametersFirst)
{
    const auto tree = loadTestSettings(nullptr, 1);
    Settings* copy = tree->findSection("Channel", 1);
    test::ParameterListener listener;
    // Tuned in from the innermost parameter outwards, the reverse of the expected order, so the
    // order heard must come from announceAll and not from the tuning.
    for (Parameter* parameter :
         {copy->findSection("Band", 0)->getParameters()[0], copy->getParameters()[0],
          tree->findSection("Channel", 0)->getParameters()[0], tree->getParameters()[1]})
        listener.tuneIn(parameter);
    listener.messages.clear();
    tree->announceAll();
    std::vector<std::string> heard;
    for (const auto& message : listener.messages)
    {
        heard.push_back(message.name + "#" + std::to_string(message.sectionIndex));
        EXPECT_EQ(message.origin, ParameterMessage::originFramework);
    }
    // The tree's own Gain comes first, then Drive of the original section, then the copy, whose
    // own Drive precedes the Q of its nested section.
    EXPECT_EQ(heard, (std::vector<std::string>{"Gain#0", "Drive#0", "Drive#1", "Q#0"}));
}

TEST(SettingsValues, InitAndExitReachEveryParameter)
{
    // Declared before the copy that points to it, so it is destroyed after that copy.
    Radio owner;
    const auto tree = loadTestSettings(nullptr, 1);
    const auto copy = std::make_unique<Settings>(*tree, &owner);
    copy->init();
    // Parents are checked between init and exit, while the copy is initialised.
    EXPECT_EQ(copy->findParameter("Link", 1)->getParent(), &owner) << "shared ones too";
    EXPECT_EQ(copy->findParameter("Q", 0)->getParent(), &owner);
    copy->exit();
}

} // namespace

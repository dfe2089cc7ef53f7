/*
 * Checks a parameter that holds a list of choices, each a value with a display text, and the index
 * of the selected one. The tests select by index, normalized value, float value, message, document
 * or stored preference, then read the selection back as index, value, text or normalized position.
 * A Listener records the messages sent; tuning in already causes one, so they are cleared before a
 * step whose messages are counted. The origin in each message tells what caused it.
 */
#include "documents/ParameterEnum.h"

#include "documents/Dictionary.h"
#include "tests/documents/ParameterFixtures.h"
#include "tests/support/UserPreferencesFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

using namespace zevo;
using test::describe;
using test::FakeSection;
using test::Listener;

using LongEnum = ParameterEnum<int32_t>;
using FloatEnum = ParameterEnum<float>;
using TextEnum = ParameterEnum<std::string>;

constexpr int32_t user = ParameterMessage::originEditor;

// An integer enumeration with the choices 0 .. count - 1, named "c0", "c1", ...
void fill(LongEnum& parameter, int count)
{
    // Value and index are the same number here, so tests that must tell the two apart add choices
    // of their own.
    for (int i = 0; i < count; ++i)
        parameter.addChoice(i, "c" + std::to_string(i));
}

TEST(ParameterEnum, NormalisedValuesCutTheRangeIntoEqualBins)
{
    struct Case
    {
        int count;
        int32_t start;
        float normalized;
        uint32_t index;
        size_t messages;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With n choices the value times n, cut to a whole number, is the index: 0.7499 of 4 gives
    // 2.9996 and so 2, while 0.75 gives 3. A value of 1 or more selects the last choice, and so
    // does -0.1. NaN leaves the selection alone. No message is sent when the index stays the same,
    // as for 0.6 of 3 (1.8, so 1) starting from 1.
    const Case cases[] = {
        {3, 0, 0.5f, 1, 1},    {3, 1, 0.6f, 1, 0},  {3, 0, 1.0f, 2, 1}, {3, 0, -0.1f, 2, 1},
        {4, 3, 0.2499f, 0, 1}, {4, 0, 0.25f, 1, 1}, {4, 0, 0.5f, 2, 1}, {4, 0, 0.7499f, 2, 1},
        {4, 0, 0.75f, 3, 1},   {4, 0, 7.0f, 3, 1},  {4, 2, nan, 2, 0},  {1, 0, 0.9f, 0, 0},
        {0, 0, 0.5f, 0, 0},    {0, 0, -1.0f, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " choices, " << c.normalized);
        LongEnum parameter(nullptr, "Mode", "Mode");
        fill(parameter, c.count);
        // The starting index is set before the listener tunes in, so that only setNormalized can
        // account for the messages counted.
        parameter.setIndex(c.start, user);
        Listener listener;
        listener.tuneIn(&parameter);
        listener.messages.clear();

        parameter.setNormalized(c.normalized, user);
        EXPECT_EQ(parameter.getChoiceIndex(), c.index);
        // Stops this test on a wrong count, so messages[0] below is not read from an empty list.
        ASSERT_EQ(listener.messages.size(), c.messages);
        if (c.messages)
        {
            EXPECT_EQ(listener.messages[0].origin, user);
        }
    }
}

TEST(ParameterEnum, NormalisedValueSpreadsTheChoicesAndRoundTrips)
{
    LongEnum five(nullptr, "Mode", "Mode");
    fill(five, 5);
    // The position is the index divided by the number of choices less one, so index 1 of 5 gives 1
    // / 4 = 0.25. Quarters are exact in a float, which allows the plain comparison.
    const float expected[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (int32_t i = 0; i < 5; ++i)
    {
        five.setIndex(i, user);
        EXPECT_EQ(five.getNormalized(), expected[i]);
    }

    // Writing and reading scale differently: index i of n is written as i / (n - 1) but read by
    // multiplying by n. The product i + i / (n - 1) lies between i and i + 1, so the same bin is
    // found again: index 1 of 3 gives 0.5, then 1.5, then 1. The last index gives 1.0, which
    // selects the last choice.
    for (int count = 2; count <= 12; ++count)
        for (int32_t i = 0; i < count; ++i)
        {
            LongEnum parameter(nullptr, "Mode", "Mode");
            fill(parameter, count);
            parameter.setIndex(i, user);
            const float normalized = parameter.getNormalized();
            // Moves to another choice first, so that a setNormalized without effect could not pass
            // the check.
            parameter.setIndex(i == 0 ? 1 : 0, user);
            parameter.setNormalized(normalized, user);
            EXPECT_EQ(parameter.getChoiceIndex(), uint32_t(i)) << count << " choices";
        }

    // Fewer than two choices have no position to spread.
    LongEnum one(nullptr, "Mode", "Mode");
    EXPECT_EQ(one.getNormalized(), 0.0f);
    fill(one, 1);
    EXPECT_EQ(one.getNormalized(), 0.0f);
}

TEST(ParameterEnum, SetIndexTransmitsOnlyAChangeWithinTheList)
{
    LongEnum parameter(nullptr, "Mode", "Mode");
    fill(parameter, 3);
    FakeSection section(2);
    parameter.setSettings(&section);
    parameter.setBroadcast(Parameter::broadcastNever);
    Listener listener;
    listener.tuneIn(&parameter);
    listener.messages.clear();

    // 5 and -1 are outside the list of three, and 0 is already selected, so none of the three
    // calls sends anything.
    parameter.setIndex(5, user);
    parameter.setIndex(-1, user);
    parameter.setIndex(0, user);
    EXPECT_TRUE(listener.messages.empty());
    EXPECT_EQ(parameter.getChoiceIndex(), 0u);

    // The broadcast mode is not consulted.
    parameter.setIndex(2, ParameterMessage::originMidi);
    ASSERT_EQ(listener.messages.size(), 1u);
    const test::Heard& heard = listener.messages[0];
    EXPECT_EQ(heard.id, ParameterMessage::idChanged);
    EXPECT_EQ(heard.name, "Mode");
    EXPECT_EQ(heard.sectionIndex, 2);
    EXPECT_EQ(heard.value.getFirst(), 2);
    EXPECT_EQ(heard.value.getSecond(), 0);
    // Index 2 of three choices is 2 / 2, the top of the normalized range.
    EXPECT_EQ(heard.normalized, 1.0f);
    EXPECT_EQ(heard.origin, ParameterMessage::originMidi);
    // The section was declared after the parameter and is destroyed before it, so it is detached
    // here; otherwise the parameter would outlive the object it points to.
    parameter.setSettings(nullptr);
}

TEST(ParameterEnum, StepsFollowTheNumberOfChoices)
{
    struct Case
    {
        int count;
        double stepSize;
    };
    // The step size is 1 / (count - 1), so 5 choices give 0.25. Below two choices it is 0, which
    // avoids a division by zero.
    for (const Case& c : {Case{0, 0.0}, Case{1, 0.0}, Case{2, 1.0}, Case{3, 0.5}, Case{5, 0.25}})
    {
        LongEnum parameter(nullptr, "Mode", "Mode");
        fill(parameter, c.count);
        EXPECT_EQ(parameter.getStepSize(), c.stepSize) << c.count;
        // The step count is the number of choices, not the number of steps between them.
        EXPECT_EQ(parameter.getStepCount(), c.count);
    }
}

TEST(ParameterEnum, FloatValuesAreIndexesExceptForTexts)
{
    LongEnum rates(nullptr, "Rate", "Rate");
    rates.addChoice(10, "ten");
    rates.addChoice(20, "twenty");
    rates.addChoice(40, "forty");
    rates.setIndex(2, user);
    // Reading and setting are not symmetrical: getFloatValue answers the value of the selected
    // choice, here 40, while setFloatValue takes an index.
    EXPECT_EQ(rates.getFloatValue(), 40.0f);
    EXPECT_EQ(rates.getValue(), 40);
    // An index, not the choice whose value is 1.7.
    rates.setFloatValue(1.7f, user);
    EXPECT_EQ(rates.getChoiceIndex(), 1u);
    // The fraction is cut toward zero, so -0.5 becomes index 0 and is accepted, while -1.0 in the
    // loop below is outside the list.
    rates.setFloatValue(-0.5f, user);
    EXPECT_EQ(rates.getChoiceIndex(), 0u);
    for (float ignored : {-1.0f, 3.0f, 1e20f, std::numeric_limits<float>::quiet_NaN()})
    {
        rates.setFloatValue(ignored, user);
        EXPECT_EQ(rates.getChoiceIndex(), 0u) << ignored;
    }

    FloatEnum gains(nullptr, "Gain", "Gain");
    gains.addChoice(0.5f, "half");
    gains.addChoice(2.0f, "double");
    // Selects index 1, whose value is 2.0, rather than the choice whose value lies nearest to 1.0.
    gains.setFloatValue(1.0f, user);
    EXPECT_EQ(gains.getFloatValue(), 2.0f);

    TextEnum curves(nullptr, "Curve", "Curve");
    curves.addChoice("soft", "Soft");
    curves.addChoice("hard", "Hard");
    // With text values a float selects nothing, and getFloatValue answers 0.
    curves.setFloatValue(1.0f, user);
    EXPECT_EQ(curves.getChoiceIndex(), 0u);
    EXPECT_EQ(curves.getFloatValue(), 0.0f);

    EXPECT_EQ(curves.getTypeName(), "enum");
    EXPECT_EQ(rates.getTypeName(), "long");
    EXPECT_EQ(gains.getTypeName(), "float");
}

TEST(ParameterEnum, TextsNameTheChoicesAndCanBeRenamed)
{
    TextEnum parameter(nullptr, "Curve", "Curve");
    EXPECT_EQ(parameter.getValueText(), "");
    EXPECT_EQ(parameter.getValue(), "");
    // With no choice selected there is nothing to rename. The call still answers true, and no
    // choice is added.
    EXPECT_TRUE(parameter.setValueText("ignored", user));
    EXPECT_EQ(parameter.getChoiceCount(), 0u);

    parameter.addChoice("soft", "Soft");
    parameter.addChoice("hard", "Hard");
    parameter.setIndex(1, user);
    Listener listener;
    listener.tuneIn(&parameter);
    listener.messages.clear();

    // Setting the text does not look for a choice of that name. It replaces the display text of
    // the selected choice, keeps its value "hard" and its index, and sends no message.
    EXPECT_TRUE(parameter.setValueText("Brick wall", user));
    EXPECT_EQ(parameter.getChoiceText(1), "Brick wall");
    EXPECT_EQ(parameter.getValueText(), "Brick wall");
    EXPECT_EQ(parameter.getValue(), "hard");
    EXPECT_EQ(parameter.getChoiceIndex(), 1u);
    EXPECT_TRUE(listener.messages.empty());
    EXPECT_EQ(parameter.getChoiceText(0), "Soft");
    EXPECT_EQ(parameter.getChoiceText(2), "");
    // The largest uint32_t, which is what -1 becomes when converted, gets an empty text like any
    // other index beyond the list.
    EXPECT_EQ(parameter.getChoiceText(0xFFFFFFFFu), "");
}

TEST(ParameterEnum, DefaultIndexIsStoredUncheckedAndAnswersTheEmptyValueBeyondTheList)
{
    LongEnum parameter(nullptr, "Mode", "Mode");
    parameter.addChoice(10, "ten");
    parameter.addChoice(20, "twenty");
    parameter.addChoice(30, "thirty");
    Listener listener;
    listener.tuneIn(&parameter);
    listener.messages.clear();

    parameter.setDefaultIndex(2, user);
    EXPECT_EQ(parameter.getDefaultValue(), 30);
    // The default may be set before its choice exists, so 7 is kept as given. Until the list
    // reaches that far, getDefaultValue answers 0.
    parameter.setDefaultIndex(7, user);
    EXPECT_EQ(parameter.getDefaultIndex(), 7u);
    EXPECT_EQ(parameter.getDefaultValue(), 0);
    EXPECT_TRUE(listener.messages.empty());
    // Returning to the default is not an enumeration's business.
    parameter.setIndex(1, user);
    parameter.resetToDefault(user);
    EXPECT_EQ(parameter.getChoiceIndex(), 1u);
}

TEST(ParameterEnum, ReadsChoicesSelectionDefaultAndUnit)
{
    LongEnum parameter(nullptr, "Mode", "Mode");
    // This choice must be gone after reading: a "values" entry replaces the list rather than
    // adding to it.
    parameter.addChoice(99, "old");
    Listener listener;
    listener.tuneIn(&parameter);
    listener.messages.clear();

    const Dictionary specification(
        "<dict><file-format value=\"0.7\" /><parameters>"
        "<Mode class=\"ParameterEnum\" type=\"integer\" name=\"Mode\" value=\"1\">"
        "<values><item value=\"0\" display=\"Clean\" /><item value=\"1\" display=\"Warm\" /></values>"
        "<defval value=\"1\" /><unit value=\"x\" /></Mode></parameters></dict>");
    parameter.read(*specification.findDict("parameters/Mode"));
    ASSERT_EQ(parameter.getChoiceCount(), 2u);
    EXPECT_EQ(parameter.getChoiceText(0), "Clean");
    EXPECT_EQ(parameter.getChoiceText(1), "Warm");
    EXPECT_EQ(parameter.getChoiceIndex(), 1u);
    EXPECT_EQ(parameter.getValue(), 1);
    EXPECT_EQ(parameter.getDefaultIndex(), 1u);
    EXPECT_EQ(parameter.getUnit(), "x");
    // One message for each choice read (origin 3), then the selection (origin 1).
    ASSERT_EQ(listener.messages.size(), 3u);
    EXPECT_EQ(listener.messages[0].origin, ParameterMessage::originFramework);
    // This message was sent while the choices were being added, when index 0 was still selected,
    // hence 0.0.
    EXPECT_EQ(listener.messages[1].normalized, 0.0f);
    EXPECT_EQ(listener.messages[2].origin, ParameterMessage::originDocument);
    EXPECT_EQ(listener.messages[2].value.getFirst(), 1);

    // A document without "values" keeps the choices; a selection beyond them is ignored.
    parameter.read(describe("<value value=\"0\" /><defval value=\"5\" />"));
    // The default index 5 is kept although the list has two choices, unlike a selection, which
    // must lie within the list.
    EXPECT_EQ(parameter.getChoiceCount(), 2u);
    EXPECT_EQ(parameter.getChoiceIndex(), 0u);
    EXPECT_EQ(parameter.getDefaultIndex(), 5u);
    // Index 2 is one past the last of the two choices, so the selection stays at 0.
    parameter.read(describe("<value value=\"2\" />"));
    EXPECT_EQ(parameter.getChoiceIndex(), 0u);
}

TEST(ParameterEnum, ChoicesWithoutDisplayHaveEmptyTexts)
{
    TextEnum parameter(nullptr, "Curve", "Curve");
    // The tag names of the entries do not matter, and a value may stand in the "value" attribute
    // or as the text of the element.
    parameter.read(describe("<values><a value=\"soft\" /><b>hard</b></values><value value=\"1\" />"));
    ASSERT_EQ(parameter.getChoiceCount(), 2u);
    EXPECT_EQ(parameter.getChoices()[0].first, "soft");
    EXPECT_EQ(parameter.getValue(), "hard");
    EXPECT_EQ(parameter.getChoiceText(0), "");
    EXPECT_EQ(parameter.getValueText(), "");
}

// A comment in the list counts as a child and adds a last choice with an empty text: an empty value
// for texts, the last value read again for numbers.
template <class T>
std::vector<typename ParameterEnum<T>::Choice> readWithComment(const std::string& entries)
{
    ParameterEnum<T> parameter(nullptr, "Mode", "Mode");
    // Indented as files are, so white space between the entries is there too.
    parameter.read(Dictionary("<dict>\n  <file-format value=\"0.7\" />\n  <values>\n    " + entries +
                              "\n    <!-- more to come -->\n  </values>\n</dict>\n"));
    // Returned by value, because the parameter ends with this function.
    return parameter.getChoices();
}

TEST(ParameterEnum, ACommentInTheListAddsALastChoice)
{
    using LongChoices = std::vector<LongEnum::Choice>;
    using FloatChoices = std::vector<FloatEnum::Choice>;
    using TextChoices = std::vector<TextEnum::Choice>;
    const std::string two = "<a value=\"3\" display=\"Three\" />\n    <b value=\"4\" display=\"Four\" />";
    // The third choice comes from the comment: it repeats the 4 read just before it and has no
    // text.
    EXPECT_EQ(readWithComment<int32_t>(two), (LongChoices{{3, "Three"}, {4, "Four"}, {4, ""}}));
    EXPECT_EQ(readWithComment<float>(two), (FloatChoices{{3.0f, "Three"}, {4.0f, "Four"}, {4.0f, ""}}));
    EXPECT_EQ(readWithComment<std::string>(two), (TextChoices{{"3", "Three"}, {"4", "Four"}, {"", ""}}));
    // With the comment alone no number has been read before it, so the added choice has the value
    // 0.
    EXPECT_EQ(readWithComment<int32_t>(""), (LongChoices{{0, ""}}));
    EXPECT_EQ(readWithComment<float>(""), (FloatChoices{{0.0f, ""}}));
}

TEST(ParameterEnum, WritesTheIndexUnderItsNameWithTheSectionAsClone)
{
    FakeSection section(1);
    LongEnum parameter(nullptr, "Look Mode", "Mode");
    fill(parameter, 3);
    parameter.setSettings(&section);
    parameter.setIndex(2, user);

    Dictionary document;
    parameter.write(document);
    // The space in the name is dropped for the tag, "clone" holds the section's index, and "value"
    // the selected index rather than the value of the choice.
    EXPECT_EQ(document.toString(), "<dict><LookMode clone=\"1\" value=\"2\" /></dict>");
    // Writing again replaces the entry.
    parameter.setIndex(1, user);
    parameter.write(document);
    EXPECT_EQ(document.toString(), "<dict><LookMode clone=\"1\" value=\"1\" /></dict>");

    // The entry holds only an index, so the copy needs its choices before reading; an index beyond
    // its list would be ignored.
    LongEnum copy(nullptr, "Look Mode", "Mode");
    fill(copy, 3);
    copy.read(*document.findDict("LookMode", 1));
    EXPECT_EQ(copy.getChoiceIndex(), 1u);
    parameter.setSettings(nullptr);
}

TEST(ParameterEnum, MessagesSelectByTheirFirstFourBytesUnlessTheWholeValueIsZero)
{
    LongEnum parameter(nullptr, "Mode", "Mode");
    fill(parameter, 3);
    Radio sender;
    // The name "Other" and the normalized value 0 fit neither the parameter nor the index sent, so
    // the selection can only come from the value.
    auto changed = [&](MessageValue value, int32_t id = ParameterMessage::idChanged)
    { return ParameterMessage(&sender, id, "Other", 0, value, 0.0f, ParameterMessage::originMidi); };

    ParameterMessage two = changed(MessageValue::fromWords(2, 0));
    // receive answers false even when it has taken over the index, so the result does not tell
    // whether the selection changed.
    EXPECT_FALSE(parameter.receive(two));
    EXPECT_EQ(parameter.getChoiceIndex(), 2u);

    // Choice 0 with the upper bytes zero is the whole value zero, and selects nothing.
    ParameterMessage zero = changed(MessageValue::fromWords(0, 0));
    parameter.receive(zero);
    EXPECT_EQ(parameter.getChoiceIndex(), 2u);
    // The second word is 1, so the value as a whole is not zero, and the first four bytes select
    // choice 0.
    ParameterMessage zeroMarked = changed(MessageValue::fromWords(0, 1));
    parameter.receive(zeroMarked);
    EXPECT_EQ(parameter.getChoiceIndex(), 0u);

    ParameterMessage reset = changed(MessageValue::fromWords(1, 0), ParameterMessage::idReset);
    ParameterMessage beyond = changed(MessageValue::fromWords(3, 0));
    Message plain(&sender, ParameterMessage::idChanged, MessageValue::fromWords(1, 0));
    // Each is ignored for a different reason: another id, index 3 in a list of three, and a
    // Message that is no ParameterMessage. The first and the last carry index 1, so acting on
    // either would move the selection away from 0.
    for (Message* ignored : std::vector<Message*>{&reset, &beyond, &plain})
        EXPECT_FALSE(parameter.receive(*ignored));
    EXPECT_EQ(parameter.getChoiceIndex(), 0u);
}

TEST(ParameterEnum, ANewListenerAloneHearsTheIndex)
{
    LongEnum parameter(nullptr, "Mode", "Mode");
    fill(parameter, 3);
    parameter.setIndex(1, user);
    Listener first;
    first.tuneIn(&parameter);
    first.messages.clear();
    Listener second;
    second.tuneIn(&parameter);

    // The answer to a new listener goes to that one alone; those already tuned in hear nothing.
    EXPECT_TRUE(first.messages.empty());
    ASSERT_EQ(second.messages.size(), 1u);
    EXPECT_EQ(second.messages[0].origin, ParameterMessage::originNewListener);
    EXPECT_EQ(second.messages[0].value.getFirst(), 1);
    EXPECT_EQ(second.messages[0].normalized, 0.5f);
}

TEST(ParameterEnum, TransmitValueResendsAndSelectNextWraps)
{
    LongEnum parameter(nullptr, "Mode", "Mode");
    fill(parameter, 3);
    Listener listener;
    listener.tuneIn(&parameter);
    listener.messages.clear();
    // Sends the current index although nothing has changed, with the framework as origin.
    parameter.transmitValue();
    ASSERT_EQ(listener.messages.size(), 1u);
    EXPECT_EQ(listener.messages[0].origin, ParameterMessage::originFramework);

    std::vector<uint32_t> visited;
    for (int i = 0; i < 4; ++i)
    {
        parameter.selectNext(user);
        visited.push_back(parameter.getChoiceIndex());
    }
    // From index 0 the steps go to 1 and 2, then back to 0 after the last choice, and on to 1.
    EXPECT_EQ(visited, (std::vector<uint32_t>{1, 2, 0, 1}));
}

TEST(ParameterEnum, ACopyHasTheChoicesAndSelectionButNoListeners)
{
    FakeSection section;
    TextEnum original(nullptr, "Curve", "Curve");
    original.setSettings(&section);
    original.addChoice("soft", "Soft");
    original.addChoice("hard", "Hard");
    original.setIndex(1, user);
    // 4 lies beyond the two choices, so the copy must take the stored index over as it is.
    original.setDefaultIndex(4, user);
    original.setFlags(Parameter::flagAutomatable);
    Listener listener;
    listener.tuneIn(&original);

    TextEnum copy(original);
    EXPECT_EQ(copy.getChoices(), original.getChoices());
    EXPECT_EQ(copy.getChoiceIndex(), 1u);
    EXPECT_EQ(copy.getDefaultIndex(), 4u);
    EXPECT_EQ(copy.getFlags(), original.getFlags());
    EXPECT_EQ(copy.getSettings(), &section);
    EXPECT_FALSE(copy.hasListener(&listener));
    original.setSettings(nullptr);
    // The copy took over the pointer to the section as well, so it has to be detached on its own.
    copy.setSettings(nullptr);
}

// The fixture gives access to two places: stored(), where a persistent parameter keeps its index
// under its name, and preferences_, whose own key is used when a document is read.
class ParameterEnumPersistence : public test::UserPreferencesTest
{
};

TEST_F(ParameterEnumPersistence, APersistentIndexLoadsAtInitAndIsStoredAtExitAndDestruction)
{
    {
        // The inner block ends the parameter's life before the last check, so that its destructor
        // has stored the index by then.
        LongEnum parameter(nullptr, "Mode", "Mode");
        fill(parameter, 4);
        parameter.setFlags(Parameter::flagPersistent);
        // Nothing has been stored under this name yet, so the selection stays at 0.
        parameter.init();
        EXPECT_EQ(parameter.getChoiceIndex(), 0u);

        stored()->setInt("Mode", 3);
        Listener listener;
        listener.tuneIn(&parameter);
        listener.messages.clear();
        // init may be called again. This time it finds the 3 set above, selects it and sends one
        // message.
        parameter.init();
        EXPECT_EQ(parameter.getChoiceIndex(), 3u);
        ASSERT_EQ(listener.messages.size(), 1u);
        EXPECT_EQ(listener.messages[0].origin, ParameterMessage::originFramework);

        parameter.setIndex(1, user);
        parameter.exit();
        // Starts at -1, which is no valid index, so a read that leaves the variable alone cannot
        // pass.
        int32_t index = -1;
        EXPECT_TRUE(stored()->getInt("Mode", index));
        EXPECT_EQ(index, 1);
        // Changed after exit and not stored by this call; the destructor stores it at the end of
        // the block.
        parameter.setIndex(2, user);
    }
    int32_t index = -1;
    EXPECT_TRUE(stored()->getInt("Mode", index));
    EXPECT_EQ(index, 2);

    // Without the flag nothing is loaded or stored.
    LongEnum plain(nullptr, "Mode", "Mode");
    fill(plain, 4);
    plain.init();
    plain.exit();
    EXPECT_EQ(plain.getChoiceIndex(), 0u);
    // The stored 2 is still there: init did not load it, and exit did not overwrite it with the 0
    // selected here.
    EXPECT_TRUE(stored()->getInt("Mode", index));
    EXPECT_EQ(index, 2);
}

TEST_F(ParameterEnumPersistence, ReadTakesTheIndexFromThePreferencesOwnKey)
{
    // The three sources differ so that the winner shows: the preferences' own key says 2, while
    // stored() and the document both say 1. Reading must end at 2, so the preference overrides the
    // value in the document.
    preferences_->setInt("Mode", 2);
    stored()->setInt("Mode", 1);
    LongEnum parameter(nullptr, "Mode", "Mode");
    parameter.read(describe("<persistent value=\"true\" /><values><a value=\"0\" /><a value=\"1\" />"
                            "<a value=\"2\" /></values><value value=\"1\" />"));
    EXPECT_EQ(parameter.getChoiceIndex(), 2u);
    // A persistent parameter stores its index when destroyed. Clearing the flag first keeps this
    // one from writing.
    parameter.clearFlags(Parameter::flagPersistent);
}

} // namespace

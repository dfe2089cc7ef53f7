/*
 * Checks parameters that hold a list: ParameterArray with words and with int16_t ranges, and
 * ParameterKeyranges, whose setAt also keeps the ranges apart and in order. The tests change a
 * list through add, setAt, removeAt or read and compare getElements with the expected order, while
 * a Listener records what is sent. Tuning in already sends a message, so the recorded messages are
 * cleared before a step whose messages are counted. Reading a document goes through add, so the
 * insertion order holds for documents too.
 */
#include "documents/ParameterArray.h"

#include "documents/Dictionary.h"
#include "documents/ParameterKeyranges.h"
#include "tests/documents/ParameterFixtures.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zevo
{

// Readable failures.
inline std::ostream& operator<<(std::ostream& out, const Range<int16_t>& range)
{
    // The operator stands in namespace zevo so that gtest's templates can find it by
    // argument-dependent lookup.
    return out << "(" << range.low << ", " << range.high << ")";
}

} // namespace zevo

namespace
{

using namespace zevo;
using test::describe;
using test::Listener;

using Words = ParameterArray<std::string>;
using Ranges = ParameterArray<Range<int16_t>>;
using RangeList = std::vector<Range<int16_t>>;
using WordList = std::vector<std::string>;

// The origin handed to add and setAt. It comes back in the message, which tells these changes from
// those made by reading a document.
constexpr int32_t user = ParameterMessage::originEditor;

TEST(ParameterArray, WordsGoToTheirSortedPlaceAfterEqualOnes)
{
    Words words(nullptr, "Tags", "Tags");
    Listener listener;
    listener.tuneIn(&words);
    listener.messages.clear();

    std::vector<int32_t> positions;
    // The list grows as b; a b; a b c; a b b c, where the second "b" lands at 2 behind its equal;
    // then "" goes to 0, and "ab" to 2, between "a" and the first "b".
    for (const char* word : {"b", "a", "c", "b", "", "ab"})
        positions.push_back(words.add(word, user));
    EXPECT_EQ(positions, (std::vector<int32_t>{0, 0, 2, 2, 0, 2}));
    EXPECT_EQ(words.getElements(), (WordList{"", "a", "ab", "b", "b", "c"}));

    // Each add tells the new count - 1 in all eight bytes.
    ASSERT_EQ(listener.messages.size(), 6u);
    EXPECT_EQ(listener.messages[0].value.asInt64(), 0);
    EXPECT_EQ(listener.messages[5].value.asInt64(), 5);
    EXPECT_EQ(listener.messages[5].normalized, 0.0f);
    EXPECT_EQ(listener.messages[5].origin, user);
}

TEST(ParameterArray, ARangeGoesBeforeTheFirstOneItPrecedesInBothBounds)
{
    struct Case
    {
        RangeList present;
        Range<int16_t> added;
        int32_t position;
    };
    // One smaller bound is not enough to go first: {0, 20} starts below {5, 15} but ends above it,
    // so it goes behind, while {-3, 14} is below in both bounds and goes to 0. An equal bound does
    // not precede either, as {5, 10} shows.
    const Case cases[] = {
        {{{5, 15}}, {10, 20}, 1}, {{{5, 15}, {10, 20}}, {0, 3}, 0}, {{{5, 15}}, {0, 20}, 1},
        {{{5, 15}}, {5, 10}, 1},  {{{5, 15}}, {-3, 14}, 0},         {{{5, 15}, {20, 30}}, {6, 16}, 1},
    };
    for (const Case& c : cases)
    {
        Ranges ranges(nullptr, "Zones", "Zones");
        for (const Range<int16_t>& range : c.present)
            ranges.add(range, user);
        EXPECT_EQ(ranges.add(c.added, user), c.position) << c.added;
        EXPECT_EQ(ranges.getAt(uint32_t(c.position)), c.added);
    }
}

TEST(ParameterArray, ReadingTakesEachItemOfTheTextInOrder)
{
    struct Case
    {
        const char* value;
        // A word ends at the first white space, and leading white space is skipped: "alpha beta"
        // gives "alpha" and " -7 : -2" gives "-7".
        WordList words;
        // Without a readable low bound the range is {0, 0}; without a readable high bound, or with
        // one beyond int16_t, the high bound is 0, so "5:40000" gives {5, 0}. {4, 0} then stays
        // behind {5, 0}, because their high bounds are equal and it does not precede in both.
        RangeList ranges;
    };
    // Every item goes through add, so the lists come out in add's order.
    const Case cases[] = {
        {"b|a", {"a", "b"}, {{0, 0}, {0, 0}}},
        {"alpha beta|gamma", {"alpha", "gamma"}, {{0, 0}, {0, 0}}},
        {"1-5|x:3", {"1-5", "x:3"}, {{0, 0}, {1, 5}}},
        {"0:35|36:127", {"0:35", "36:127"}, {{0, 35}, {36, 127}}},
        {" -7 : -2", {"-7"}, {{-7, -2}}},
        {"40000:3|5:40000|4|9:", {"4", "40000:3", "5:40000", "9:"}, {{0, 0}, {5, 0}, {4, 0}, {9, 0}}},
        {"-32768:32767", {"-32768:32767"}, {{-32768, 32767}}},
        {"|", {""}, {{0, 0}}},
        {"a||", {"", "a"}, {{0, 0}, {0, 0}}},
        {"", {}, {}},
    };
    // A separator closes an item and opens none after it: "|" holds one empty item, "a||" holds
    // "a" and an empty one, and an empty text holds none.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const Dictionary description = describe(std::string("<value value=\"") + c.value + "\" />");
        Words words(nullptr, "Tags", "Tags");
        words.read(description);
        EXPECT_EQ(words.getElements(), c.words);
        Ranges ranges(nullptr, "Zones", "Zones");
        ranges.read(description);
        EXPECT_EQ(ranges.getElements(), c.ranges);
    }

    // A description without a value entry adds nothing.
    Words none(nullptr, "Tags", "Tags");
    none.read(describe(""));
    EXPECT_EQ(none.getCount(), 0u);
}

TEST(ParameterArray, ReadingAppendsToWhatIsThere)
{
    const Dictionary description = describe("<value value=\"b|a\" />");
    Words words(nullptr, "Tags", "Tags");
    Listener listener;
    listener.tuneIn(&words);
    listener.messages.clear();
    words.read(description);
    words.read(description);
    // The list is not emptied before reading, so two items read twice make four, with one message
    // for each.
    EXPECT_EQ(words.getElements(), (WordList{"a", "a", "b", "b"}));
    ASSERT_EQ(listener.messages.size(), 4u);
    EXPECT_EQ(listener.messages[3].origin, ParameterMessage::originDocument);
}

TEST(ParameterArray, WritesOneEntryOfJoinedItemsThatReadsBack)
{
    Ranges ranges(nullptr, "Key Zones", "Zones");
    ranges.add({36, 127}, user);
    ranges.add({0, 35}, user);
    Dictionary document;
    ranges.write(document);
    // The space in the name is dropped for the tag. {0, 35} was added last but precedes {36, 127}
    // in both bounds, so it is written first.
    EXPECT_EQ(document.toString(), "<dict><KeyZones><value value=\"0:35|36:127\" /></KeyZones></dict>");
    Ranges back(nullptr, "Key Zones", "Zones");
    back.read(*document.findDict("KeyZones"));
    EXPECT_EQ(back.getElements(), ranges.getElements());

    // A second write appends a second entry.
    Words words(nullptr, "Tags", "Tags");
    words.add("warm", user);
    words.add("loud", user);
    Dictionary twice;
    words.write(twice);
    words.write(twice);
    EXPECT_EQ(twice.countChildren("Tags"), 2u);
    Words wordsBack(nullptr, "Tags", "Tags");
    // Just one of the two entries is read here, hence two words and not four.
    wordsBack.read(*twice.findDict("Tags"));
    EXPECT_EQ(wordsBack.getElements(), (WordList{"loud", "warm"}));
}

TEST(ParameterArray, ElementsAreReplacedInPlaceAndRemovedQuietly)
{
    Words words(nullptr, "Tags", "Tags");
    for (const char* word : {"a", "b", "c"})
        words.add(word, user);
    Listener listener;
    listener.tuneIn(&words);
    listener.messages.clear();

    // Replacing does not sort again: "z" stays at index 0, ahead of "b".
    words.setAt(0, "z", user);
    // Index 3 is one past the last word, so no element changes and none is added.
    words.setAt(3, "y", user);
    EXPECT_EQ(words.getElements(), (WordList{"z", "b", "c"}));
    // Transmitted in both cases, with the index in the first four bytes.
    ASSERT_EQ(listener.messages.size(), 2u);
    EXPECT_EQ(listener.messages[0].value.getFirst(), 0);
    EXPECT_EQ(listener.messages[1].value.getFirst(), 3);

    words.removeAt(1);
    // An index beyond the list removes nothing.
    words.removeAt(7);
    EXPECT_EQ(words.getElements(), (WordList{"z", "c"}));
    EXPECT_EQ(listener.messages.size(), 2u);
    EXPECT_EQ(words.getAt(1), "c");
    // Beyond the list, getAt answers an empty element: "" for words and {0, 0} for ranges.
    EXPECT_EQ(words.getAt(2), "");
    EXPECT_EQ(Ranges(nullptr, "Zones", "Zones").getAt(0), (Range<int16_t>{0, 0}));
}

TEST(ParameterArray, HasNoScaleAndAnswersANewListenerWithTheCount)
{
    Words words(nullptr, "Tags", "Tags");
    words.add("a", user);
    words.add("b", user);
    // Neither a normalized nor a float value touches the elements, and setValueText refuses with
    // false.
    words.setNormalized(0.5f, user);
    words.setFloatValue(1.0f, user);
    EXPECT_FALSE(words.setValueText("c", user));
    EXPECT_EQ(words.getCount(), 2u);
    EXPECT_EQ(words.getNormalized(), 0.0f);
    EXPECT_EQ(words.getFloatValue(), 0.0f);
    EXPECT_EQ(words.getValueText(), "");
    EXPECT_EQ(words.getStepSize(), 0.0);
    // The step count is the number of elements, although the step size is 0.
    EXPECT_EQ(words.getStepCount(), 2);
    EXPECT_EQ(words.getTypeName(), "string");
    EXPECT_EQ(Ranges(nullptr, "Zones", "Zones").getTypeName(), "unknown");
    EXPECT_EQ(ParameterKeyranges(nullptr).getTypeName(), "unknown");

    Listener first;
    first.tuneIn(&words);
    Listener second;
    first.messages.clear();
    second.tuneIn(&words);
    // Sends nothing: the one message the second listener has is the answer to its tuning in, and
    // the first hears neither.
    words.transmitValue();
    EXPECT_TRUE(first.messages.empty());
    ASSERT_EQ(second.messages.size(), 1u);
    // The full count of 2 is sent here, whereas add sends the count less one.
    EXPECT_EQ(second.messages[0].value.getFirst(), 2);
    EXPECT_EQ(second.messages[0].origin, ParameterMessage::originNewListener);
}

TEST(ParameterArray, ACopyHasTheElementsButNoListeners)
{
    ParameterKeyranges original(nullptr, "Zones", "Zones");
    original.add({0, 10}, user);
    original.add({20, 30}, user);
    Listener listener;
    // The listener tunes in before the copy is made, so a listener carried over would be noticed.
    listener.tuneIn(&original);
    ParameterKeyranges copy(original);
    EXPECT_EQ(copy.getElements(), original.getElements());
    EXPECT_EQ(copy.getName(), "Zones");
    EXPECT_FALSE(copy.hasListener(&listener));
}

TEST(ParameterKeyranges, AnEditedRangeIsPushedOffTheOthersAndTheListOrdered)
{
    struct Case
    {
        const char* what;
        RangeList present;
        uint32_t index;
        Range<int16_t> edited;
        RangeList result;
    };
    // Only the edited range gives way; its neighbours keep their bounds. In "against two", {5, 45}
    // meets {0, 9} and {40, 49}, so its low end moves to 9 + 1 = 10 and its high end to 40 - 1 =
    // 39. A range strictly inside another is left alone, and with no neighbour even {9, 3} is
    // stored as given.
    const Case cases[] = {
        {"clipped at its top", {{0, 35}, {36, 127}}, 0, {0, 50}, {{0, 35}, {36, 127}}},
        {"shrinks toward its low end", {{0, 0}, {5, 25}}, 0, {0, 20}, {{0, 4}, {5, 25}}},
        {"shrinks toward its high end", {{5, 25}, {0, 0}}, 1, {10, 30}, {{5, 25}, {26, 30}}},
        {"inside another stays", {{5, 25}, {0, 0}}, 1, {10, 20}, {{5, 25}, {10, 20}}},
        {"apart, then ordered", {{0, 10}, {20, 30}}, 0, {40, 50}, {{20, 30}, {40, 50}}},
        {"against two", {{0, 9}, {20, 29}, {40, 49}}, 1, {5, 45}, {{0, 9}, {10, 39}, {40, 49}}},
        {"covering one end to end", {{10, 20}, {0, 0}}, 1, {10, 20}, {{10, 20}, {20, 20}}},
        {"wraps past the top key", {{0, 32767}, {0, 0}}, 1, {100, 32767}, {{-32768, 32767}, {0, 32767}}},
        {"alone", {{0, 0}}, 0, {9, 3}, {{9, 3}}},
        {"beyond the list", {{5, 1}, {0, 9}}, 2, {0, 0}, {{5, 1}, {0, 9}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // add puts ranges in its own order, so the loop after it writes each one to its given
        // index through the base class. The qualified call bypasses the override, which would push
        // and order them.
        ParameterKeyranges keys(nullptr, "Keys", "Keys");
        for (const Range<int16_t>& range : c.present)
            keys.add(range, user);
        // Set the list as given, unsorted.
        for (uint32_t i = 0; i < c.present.size(); ++i)
            keys.Ranges::setAt(i, c.present[i], user);
        Listener listener;
        listener.tuneIn(&keys);
        listener.messages.clear();

        keys.setAt(c.index, c.edited, user);
        EXPECT_EQ(keys.getElements(), c.result);
        ASSERT_EQ(listener.messages.size(), 1u);
        // The message carries the index that was passed in, not the place after ordering: {40,
        // 50}, edited at 0, ends at 1, but 0 is sent.
        EXPECT_EQ(listener.messages[0].value.getFirst(), int32_t(c.index));
    }
}

TEST(ParameterKeyranges, OrderingExchangesPairsOutOfOrderOnly)
{
    // Not a stable sort: a smaller bound exchanged from the end passes over equal ones, which are then
    // never exchanged back.
    ParameterKeyranges keys(nullptr);
    const RangeList start{{5, 6}, {5, 7}, {90, 95}};
    for (const Range<int16_t>& range : start)
        keys.add(range, user);
    // {3, 4} overlaps nothing, so only the ordering acts. It changes places with {5, 6} at index
    // 0, which lands at index 2, behind {5, 7}; the low bounds of these two are equal, so they
    // stay that way.
    keys.setAt(2, {3, 4}, user);
    EXPECT_EQ(keys.getElements(), (RangeList{{3, 4}, {5, 7}, {5, 6}}));
    EXPECT_EQ(keys.getName(), "");
}

} // namespace

/*
 * Checks the scalar parameters, ParameterValue over float, int32_t and bool. A value may arrive
 * through a setter, a message, a description or the preferences; the tests follow how it is
 * filtered, fitted to grid and range, stored and announced to listeners. Tuning in sends the
 * current value at once, so many tests clear the record before they count messages, while others
 * include that greeting in their numbers. The later tests cover writing to a dictionary and
 * reading back, copying, and the init() and exit() calls between which a persistent value is
 * loaded and stored.
 */
#include "documents/ParameterValue.h"

#include "foundation/Preferences.h"
#include "tests/documents/ParameterFixtures.h"
#include "tests/support/UserPreferencesFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace zevo;
using test::describe;
using test::FakeSection;
using test::Listener;

using FloatParameter = ParameterValue<float>;
using LongParameter = ParameterValue<int32_t>;
using BoolParameter = ParameterValue<bool>;

constexpr int32_t user = ParameterMessage::originEditor;
// Serves as the lower end of the full range, and also as the step count expected of a float or
// bool without a grid.
constexpr int32_t int32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t int32Max = std::numeric_limits<int32_t>::max();

// Each case starts at 0.25 and is offered 0.5 three times. broadcastNever keeps 0.25, the other
// modes take 0.5, and broadcastAlways alone sends the repeats too.
TEST(ParameterValue, BroadcastModeDecidesWhatIsTakenAndSent)
{
    struct Case
    {
        int32_t mode;
        float stored;
        // Messages from the two setValue calls alone; the check adds the one from setNormalized.
        size_t sent;
    };
    const Case cases[] = {
        {Parameter::broadcastNever, 0.25f, 0},   {Parameter::broadcastEditor, 0.5f, 1},
        {Parameter::broadcastInternal, 0.5f, 1}, {Parameter::broadcastChange, 0.5f, 1},
        {Parameter::broadcastAlways, 0.5f, 2},   {99, 0.5f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        FloatParameter parameter(nullptr, "Gain", "Gain", 0.0f, 0.25f, 1.0f);
        parameter.setBroadcast(c.mode);
        Listener listener;
        listener.tuneIn(&parameter);
        listener.messages.clear();
        parameter.setValue(0.5f, user);
        parameter.setValue(0.5f, user);
        // On the range 0 to 1 the normalized 0.5 is the stored 0.5 again, so a third message goes
        // out under broadcastAlways and under no other mode here.
        parameter.setNormalized(0.5f, user);
        EXPECT_EQ(parameter.getValue(), c.stored);
        EXPECT_EQ(listener.messages.size(), c.sent + (c.mode == Parameter::broadcastAlways ? 1 : 0));
    }
}

TEST(ParameterValue, DropsNonFiniteValuesAndFlushesZeros)
{
    FloatParameter parameter(nullptr, "Gain", "Gain", -1.0f, 0.5f, 1.0f);
    Listener listener;
    listener.tuneIn(&parameter);
    listener.messages.clear();
    // Infinities are dropped, not clamped to -1 or 1, so the default 0.5 stays and nothing is
    // sent.
    for (float dropped : {NAN, INFINITY, -INFINITY})
        parameter.setValue(dropped, user);
    parameter.setNormalized(NAN, user);
    EXPECT_EQ(parameter.getValue(), 0.5f);
    EXPECT_TRUE(listener.messages.empty());

    // 1e-40 lies below the smallest normal float, about 1.2e-38. Such values are stored as plain
    // zero, as is negative zero.
    for (float zero : {-0.0f, -1e-40f, 1e-40f})
    {
        // Moves away from zero first; otherwise a setter that ignored the value would pass from
        // the second round on.
        parameter.setValue(0.5f, user);
        parameter.setValue(zero, user);
        EXPECT_EQ(parameter.getValue(), 0.0f);
        // Negative zero compares equal to zero, so the sign needs a check of its own.
        EXPECT_FALSE(std::signbit(parameter.getValue()));
    }
}

TEST(ParameterValue, GridNeverLeavesTheRange)
{
    // 11 / 3 steps of 3 (truncated): 11 would go to 12.
    LongParameter parameter(nullptr, "Mode", "Mode", 0, 0, 11);
    parameter.read(describe("<steps value=\"4\" />"));
    EXPECT_EQ(parameter.getStepSize(), 3.0);
    parameter.setValue(11, user);
    EXPECT_EQ(parameter.getValue(), 11);
    // 5 lies between the grid points 3 and 6 and goes to the nearer one, 6.
    parameter.setValue(5, user);
    EXPECT_EQ(parameter.getValue(), 6);
}

TEST(ParameterValue, MessageCarriesNameSectionValueNormalizedAndOrigin)
{
    FakeSection section(2);
    // Hears three parameters in turn. Each adds a greeting and then its change, so the changes
    // stand at positions 1, 3 and 5.
    Listener listener;

    FloatParameter gain(nullptr, "Gain", "Gain", 0.0f, 0.0f, 2.0f);
    gain.setSettings(&section);
    listener.tuneIn(&gain);
    gain.setValue(0.5f, ParameterMessage::originMidi);

    LongParameter mode(nullptr, "Mode", "Mode", -10, 0, 10);
    listener.tuneIn(&mode);
    mode.setValue(-5, ParameterMessage::originHost);

    BoolParameter bypass(nullptr, "Bypass", "Bypass", false, false, true);
    listener.tuneIn(&bypass);
    bypass.setValue(true, user);

    ASSERT_EQ(listener.messages.size(), 6u);
    const test::Heard& g = listener.messages[1];
    EXPECT_EQ(g.id, ParameterMessage::idChanged);
    EXPECT_EQ(g.name, "Gain");
    EXPECT_EQ(g.sectionIndex, 2);
    EXPECT_EQ(g.value.asFloat(), 0.5f);
    // 0.5 on the range 0 to 2 is a quarter of the way.
    EXPECT_EQ(g.normalized, 0.25f);
    EXPECT_EQ(g.origin, ParameterMessage::originMidi);
    const test::Heard& m = listener.messages[3];
    // Without a section the index is 0.
    EXPECT_EQ(m.sectionIndex, 0);
    // An integer travels in the first word of the value and leaves the second at 0.
    EXPECT_EQ(m.value.getFirst(), -5);
    EXPECT_EQ(m.value.getSecond(), 0);
    // From -10 to 10, the value -5 is 5 of 20 units up, which is 0.25.
    EXPECT_EQ(m.normalized, 0.25f);
    EXPECT_EQ(m.origin, ParameterMessage::originHost);
    EXPECT_TRUE(listener.messages[5].value.asBool());
    EXPECT_EQ(listener.messages[5].normalized, 1.0f);
}

TEST(ParameterValue, NewListenerAloneHearsTheValueOnceAndResendsGoToAll)
{
    FloatParameter parameter(nullptr, "Gain", "Gain", 0.0f, 0.75f, 1.0f);
    Listener first, second;
    first.tuneIn(&parameter);
    second.tuneIn(&parameter);
    // Still one message: the greeting for the second listener did not reach the first.
    ASSERT_EQ(first.messages.size(), 1u);
    ASSERT_EQ(second.messages.size(), 1u);
    EXPECT_EQ(second.messages[0].origin, ParameterMessage::originNewListener);
    EXPECT_EQ(second.messages[0].value.asFloat(), 0.75f);

    parameter.transmitValue();
    ASSERT_EQ(first.messages.size(), 2u);
    ASSERT_EQ(second.messages.size(), 2u);
    EXPECT_EQ(first.messages[1].origin, ParameterMessage::originFramework);
}

TEST(ParameterValue, ReceivesParameterMessagesOfAnyName)
{
    LongParameter parameter(nullptr, "Mode", "Mode", 0, 3, 10);
    Listener listener;
    listener.tuneIn(&parameter);
    listener.messages.clear();

    // The value is empty and the name is foreign, so the change rests on the normalized 0.75
    // alone: 7.5 on the range 0 to 10, stored as 8. The message's origin is passed on to the
    // listeners.
    ParameterMessage change(nullptr, ParameterMessage::idChanged, "Other", 0, {}, 0.75f,
                            ParameterMessage::originHost);
    EXPECT_FALSE(parameter.receive(change));
    EXPECT_EQ(parameter.getValue(), 8);
    ASSERT_EQ(listener.messages.size(), 1u);
    EXPECT_EQ(listener.messages[0].origin, ParameterMessage::originHost);

    // Returns to the default 3; the normalized 0 in the message is not used.
    ParameterMessage reset(nullptr, ParameterMessage::idReset, "Other", 0, {}, 0.0f, user);
    EXPECT_FALSE(parameter.receive(reset));
    EXPECT_EQ(parameter.getValue(), 3);

    // Fills a separate secondary value from the first word, 6. The main value stays, and listeners
    // hear nothing.
    ParameterMessage secondary(nullptr, ParameterMessage::idSecondary, "Mode", 0,
                               MessageValue::fromWords(6, 0), 0.0f, user);
    parameter.receive(secondary);
    EXPECT_EQ(parameter.getSecondaryValue(), 6);
    EXPECT_EQ(parameter.getValue(), 3);

    // Carries the reset id but is not a ParameterMessage, so it must be ignored and the 9 kept.
    ControlMessage other(nullptr, ParameterMessage::idReset);
    parameter.setValue(9, user);
    EXPECT_FALSE(parameter.receive(other));
    EXPECT_EQ(parameter.getValue(), 9);
    // One message each from the change, the reset and setValue(9).
    EXPECT_EQ(listener.messages.size(), 3u);
}

TEST(ParameterValue, StepSizeAndCount)
{
    // Declared before the cases, so the sections outlive the parameters that point to them. The
    // third argument decides whether the tree counts as stepped.
    FakeSection stepped(0, "", true), plain(0, "", false);
    struct Case
    {
        const char* what;
        std::unique_ptr<Parameter> parameter;
        const char* description;
        // Null means outside any tree. There a float's steps count only with the mode "always";
        // integer steps apply regardless.
        ParameterSection* section;
        // With a grid this is the range divided by steps minus one, in units of the value: 2 / 4 =
        // 0.5 for five steps from 0 to 2. An integer without a grid gives one unit as a share of
        // its range, 1 / 10 for 0 to 10.
        double size;
        // Number of grid points, or of whole values for an integer without a grid, capped at the
        // largest int32_t. For two steps over the full range the capped step fits twice into
        // 4294967295, which gives 3 points instead of 2.
        int32_t count;
    };
    Case cases[] = {
        {"float", std::make_unique<FloatParameter>(nullptr, "F", "F", 0.0f, 0.0f, 1.0f), "", nullptr, 0x1p-52,
         int32Min},
        {"float in a stepped tree", std::make_unique<FloatParameter>(nullptr, "F", "F", 0.0f, 0.0f, 1.0f), "",
         &stepped, 0.0, int32Min},
        {"float steps outside a tree", std::make_unique<FloatParameter>(nullptr, "F", "F", 0.0f, 0.0f, 1.0f),
         "<steps value=\"5\" />", &plain, 0x1p-52, int32Min},
        {"float steps in a stepped tree",
         std::make_unique<FloatParameter>(nullptr, "F", "F", 0.0f, 0.0f, 2.0f), "<steps value=\"5\" />",
         &stepped, 0.5, 5},
        {"float steps always", std::make_unique<FloatParameter>(nullptr, "F", "F", 0.0f, 0.0f, 1.0f),
         "<steps value=\"5\" mode=\"always\" />", nullptr, 0.25, 5},
        {"float steps reversed", std::make_unique<FloatParameter>(nullptr, "F", "F", 1.0f, 0.0f, 0.0f),
         "<steps value=\"5\" mode=\"always\" />", nullptr, 0.25, 5},
        {"one step is no grid", std::make_unique<FloatParameter>(nullptr, "F", "F", 0.0f, 0.0f, 1.0f),
         "<steps value=\"1\" mode=\"always\" />", nullptr, 0x1p-52, int32Min},
        {"bool", std::make_unique<BoolParameter>(nullptr, "B", "B", false, false, true), "", nullptr, 0x1p-52,
         int32Min},
        {"bool in a stepped tree", std::make_unique<BoolParameter>(nullptr, "B", "B", false, false, true), "",
         &stepped, 1.0, 2},
        {"integer", std::make_unique<LongParameter>(nullptr, "L", "L", 0, 0, 10), "", nullptr, 0.1, 11},
        {"integer of one value", std::make_unique<LongParameter>(nullptr, "L", "L", 5, 5, 5), "", nullptr,
         0.0, 1},
        {"integer full range", std::make_unique<LongParameter>(nullptr, "L", "L", int32Min, 0, int32Max), "",
         nullptr, 1.0 / 4294967295.0, int32Max},
        {"integer steps", std::make_unique<LongParameter>(nullptr, "L", "L", 0, 0, 12),
         "<steps value=\"4\" />", nullptr, 4.0, 4},
        {"integer steps of zero", std::make_unique<LongParameter>(nullptr, "L", "L", 0, 0, 10),
         "<steps value=\"0\" />", nullptr, 0.1, 11},
        // The step saturates at the largest 32-bit step.
        {"integer steps across the full range",
         std::make_unique<LongParameter>(nullptr, "L", "L", int32Min, 0, int32Max), "<steps value=\"2\" />",
         nullptr, double(int32Max), 3},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.parameter->setSettings(c.section);
        c.parameter->read(describe(c.description));
        EXPECT_DOUBLE_EQ(c.parameter->getStepSize(), c.size);
        EXPECT_EQ(c.parameter->getStepCount(), c.count);
    }
}

TEST(ParameterValue, WholeNumbersConvertWithoutOverflowOrUndefinedResults)
{
    // The width of this range, 4294967295, does not fit an int32_t, so conversions have to compute
    // in a wider type.
    LongParameter full(nullptr, "L", "L", int32Min, 0, int32Max);
    struct Case
    {
        float normalized;
        int32_t stored;
    };
    // Here infinities go to the ends and NaN to the minimum, while a float parameter drops a
    // normalized NaN. The middle comes to -0.5 and is stored as 0.
    for (const Case& c : {Case{0.0f, int32Min}, Case{1.0f, int32Max}, Case{0.5f, 0}, Case{INFINITY, int32Max},
                          Case{-INFINITY, int32Min}, Case{NAN, int32Min}, Case{2.0f, int32Max}})
    {
        SCOPED_TRACE(c.normalized);
        full.setNormalized(c.normalized, user);
        EXPECT_EQ(full.getValue(), c.stored);
    }
    full.setValue(int32Max, user);
    EXPECT_EQ(full.getNormalized(), 1.0f);
    // Through this setter NaN is dropped, so int32Max from above remains, whereas setNormalized
    // sent it to the minimum.
    full.setFloatValue(NAN, user);
    EXPECT_EQ(full.getValue(), int32Max);
    // Far outside the integer range, where a plain cast would be undefined; it must stop at the
    // minimum.
    full.setFloatValue(-1e20f, user);
    EXPECT_EQ(full.getValue(), int32Min);
    // Whole values given as float are cut towards zero, while normalized ones are rounded.
    full.setFloatValue(-7.9f, user);
    EXPECT_EQ(full.getValue(), -7);

    LongParameter small(nullptr, "L", "L", 0, 0, 10);
    small.setValue(7, user);
    EXPECT_EQ(small.getMappedValue(), 7);

    BoolParameter flag(nullptr, "B", "B", false, false, true);
    // NaN converts to true because it is not equal to zero, but as a normalized value it counts as
    // false.
    flag.setFloatValue(NAN, user);
    EXPECT_TRUE(flag.getValue());
    flag.setNormalized(NAN, user);
    EXPECT_FALSE(flag.getValue());
}

// After setRange the stored 0.5 lies below the new minimum 0.75 and stays there. Range, default
// and step size affect the value only when it is next set.
TEST(ParameterValue, FieldSettersMoveNothingAndSendNothing)
{
    FloatParameter parameter(nullptr, "Gain", "Gain", 0.0f, 0.5f, 1.0f);
    Listener listener;
    listener.tuneIn(&parameter);
    listener.messages.clear();
    parameter.setRange(0.75f, 2.0f, user);
    parameter.setDefault(1.5f, user);
    parameter.setStepSize(0.25f, user);
    EXPECT_EQ(parameter.getValue(), 0.5f);
    EXPECT_TRUE(listener.messages.empty());
    // 1.5 lies within the new range and three steps of 0.25 above its minimum, so neither fitting
    // alters it.
    parameter.resetToDefault(user);
    EXPECT_EQ(parameter.getValue(), 1.5f);
}

TEST(ParameterValue, ReadsStepsBeforeTheValue)
{
    FloatParameter parameter(nullptr, "Gain", "Gain", 0.0f, 0.5f, 1.0f);
    Listener listener;
    listener.tuneIn(&parameter);
    listener.messages.clear();
    parameter.read(
        describe("<steps value=\"5\" mode=\"always\" /><unit value=\"dB\" /><value value=\"0.3\" />"));
    // Five steps over 0 to 1 lie 0.25 apart, so 0.3 becomes 0.25. Taken before the steps, the
    // value would have stayed 0.3.
    EXPECT_EQ(parameter.getValue(), 0.25f);
    EXPECT_EQ(parameter.getUnit(), "dB");
    // One message for the whole description: steps and unit send nothing.
    ASSERT_EQ(listener.messages.size(), 1u);
    EXPECT_EQ(listener.messages[0].origin, ParameterMessage::originDocument);

    // A stored entry holds only the value.
    parameter.read(describe("<value value=\"0.8\" />"));
    // The grid of the earlier read is still in force, so 0.8 goes to 0.75.
    EXPECT_EQ(parameter.getValue(), 0.75f);
}

TEST(ParameterValue, ReadsTheTypedFormOfOlderDocuments)
{
    // Elements are named after their type and carry the field in a name attribute, with the alias
    // nested in an "info" dictionary. The parameter must read them as it does the plain form.
    const Dictionary typed(
        "<dict><dict name=\"info\"><string name=\"alias\" value=\"Thr\" /></dict>"
        "<string name=\"scope\" value=\"module\" /><bool name=\"automatable\" value=\"true\" />"
        "<integer name=\"steps\" value=\"5\" mode=\"always\" />"
        "<float name=\"value\" value=\"0.3\" /></dict>");
    // Makes sure the dictionary took the text for the typed form; without that the checks below
    // would say nothing about it.
    ASSERT_TRUE(typed.readsTyped());
    FloatParameter parameter(nullptr, "Threshold", "Threshold", 0.0f, 0.5f, 1.0f);
    parameter.read(typed);
    // The alias replaces the display name given at construction.
    EXPECT_EQ(parameter.getDisplayName(), "Thr");
    EXPECT_EQ(parameter.getScope(), Parameter::scopeModule);
    EXPECT_TRUE(parameter.testFlags(Parameter::flagAutomatable));
    EXPECT_EQ(parameter.getStepSize(), 0.25);
    EXPECT_EQ(parameter.getValue(), 0.25f);
}

TEST(ParameterValue, WritesUnderTheLettersAndDigitsOfItsName)
{
    FakeSection copy(1);
    FloatParameter lookAhead(nullptr, "Look Ahead", "Look Ahead", 0.0f, 0.5f, 1.0f);
    LongParameter mode(nullptr, "Mode", "Mode", 0, 3, 10);
    BoolParameter bypass(nullptr, "Bypass", "Bypass", false, true, true);
    lookAhead.setSettings(&copy);

    Dictionary target;
    lookAhead.write(target);
    mode.write(target);
    bypass.write(target);
    lookAhead.setValue(0.25f, user);
    // Name and clone number match the entry written first, so its value is replaced in place: the
    // result has one LookAhead, still in front.
    lookAhead.write(target);
    EXPECT_EQ(target.toString(), "<dict><LookAhead clone=\"1\" value=\"0.2500000000000000\" />"
                                 "<Mode value=\"3\" /><Bypass value=\"true\" /></dict>");

    // The lookup needs the section index 1 besides the name, because the entry was written as
    // clone 1.
    const Dictionary::View entry = target.findDict(lookAhead.getEntryName(), 1);
    ASSERT_TRUE(entry);
    FloatParameter restored(nullptr, "Look Ahead", "Look Ahead", 0.0f, 0.5f, 1.0f);
    restored.read(*entry);
    EXPECT_EQ(restored.getValue(), 0.25f);
}

TEST(ParameterValue, CopyTakesEveryFieldButNoListeners)
{
    FakeSection section;
    FloatParameter original(nullptr, "Gain", "Gain", 0.0f, 0.5f, 2.0f);
    original.setSettings(&section);
    original.read(describe("<persistent value=\"true\" /><steps value=\"3\" mode=\"always\" />"
                           "<display><type value=\"pan\" /><precision value=\"4\" /></display>"
                           "<value value=\"2\" />"));
    Listener listener;
    listener.tuneIn(&original);

    FloatParameter copy(original);
    EXPECT_EQ(copy.getValue(), 2.0f);
    EXPECT_EQ(copy.getDefault(), 0.5f);
    EXPECT_EQ(copy.getMaximum(), 2.0f);
    // Three steps over 0 to 2 are 1 apart, so the copy took the grid along with the range.
    EXPECT_EQ(copy.getStepSize(), 1.0);
    EXPECT_TRUE(copy.testFlags(Parameter::flagPersistent));
    EXPECT_EQ(copy.getDisplay().getType(), ValueDisplay::pan);
    EXPECT_EQ(copy.getDisplay().getPrecision(), 4);
    // The copy points to the same section as the original; the section must therefore outlive
    // both.
    EXPECT_EQ(copy.getSettings(), &section);
    EXPECT_FALSE(copy.hasListener(&listener));
}

using PersistenceTest = test::UserPreferencesTest;

TEST_F(PersistenceTest, PersistentValuesLoadAtInitAndStoreAtExit)
{
    // The preferences use the first name, "Output Gain", as the key, not the second.
    FloatParameter gain(nullptr, "Output Gain", "Gain", 0.0f, 0.5f, 1.0f);
    LongParameter mode(nullptr, "Mode", "Mode", 0, 3, 10);
    BoolParameter link(nullptr, "Link", "Link", false, false, true);
    // The vector names the common base type, which a bare list of three different pointer types
    // could not yield.
    for (Parameter* parameter : std::vector<Parameter*>{&gain, &mode, &link})
        parameter->setFlags(Parameter::flagPersistent);

    // Nothing stored yet: the values stay.
    gain.init();
    EXPECT_EQ(gain.getValue(), 0.5f);

    stored()->setFloat("Output Gain", 0.25f);
    stored()->setInt("Mode", 7);
    stored()->setBool("Link", true);
    Listener listener;
    listener.tuneIn(&gain);
    listener.messages.clear();
    // A second init() on the same parameter reads the preferences again and now finds a value.
    gain.init();
    mode.init();
    link.init();
    EXPECT_EQ(gain.getValue(), 0.25f);
    EXPECT_EQ(mode.getValue(), 7);
    EXPECT_TRUE(link.getValue());
    // The listener is tuned in to the gain alone, so this single message is its load from the
    // preferences.
    ASSERT_EQ(listener.messages.size(), 1u);
    EXPECT_EQ(listener.messages[0].origin, ParameterMessage::originFramework);

    gain.setValue(0.75f, user);
    mode.setValue(2, user);
    gain.exit();
    mode.exit();
    // Both start at values other than the expected ones, so a read that fills in nothing cannot
    // pass.
    float storedGain = 0.0f;
    int32_t storedMode = 0;
    EXPECT_TRUE(stored()->getFloat("Output Gain", storedGain));
    EXPECT_TRUE(stored()->getInt("Mode", storedMode));
    EXPECT_EQ(storedGain, 0.75f);
    EXPECT_EQ(storedMode, 2);
}

TEST_F(PersistenceTest, OtherParametersLeaveThePreferencesAlone)
{
    // Differs from the default 0.5, so a wrong load at init() and a wrong store at exit() would
    // both show.
    stored()->setFloat("Gain", 0.25f);
    FloatParameter gain(nullptr, "Gain", "Gain", 0.0f, 0.5f, 1.0f);
    gain.init();
    EXPECT_EQ(gain.getValue(), 0.5f);
    gain.exit();
    float storedGain = 0.0f;
    EXPECT_TRUE(stored()->getFloat("Gain", storedGain));
    EXPECT_EQ(storedGain, 0.25f);

    // Without the process's preferences a persistent parameter does nothing either.
    setUserPreferences(nullptr);
    // Now the flag is set but there is no store to use: init() and exit() must cope with that and
    // leave the value at 0.5.
    gain.setFlags(Parameter::flagPersistent);
    gain.init();
    gain.exit();
    EXPECT_EQ(gain.getValue(), 0.5f);
}

} // namespace

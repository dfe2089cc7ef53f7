/*
 * Checks the adapter that presents one plug-in parameter to the host. The host counts in 32-bit
 * control values over the whole signed range, the parameter in normalised values from 0 to 1, and
 * the first test pins the conversion between them. The fixture tests then wrap parameters of a
 * real-time instance to check texts, automation and the parsing of typed values.
 */
#include "plugin/host/RTASParameter.h"

#include "documents/ParameterValue.h"
#include "foundation/Message.h"
#include "tests/plugin/host/BindingFixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace
{

using namespace zevo;
using namespace zevo::test;
using platform::EffectFormat;

// The control range has 4294967295 steps, so the normalised value is (control + 2147483648) /
// 4294967295. Control 0 therefore lies just above 0.5, and there is no control value for exactly
// 0.5.
TEST(RTASParameter, ControlValuesAndNormalisedValuesMeetAtTheEnds)
{
    EXPECT_EQ(RTASParameter::controlToNormalized(INT32_MIN), 0.0);
    EXPECT_EQ(RTASParameter::controlToNormalized(INT32_MAX), 1.0);
    EXPECT_DOUBLE_EQ(RTASParameter::controlToNormalized(0), 2147483648.0 / 4294967295.0);
    EXPECT_GT(RTASParameter::controlToNormalized(0), 0.5);
    EXPECT_EQ(RTASParameter::normalizedToControl(0.0), INT32_MIN);
    EXPECT_EQ(RTASParameter::normalizedToControl(1.0), INT32_MAX);
    // -0.5 rounds to even.
    EXPECT_EQ(RTASParameter::normalizedToControl(0.5), 0);
    // Outside the range and not a number: the nearest end, or 0.
    EXPECT_EQ(RTASParameter::normalizedToControl(-3.0), INT32_MIN);
    EXPECT_EQ(RTASParameter::normalizedToControl(7.0), INT32_MAX);
    // Only the ends and 0 are tried, because a float is too coarse to bring back every 32-bit
    // value. Control 0 becomes about 0.5000000001, is stored as 0.5f and still returns as 0.
    EXPECT_EQ(RTASParameter::normalizedToControl(std::nan("")), INT32_MIN);
    // Through a float, as the parameters keep it, and back.
    for (int32_t value : {INT32_MIN, 0, INT32_MAX})
        EXPECT_EQ(RTASParameter::normalizedToControl(float(RTASParameter::controlToNormalized(value))), value);
}

class RTASParameterTest : public BindingTest
{
};

// The size passed in counts the closing zero: 3 leaves room for two characters, 1 only for an
// empty string, and with 0 nothing may be written at all.
TEST_F(RTASParameterTest, NamesAndTextsAreCutToTheBuffer)
{
    auto process = makeInstance(EffectFormat::realTime, platform::stemFormatStereo, platform::stemFormatStereo);
    ASSERT_NE(process, nullptr);
    // A cast to a reference throws if the parameter has another type, so the test can't go on with
    // a wrong one.
    auto& gain = dynamic_cast<ParameterValue<float>&>(parameter(*process, "Gain"));
    RTASParameter control(&gain, 0, 0);
    gain.setFloatValue(-6.5f, ParameterMessage::originHost);
    char buffer[64];
    control.getName(buffer, sizeof buffer, 0);
    EXPECT_STREQ(buffer, "Gain");
    control.getValueText(buffer, sizeof buffer, 0);
    const std::string text = gain.getValueText();
    EXPECT_EQ(buffer, text);
    control.getValueText(buffer, 3, 0);
    EXPECT_EQ(std::string(buffer), text.substr(0, 2));
    control.getName(buffer, 1, 0);
    EXPECT_STREQ(buffer, "");
    // A marker that would be overwritten if even the closing zero were written for size 0.
    buffer[0] = 'x';
    control.getValueText(buffer, 0, 0);
    EXPECT_EQ(buffer[0], 'x');
    // Ids are one above the parameter's index.
    EXPECT_EQ(control.getId(), gain.getIndex() + 1);
    EXPECT_EQ(control.queryThird(), 1);
    EXPECT_EQ(control.queryFirst(), 0);
}

TEST_F(RTASParameterTest, TheBypassIsAutomatableByItsNameAlone)
{
    auto process = makeInstance(EffectFormat::realTime, platform::stemFormatStereo, platform::stemFormatStereo);
    Parameter& bypass = parameter(*process, "Bypass");
    // With the flag cleared the bypass must still answer true, so its answer can't come from the
    // flag.
    bypass.clearFlags(Parameter::flagAutomatable);
    EXPECT_TRUE(RTASParameter(&bypass, 0, 0).isAutomatable());
    Parameter& session = parameter(*process, "Session");
    EXPECT_FALSE(RTASParameter(&session, 0, 0).isAutomatable());
    Parameter& gain = parameter(*process, "Gain");
    EXPECT_TRUE(RTASParameter(&gain, 0, 0).isAutomatable());
}

// Parsing is a query: value and shown carry the answer, while the parameter keeps 0.0 and its
// listeners hear nothing.
TEST_F(RTASParameterTest, ATextGivesItsValueWithoutChangingTheParameter)
{
    auto process = makeInstance(EffectFormat::realTime, platform::stemFormatStereo, platform::stemFormatStereo);
    auto& gain = dynamic_cast<ParameterValue<float>&>(parameter(*process, "Gain"));
    RecordingRadio heard;
    gain.addListener(&heard);
    // Drops whatever arrived while the listener was being added, so that the check below sees only
    // what the parsing causes.
    heard.received.clear();
    RTASParameter control(&gain, 0, 0);
    int32_t value = 0;
    std::string shown;
    ASSERT_TRUE(control.getValueForText("-6", value, shown));
    EXPECT_NEAR(RTASParameter::controlToNormalized(value), 0.25, 1e-6);
    EXPECT_EQ(gain.getFloatValue(), 0.0f);
    EXPECT_TRUE(heard.received.empty());
    // Now the parameter is really set to the parsed value, so that its own text can be compared
    // with the one given in advance.
    gain.setNormalized(float(RTASParameter::controlToNormalized(value)), ParameterMessage::originHost);
    EXPECT_EQ(shown, gain.getValueText());
    EXPECT_FALSE(control.getValueForText("loud", value, shown));
    // Beyond the range: the nearest end.
    ASSERT_TRUE(control.getValueForText("40", value, shown));
    EXPECT_EQ(value, INT32_MAX);
    // The listener is declared after process and is destroyed before it, so it is taken off while
    // both still exist.
    gain.removeListener(&heard);

    Parameter& bypass = parameter(*process, "Bypass");
    RTASParameter bypassControl(&bypass, 0, 0);
    // An on/off parameter uses just the two ends of the control range.
    ASSERT_TRUE(bypassControl.getValueForText("true", value, shown));
    EXPECT_EQ(value, INT32_MAX);
    ASSERT_TRUE(bypassControl.getValueForText("false", value, shown));
    EXPECT_EQ(value, INT32_MIN);
}

} // namespace

/*
 * Runs value parameters through one input at a time and checks that the plain value, normalized
 * value, display value and text agree. A table row is turned into a parameter by make, configured
 * by its description, changed by apply and then read in the four forms. The same rows run a second
 * time under a foreign locale. Two further tests cover how a description sets up the display curve
 * and how a custom curve object takes part in the conversion.
 */
#include "documents/ParameterValue.h"

#include "tests/documents/ParameterFixtures.h"
#include "tests/support/ForeignLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace
{

using namespace zevo;
using test::describe;

// Works as a marker because expectNear returns at once on NaN, and no row expects NaN as a result.
constexpr double skip = std::numeric_limits<double>::quiet_NaN();
constexpr int32_t user = ParameterMessage::originEditor;

enum class Kind
{
    Bool,
    Float,
    Long,
};

// Selects the setter that apply calls. The first three take the row's amount, Text takes its typed
// string.
enum class Input
{
    Value,
    Normalized,
    DisplayValue,
    Text,
};

// One conversion: a parameter from its range and description, one input, and what each form then
// reads. NaN skips a check.
struct Conversion
{
    const char* what;
    Kind kind;
    // May exceed the maximum. On a range from 1 to 0, the value 2 is clamped to 1, which is the
    // start of the range and so reads 0 normalized.
    double minimum;
    double maximum;
    // Markup passed to describe; it can set steps, the display curve and a starting value. An
    // empty string leaves the parameter as constructed.
    const char* description;
    Input input;
    double amount;
    // Text need not be accepted as a number: "abc" leaves the starting 0.5. For integers the parse
    // stops at the point, so "7.9" gives 7.
    const char* typed;
    double plain;
    // Follows the plain range and not the display curve: 0.5 on 0.001 to 1 gives 0.499 / 0.999,
    // although the display shows decibels.
    double normalized;
    // What the curve makes of the value: 0.5 in decibels is 20 log10(0.5) = -6.0206, and the
    // middle of a logarithmic 20 to 20000 is 20 times the root of 1000, about 632.46. Can be minus
    // infinity, for decibels of zero.
    double display;
    // Compared exactly. Decimals shrink as numbers grow: 0.25, 5.0, 50. Exact zero reads 0, while
    // -0.004 rounds to 0.00 without a sign.
    const char* text;
};

// The parameter starts at its minimum. A row that expects the minimum as its result would pass
// even if the input were ignored, which is why several of them set a starting value of 0.5 in the
// description.
std::unique_ptr<Parameter> make(Kind kind, double minimum, double maximum)
{
    switch (kind)
    {
    case Kind::Bool:
        // The bounds arrive as doubles; comparing with 0 turns 0 and 1 into false and true.
        return std::make_unique<ParameterValue<bool>>(nullptr, "P", "P", minimum != 0, minimum != 0,
                                                      maximum != 0);
    case Kind::Float:
        return std::make_unique<ParameterValue<float>>(nullptr, "P", "P", float(minimum), float(minimum),
                                                       float(maximum));
    default:
        // The casts cut fractions, so integer rows should give whole bounds.
        return std::make_unique<ParameterValue<int32_t>>(nullptr, "P", "P", int32_t(minimum),
                                                         int32_t(minimum), int32_t(maximum));
    }
}

// Calls f with the parameter as the value parameter of its type.
template <class F>
auto visit(Parameter& parameter, F f)
{
    // The return type is deduced, so f has to return the same type for all three parameter types
    // or this does not compile.
    if (auto* flag = dynamic_cast<ParameterValue<bool>*>(&parameter))
        return f(*flag);
    if (auto* number = dynamic_cast<ParameterValue<float>*>(&parameter))
        return f(*number);
    // Casting to a reference throws std::bad_cast for any other parameter type, instead of handing
    // f a null pointer.
    return f(dynamic_cast<ParameterValue<int32_t>&>(parameter));
}

void apply(Parameter& parameter, const Conversion& c)
{
    switch (c.input)
    {
    case Input::Value:
        // The cast takes the parameter's own value type from getValue: a nonzero amount becomes
        // true for a bool, and 1e-40 becomes a denormal float, which the table expects to read as
        // 0.
        visit(parameter, [&](auto& p) { p.setValue(static_cast<decltype(p.getValue())>(c.amount), user); });
        break;
    case Input::Normalized:
        // Normalized input is a float for all kinds, so no visit is needed.
        parameter.setNormalized(float(c.amount), user);
        break;
    case Input::DisplayValue:
        visit(parameter,
              [&](auto& p) { p.setDisplayValue(static_cast<decltype(p.getValue())>(c.amount), user); });
        break;
    case Input::Text:
        // True is expected even for texts that change nothing, such as "abc" or a typed mix or pan
        // text.
        EXPECT_TRUE(parameter.setValueText(c.typed, user));
        break;
    }
}

void expectNear(double actual, double expected, const char* form)
{
    if (std::isnan(expected))
        return;
    // Infinity has to match exactly, because the difference of two infinities is NaN and the
    // scaled tolerance would be infinite.
    if (std::isinf(expected))
        EXPECT_EQ(actual, expected) << form;
    else
        EXPECT_NEAR(actual, expected, 1e-5 * std::max(1.0, std::fabs(expected))) << form;
}

// The table below keeps pointers from c_str, so this string has to be defined before the table and
// must not change.
const std::string scalingDb = "<display><scaling value=\"dB\" /></display>";

const Conversion conversions[] = {
    // value in, clamped and on the grid
    {"above the range", Kind::Float, 0, 1, "", Input::Value, 2.0, "", 1, 1, 1, "1.0"},
    {"reversed range, inside", Kind::Float, 1, 0, "", Input::Value, 0.5, "", 0.5, 0.5, 0.5, "0.50"},
    {"reversed range, above", Kind::Float, 1, 0, "", Input::Value, 2.0, "", 1, 0, 1, "1.0"},
    {"five steps, down", Kind::Float, 0, 1, "<steps value=\"5\" mode=\"always\" />", Input::Value, 0.3, "",
     0.25, 0.25, 0.25, "0.25"},
    {"five steps, tie to even", Kind::Float, 0, 1, "<steps value=\"5\" mode=\"always\" />", Input::Value,
     0.375, "", 0.5, 0.5, 0.5, "0.50"},
    {"denormal", Kind::Float, 0, 1, "", Input::Value, 1e-40, "", 0, 0, 0, "0"},
    {"integer from 0.25", Kind::Long, 0, 10, "", Input::Normalized, 0.25, "", 2, 0.2, 2, "2.0"},
    {"integer from 0.75", Kind::Long, 0, 10, "", Input::Normalized, 0.75, "", 8, 0.8, 8, "8.0"},
    {"bool from 0.5", Kind::Bool, 0, 1, "", Input::Normalized, 0.5, "", 1, 1, 1, "1.0"},
    {"bool from 0.49", Kind::Bool, 0, 1, "", Input::Normalized, 0.49, "", 0, 0, 0, "0"},
    {"integer 3 of 10", Kind::Long, 0, 10, "", Input::Value, 3, "", 3, 0.3, 3, "3.0"},
    {"integer 7 of 10 keeps 7", Kind::Long, 0, 10, "", Input::Value, 7, "", 7, 0.7, 7, "7.0"},
    {"integer 1 of 49 keeps 1", Kind::Long, 0, 49, "", Input::Value, 1, "", 1, 1.0 / 49, 1, "1.0"},
    {"integer on an explicit grid", Kind::Long, 0, 12, "<steps value=\"4\" />", Input::Value, 5, "", 4,
     4.0 / 12, 4, "4.0"},

    // digits and decimals of the scalar text
    {"quarter", Kind::Float, 0, 1, "", Input::Value, 0.25, "", 0.25, 0.25, 0.25, "0.25"},
    {"half", Kind::Float, 0, 1, "", Input::Value, 0.5, "", 0.5, 0.5, 0.5, "0.50"},
    {"zero", Kind::Float, 0, 1, "<value value=\"0.5\" />", Input::Value, 0, "", 0, 0, 0, "0"},
    {"five", Kind::Float, 0, 1000, "", Input::Value, 5, "", 5, 0.005, 5, "5.0"},
    {"fifty", Kind::Float, 0, 1000, "", Input::Value, 50, "", 50, 0.05, 50, "50"},
    {"five hundred", Kind::Float, 0, 1000, "", Input::Value, 500, "", 500, 0.5, 500, "500"},
    {"negative keeps its sign", Kind::Float, -1, 1, "", Input::Value, -0.006, "", -0.006, 0.497, -0.006,
     "-0.01"},
    {"negative that rounds to zero", Kind::Float, -1, 1, "", Input::Value, -0.004, "", -0.004, 0.498, -0.004,
     "0.00"},

    // curves
    {"dB", Kind::Float, 0.001, 1, scalingDb.c_str(), Input::Value, 0.5, "", 0.5, 0.499 / 0.999, -6.0206,
     "-6.0"},
    {"dB of zero", Kind::Float, 0, 1, scalingDb.c_str(), Input::Value, 0, "", 0, 0, -INFINITY, "-oo"},
    {"dB typed", Kind::Float, 0.001, 1, scalingDb.c_str(), Input::Text, 0, "-6.0206", 0.5, skip, skip,
     "-6.0"},
    {"logarithmic", Kind::Float, 0, 1,
     "<display><scaling value=\"logarithmic\" /><min value=\"20\" /><max value=\"20000\" /></display>",
     Input::Normalized, 0.5, "", 0.5, 0.5, 632.45553, "632"},
    {"logarithmic back", Kind::Float, 0, 1,
     "<display><scaling value=\"logarithmic\" /><min value=\"20\" /><max value=\"20000\" /></display>",
     Input::DisplayValue, 632.4555320336759, "", 0.5, 0.5, 632.45553, "632"},
    {"exponential at 0", Kind::Float, 0, 1,
     "<display><scaling value=\"exponential\" /><min value=\"10\" /><max value=\"100\" /></display>",
     Input::Normalized, 0, "", 0, 0, 10, "10"},
    {"exponential at 1", Kind::Float, 0, 1,
     "<display><scaling value=\"exponential\" /><min value=\"10\" /><max value=\"100\" /></display>",
     Input::Normalized, 1, "", 1, 1, 100, "100"},
    {"exponential midway, base 32", Kind::Float, 0, 1,
     "<display><scaling value=\"exponential\" /><min value=\"10\" /><max value=\"100\" /></display>",
     Input::Normalized, 0.5, "", 0.5, 0.5, 82.7998, "83"},
    {"exponential back to 0", Kind::Float, 0, 1,
     "<display><scaling value=\"exponential\" /><min value=\"10\" /><max value=\"100\" /></display>"
     "<value value=\"0.5\" />",
     Input::DisplayValue, 10, "", 0, 0, 10, "10"},
    {"exponential back to 1", Kind::Float, 0, 1,
     "<display><scaling value=\"exponential\" /><min value=\"10\" /><max value=\"100\" /></display>",
     Input::DisplayValue, 100, "", 1, 1, 100, "100"},
    {"feedback without an object", Kind::Float, 0, 1, "<display><scaling value=\"feedback\" /></display>",
     Input::Normalized, 0.7, "", 0.7, 0.7, 0, "0"},
    {"feedback back without an object", Kind::Float, 0, 1,
     "<display><scaling value=\"feedback\" /></display><value value=\"0.7\" />", Input::DisplayValue, 5, "",
     0, 0, 0, "0"},

    // pan, mix and ratio texts
    {"pan center", Kind::Float, -1, 1, "<display><type value=\"pan\" /></display>", Input::Value, 0.004, "",
     0.004, 0.502, 0.004, "center"},
    {"pan half left", Kind::Float, -1, 1, "<display><type value=\"pan\" /></display>", Input::Value, -0.5, "",
     -0.5, 0.25, -0.5, "L 50%"},
    {"pan quarter left", Kind::Float, -1, 1, "<display><type value=\"pan\" /></display>", Input::Value, -0.25,
     "", -0.25, 0.375, -0.25, "L 25%"},
    {"pan half right", Kind::Float, -1, 1, "<display><type value=\"pan\" /></display>", Input::Value, 0.5, "",
     0.5, 0.75, 0.5, "R 50%"},
    {"mix quarter", Kind::Float, 0, 1,
     "<display><type value=\"mix\" /><min value=\"-100\" /><max value=\"100\" /></display>",
     Input::Normalized, 0.25, "", 0.25, 0.25, -50, "75/25"},
    {"mix half", Kind::Float, 0, 1,
     "<display><type value=\"mix\" /><min value=\"-100\" /><max value=\"100\" /></display>",
     Input::Normalized, 0.5, "", 0.5, 0.5, 0, "50/50"},
    {"ratio half", Kind::Float, 0, 1, "<display><type value=\"ratio\" /></display>", Input::Normalized, 0.5,
     "", 0.5, 0.5, 0.5, "1:2.0"},
    {"ratio small", Kind::Float, 0, 1, "<display><type value=\"ratio\" /></display>", Input::Normalized, 0.05,
     "", 0.05, 0.05, 0.05, "1:1.05"},
    {"ratio zero", Kind::Float, 0, 1, "<display><type value=\"ratio\" /></display>", Input::Normalized, 0, "",
     0, 0, 0, "1:1.00"},
    {"ratio three quarters", Kind::Float, 0, 1, "<display><type value=\"ratio\" /></display>",
     Input::Normalized, 0.75, "", 0.75, 0.75, 0.75, "1:4.0"},
    {"ratio at the limit", Kind::Float, 0, 1, "<display><type value=\"ratio\" /></display>",
     Input::Normalized, 0.99, "", 0.99, 0.99, 0.99, "1:100.0"},
    {"ratio beyond the limit", Kind::Float, 0, 1, "<display><type value=\"ratio\" /></display>",
     Input::Normalized, 0.995, "", 0.995, 0.995, 0.995, "1:oo"},

    // typed texts
    {"ratio typed with its prefix", Kind::Float, 0, 1, "<display><type value=\"ratio\" /></display>",
     Input::Text, 0, "1:4", 0.75, 0.75, skip, "1:4.0"},
    {"ratio typed alone", Kind::Float, 0, 1, "<display><type value=\"ratio\" /></display>", Input::Text, 0,
     "4", 0.75, 0.75, skip, "1:4.0"},
    {"ratio typed infinite", Kind::Float, 0, 1,
     "<display><type value=\"ratio\" /></display><value value=\"0.5\" />", Input::Text, 0, "1:oo", 0, 0, skip,
     "1:1.00"},
    {"float typed", Kind::Float, 0, 1, "", Input::Text, 0, " 0.25", 0.25, 0.25, 0.25, "0.25"},
    {"float typed with an exponent", Kind::Float, 0, 1, "", Input::Text, 0, "5e-1", 0.5, 0.5, 0.5, "0.50"},
    {"integer typed stops at the point", Kind::Long, 0, 10, "", Input::Text, 0, "7.9", 7, 0.7, 7, "7.0"},
    {"integer typed negative", Kind::Long, -10, 10, "", Input::Text, 0, "-3", -3, 0.35, -3, "-3.0"},
    {"bool typed", Kind::Bool, 0, 1, "", Input::Text, 0, "true", 1, 1, 1, "1.0"},
    {"bool typed as it shows", Kind::Bool, 0, 1, "", Input::Text, 0, "1.0", 1, 1, 1, "1.0"},
    {"text without a number", Kind::Float, 0, 1, "<value value=\"0.5\" />", Input::Text, 0, "abc", 0.5, 0.5,
     0.5, "0.50"},
    {"mix text is ignored", Kind::Float, 0, 1,
     "<display><type value=\"mix\" /><min value=\"-100\" /><max value=\"100\" /></display><value "
     "value=\"0.5\" />",
     Input::Text, 0, "75/25", 0.5, 0.5, 0, "50/50"},
    {"pan text is ignored", Kind::Float, -1, 1,
     "<display><type value=\"pan\" /></display><value value=\"0.5\" />", Input::Text, 0, "L 50%", 0.5, 0.75,
     0.5, "R 50%"},
};

void checkConversions()
{
    for (const Conversion& c : conversions)
    {
        SCOPED_TRACE(c.what);
        // Built anew for each row, so no value or description carries over.
        std::unique_ptr<Parameter> parameter = make(c.kind, c.minimum, c.maximum);
        // Has to come before apply, since the description may set a value, which would overwrite
        // the input, and the steps that the input is placed on.
        parameter->read(describe(c.description));
        apply(*parameter, c);
        expectNear(parameter->getFloatValue(), c.plain, "plain");
        expectNear(parameter->getNormalized(), c.normalized, "normalised");
        // Converting to double gives the three branches of visit one return type.
        expectNear(visit(*parameter, [](auto& p) { return double(p.getDisplayValue()); }), c.display,
                   "display");
        EXPECT_EQ(parameter->getValueText(), c.text);
    }
}

TEST(ValueConversions, NormalizedPlainDisplayAndTextAgree)
{
    checkConversions();
}

TEST(ValueConversions, IgnoreTheProcessLocale)
{
    // Must stay in scope while the rows run. Where the process locale uses another decimal sign,
    // the C number functions follow it, yet the texts must keep the point.
    test::ForeignLocale locale;
    // Without the foreign locale the rows would merely repeat the test above, so the test is
    // skipped and does not count as passed.
    if (!locale.active())
        GTEST_SKIP() << "no locale compiler";
    checkConversions();
}

TEST(ValueDisplay, DescriptionSetsBoundsBaseAndDigits)
{
    struct Case
    {
        const char* what;
        Kind kind;
        double minimum;
        double maximum;
        // The inner part of the display element; the loop adds the enclosing tag.
        const char* display;
        // Without a min entry the bound comes from the parameter's range through the curve: 0.001
        // in decibels is -60, and 100 is 40. A given min replaces it, as -40 does here.
        float low;
        float high;
        // Counts for the exponential curve, where it is 32 unless given. On a linear curve the
        // base of 10 is ignored and 2 remains.
        float base;
        int32_t scaling;
        int32_t precision;
        int32_t digits;
    };
    // The word for the curve is case-sensitive: "Logarithmic" falls back to linear, while the min
    // of 5 beside it is still taken, even though it lies above the maximum of 1.
    const Case cases[] = {
        {"none", Kind::Float, -2, 3, "", -2, 3, 2, ValueDisplay::linear, 2, 2},
        {"dB", Kind::Float, 0.001, 1, "<scaling value=\"dB\" />", -60, 0, 2, ValueDisplay::decibels, 2, 2},
        {"dB of whole numbers", Kind::Long, 1, 100, "<scaling value=\"dB\" />", 0, 40, 2,
         ValueDisplay::decibels, 2, 2},
        {"dB with a minimum", Kind::Float, 0.001, 1, "<scaling value=\"dB\" /><min value=\"-40\" />", -40, 0,
         2, ValueDisplay::decibels, 2, 2},
        {"exponential", Kind::Float, 0, 1, "<scaling value=\"exponential\" />", 0, 1, 32,
         ValueDisplay::exponential, 2, 2},
        {"exponential with a base", Kind::Float, 0, 1,
         "<scaling value=\"exponential\" /><base value=\"10\" />", 0, 1, 10, ValueDisplay::exponential, 2, 2},
        {"base of a linear curve", Kind::Float, 0, 1, "<base value=\"10\" />", 0, 1, 2, ValueDisplay::linear,
         2, 2},
        {"unknown word", Kind::Float, 0, 1, "<scaling value=\"Logarithmic\" /><min value=\"5\" />", 5, 1, 2,
         ValueDisplay::linear, 2, 2},
        {"digits", Kind::Float, 0, 1, "<precision value=\"4\" /><nrdigits value=\"6\" />", 0, 1, 2,
         ValueDisplay::linear, 4, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Parameter> parameter = make(c.kind, c.minimum, c.maximum);
        parameter->read(describe(std::string("<display>") + c.display + "</display>"));
        // visit returns by plain auto, which drops the reference, so this binds to a copy that
        // lives as long as the name does.
        const ValueDisplay& display =
            visit(*parameter, [](auto& p) -> const ValueDisplay& { return p.getDisplay(); });
        // The bounds get a tolerance because decibels pass through a logarithm; the remaining
        // settings are compared exactly.
        EXPECT_NEAR(display.getMinimum(), c.low, 1e-5);
        EXPECT_NEAR(display.getMaximum(), c.high, 1e-5);
        EXPECT_EQ(display.getBase(), c.base);
        EXPECT_EQ(display.getScaling(), c.scaling);
        EXPECT_EQ(display.getPrecision(), c.precision);
        EXPECT_EQ(display.getDigits(), c.digits);
    }

    ParameterValue<int32_t> whole(nullptr, "L", "L", 0, 0, 10);
    // On an integer parameter the bounds are cut towards zero: -2.5 gives -2, not -3, and 7.9
    // gives 7, not 8.
    whole.setDisplayRange(-2.5f, 7.9f, user);
    EXPECT_EQ(whole.getDisplayMinimum(), -2);
    EXPECT_EQ(whole.getDisplayMaximum(), 7);
}

// A curve of its own: display = 10 x + 0.1.
class Curve : public ValueFeedback<float>
{
public:
    // Inverse of fromNormalized: a display of 3.1 gives (3.1 - 0.1) / 10 = 0.3.
    float toNormalized(const Parameter* parameter, const float* displayValue) override
    {
        asked = parameter;
        return (*displayValue - 0.1f) / 10.0f;
    }
    float fromNormalized(const Parameter* parameter, const float* normalized) override
    {
        asked = parameter;
        return *normalized * 10.0f + 0.1f;
    }
    // Records the parameter that was passed to the last conversion; null means that neither
    // direction has been called since it was cleared.
    const Parameter* asked = nullptr;
};

TEST(ValueDisplay, FeedbackConvertsBothWaysWithoutTheGrid)
{
    // Declared before the parameter, which is given its address, so the curve outlives it.
    Curve curve;
    ParameterValue<float> parameter(nullptr, "Release", "Release", 0.0f, 0.5f, 1.0f);
    parameter.read(
        describe("<steps value=\"5\" mode=\"always\" /><display><scaling value=\"feedback\" /></display>"));
    parameter.setFeedback(&curve);
    // The parameter starts at 0.5, so the curve gives 0.5 * 10 + 0.1 = 5.1. FLOAT_EQ allows for
    // the rounding of 0.1f.
    EXPECT_FLOAT_EQ(parameter.getDisplayValue(), 5.1f);
    EXPECT_EQ(parameter.getValueText(), "5.1");
    EXPECT_EQ(curve.asked, &parameter);

    // Cleared so that the last check proves the way back consults the curve as well.
    curve.asked = nullptr;
    parameter.setDisplayValue(3.1f, user);
    // The curve returns 0.3 and knows nothing of steps; the value then lands on the nearest of the
    // five steps, 0.25.
    EXPECT_EQ(parameter.getValue(), 0.25f);
    EXPECT_EQ(curve.asked, &parameter);
}

} // namespace

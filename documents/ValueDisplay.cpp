/*
 * Maps a parameter's normalised value to the number shown and back along one of five curves, and
 * turns that number into text. read sets the curve, bounds and digit counts that the conversions
 * and getText then work from. For the built-in curves toDisplay and toNormalized are inverses,
 * apart from the rounding to the step grid that toDisplay alone does. The dB curve computes from
 * the plain bounds passed in, the other built-in curves from the stored display bounds. None of
 * the built-in curves clamps its input.
 */
#include "documents/ValueDisplay.h"

#include "documents/Dictionary.h"
#include "documents/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace zevo
{

namespace
{

// Below this many steps the display value is put on the grid; above it the grid would only add noise.
constexpr double gridLimit = 8888.0;
// Lifts exact powers of ten into the next digit count.
constexpr double digitBias = 1.0000009536743164;
// Compared with the normalised value n: at 0.99 the ratio 1 / (1 - n) is already about 100.
constexpr float ratioInfinity = 0.99f;

// Whole numbers without a minus sign on zero.
std::string formatWhole(double value)
{
    // Adding 0.0 turns -0.0 into 0.0 but leaves -0.3 alone, so callers round first.
    return formatFixed(value + 0.0, 0);
}

// A value that rounds to zero shows no minus sign; any other keeps it.
std::string withoutNegativeZero(std::string text)
{
    // "-0.00" becomes "0.00", while "-0.01" keeps its sign because of the 1.
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos)
        text.erase(0, 1);
    return text;
}

bool readScaling(const std::string& word, int32_t& scaling)
{
    // The index is the stored code, so the order must match the Scaling enum.
    static constexpr const char* words[] = {"linear", "logarithmic", "exponential", "feedback", "dB"};
    for (int32_t code = 0; code < int32_t(std::size(words)); ++code)
        if (word == words[code])
        {
            scaling = code;
            return true;
        }
    return false;
}

bool readType(const std::string& word, int32_t& type)
{
    static constexpr const char* words[] = {"scalar", "pan", "mix", "ratio"};
    for (int32_t code = 0; code < int32_t(std::size(words)); ++code)
        if (word == words[code])
        {
            type = code;
            return true;
        }
    return false;
}

} // namespace

ValueDisplay::ValueDisplay(float minimum, float maximum) : minimum_(minimum), maximum_(maximum) {}

void ValueDisplay::read(const Dictionary& display, const Plain& plain, TypeConversion toType)
{
    std::string word;
    if (display.get<std::string>("scaling", word) && readScaling(word, scaling_) && scaling_ == decibels)
    {
        // A plain minimum of 0 gives minus infinity before toType. "min" and "max" below can still
        // replace both bounds.
        minimum_ = float(toType(20.0 * std::log10(plain.minimum)));
        maximum_ = float(toType(20.0 * std::log10(plain.maximum)));
    }
    if (display.get<std::string>("type", word))
        readType(word, type_);
    // Outside dB a missing bound falls back to the plain one; in dB the bound computed above has
    // to survive.
    if (!display.get<float>("min", minimum_) && scaling_ != decibels)
        minimum_ = float(plain.minimum);
    if (!display.get<float>("max", maximum_) && scaling_ != decibels)
        maximum_ = float(plain.maximum);
    // "base" is looked up for the exponential curve alone; the other curves leave base_ as it is.
    if (scaling_ == exponential && !display.get<float>("base", base_))
        base_ = 32.0f;
    display.get<int32_t>("precision", precision_);
    display.get<int32_t>("nrdigits", digits_);
}

double ValueDisplay::toDisplay(double normalized, const Parameter* parameter, const Plain& plain) const
{
    const double low = minimum_, high = maximum_, h = base_;
    double value;
    switch (scaling_)
    {
    case logarithmic:
        // Bounds 20 and 20000 at 0.5 give 20 * 1000^0.5, about 632. A low of 0 with a positive
        // high makes 0 * infinity above n = 0, a NaN caught below.
        value = low * std::pow(high / low, normalized);
        break;
    case exponential:
        // With base 32, 0.5 gives log(16.5) / log(32), about 0.81 of the range. Base 1 divides 0
        // by 0 and ends at the display minimum.
        value = low + (high - low) * std::log(1.0 + (h - 1.0) * normalized) / std::log(h);
        break;
    case feedback:
    {
        if (!feedbackObject_)
            return 0.0;
        const float x = float(normalized);
        return feedbackObject_->fromNormalized(parameter, &x);
    }
    case decibels:
        // For plain bounds 0 and 1, 0.5 gives about -6.02. At 0 the result is minus infinity,
        // which fails the grid test below and is shown as "-oo".
        value = 20.0 * std::log10(plain.minimum + (plain.maximum - plain.minimum) * normalized);
        break;
    default:
        value = low + (high - low) * normalized;
        break;
    }
    if (std::isnan(value))
        return low;
    // With step 0.1, 0.234 is 2.34 steps and becomes 0.2. A step of 0 means no grid and must not
    // be divided by.
    if (plain.step > 0.0 && std::fabs(value / plain.step) < gridLimit)
        value = std::rint(value / plain.step) * plain.step;
    return value;
}

double ValueDisplay::toNormalized(double displayValue, const Parameter* parameter, const Plain& plain) const
{
    const double low = minimum_, high = maximum_, h = base_;
    switch (scaling_)
    {
    case logarithmic:
        return std::log(displayValue / low) / std::log(high / low);
    case exponential:
        return (std::pow(h, (displayValue - low) / (high - low)) - 1.0) / (h - 1.0);
    case feedback:
    {
        if (!feedbackObject_)
            return 0.0;
        const float d = float(displayValue);
        return feedbackObject_->toNormalized(parameter, &d);
    }
    case decibels:
        // The display value is the dB value of the plain value, whatever the display bounds are.
        return (std::pow(10.0, displayValue / 20.0) - plain.minimum) / (plain.maximum - plain.minimum);
    default:
        return (displayValue - low) / (high - low);
    }
}

int32_t ValueDisplay::getDecimals(double displayValue) const
{
    if (displayValue == 0.0 || !std::isfinite(displayValue))
        return 0;
    // The digits before the point: 12.5 gives 2, 3.14 gives 1, 0.05 gives -1. With 2 digits and
    // precision 2 that leaves 0, 1 and 2 decimals.
    const int64_t before = int64_t(std::floor(std::log10(std::fabs(displayValue)) + digitBias));
    const int64_t decimals = std::min<int64_t>(precision_, int64_t(digits_) - before);
    return int32_t(std::max<int64_t>(decimals, 0));
}

std::string ValueDisplay::getText(double displayValue, float normalized) const
{
    const double n = normalized;
    switch (type_)
    {
    case pan:
    {
        // Values smaller than one unit of the last decimal count as centred: 0.005 lies below
        // 0.01, while -0.25 becomes "L 25%".
        if (std::fabs(displayValue) < std::pow(0.1, getDecimals(displayValue)))
            return "center";
        const double percent = std::rint(displayValue * 100.0);
        return displayValue < 0.0 ? "L " + formatWhole(-percent) + "%" : "R " + formatWhole(percent) + "%";
    }
    case mix:
        // Expects a negative minimum: bounds -100 and 100 at n = 0.25 give "75/25".
        return formatWhole(std::rint(-double(minimum_) * (1.0 - n))) + "/" +
               formatWhole(std::rint(n * maximum_));
    case ratio:
    {
        if (normalized > ratioInfinity)
            return "1:oo";
        // Two decimals up to n = 0.1, one above it: 0.05 gives "1:1.05", 0.75 gives "1:4.0". A
        // negative n makes the logarithm NaN, which must not reach the integer cast.
        const double decimals = std::trunc(std::min(std::log10(1.0 / n) + 1.0, 2.0));
        return "1:" + formatFixed(1.0 / (1.0 - n), std::isnan(decimals) ? 0 : int32_t(decimals));
    }
    default:
        if (std::isinf(displayValue))
            return displayValue > 0.0 ? "oo" : "-oo";
        return withoutNegativeZero(formatFixed(displayValue, getDecimals(displayValue)));
    }
}

double ValueDisplay::ratioToNormalized(const std::string& text)
{
    double ratioValue = 1.0;
    readDecimal(text.starts_with("1:") ? text.substr(2) : text, ratioValue);
    // Inverts the ratio text: "1:4" gives 0.75 and a ratio of 1 gives 0. Ratios between 0 and 1
    // come out negative.
    return 1.0 - 1.0 / ratioValue;
}

} // namespace zevo

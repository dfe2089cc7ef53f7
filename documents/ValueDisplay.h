#pragma once

#include "documents/ValueFeedback.h"

#include <cstdint>
#include <string>

namespace zevo
{

class Dictionary;
class Parameter;

// How a value parameter shows its value: the curve between its normalised value and the value shown
// (the display value), and the text written for a display value. The parameter owns one and hands it
// its plain bounds and step size, which the dB curve and the grid use.
class ValueDisplay
{
public:
    // The form of the text.
    enum Type : int32_t
    {
        scalar = 0,
        pan = 1,
        mix = 2,
        ratio = 3,
    };

    // The curve. Any other code reads as linear.
    enum Scaling : int32_t
    {
        linear = 0,
        logarithmic = 1,
        exponential = 2,
        feedback = 3,
        decibels = 4,
    };

    // What the display needs of its parameter's plain value range.
    struct Plain
    {
        double minimum;
        double maximum;
        double step;
    };

    // Converts a display bound computed from the plain bounds to the parameter's own type.
    using TypeConversion = double (*)(double);

    // Linear from minimum to maximum, base 2, at most 2 decimals and 2 digits.
    ValueDisplay(float minimum, float maximum);

    // Takes the keys of a "display" entry: "scaling" ("dB" also sets the bounds to the dB values of
    // the plain bounds), "type", "min", "max", "base" (for the exponential curve; 32 when absent),
    // "precision" and "nrdigits". A missing key or an unknown word changes nothing.
    void read(const Dictionary& display, const Plain& plain, TypeConversion toType);

    // The display value of a normalised value, put on the grid of the plain step where it is small
    // against the step; a curve that is undefined for the bounds gives the display minimum.
    double toDisplay(double normalized, const Parameter* parameter, const Plain& plain) const;
    // The normalised value of a display value; NaN where the curve is undefined.
    double toNormalized(double displayValue, const Parameter* parameter, const Plain& plain) const;

    // The text of a display value; the mix and ratio forms write the normalised value.
    std::string getText(double displayValue, float normalized) const;
    // The decimals written for a display value: at most the precision, and at most the significant
    // digits that are left after those before the point.
    int32_t getDecimals(double displayValue) const;
    // The normalised value that a typed ratio ("1:4", or "4") asks for.
    static double ratioToNormalized(const std::string& text);

    int32_t getType() const { return type_; }
    void setType(int32_t newType) { type_ = newType; }
    int32_t getScaling() const { return scaling_; }
    void setScaling(int32_t newScaling) { scaling_ = newScaling; }
    float getMinimum() const { return minimum_; }
    void setMinimum(float newMinimum) { minimum_ = newMinimum; }
    float getMaximum() const { return maximum_; }
    void setMaximum(float newMaximum) { maximum_ = newMaximum; }
    float getBase() const { return base_; }
    void setBase(float newBase) { base_ = newBase; }
    int32_t getPrecision() const { return precision_; }
    void setPrecision(int32_t newPrecision) { precision_ = newPrecision; }
    int32_t getDigits() const { return digits_; }
    void setDigits(int32_t newDigits) { digits_ = newDigits; }
    ValueFeedback<float>* getFeedback() const { return feedbackObject_; }
    // Not owned.
    void setFeedback(ValueFeedback<float>* newFeedback) { feedbackObject_ = newFeedback; }

private:
    int32_t type_ = scalar;
    int32_t scaling_ = linear;
    float minimum_;
    float maximum_;
    float base_ = 2.0f;
    int32_t precision_ = 2;
    int32_t digits_ = 2;
    ValueFeedback<float>* feedbackObject_ = nullptr;
};

} // namespace zevo

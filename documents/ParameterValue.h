#pragma once

#include "documents/Parameter.h"
#include "documents/ValueDisplay.h"
#include "documents/ValueFeedback.h"
#include "realtime/RelaxedAtomic.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace zevo
{

// A numeric parameter: one value of type T (bool, float, or int32_t for the framework's "long")
// between a minimum and a maximum, with a default, an optional step grid, a display description
// (ValueDisplay) and optional persistence in the user preferences.
//
// Every change of the value passes through setValue, which drops non-finite values, clamps to the
// range (either way round), puts the value on the step grid, flushes zeros and denormals to +0, takes
// the value or not by the broadcast mode, stores it and transmits the value message.
//
// The value is read without a lock from any thread and may be the old or the new one; setters run on
// their caller's thread and transmit there.
template <class T>
class ParameterValue : public Parameter
{
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, float> || std::is_same_v<T, int32_t>,
                  "value parameters are bool, float or int32_t");

public:
    ParameterValue(Radio* parent, std::string name, std::string label, const T& minimum,
                   const T& defaultValue, const T& maximum);
    // Every field; the radio part as a radio copies itself (no connections).
    ParameterValue(const ParameterValue& other);
    ParameterValue& operator=(const ParameterValue&) = delete;
    ~ParameterValue() override;

    // A persistent parameter takes its value from the user preferences (origin 3) ...
    void init() override;
    // ... and stores it there.
    void exit() override;
    // Parameter messages of any name: idChanged sets the normalised value, idReset the default,
    // idSecondary the secondary value, each with the message's origin. Always false.
    bool receive(Message& message) override;
    // Answers the new listener alone with the value (origin 7).
    void listenerAdded(Radio* listener) override;
    void resetToDefault(int32_t origin) override;
    float getNormalized() const override;
    // Not limited to 0..1; setValue clamps.
    void setNormalized(float normalized, int32_t origin) override;
    float getFloatValue() const override;
    void setFloatValue(float value, int32_t origin) override;
    std::string getValueText() const override;
    // Reads the text in the C locale: pan and mix texts are ignored, a ratio sets the normalised
    // value, anything else is a display value. Always true; a text without a value changes nothing.
    bool setValueText(const std::string& text, int32_t origin) override;
    // In plain units, except for an integer without "steps": 1 / (count - 1), the normalised step.
    // 2^-52 (no grid) when not stepped.
    double getStepSize() const override;
    // INT32_MIN when there is no step grid.
    int32_t getStepCount() const override;
    int32_t getType() const override;
    // The description, then "steps" (and its mode "always"), "unit", "display" and "value" (origin 1).
    // A stored value entry holds only "value".
    void read(const Dictionary& description) override;
    // One entry named after the parameter, with the section index as its clone number.
    void write(Dictionary& target) const override;
    // Origin 3.
    void transmitValue() override;

    T getValue() const { return value_.load(); }
    T getMinimum() const { return minimum_; }
    T getMaximum() const { return maximum_; }
    T getDefault() const { return defaultValue_; }
    bool isValid() const { return true; }
    // The shown value of the current value.
    T getDisplayValue() const;
    T getDisplayMinimum() const;
    T getDisplayMaximum() const;
    T getSecondaryValue() const { return secondary_; }
    // Stores a value that nothing else here reads; sends nothing.
    void setSecondaryValue(const T& newValue, int32_t origin);
    void setDisplayMinimum(float newMinimum, int32_t origin);
    void setDisplayMaximum(float newMaximum, int32_t origin);
    void setDisplayRange(float newMinimum, float newMaximum, int32_t origin);
    // Not owned.
    void setFeedback(ValueFeedback<float>* feedback) { display_.setFeedback(feedback); }
    void setValueFeedback(ValueFeedback<float>* feedback) { setFeedback(feedback); }
    const ValueDisplay& getDisplay() const { return display_; }
    ValueDisplay& getDisplay() { return display_; }
    // minimum + (maximum - minimum) * normalised, in T (to the nearest whole number for int32_t).
    T getMappedValue() const;
    void setValue(const T& newValue, int32_t origin);
    // These store the field only: the value stays where it is and nothing is sent.
    void setMinimum(const T& newMinimum, int32_t origin);
    void setMaximum(const T& newMaximum, int32_t origin);
    void setRange(const T& newMinimum, const T& newMaximum, int32_t origin);
    void setDefault(const T& newDefault, int32_t origin);
    void setStepSize(const T& newStepSize, int32_t origin);
    void setDisplayValue(const T& displayValue, int32_t origin);
    // Always for int32_t; else when "steps" has the mode "always" or the parameter's tree steps.
    bool isStepped() const;

private:
    ValueDisplay::Plain getPlain() const;
    MessageValue getMessageValue() const;

    RelaxedAtomic<T> value_;
    T minimum_;
    T maximum_;
    T defaultValue_;
    T stepSize_ = T();
    bool alwaysStepped_ = std::is_same_v<T, int32_t>;
    ValueDisplay display_;
    T secondary_ = T();
};

extern template class ParameterValue<bool>;
extern template class ParameterValue<float>;
extern template class ParameterValue<int32_t>;

} // namespace zevo

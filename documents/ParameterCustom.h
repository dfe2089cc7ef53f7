#pragma once

#include "documents/Parameter.h"

#include <cstdint>
#include <limits>
#include <string>

namespace zevo
{

// A parameter whose value is a text that only its listeners interpret. It is stored with programs and
// the host state like any parameter; whether a new text is taken depends on the broadcast mode:
// "never" takes none, "always" takes every one, any other mode only a different text. Every text taken
// is announced with the address of the stored characters in the value's pointer slot, valid only
// while the message is being delivered.
//
// No lock: the parameter belongs to the thread that uses the parameter tree.
class ParameterCustom : public Parameter
{
public:
    // Empty name, label and value.
    explicit ParameterCustom(Radio* parent);
    ParameterCustom(Radio* parent, std::string name, std::string label);
    // Every field; the radio part as a radio copies itself (no connections).
    ParameterCustom(const ParameterCustom& other) = default;
    ParameterCustom& operator=(const ParameterCustom&) = delete;
    ~ParameterCustom() override;

    // Answers the new listener alone with the value (origin 7).
    void listenerAdded(Radio* listener) override;

    float getNormalized() const override { return 0.0f; }
    void setNormalized(float, int32_t) override {}
    float getFloatValue() const override { return 0.0f; }
    void setFloatValue(float, int32_t) override {}
    std::string getValueText() const override { return value_; }
    // set; true whether or not the text was taken.
    bool setValueText(const std::string& text, int32_t origin) override;
    int32_t getStepCount() const override { return std::numeric_limits<int32_t>::max(); }
    int32_t getType() const override { return typeString; }
    // The description, then set with "value" when there is one (origin 1).
    void read(const Dictionary& description) override;
    // The value under the parameter's name, with the section index as its clone number.
    void write(Dictionary& target) const override;
    // Origin 3.
    void transmitValue() override;

    // Takes the text by the broadcast mode and transmits it when taken; the origin decides nothing.
    void set(const std::string& text, int32_t origin);
    const std::string& get() const { return value_; }

private:
    void transmitTo(Radio* listener, int32_t origin);

    std::string value_;
};

} // namespace zevo

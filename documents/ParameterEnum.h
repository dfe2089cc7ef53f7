#pragma once

#include "documents/Parameter.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace zevo
{

// A parameter whose value is one choice out of a list. Each choice has a value of type T (a text, an
// int32_t for the framework's "long", or a float) and a text to show. The state is the index of the
// selected choice: it is what documents, the host state and the user preferences store, and the
// normalised value spreads the choices evenly over 0 to 1.
//
// The index only ever changes to one below the number of choices, and every change transmits the
// value message (the index in the first four bytes of the value, the other four zero), whatever the
// broadcast mode; an unchanged index transmits nothing. The default index is stored unchecked; a
// getter whose index lies beyond the list answers T's empty value.
//
// No lock: the parameter belongs to the thread that uses the parameter tree.
template <class T>
class ParameterEnum : public Parameter
{
    static_assert(std::is_same_v<T, std::string> || std::is_same_v<T, int32_t> || std::is_same_v<T, float>,
                  "enumerations are over std::string, int32_t or float");

public:
    using Choice = std::pair<T, std::string>;

    // No choices; index and default index 0.
    ParameterEnum(Radio* parent, std::string name, std::string label);
    // Every field; the radio part as a radio copies itself (no connections).
    ParameterEnum(const ParameterEnum& other) = default;
    ParameterEnum& operator=(const ParameterEnum&) = delete;
    // A persistent enumeration stores its index on the way out, as exit does.
    ~ParameterEnum() override;

    // A persistent enumeration takes its index from the user preferences (origin 3) ...
    void init() override;
    // ... and stores it there.
    void exit() override;
    // A changed value (of any name) whose eight value bytes are not all zero selects the index in its
    // first four, with the message's origin. Everything else is ignored. Always false.
    bool receive(Message& message) override;
    // Answers the new listener alone with the index (origin 7).
    void listenerAdded(Radio* listener) override;
    // The description; then the list "values" (which replaces every choice, each entry giving "value"
    // and "display"), the selected index "value", the default index "defval", "unit", and for a
    // persistent enumeration the index stored under its name in the user preferences' own key.
    void read(const Dictionary& description) override;
    // The index under the parameter's name, with the section index as its clone number.
    void write(Dictionary& target) const override;
    // Origin 3.
    void transmitValue() override;

    // index / (count - 1); 0 with fewer than two choices.
    float getNormalized() const override;
    // Cuts 0..1 into count equal bins; 1.0 and anything negative select the last choice, NaN nothing.
    void setNormalized(float normalized, int32_t origin) override;
    // The selected choice's value as a float; always 0 for texts.
    float getFloatValue() const override;
    // Selects the index value truncated toward zero (not the choice whose value it is); texts ignore it.
    void setFloatValue(float value, int32_t origin) override;
    // The selected choice's text.
    std::string getValueText() const override;
    // Renames the selected choice; selects nothing and transmits nothing. Always true.
    bool setValueText(const std::string& text, int32_t origin) override;
    // 1 / (count - 1); 0 with fewer than two choices.
    double getStepSize() const override;
    // The number of choices.
    int32_t getStepCount() const override;
    // typeEnum for texts, typeLong for int32_t, typeFloat for float.
    int32_t getType() const override;

    // Appends a choice and transmits the value message (origin 3): the index stays, the normalised
    // value follows the new count.
    virtual void addChoice(const T& value, const std::string& text);
    // The selected choice's value; the empty value when the index lies beyond the list.
    virtual T getValue() const;
    // The default choice's value; the empty value when the default index lies beyond the list.
    virtual T getDefaultValue() const;
    // Selects the choice and transmits; nothing when it is the selected one or beyond the list.
    virtual void setIndex(int32_t index, int32_t origin);
    // Stores the default index unchecked; transmits nothing.
    virtual void setDefaultIndex(int32_t index, int32_t origin);

    // The text of the choice at index (never its value); empty beyond the list.
    std::string getChoiceText(uint32_t index) const;
    // The selected index (getIndex is the position in the host list).
    uint32_t getChoiceIndex() const { return index_; }
    uint32_t getDefaultIndex() const { return defaultIndex_; }
    uint32_t getChoiceCount() const { return uint32_t(choices_.size()); }
    const std::vector<Choice>& getChoices() const { return choices_; }
    // The next choice, the first after the last.
    void selectNext(int32_t origin);

private:
    MessageValue getMessageValue() const;

    std::vector<Choice> choices_;
    uint32_t index_ = 0;
    uint32_t defaultIndex_ = 0;
};

extern template class ParameterEnum<std::string>;
extern template class ParameterEnum<int32_t>;
extern template class ParameterEnum<float>;

} // namespace zevo

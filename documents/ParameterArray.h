#pragma once

#include "documents/Parameter.h"
#include "documents/Range.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace zevo
{

// A parameter whose value is an ordered list: words (std::string) or ranges of 16-bit numbers
// (Range<int16_t>). Values are inserted at their sorted place as they are added; setAt replaces one in
// place without sorting again. In documents the list is one text, the items joined with "|".
//
// The list has no normalised or float value: hosts and value controls see 0 and their settings are
// ignored. Reading a document appends to the elements already present.
//
// No lock: the parameter belongs to the thread that uses the parameter tree.
template <class T>
class ParameterArray : public Parameter
{
    static_assert(std::is_same_v<T, std::string> || std::is_same_v<T, Range<int16_t>>,
                  "arrays hold std::string or Range<int16_t>");

public:
    // An empty list.
    ParameterArray(Radio* parent, std::string name, std::string label);
    // Every field; the radio part as a radio copies itself (no connections).
    ParameterArray(const ParameterArray& other) = default;
    ParameterArray& operator=(const ParameterArray&) = delete;
    ~ParameterArray() override;

    // Answers the new listener alone with the count in the first four bytes (origin 7).
    void listenerAdded(Radio* listener) override;

    float getNormalized() const override { return 0.0f; }
    void setNormalized(float, int32_t) override {}
    float getFloatValue() const override { return 0.0f; }
    void setFloatValue(float, int32_t) override {}
    // Empty: the list has no one text to show.
    std::string getValueText() const override { return std::string(); }
    // Changes nothing; false.
    bool setValueText(const std::string&, int32_t) override { return false; }
    // The number of elements.
    int32_t getStepCount() const override { return int32_t(elements_.size()); }
    // typeString for words, typeUnknown for ranges.
    int32_t getType() const override;
    // The description, then every item of the text "value" added in text order (origin 1). A word
    // item is its first word; a range item is a number, one separator character and a number, and a
    // bound that does not read stays 0.
    void read(const Dictionary& description) override;
    // Appends an entry named after the parameter whose "value" is the items joined with "|" (a range
    // as low:high), every time it is called.
    void write(Dictionary& target) const override;

    // A copy of the element at index; the empty value beyond the list.
    virtual T getAt(uint32_t index) const;
    // Inserts the value before the first element it precedes (after equal words; before a range only
    // when both its bounds are lower), transmits the new count - 1 as a 64-bit value, and answers the
    // position it got.
    virtual int32_t add(const T& value, int32_t origin);
    // Replaces the element at index when there is one; transmits the index in any case.
    virtual void setAt(uint32_t index, const T& value, int32_t origin);
    // Erases the element at index when there is one; transmits nothing.
    virtual void removeAt(uint32_t index);

    uint32_t getCount() const { return uint32_t(elements_.size()); }
    const std::vector<T>& getElements() const { return elements_; }

protected:
    std::vector<T>& getMutableElements() { return elements_; }

private:
    std::vector<T> elements_;
};

extern template class ParameterArray<std::string>;
extern template class ParameterArray<Range<int16_t>>;

} // namespace zevo

#pragma once

#include "documents/Parameter.h"
#include "foundation/CriticalSection.h"

#include <cstdint>
#include <limits>
#include <string>

namespace zevo
{

// A parameter whose value is a free text, guarded by a lock so that any thread may read and set it.
// Every setText transmits, changed or not. The value message carries the address of the text's
// characters in the value's pointer slot: a copy taken under the lock, valid only while the message
// is being delivered, so receivers copy the characters they keep.
//
// A persistent text is stored in the user preferences when it exits and taken from there when it
// initialises.
class ParameterText : public Parameter
{
public:
    // Empty name, label and text.
    explicit ParameterText(Radio* parent);
    ParameterText(Radio* parent, std::string name, std::string label, const std::string& text);
    // Every field but the lock: the copy has a lock of its own.
    ParameterText(const ParameterText& other);
    ParameterText& operator=(const ParameterText&) = delete;
    // A persistent text is stored on the way out, as exit does.
    ~ParameterText() override;

    void init() override;
    void exit() override;

    float getNormalized() const override { return 0.0f; }
    void setNormalized(float, int32_t) override {}
    float getFloatValue() const override { return 0.0f; }
    void setFloatValue(float, int32_t) override {}
    std::string getValueText() const override { return getText(); }
    // setText; always true.
    bool setValueText(const std::string& text, int32_t origin) override;
    int32_t getStepCount() const override { return std::numeric_limits<int32_t>::max(); }
    int32_t getType() const override { return typeString; }
    // The description, then setText with "value" (origin 1): an absent "value" empties the text.
    void read(const Dictionary& description) override;
    // Appends an entry named after the parameter holding the text as "value", every time it is called.
    void write(Dictionary& target) const override;
    // Origin 3.
    void transmitValue() override;

    // A copy of the text.
    std::string getText() const;
    // Stores the text when it differs, then transmits it in any case with the origin.
    void setText(const std::string& text, int32_t origin);

private:
    void transmitText(const std::string& copy, int32_t origin);

    mutable CriticalSection textLock_;
    std::string text_ ZEVO_GUARDED_BY(textLock_);
};

} // namespace zevo

#pragma once

#include "controls/ControlValue.h"

#include <cstdint>
#include <limits>

namespace zevo
{

// A whole-number parameter's value as a fixed-width row of characters, like a counter (usually drawn
// with a bitmap alphabet): zeros in front, dashes for 0.
class ControlValueDisplay : public ControlValue
{
public:
    explicit ControlValueDisplay(Editor* editor);
    ControlValueDisplay(const ControlValueDisplay& other) = default;
    ~ControlValueDisplay() override;
    ControlValueDisplay* clone() const override { return new ControlValueDisplay(*this); }

    // The value keys; "digits", else as many characters as the parameter's range needs; "minval" and
    // "maxval", which are kept and change nothing shown.
    bool read(const Dictionary& entry) override;
    void draw(Canvas& canvas, const Rect& area) override;

    // What draw writes; empty unless a whole-number value parameter is bound.
    std::string getDisplayText() const;
    int32_t getDigits() const { return digits_; }
    int32_t getLowest() const { return lowest_; }
    int32_t getHighest() const { return highest_; }

private:
    int32_t digits_ = 0;
    int32_t lowest_ = std::numeric_limits<int32_t>::min();
    int32_t highest_ = std::numeric_limits<int32_t>::max();
};

} // namespace zevo

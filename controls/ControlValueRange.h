#pragma once

#include "controls/ControlValue.h"
#include "controls/RangeGeometry.h"

#include <cstdint>
#include <memory>

namespace zevo
{

class Bitmap;

// A bar beside a slider's handle that shows a signed amount (a modulation depth around the slider's
// setting): a child of the slider that reveals part of its image from the handle's edge, upward or
// downward, as long as its float parameter's value says. Without an image a plain red bar.
class ControlValueRange : public ControlValue
{
public:
    explicit ControlValueRange(Editor* editor);
    ControlValueRange(Editor* editor, const Rect& bounds);
    ControlValueRange(const ControlValueRange& other) = default;
    ~ControlValueRange() override;
    ControlValueRange* clone() const override { return new ControlValueRange(*this); }

    bool read(const Dictionary& entry) override;
    void draw(Canvas& canvas, const Rect& area) override;

    bool isVertical() const { return vertical_ != 0; }
    int32_t getDirection() const { return direction_; }
    // The parent slider's handle rectangle, empty when the parent is no slider.
    Rect getSliderHandle() const;

private:
    std::shared_ptr<Bitmap> handle_;
    int32_t vertical_ = 1;
    int32_t direction_ = RangeGeometry::minToMax;
};

} // namespace zevo

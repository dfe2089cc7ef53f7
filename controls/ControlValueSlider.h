#pragma once

#include "controls/ControlValue.h"
#include "controls/SliderGeometry.h"

#include <cstdint>
#include <memory>

namespace zevo
{

class Bitmap;

// The linear value control: a handle image that travels along a track ("move"), or a two-frame image
// revealed in proportion to the position ("fill"); without an image a plain orange bar. A press beside
// the handle jumps the value there; drags follow the mouse along the track. The track is the
// background image's sub-rectangle, else the whole control; horizontal is the control's flag.
class ControlValueSlider : public ControlValue
{
public:
    enum Type : int32_t
    {
        fill = 0,
        move = 1,
    };

    explicit ControlValueSlider(Editor* editor);
    ControlValueSlider(const ControlValueSlider& other) = default;
    ~ControlValueSlider() override;
    ControlValueSlider* clone() const override { return new ControlValueSlider(*this); }

    bool read(const Dictionary& entry) override;
    Control* findTargetAt(const Point& point) override;
    bool receive(Message& message) override;
    void draw(Canvas& canvas, const Rect& area) override;

    // In the control's coordinates; empty without a handle image.
    Rect getHandleRect() const;
    Rect getTrack() const;
    bool isHorizontal() const;
    int32_t getType() const { return type_; }
    int32_t getDirection() const { return direction_; }
    int32_t getMinimumFill() const { return minimumFill_; }
    bool grabsAnywhere() const { return grabAnywhere_; }
    const std::shared_ptr<Bitmap>& getHandle() const { return handle_; }

private:
    void drawPlain(Canvas& canvas);
    void drawFill(Canvas& canvas, float position);

    int32_t type_ = move;
    std::shared_ptr<Bitmap> handle_;
    int32_t direction_ = SliderGeometry::bottomFill;
    int32_t minimumFill_ = 0;
    bool grabAnywhere_ = false;
};

} // namespace zevo

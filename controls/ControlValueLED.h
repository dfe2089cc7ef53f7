#pragma once

#include "controls/ControlValue.h"

#include <atomic>
#include <memory>

namespace zevo
{

class Bitmap;

// "LED": a lamp. The lit frame of a two-frame image is blended over the dark one with the last
// normalised value the bound parameter sent (0 dark, 1 fully lit, between a glow).
//
// The brightness is written where the parameter changes and read by the drawing: an atomic.
class ControlValueLED : public ControlValue
{
public:
    explicit ControlValueLED(Editor* editor);
    ControlValueLED& operator=(const ControlValueLED&) = delete;
    ~ControlValueLED() override;

    bool receive(Message& message) override;
    ControlValueLED* clone() const override;
    // The keys of a value control, "valueon" (kept, used by nothing) and "handle"; a control without
    // a size takes a frame's.
    bool read(const Dictionary& entry) override;

    float getBrightness() const { return brightness_.load(std::memory_order_relaxed); }
    float getValueOn() const { return valueOn_; }
    const std::shared_ptr<Bitmap>& getHandle() const { return handle_; }

protected:
    ControlValueLED(const ControlValueLED& other);
    void draw(Canvas& canvas, const Rect& r) override;

private:
    std::shared_ptr<Bitmap> handle_;
    float valueOn_ = 0.0f;
    std::atomic<float> brightness_{0.0f};
};

} // namespace zevo

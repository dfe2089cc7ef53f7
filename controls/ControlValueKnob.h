#pragma once

#include "controls/ControlValue.h"

#include <cstdint>
#include <memory>

namespace zevo
{

class Bitmap;

// "Knob": a rotary control showing its position as a frame of a film strip (the "handle"), or without
// one as an arc open at the bottom with a pointer. It turns the mouse into a position in one of the
// editor's three knob modes, which any knob's context menu chooses for every knob of the editor:
// linear (the value control's drag), circular (the angle of the mouse about the centre, straight up
// the middle) and circular relative (the turn since the press).
//
// GUI thread.
class ControlValueKnob : public ControlValue
{
public:
    static constexpr int32_t modeLinear = 0;
    static constexpr int32_t modeCircular = 1;
    static constexpr int32_t modeCircularRelative = 2;
    // The context menu's entries: the sub-menu and the three modes.
    static constexpr int32_t menuKnobMode = 0;
    static constexpr int32_t menuLinear = 1;
    static constexpr int32_t menuCircular = 2;
    static constexpr int32_t menuCircularRelative = 3;

    explicit ControlValueKnob(Editor* editor);
    ControlValueKnob(Editor* editor, const Rect& bounds);
    ControlValueKnob& operator=(const ControlValueKnob&) = delete;
    ~ControlValueKnob() override;

    bool receive(Message& message) override;
    ControlValueKnob* clone() const override;
    // 30 × 30 first; then the keys of a value control, "handle" (the size grows to a frame's) and
    // "minangle" and "maxangle" in degrees (-135 and 135 when absent).
    bool read(const Dictionary& entry) override;
    // With a handle only where the image is opaque.
    bool isInside(const Point& p) override;
    // The MIDI learn entries, then "Knob Mode" with the three modes, the editor's current one checked.
    void showContextMenu(PopupMenu* menu, const Point& point) override;

    // The angle from the centre to the point, in radians clockwise from straight up, in (-pi, pi]; 0
    // for the centre itself.
    static double angleFromCentre(const Point& centre, const Point& point);

    const std::shared_ptr<Bitmap>& getHandle() const { return handle_; }
    int32_t getMinimumAngle() const { return minimumAngle_; }
    int32_t getMaximumAngle() const { return maximumAngle_; }

protected:
    ControlValueKnob(const ControlValueKnob& other);
    void draw(Canvas& canvas, const Rect& r) override;

private:
    int32_t knobMode() const;
    Point centre() const;
    bool turnCircular(const WindowMessage& message);
    bool turnRelative(const WindowMessage& message);
    void drawArc(Canvas& canvas, float position);

    std::shared_ptr<Bitmap> handle_;
    int32_t frameCount_ = 0;
    int32_t minimumAngle_ = -135;
    int32_t maximumAngle_ = 135;
    float lastRelativeAngle_ = 0.0f;
};

} // namespace zevo

#pragma once

#include "controls/ControlEnum.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zevo
{

class Bitmap;

// A button that steps its enumeration to the next choice at each press (left or right), or with a
// "value" toggles between that choice and the first. The change shows while the button is held:
// leaving the button takes it back, entering again applies it again, so what stays is what is shown at
// the release. Shows the choice as a frame of its "handle" strip (frames one below the other), or
// without one the label, on orange while the choice is in the upper half.
template <class T>
class ControlEnumButton : public ControlEnum<T>
{
public:
    ControlEnumButton(Editor* editor, const Rect& bounds) : ControlEnum<T>(editor, bounds) {}

    bool receive(Message& message) override;
    Control* clone() const override { return new ControlEnumButton(*this); }
    // The control's keys, then "handle" (image; its frame count is the image's height over the bottom
    // of its sub-rectangle, and an empty rectangle takes its frame size) and "value" (a choice index).
    bool read(const Dictionary& entry) override;

    const std::shared_ptr<Bitmap>& getHandle() const { return handle_; }
    int32_t getFrameCount() const { return frameCount_; }
    uint32_t getValue() const { return value_; }
    void setValue(uint32_t value) { value_ = value; }
    bool isPressed() const { return pressed_; }
    // The frame that shows the current choice.
    int32_t getFrameIndex() const;

protected:
    ControlEnumButton(const ControlEnumButton&) = default;

    void draw(Canvas& canvas, const Rect& r) override;

private:
    void step();

    std::shared_ptr<Bitmap> handle_;
    int32_t frameCount_ = 0;
    bool pressed_ = false;
    uint32_t value_ = 0; // 0: every choice in turn
};

extern template class ControlEnumButton<std::string>;
extern template class ControlEnumButton<int32_t>;
extern template class ControlEnumButton<float>;

} // namespace zevo

#pragma once

#include "controls/ControlValue.h"

#include <cstdint>
#include <memory>

namespace zevo
{

class Bitmap;
template <class T>
class ParameterEnum;

// A button that steps its enumeration parameter (of int32_t or float choices) to the next choice at
// each left press, wrapping after the last, and shows the choice as a frame of its "handle" strip:
// frames 0 and 1 the released and pressed button, the rest the choices. The press also goes on to
// the value control, so a drag after it moves the parameter as a value control does.
template <class T>
class ControlValueButtonChoice : public ControlValue
{
public:
    ControlValueButtonChoice(Editor* editor, const Rect& bounds);
    ControlValueButtonChoice(const ControlValueButtonChoice& other) = default;
    ~ControlValueButtonChoice() override;
    ControlValueButtonChoice* clone() const override { return new ControlValueButtonChoice(*this); }

    // The bound parameter when it is an enumeration of T, else null.
    Parameter* getParameter() const override;
    ParameterEnum<T>* getEnumParameter() const;

    bool read(const Dictionary& entry) override;
    bool receive(Message& message) override;
    void draw(Canvas& canvas, const Rect& area) override;

    const std::shared_ptr<Bitmap>& getHandle() const { return handle_; }
    bool isPressed() const { return pressed_; }
    bool isShownPressed() const { return shownPressed_; }

private:
    std::shared_ptr<Bitmap> handle_;
    bool pressed_ = false;
    bool shownPressed_ = false;
};

extern template class ControlValueButtonChoice<int32_t>;
extern template class ControlValueButtonChoice<float>;

} // namespace zevo

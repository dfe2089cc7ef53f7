#pragma once

#include "controls/Control.h"
#include "foundation/Point.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zevo
{

class Bitmap;
class Parameter;

// -1, 0 or 1.
float sign(float x);

// The base of every control that shows and edits one value. It turns drags, clicks, the wheel and
// the arrow keys into a position in [0, 1], and the position into the bound parameter's normalised
// value through the covered range ("min", "max"), a piecewise-linear "scaling" curve, an inversion
// and a detent. Without a parameter the control keeps a value of its own.
//
// Steps: every step the control takes (wheel, keys, "inc", wrap) is one step of the parameter in
// normalised units, whatever units the parameter keeps its step in; a continuous parameter has none
// (0), and the keys then move by 0.01.
//
// GUI thread.
class ControlValue : public Control
{
public:
    static constexpr int32_t mouseDownDrag = 0;
    static constexpr int32_t mouseDownIncrement = 1;
    // Far outside [0, 1]: no detent.
    static constexpr float noDetent = 667.0f;
    static constexpr int32_t keyUp = 0x26;
    static constexpr int32_t keyDown = 0x28;
    static constexpr int32_t keyShift = 0x10;
    static constexpr int32_t keyControl = 0x11;
    static constexpr int32_t cursorArrow = 0;
    static constexpr int32_t cursorHand = 9;
    // A WindowMessage whose value points at a platform key event, the first 32-bit word of which is
    // a virtual-key code. The editor forwards key presses only: each one steps once.
    static constexpr int32_t idKey = 3024;
    static constexpr int32_t idWheel = 3010;

    using CurvePoint = std::pair<float, float>; // position, value

    ControlValue(Editor* editor, const Rect& bounds);
    ControlValue& operator=(const ControlValue&) = delete;
    ~ControlValue() override;

    bool receive(Message& message) override;
    // The entry's parameter is bound first. Only while bound: "detent" (0 is the middle) and, for a
    // parameter of steps greater than one, a drag speed of half a step. Then "dragspeed", "stayon", "wrap", "min", "max", "invert",
    // "mousedown", "scaling" and the keys of every control, whose answer it gives.
    bool read(const Dictionary& entry) override;
    // "detent", "dragspeed", "stayon" and "wrap", then the keys of every control.
    bool write(Dictionary& target) override;

    // The position the control shows: the parameter's normalised value cut to the covered range (or
    // the own value), inverted when asked, through the curve; in [0, 1].
    float getPosition() const;
    // Cuts (or wraps) the position to [0, 1], maps it to a value within the covered range and sets the
    // parameter with the editor's origin (or the own value to the position); redraws. The editor moves
    // the controls its MIDI mapper assigns, and the controls file's "defval" places them, through it.
    void setPosition(float position) override;
    bool isValueControl() const override { return true; }
    // The two directions of the value mapping. A range of no width maps everything onto its minimum
    // (position 0).
    float positionToValue(float position) const;
    float valueToPosition(float value) const;
    // The curve and its inverse (the inverse limited to [0, 1]).
    float curveValueAt(float position) const;
    float curvePositionOf(float value) const;
    const std::vector<CurvePoint>& getCurve() const { return curve_; }

    // The bound parameter's step in normalised units; 0 without one or for a continuous parameter.
    float getNormalizedStep() const;

    bool isStayOn() const { return stayOn_; }
    void setStayOn(bool on) { stayOn_ = on; }
    Point getDragStart() const { return dragStart_; }
    bool isDragging() const { return dragging_; }
    float getMinimum() const { return minimum_; }
    float getMaximum() const { return maximum_; }
    float getDragSpeed() const { return dragSpeed_; }
    void setDragSpeed(float speed) { dragSpeed_ = speed; }
    float getDetent() const { return detent_; }
    bool getWrap() const { return wrap_; }
    bool getInvert() const { return invert_; }
    int32_t getMouseDownMode() const { return mouseDownMode_; }
    float getOwnValue() const { return ownValue_; }

    // The name stored for a slot; an empty entry is made when there is none.
    std::string getParameterNameAt(int32_t slot);
    void setParameterNameAt(int32_t slot, const std::string& name);

protected:
    ControlValue(const ControlValue& other);

    // Scratch of a drag, 0 at every press and release; the knob keeps its own there.
    float dragScratch_ = 0.0f;
    float positionAtDragStart_ = 0.0f;

private:
    bool press(const WindowMessage& message);
    bool release();
    bool drag(const WindowMessage& message);
    bool wheel(const WindowMessage& message);
    bool key(const WindowMessage& message);
    // The edit request a Control-click and "autoreset" hand to the parameter: back to its default.
    void requestDefault(Parameter& parameter);
    void readCurve(const Dictionary& entry);
    void setDefaultCurve();

    float minimum_ = 0.0f;
    float maximum_ = 1.0f;
    Point dragStart_;
    float dragSpeed_ = 1.0f;
    float ownValue_ = 0.0f;
    std::vector<CurvePoint> curve_;
    bool dragging_ = false;
    float detent_ = noDetent;
    std::map<int32_t, std::string> parameterNames_;
    bool stayOn_ = false;
    bool wrap_ = false;
    bool invert_ = false;
    int32_t mouseDownMode_ = mouseDownDrag;
};

// "TextValue": the bound parameter's display text between a prefix and a postfix, over the
// background colour.
class ControlValueText : public ControlValue
{
public:
    ControlValueText(Editor* editor, const Rect& bounds);
    ControlValueText& operator=(const ControlValueText&) = delete;
    ~ControlValueText() override;

    ControlValueText* clone() const override;
    // The keys of a value control, then "prefix", "postfix" and "align" ("center", "left", "right").
    bool read(const Dictionary& entry) override;

    const std::string& getPrefix() const { return prefix_; }
    const std::string& getPostfix() const { return postfix_; }
    // Prefix, the display text and postfix; prefix and postfix alone while unbound.
    std::string getShownText() const;

protected:
    ControlValueText(const ControlValueText& other);
    void draw(Canvas& canvas, const Rect& r) override;

private:
    std::string prefix_;
    std::string postfix_;
};

} // namespace zevo

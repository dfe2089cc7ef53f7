/*
 * Ties a control on screen to a parameter, by converting between a position from 0 to 1 and the
 * parameter's normalised value. Presses, drags, the wheel and keys are worked out as positions and
 * go through setPosition(), which wraps or clamps, applies the curve and the inversion and sets
 * the parameter; getPosition() takes the way back for drawing and as the start of the next change.
 * The curve is a list of position and value points, sorted by position, that read() builds from
 * the entry after the range is known. The text control at the end shows the parameter's own text
 * instead of a position.
 */
#include "controls/ControlValue.h"

#include "documents/Dictionary.h"
#include "documents/Parameter.h"
#include "documents/ParameterValue.h"
#include "editor/Bitmap.h"
#include "editor/Canvas.h"
#include "editor/Font.h"
#include "foundation/Message.h"
#include "foundation/System.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zevo
{

namespace
{

// Steps finer than this are a continuous parameter's, which has none.
constexpr double finestStep = 0x1p-23;

// Answers false and leaves span alone for a parameter that is not a value parameter of type T,
// such as an enumeration.
template <class T>
bool plainRange(const Parameter& parameter, double& span)
{
    const auto* value = dynamic_cast<const ParameterValue<T>*>(&parameter);
    if (!value)
        return false;
    // Subtracted as doubles, because the full int32_t range would overflow in its own type. The
    // absolute value keeps the span positive for a reversed range.
    span = std::fabs(double(value->getMaximum()) - double(value->getMinimum()));
    return true;
}

} // namespace

float sign(float x)
{
    // Zero gives 0, and so does NaN, for which both comparisons are false.
    return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
}

ControlValue::ControlValue(Editor* editor, const Rect& bounds) : Control(editor, bounds)
{
    setDefaultCurve();
}

ControlValue::ControlValue(const ControlValue& other) = default;

ControlValue::~ControlValue() = default;

// --- The value mapping ---------------------------------------------------------------------------------

void ControlValue::setDefaultCurve()
{
    // A straight line on which every position is its own value. It is built from the range as it
    // stands, so a later change of minimum_ or maximum_ does not move it.
    curve_ = {{minimum_, minimum_}, {maximum_, maximum_}};
}

// Takes the first point that lies beyond x and interpolates from the one before it. With points
// (0, -60), (0.5, -20) and (1, 0), an x of 0.75 gives -20 + 0.25 / 0.5 * 20 = -10. An x before the
// first point continues the first segment's line; one at or after the last point gets the last
// value. Where two points share a position, the later one counts from there on.
float ControlValue::curveValueAt(float x) const
{
    if (curve_.empty())
        return x;
    for (size_t i = 1; i < curve_.size(); ++i)
        if (curve_[i].first > x)
        {
            const auto [p0, v0] = curve_[i - 1];
            const auto [p1, v1] = curve_[i];
            return v0 + (x - p0) / (p1 - p0) * (v1 - v0);
        }
    return curve_.back().second;
}

// The inverse of curveValueAt, searching by value, so it expects values that rise along the curve.
// With the points (0, -60), (0.5, -20) and (1, 0), a y of -10 gives 0.5 + 10 / 20 * 0.5 = 0.75.
float ControlValue::curvePositionOf(float y) const
{
    if (curve_.empty())
        return std::clamp(y, 0.0f, 1.0f);
    for (size_t i = 1; i < curve_.size(); ++i)
        if (curve_[i].second > y)
        {
            const auto [p0, v0] = curve_[i - 1];
            const auto [p1, v1] = curve_[i];
            const float p = p0 + (y - v0) / (v1 - v0) * (p1 - p0);
            // A y of minus infinity, as silence has in decibels, clamps to 0. NaN, which comes
            // from infinity times a zero-width segment, would survive the clamp and is replaced
            // first.
            return std::isnan(p) ? 0.0f : std::clamp(p, 0.0f, 1.0f);
        }
    return curve_.back().first;
}

// Rescales the curve's value to the range, so a curve in any unit can bend the mapping. With the
// points (0, -60), (0.5, -20) and (1, 0) and the range 0 to 1, position 0.5 gives (-20 + 60) / 60,
// about 0.67.
float ControlValue::positionToValue(float position) const
{
    const float low = curveValueAt(minimum_);
    const float high = curveValueAt(maximum_);
    // A curve with equal values at both ends would divide by zero below.
    if (!(high != low))
        return minimum_;
    const float value = minimum_ + (maximum_ - minimum_) * (curveValueAt(position) - low) / (high - low);
    // The curve goes on past its ends: a position beyond them must not reach beyond the range.
    return std::clamp(value, std::min(minimum_, maximum_), std::max(minimum_, maximum_));
}

float ControlValue::valueToPosition(float value) const
{
    // An empty range has one value and no slope to divide by, so the control stands at 0.
    if (!(maximum_ != minimum_))
        return 0.0f;
    const float low = curveValueAt(minimum_);
    const float high = curveValueAt(maximum_);
    // The share of the range that the value covers, carried over to the curve's values and looked
    // up backwards: 0.67 of -60 to 0 is about -20, which is position 0.5 on a curve through (0.5,
    // -20).
    const float t = (value - minimum_) / (maximum_ - minimum_);
    return curvePositionOf(low + t * (high - low));
}

float ControlValue::getPosition() const
{
    float value = ownValue_;
    // The bounds are ordered first because std::clamp needs the lower one first, and a skin may
    // give "min" above "max".
    if (const Parameter* parameter = getParameter())
        value = std::clamp(parameter->getNormalized(), std::min(minimum_, maximum_), std::max(minimum_, maximum_));
    // Undoes the inversion that setPosition() applied after its mapping, hence before the mapping
    // back.
    if (invert_)
        value = 1.0f - value;
    return std::clamp(valueToPosition(value), 0.0f, 1.0f);
}

void ControlValue::setPosition(float position)
{
    Parameter* parameter = getParameter();
    // NaN fails every comparison and would pass through both the wrap and the clamp.
    if (std::isnan(position))
        position = 0.0f;
    if (wrap_)
    {
        // One step longer than the range, so that the first and last steps are neighbours and not
        // the same place. With a step of 0.1 the period is 1.1: position 1.1 becomes 0, and -0.1
        // becomes 1. A continuous parameter has step 0, and 1.25 becomes 0.25.
        const float period = 1.0f + getNormalizedStep();
        // One wrap per period, however far outside the position lies.
        if (position < 0.0f || position > 1.0f)
            position -= period * std::floor(position / period);
        // What is left between 1 and the period lies in the gap after the last step. It turns
        // negative here and ends at 0 below: 1.05 with a period of 1.1 becomes -0.05, then 0.
        if (position > 1.0f)
            position -= period;
        if (position < 0.0f)
            position = 0.0f;
    }
    else
        position = std::clamp(position, 0.0f, 1.0f);

    float value = positionToValue(position);
    if (invert_)
        value = 1.0f - value;
    if (parameter)
        parameter->setNormalized(value, ParameterMessage::originEditor);
    else
        ownValue_ = position;
    setNeedsRedraw(true);
}

// The smallest move that changes the parameter, as a share of its range; 0 means continuous or no
// parameter. The callers choose their own least move for 0.
float ControlValue::getNormalizedStep() const
{
    const Parameter* parameter = getParameter();
    if (!parameter)
        return 0.0f;
    const double step = parameter->getStepSize();
    // One step of a switch crosses its whole range, whatever step size it reports.
    if (parameter->getType() == Parameter::typeBool)
        return 1.0f;
    double span = 0.0;
    // Kept as it is for enumerations and other kinds. A float from 0 to 10 with step 0.5 becomes
    // 0.05, and an integer from 0 to 127 with step 1 becomes about 0.0079; an integer step below 1
    // is left alone.
    double normalized = step;
    // Value parameters keep their step in their own units; an integer one without a step of its own
    // answers one unit already normalised.
    if (plainRange<float>(*parameter, span) || (plainRange<int32_t>(*parameter, span) && step >= 1.0))
        normalized = span > 0.0 ? step / span : 0.0;
    return normalized < finestStep ? 0.0f : float(std::min(normalized, 1.0));
}

std::string ControlValue::getParameterNameAt(int32_t slot)
{
    return parameterNames_[slot];
}

void ControlValue::setParameterNameAt(int32_t slot, const std::string& name)
{
    parameterNames_[slot] = name;
}

// --- Input -----------------------------------------------------------------------------------------

bool ControlValue::receive(Message& message)
{
    if (auto* window = message.as<WindowMessage>())
    {
        switch (window->getId())
        {
        // A refused press is not lost: it leaves the switch and goes to the base.
        case WindowMessage::idLeftDown:
        case WindowMessage::idRightDown:
            if (press(*window))
                return true;
            break;
        // Taken whether or not a drag is running, and always ends one.
        case WindowMessage::idLeftUp:
        case WindowMessage::idRightUp:
            return release();
        // Moves count only after press() accepted a button; otherwise the base gets them.
        case idDragStep:
            if (dragging_)
                return drag(*window);
            break;
        case idWheel:
        case WindowMessage::idMouseWheel:
            return wheel(*window);
        case idKey:
            if (key(*window))
                return true;
            break;
        default:
            break;
        }
    }
    return Control::receive(message);
}

void ControlValue::requestDefault(Parameter& parameter)
{
    // Addressed with the parameter's own name and section and delivered straight to it. The
    // control supplies no value: what the default is stays the parameter's business.
    ParameterMessage request(this, ParameterMessage::idReset, parameter.getName(), parameter.getSectionIndex(),
                             MessageValue(), 0.0f, ParameterMessage::originEditor);
    parameter.receive(request);
}

bool ControlValue::press(const WindowMessage& message)
{
    if (!(getFlags() & flagEditable) || !acceptsMouseButton(message.getButton()))
        return false;
    // Returns before dragging_ is set, so moving the mouse after a reset click does not drag the
    // value away again.
    if (System::isKeyDown(keyControl))
    {
        Parameter* parameter = getParameter();
        if (!parameter)
            return false;
        requestDefault(*parameter);
        setNeedsRedraw(true);
        return true;
    }
    // Before the start position is taken below, so a drag that follows begins at the stepped
    // value. With "wrap" a click on the last step goes round to the first.
    if (mouseDownMode_ == mouseDownIncrement)
        setPosition(getPosition() + getNormalizedStep());
    System::setCursor(cursorHand);
    dragStart_ = message.getPoint();
    // The drag is measured from this position and point for its whole length.
    positionAtDragStart_ = getPosition();
    dragScratch_ = 0.0f;
    dragging_ = true;
    setNeedsRedraw(true);
    return true;
}

bool ControlValue::release()
{
    System::setCursor(cursorArrow);
    dragStart_ = Point();
    dragScratch_ = 0.0f;
    dragging_ = false;
    // The control springs back when let go. dragging_ is already false by then.
    if (getFlags() & flagAutoReset)
        if (Parameter* parameter = getParameter())
            requestDefault(*parameter);
    return true;
}

bool ControlValue::drag(const WindowMessage& message)
{
    // The whole way since the press, not since the last message, so rounding does not add up and
    // coming back to the start point restores the start position.
    int32_t dx = message.getPoint().x - dragStart_.x;
    int32_t dy = message.getPoint().y - dragStart_.y;
    // Out of a 6-pixel square the drag follows one axis.
    if (std::abs(dx) > 6 || std::abs(dy) > 6)
    {
        if (std::abs(dx) <= std::abs(dy))
            dx = 0;
        else
            dy = 0;
    }
    // The main axis counts in full and the other by a quarter. Screen rows grow downwards, so dy
    // is subtracted and moving up raises the value.
    float d = (getFlags() & flagHorizontal) ? float(dx) - 0.25f * float(dy) : 0.25f * float(dx) - float(dy);
    // The first 6 pixels are a dead zone, so a shaky click changes nothing. A d of 4 would become
    // -2, and the changed sign makes it 0; a d of 46 becomes 40.
    const float reduced = d >= 0.0f ? d - 6.0f : d + 6.0f;
    d = sign(reduced) == sign(d) ? reduced : 0.0f;
    if (System::isKeyDown(keyShift))
        d *= 0.2f;
    // At drag speed 1, 400 pixels past the dead zone cover the whole range: 40 pixels move 0.1, or
    // 0.02 with shift held.
    float p = positionAtDragStart_ + dragSpeed_ * d * 0.0025f;

    // A drag that crosses the detent is held there for six pixels' worth of travel.
    const float hold = dragSpeed_ * 0.0025f * 6.0f;
    const float e = detent_;
    // Applies when the drag began clearly away from the detent and has now reached or crossed it;
    // a drag that starts on the detent leaves it freely.
    if (std::fabs(positionAtDragStart_ - e) > hold && sign(positionAtDragStart_ - e) != sign(p - e))
    {
        // Pulls p back by the hold, but never back across the detent. With the detent at 0.5, drag
        // speed 1 and so a hold of 0.015, a drag from 0.4 to 0.51 shows 0.5, and one to 0.54 shows
        // 0.525.
        if (p >= e)
            p = p - hold > e ? p - hold : e;
        else
            p = p + hold < e ? p + hold : e;
    }
    setPosition(p);
    setNeedsRedraw(true);
    return true;
}

bool ControlValue::wheel(const WindowMessage& message)
{
    const float step = getNormalizedStep();
    // At drag speed 1 a message value of 120 moves 0.025.
    float d = float(message.getValue().asInt64()) * dragSpeed_ * (1.0f / 4800.0f);
    // A move smaller than one step might never reach the next value, so it is raised to a full
    // step: 0.025 becomes 0.1 when the step is 0.1. A value of 0 keeps sign 0 and moves nothing.
    if (std::fabs(d) < step)
        d = sign(d) * step;
    setPosition(getPosition() + d);
    setNeedsRedraw(true);
    return true;
}

bool ControlValue::key(const WindowMessage& message)
{
    const Parameter* parameter = getParameter();
    // The message carries a pointer to the key code, so whoever sends idKey must point at an
    // int32_t that lives through the call.
    const auto* event = static_cast<const int32_t*>(message.getValue().getPointer());
    if (!parameter || !parameter->testFlags(Parameter::flagAutomatable) || !event)
        return false;
    float step = getNormalizedStep();
    // A continuous parameter has no step to move by, so a key press moves a hundredth.
    if (step == 0.0f)
        step = 0.01f;
    // Shift makes keys coarser, the opposite of its effect on a drag.
    if (System::isKeyDown(keyShift))
        step *= 10.0f;
    if (*event == keyUp)
        setPosition(getPosition() + step);
    else if (*event == keyDown)
        setPosition(getPosition() - step);
    else
        return false;
    return true;
}

// --- Skin entry ------------------------------------------------------------------------------------

bool ControlValue::read(const Dictionary& entry)
{
    // The keys below need the entry's own parameter, which the base would bind only at its end.
    std::string name;
    if (entry.get("parameter", name))
    {
        setParameterIndex(readParameterIndex(entry));
        setParameterName(name);
    }
    if (const Parameter* parameter = getParameter())
    {
        float detent = 0.0f;
        // The entry counts from the middle of the range: 0 means position 0.5 and 0.25 means 0.75.
        // write() takes the 0.5 off again.
        if (entry.get("detent", detent))
            detent_ = detent + 0.5f;
        // A parameter with coarse steps drags faster, so 12 gives a speed of 6. An explicit
        // "dragspeed" is read afterwards and wins.
        if (parameter->getStepSize() > 1.0)
            dragSpeed_ = float(parameter->getStepSize() / 2.0);
    }
    entry.get("dragspeed", dragSpeed_);
    entry.get("stayon", stayOn_);
    entry.get("wrap", wrap_);
    entry.get("min", minimum_);
    entry.get("max", maximum_);
    entry.get("invert", invert_);
    std::string mode;
    // Any text starting with "inc" selects the increment mode; an unknown text leaves the mode as
    // it was.
    if (entry.get("mousedown", mode))
    {
        if (mode == "drag")
            mouseDownMode_ = mouseDownDrag;
        else if (mode.compare(0, 3, "inc") == 0)
            mouseDownMode_ = mouseDownIncrement;
    }
    // After "min" and "max", because the default curve is built from them.
    readCurve(entry);
    return Control::read(entry);
}

void ControlValue::readCurve(const Dictionary& entry)
{
    // Reading a second entry must replace the points, not add to them.
    curve_.clear();
    const Dictionary::View scaling = entry.getArray("scaling");
    if (scaling)
    {
        const uint32_t count = scaling->countChildren("float");
        for (uint32_t i = 0; i < count; ++i)
        {
            const Dictionary::View point = scaling->getChild(i, "float");
            float value = 0.0f;
            // A point without a value is dropped; one without a position stays, at 0, to be spread
            // below.
            if (!point || !point->get("value", value))
                continue;
            float position = 0.0f;
            point->get("position", position);
            curve_.emplace_back(position, value);
        }
        // Pairs sort by position and then by value, so points without a position line up by rising
        // value.
        std::sort(curve_.begin(), curve_.end());
        const size_t n = curve_.size();
        // Position 0 stands for "not given" and becomes the point's share of the list: -60, -20
        // and 0 without positions land at 0, 0.5 and 1. A real 0 in first place stays 0. A single
        // point is left out, as n - 1 would be a division by zero.
        for (size_t i = 0; n > 1 && i < n; ++i)
            if (curve_[i].first == 0.0f)
                curve_[i].first = float(i) / float(n - 1);
        // Points given a position of their own may now lie out of order with the spread ones.
        std::sort(curve_.begin(), curve_.end());
    }
    // A curve needs two points to map anything.
    if (curve_.size() < 2)
        setDefaultCurve();
}

bool ControlValue::write(Dictionary& target)
{
    // Stored as the distance from the middle, the form in which read() expects it.
    target.set("detent", detent_ - 0.5f, 0, true);
    target.set("dragspeed", dragSpeed_, 0, true);
    target.set("stayon", stayOn_, 0, true);
    target.set("wrap", wrap_, 0, true);
    return Control::write(target);
}

// --- Value text ------------------------------------------------------------------------------------

ControlValueText::ControlValueText(Editor* editor, const Rect& bounds) : ControlValue(editor, bounds) {}

ControlValueText::ControlValueText(const ControlValueText& other) = default;

ControlValueText::~ControlValueText() = default;

ControlValueText* ControlValueText::clone() const
{
    return new ControlValueText(*this);
}

bool ControlValueText::read(const Dictionary& entry)
{
    ControlValue::read(entry);
    entry.get("prefix", prefix_);
    entry.get("postfix", postfix_);
    std::string align;
    if (entry.get("align", align))
    {
        // The alignment is changed on a copy, which then replaces the control's font; an unknown
        // text leaves the alignment unchanged.
        Font font(getFont());
        if (align == "center")
            font.setAlignment(Font::alignCentre);
        else if (align == "left")
            font.setAlignment(Font::alignLeft);
        else if (align == "right")
            font.setAlignment(Font::alignRight);
        setFont(font);
    }
    return true;
}

std::string ControlValueText::getShownText() const
{
    const Parameter* parameter = getParameter();
    // Without a parameter the prefix and postfix still show, with nothing between them. A postfix
    // of " dB" turns the text "12" into "12 dB".
    return prefix_ + (parameter ? parameter->getText() : std::string()) + postfix_;
}

void ControlValueText::draw(Canvas& canvas, const Rect&)
{
    if (getBackgroundColor() != Color::none)
    {
        canvas.setBrushColor(getBackgroundColor());
        canvas.fillRect(getLocalRect());
    }
    canvas.setFont(getFont());
    canvas.setTextColor(getTextColor());
    // The text is put together anew at every draw, so it cannot lag behind the parameter.
    drawText(canvas, getLocalRect(), getShownText());
}

} // namespace zevo

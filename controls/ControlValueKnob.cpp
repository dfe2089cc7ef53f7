/*
 * Turns mouse movement into a knob position and draws that position as a film strip frame or as an
 * arc with a pointer. receive sends each drag step to turnCircular, turnRelative or the base's
 * linear drag, according to the mode kept in the editor. Both turning methods measure with
 * angleFromCentre and scale by the span between the two angles. The relative one also carries
 * lastRelativeAngle_ from step to step, starting from 0 at each press.
 */
#include "controls/ControlValueKnob.h"

#include "controls/SkinImage.h"
#include "documents/Dictionary.h"
#include "editor/Bitmap.h"
#include "editor/Canvas.h"
#include "editor/Color.h"
#include "editor/Editor.h"
#include "editor/PopupMenu.h"
#include "foundation/Message.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zevo
{

namespace
{

constexpr double pi = std::numbers::pi;
constexpr int32_t drawnSize = 30;

// The angle is in radians from three o'clock and runs clockwise, as y grows downward. Truncation
// pulls the point toward the centre: a radius of 11 at pi / 4 gives 7, not 7.78.
Point rimPoint(const Point& c, int32_t rx, int32_t ry, double t)
{
    return Point(c.x + int32_t(std::trunc(double(rx) * std::cos(t))), c.y + int32_t(std::trunc(double(ry) * std::sin(t))));
}

} // namespace

ControlValueKnob::ControlValueKnob(Editor* editor) : ControlValueKnob(editor, Rect()) {}

ControlValueKnob::ControlValueKnob(Editor* editor, const Rect& bounds) : ControlValue(editor, bounds) {}

ControlValueKnob::ControlValueKnob(const ControlValueKnob& other) = default;

ControlValueKnob::~ControlValueKnob() = default;

ControlValueKnob* ControlValueKnob::clone() const
{
    return new ControlValueKnob(*this);
}

bool ControlValueKnob::read(const Dictionary& entry)
{
    setSize(Rect(0, 0, drawnSize, drawnSize));
    ControlValue::read(entry);
    // The entry's place sets a size of 0 when it gives none: the drawn knob keeps its own.
    if (getLocalRect().isEmpty())
        setSize(Rect(0, 0, std::max(getLocalRect().width(), drawnSize), std::max(getLocalRect().height(), drawnSize)));
    if (readSkinImage(entry, "handle", handle_) && handle_ && handle_->isValid())
    {
        const int32_t bottom = handle_->getThirdRect().bottom;
        frameCount_ = bottom > 0 ? handle_->getImageRect().height() / bottom : 0;
        const Rect frame = handle_->getFrame(0);
        const Rect local = getLocalRect();
        // The size grows and does not shrink: a 30 by 30 knob with a 48 by 20 frame becomes 48 by
        // 30.
        setSize(Rect(0, 0, std::max(local.width(), frame.width()), std::max(local.height(), frame.height())));
    }
    // The defaults are put back first, so that reading again from an entry without these keys does
    // not keep the earlier angles.
    minimumAngle_ = -135;
    maximumAngle_ = 135;
    entry.get("minangle", minimumAngle_);
    entry.get("maxangle", maximumAngle_);
    return true;
}

bool ControlValueKnob::isInside(const Point& p)
{
    if (!getLocalRect().contains(p))
        return false;
    if (!handle_ || !handle_->isValid())
        return ControlValue::isInside(p);
    return handle_->isOpaqueAt(p);
}

void ControlValueKnob::showContextMenu(PopupMenu* menu, const Point& point)
{
    ControlValue::showContextMenu(menu, point);
    if (!menu)
        return;
    menu->addSeparator();
    PopupMenu* modes = menu->addSubmenu(PopupMenu::Item(this, menuKnobMode, "Knob Mode", 0));
    if (!modes)
        return;
    const int32_t current = knobMode();
    const struct
    {
        int32_t command;
        const char* text;
    } entries[] = {{menuLinear, "Linear"}, {menuCircular, "Circular"}, {menuCircularRelative, "Circular Relative"}};
    // Each command is its mode plus one (menuCircular is 2, modeCircular 1), and receive subtracts
    // the one again. The two sets of constants must keep this step.
    for (const auto& entry : entries)
        modes->addItem(PopupMenu::Item(this, entry.command, entry.text,
                                       entry.command - 1 == current ? PopupMenu::Item::flagChecked
                                                                    : PopupMenu::Item::flagRadio));
}

int32_t ControlValueKnob::knobMode() const
{
    const Editor* editor = getOwningEditor();
    // Without an editor the knob counts as linear, which leaves the drag to the base.
    return editor ? editor->getKnobMode() : modeLinear;
}

Point ControlValueKnob::centre() const
{
    const Rect local = getLocalRect();
    return Point(local.left + local.width() / 2, local.top + local.height() / 2);
}

double ControlValueKnob::angleFromCentre(const Point& c, const Point& m)
{
    // The centre itself would give 0 / 0, a NaN that would run on into the position.
    if (c == m)
        return 0.0;
    // Straight left or right divides by zero, which gives the quarter turns.
    const double q = double(c.x - m.x) / double(m.y - c.y);
    // The arctangent covers just the half turn above the centre, so points level with it or below
    // are moved by pi. From centre (15, 15), the point (5, 25) gives q = 1 and pi / 4, then -3 pi
    // / 4, which is -135 degrees at the lower left.
    const double angle = std::atan(q);
    if (m.y < c.y)
        return angle;
    return m.x >= c.x ? angle + pi : angle - pi;
}

bool ControlValueKnob::receive(Message& message)
{
    if (const auto* command = message.as<ControlMessage>())
    {
        if (command->getId() == idMenuCommand)
        {
            // The number is compared before it is narrowed to 32 bits, so a large one cannot wrap
            // round into a mode. The base gets the message in either case, for its own entries.
            const int64_t entry = command->getValue().asInt64();
            if (entry >= menuLinear && entry <= menuCircularRelative)
                if (Editor* editor = getOwningEditor())
                    editor->setKnobMode(int32_t(entry - 1));
        }
        return ControlValue::receive(message);
    }
    if (auto* window = message.as<WindowMessage>())
    {
        switch (window->getId())
        {
        case WindowMessage::idLeftDown:
            lastRelativeAngle_ = 0.0f;
            break;
        case idMouseEntered:
            if (handle_ && handle_->isValid())
            {
                Rect area = handle_->getThirdRect();
                // The area is shifted by the background's corner just as draw shifts the frame;
                // the two must stay alike.
                if (const std::shared_ptr<Bitmap>& background = getBackgroundImage())
                    area.offset(background->getThirdRect().topLeft());
                const Point p = window->getPoint();
                return p.x >= area.left && p.x <= area.right && p.y >= area.top && p.y <= area.bottom;
            }
            break;
        case idDragStep:
            if (knobMode() == modeCircular && isDragging())
                return turnCircular(*window);
            if (knobMode() == modeCircularRelative && isDragging())
                return turnRelative(*window);
            break;
        default:
            break;
        }
    }
    return ControlValue::receive(message);
}

bool ControlValueKnob::turnCircular(const WindowMessage& message)
{
    // Just the span counts, not where it lies, so straight up is 0.5 for any pair of angles. With
    // a span of 270, 135 degrees gives 135 / 270 + 0.5 = 1.
    const int32_t range = maximumAngle_ - minimumAngle_;
    // Two equal angles leave no range to turn through.
    if (range != 0)
        setPosition(float(angleFromCentre(centre(), message.getPoint()) * 180.0 / pi / double(range) + 0.5));
    setNeedsRedraw(true);
    return true;
}

bool ControlValueKnob::turnRelative(const WindowMessage& message)
{
    const int32_t range = maximumAngle_ - minimumAngle_;
    if (range == 0)
        return true;
    const Point c = centre();
    double d = angleFromCentre(c, message.getPoint()) - angleFromCentre(c, getDragStart());
    // The angle jumps by a full turn when the mouse crosses straight down. With a last turn of 3.1
    // and a new one of -3.1, adding 2 pi gives 3.18, and the knob goes on smoothly instead of
    // springing back.
    if (std::fabs(d - double(lastRelativeAngle_)) >= pi)
        d += d > double(lastRelativeAngle_) ? -2.0 * pi : 2.0 * pi;
    lastRelativeAngle_ = float(d);
    // The turn becomes a percentage of the span, and its first 6 percent are swallowed so that a
    // small slip does nothing. With a span of 270, 27 degrees are 10 percent, less 6 leaves 4, and
    // the position moves by 0.04.
    double x = d / double(range) * 18000.0 / pi;
    x = x >= 0.0 ? std::max(x - 6.0, 0.0) : std::min(x + 6.0, 0.0);
    float p = positionAtDragStart_ + float(x * 0.01);
    const float detent = getDetent();
    // Crossing the detent costs another 0.06, so the knob rests there for a while. From 0.2 with
    // the detent at 0.5, a computed 0.53 holds at 0.5 and 0.6 gives 0.54. A drag that starts
    // within 0.06 of the detent is not held.
    if (std::fabs(positionAtDragStart_ - detent) > 0.06f && sign(positionAtDragStart_ - detent) != sign(p - detent))
        p = p >= detent ? std::max(p - 0.06f, detent) : std::min(p + 0.06f, detent);
    setPosition(p);
    setNeedsRedraw(true);
    return true;
}

void ControlValueKnob::draw(Canvas& canvas, const Rect&)
{
    if (!getParameter())
        return;
    const float position = getPosition();
    if (!handle_ || !handle_->isValid())
    {
        drawArc(canvas, position);
        return;
    }
    const int32_t count = handle_->getFrameCount();
    if (count <= 0)
        return;
    // Scaling by count - 1 makes position 1 the last frame: of 101 frames, 0.25 picks frame 25.
    const Rect frame = handle_->getFrame(uint32_t(std::nearbyint(float(count - 1) * position)));
    Point at = getLocalRect().topLeft();
    if (const std::shared_ptr<Bitmap>& background = getBackgroundImage())
        at = at + background->getThirdRect().topLeft();
    canvas.drawBitmap(*handle_, frame, Rect(at.x, at.y, frame.width(), frame.height()));
}

void ControlValueKnob::drawArc(Canvas& canvas, float position)
{
    Rect r = getLocalRect();
    r.inset(4);
    const int32_t rx = r.width() / 2;
    const int32_t ry = r.height() / 2;
    const Point c(r.left + rx, r.top + ry);
    canvas.setPenColor(Color::black);
    canvas.arc(r, rimPoint(c, rx, ry, pi / 4.0), rimPoint(c, rx, ry, -5.0 * pi / 4.0));
    // Position 0 points to the lower left, 0.5 straight up and 1 to the lower right, the ends of
    // the arc. The angles from the entry do not enter here.
    const Point tip = rimPoint(c, rx, ry, double(position) * 3.0 * pi / 2.0 - 5.0 * pi / 4.0);
    const Point half((tip.x - c.x) / 2, (tip.y - c.y) / 2);
    canvas.moveTo(c + half);
    canvas.lineTo(tip);
}

} // namespace zevo

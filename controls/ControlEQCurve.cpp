/*
 * Draws one equaliser band's response and turns mouse presses, drags and wheel steps into
 * parameter changes. The mouse writes only to the parameters; the outline is rebuilt when a notice
 * from the band reaches receive, which sets the dirty flag and calls recompute. recompute samples
 * the band once per pixel column, turns the factors into heights and asks the parent to redraw.
 * draw and the copying getters read that result under the points lock, because the notice may come
 * on another thread. The handle is worked out from the band at each use, so it needs neither the
 * lock nor the dirty flag.
 */
#include "controls/ControlEQCurve.h"

#include "controls/ControlEQSection.h"
#include "controls/FastLog2.h"
#include "documents/Dictionary.h"
#include "documents/NumberText.h"
#include "documents/Parameter.h"
#include "editor/Bitmap.h"
#include "editor/Canvas.h"
#include "editor/Resources.h"
#include "foundation/Message.h"
#include "foundation/ParameterLookup.h"
#include "foundation/System.h"
#include "plugin/audio/EQBase.h"

#include <algorithm>
#include <cmath>

namespace zevo
{

namespace
{

constexpr int32_t keyAlt = 18;

// Rounds to the nearest whole pixel. The negated test also catches NaN, which fails both
// comparisons, so NaN, infinities and values beyond a billion either way give 0 rather than an
// undefined conversion to int32_t.
int32_t nearest(double x)
{
    const double rounded = std::nearbyint(x);
    if (!(rounded > -1e9 && rounded < 1e9))
        return 0;
    return int32_t(rounded);
}

} // namespace

ControlEQCurve::ControlEQCurve(Editor* editor, const Rect& bounds) : ControlValue(editor, bounds)
{
    clearFlags(flagTextEntry);
    setMouseButtons(WindowMessage::buttonLeft | WindowMessage::buttonRight);
}

// The band, the outline and the hover and press state start at their defaults, so the copy listens
// to nothing. Its dirty flag is set from the start, which lets the recompute in setBand run. The
// handle image is shared with the source.
ControlEQCurve::ControlEQCurve(const ControlEQCurve& other)
    : ControlValue(other), lowest_(other.lowest_), highest_(other.highest_), gainLow_(other.gainLow_),
      gainHigh_(other.gainHigh_), offset_(other.offset_), scale_(other.scale_), color_(other.color_),
      handle_(other.handle_)
{
    // The copy shows no band until it is given one.
}

ControlEQCurve::~ControlEQCurve()
{
    // The band may notify from another thread.
    cutConnections();
}

// Without a "handle" entry the bitmap stays as it was; if there is none, drawOverlay paints a
// small square instead.
bool ControlEQCurve::read(const Dictionary& entry)
{
    std::string name;
    if (entry.get("handle", name))
        if (Resources* resources = processResources())
            handle_ = resources->getBitmap(name);
    return ControlValue::read(entry);
}

// The old band is tuned out before its pointer is overwritten. With null, recompute returns at
// once and the curve stays dirty until the next band; draw and isInside check for the band
// themselves.
void ControlEQCurve::setBand(EQBase* band)
{
    if (band_)
        tuneOut(band_);
    band_ = band;
    if (band_)
        tuneIn(band_);
    dirty_ = true;
    recompute();
}

void ControlEQCurve::setFrequencyRange(float lowest, float highest)
{
    // Written as negations so that NaN is refused too. The axis takes logarithms and divides by
    // their difference, so lowest must be above 0 and highest strictly greater.
    if (!(lowest > 0.0f) || !(highest > lowest) || !std::isfinite(highest))
        return;
    if (lowest == lowest_ && highest == highest_)
        return;
    lowest_ = lowest;
    highest_ = highest;
    dirty_ = true;
    recompute();
}

// The gain range places the handle but does not enter the outline, so a redraw is enough here. The
// dirty flag makes the next recompute run in full.
void ControlEQCurve::setGainRange(float low, float high)
{
    if (low == gainLow_ && high == gainHigh_)
        return;
    gainLow_ = low;
    gainHigh_ = high;
    dirty_ = true;
    setNeedsRedraw(true);
}

void ControlEQCurve::setScale(float offset, float scale)
{
    if (offset == offset_ && scale == scale_)
        return;
    offset_ = offset;
    scale_ = scale;
    dirty_ = true;
    recompute();
}

float ControlEQCurve::getBandGain() const
{
    return band_ ? band_->getGainSpan() * band_->getRelativeGain() : 0.0f;
}

// The x axis is logarithmic: with 10 to 1000 Hz over 400 pixels, a band at 100 Hz lies at x = 200.
// The top edge stands for 6 * log2(gainHigh_) dB: with a factor of 4 that is 12 dB, so a gain of 6
// dB in a height of 100 gives y = 25.
Point ControlEQCurve::getHandlePosition() const
{
    const Rect local = getLocalRect();
    const double w = local.width();
    const double h = local.height();
    if (!band_)
        return Point(0, nearest(h * 0.5));
    // The floor keeps the logarithm finite for a frequency of 0.
    const double f = std::max(double(band_->getFrequency()), 1e-9);
    const double x = w * (std::log(f) - std::log(double(lowest_))) / (std::log(double(highest_)) - std::log(double(lowest_)));
    // Without a gain axis (the range reaches no factor above 1) the handle stays on the centre line.
    const double axis = 6.0 * std::log2(double(gainHigh_));
    const double g = getBandGain();
    const double y = axis > 0.0 && std::isfinite(axis) ? h - h * 0.5 * (g / axis + 1.0) : h - h * 0.5;
    return Point(nearest(x), nearest(y));
}

float ControlEQCurve::frequencyAt(int32_t x) const
{
    const int32_t w = getLocalRect().width();
    if (w <= 0)
        return lowest_;
    // lowest x (highest / lowest)^(x / w): the inverse of the handle's axis, also for a lowest of 1 Hz.
    return float(double(lowest_) * std::pow(double(highest_) / double(lowest_), double(x) / double(w)));
}

// The inverse of the handle's height, as a share of the band's span. With a span of 24 dB and an
// upper factor of 4, reach is 12 dB and gr 0.5; y = 25 of 100 gives t = 0.75 and a result of 0.25,
// which is 6 dB.
float ControlEQCurve::gainAt(int32_t y, std::pair<float, float> range) const
{
    const int32_t h = getLocalRect().height();
    const double span = band_ ? band_->getGainSpan() : 0.0;
    const double reach = 6.0 * std::log2(double(range.second));
    if (h <= 0 || !(span > 0.0) || !(reach > 0.0) || !std::isfinite(reach))
        return 0.0f;
    const double gr = reach / span;
    const double t = double(h - y) / double(h);
    return float(-gr + 2.0 * gr * t);
}

// Does nothing unless a band is set and something has marked the curve dirty, so setters may call
// it freely. It runs on the caller's thread.
void ControlEQCurve::recompute()
{
    if (!band_ || !dirty_)
        return;
    // The section multiplies the responses of its curves, so its product is out of date as soon as
    // this one changes.
    if (auto* section = dynamic_cast<ControlEQSection*>(getParentControl()))
        section->invalidateResponse();
    dirty_ = false;
    const Rect local = getLocalRect();
    const int32_t w = std::max(local.width(), 0);
    const int32_t h = local.height();
    // draw uses the same centre row to open and close the shape, so the two formulas must stay
    // alike.
    const int32_t mid = (h - 1) / 2;
    std::vector<float> magnitudes(size_t(w), 1.0f);
    if (w > 0)
        band_->getResponse(magnitudes.data(), w, lowest_, highest_);
    {
        // The band has already filled a local vector, so the lock is held only for the swap and
        // the outline. A longer hold would make draw skip more frames.
        CriticalSection::Guard guard(pointsLock_);
        magnitudes_.swap(magnitudes);
        points_.clear();
        changedArea_ = Rect();
        bool any = false;
        for (int32_t i = 0; i < w; ++i)
        {
            // A factor of 1 lands on the centre row. With mid = 50 and a scale of 0.5, a factor of
            // 2 gives y = 25 and a factor of 0.5 gives y = 75. Columns on the centre row are left
            // out, so points_ may have gaps in x but stays in ascending order, which the bisection
            // in draw needs.
            const int32_t y = nearest((1.0 - double(fastLog2(magnitudes_[size_t(i)])) * scale_) * mid);
            if (y == mid)
                continue;
            // std::clamp needs an upper bound that is not below the lower one, hence the inner max
            // for a height of 0.
            const Point point(i, std::clamp(y, 1, std::max(h, 1)));
            points_.push_back(point);
            // Columns one pixel off the centre row belong to the outline but do not widen the
            // changed area.
            if (std::abs(y - mid) > 1)
            {
                changedArea_ = any ? changedArea_.unionWith(Rect(point, Point(point.x + 1, point.y + 1)))
                                   : Rect(point, Point(point.x + 1, point.y + 1));
                any = true;
            }
        }
        // The shape is filled down or up to the centre row, so the area is stretched to include
        // that row.
        if (any)
        {
            changedArea_.top = std::min(changedArea_.top, mid);
            changedArea_.bottom = std::max(changedArea_.bottom, mid + 1);
        }
    }
    if (Control* parent = getParentControl())
        parent->setNeedsRedraw(true);
}

// Returns a copy, as a recomputation on another thread may swap the vector at any moment. Unlike
// draw, this waits for the lock.
std::vector<float> ControlEQCurve::getMagnitudes() const
{
    CriticalSection::Guard guard(pointsLock_);
    return magnitudes_;
}

std::vector<Point> ControlEQCurve::getPoints() const
{
    CriticalSection::Guard guard(pointsLock_);
    return points_;
}

Rect ControlEQCurve::getChangedArea() const
{
    CriticalSection::Guard guard(pointsLock_);
    return changedArea_;
}

bool ControlEQCurve::isInside(const Point& point)
{
    if (!band_)
        return false;
    const Point handle = getHandlePosition();
    const double dx = point.x - handle.x;
    const double dy = point.y - handle.y;
    return std::sqrt(dx * dx + dy * dy) < handleReach;
}

bool ControlEQCurve::isEditableOnEveryAncestor() const
{
    return getEffectiveFlags(flagEditable, 0, flagsOnEveryAncestor) != 0;
}

// Null without settings, without a name in the slot, or when the entry found is not a Parameter;
// callers skip that slot.
Parameter* ControlEQCurve::slotParameter(int32_t slot)
{
    ParameterLookup* tree = getSettings();
    const std::string name = getParameterNameAt(slot);
    if (!tree || name.empty())
        return nullptr;
    return dynamic_cast<Parameter*>(tree->findParameter(name, getParameterIndex()));
}

// Window messages are dropped while the curve or an ancestor is disabled, but band notices are
// still followed, so the outline stays current. Every effect notice counts as handled, also one
// from another source.
bool ControlEQCurve::receive(Message& message)
{
    if (auto* window = message.as<WindowMessage>())
    {
        if (getEffectiveFlags(flagEnabled, 0, flagsOnEveryAncestor) == 0)
            return false;
        return handleWindow(*window);
    }
    if (const auto* notice = message.as<PluginMessage>(); notice && notice->getId() == PluginMessage::idEffectUpdated)
    {
        if (band_ && notice->getSource() == band_)
        {
            dirty_ = true;
            recompute();
        }
        return true;
    }
    return ControlValue::receive(message);
}

bool ControlEQCurve::handleWindow(WindowMessage& message)
{
    switch (message.getId())
    {
    case WindowMessage::idLeftDown:
    case WindowMessage::idRightDown:
    {
        // The gain range is frozen for the whole drag, so a setGainRange call from a listener
        // halfway through does not shift the mapping under the pointer.
        gainRangeAtPress_ = {gainLow_, gainHigh_};
        rightButton_ = message.getId() == WindowMessage::idRightDown;
        Parameter* third = slotParameter(slotThird);
        thirdAtPress_ = third ? third->getNormalized() : 0.0f;
        // A press with Control held puts all three parameters back to their defaults before the
        // value control sees the press.
        if (System::isKeyDown(keyControl))
            for (int32_t slot : {slotFrequency, slotGain, slotThird})
                if (Parameter* parameter = slotParameter(slot))
                    parameter->resetToDefault(ParameterMessage::originEditor);
        return ControlValue::receive(message);
    }
    case idDragStep:
    {
        const Point pointer = message.getPoint();
        const Point d = pointer - getDragStart();
        // A plain left drag sets frequency and gain from the pointer's position; with Alt or the
        // right button it moves the third parameter instead. gainAt's -1 to 1 is mapped to the
        // normalized 0 to 1, so 0.25 becomes 0.625.
        if (!System::isKeyDown(keyAlt) && !rightButton_)
        {
            if (Parameter* frequency = slotParameter(slotFrequency))
                frequency->setFloatValue(frequencyAt(pointer.x), ParameterMessage::originEditor);
            // Without a gain axis the gain stays where it is.
            if (Parameter* gain = slotParameter(slotGain); gain && band_ && band_->getGainSpan() > 0.0f &&
                                                          gainRangeAtPress_.second > 1.0f)
                gain->setNormalized((gainAt(pointer.y, gainRangeAtPress_) + 1.0f) * 0.5f,
                                    ParameterMessage::originEditor);
        }
        else if (Parameter* third = slotParameter(slotThird))
        {
            // Counted from the value at the press, not from the last step, so returning to the
            // start height restores it. Moving 100 pixels down adds 0.5.
            third->setNormalized(thirdAtPress_ + float(d.y) * 0.005f, ParameterMessage::originEditor);
        }
        ControlMessage dragged(this, idDragged, pointer, MessageValue());
        transmit(dragged);
        return ControlValue::receive(message);
    }
    case WindowMessage::idMouseWheel:
        // A wheel value of 120 adds 0.03.
        if (Parameter* third = slotParameter(slotThird))
            third->setNormalized(third->getNormalized() + float(message.getValue().asInt64()) * 0.00025f,
                                 ParameterMessage::originEditor);
        setNeedsRedraw(true);
        return ControlValue::receive(message);
    case idMouseEntered:
    case idMouseOver:
    {
        if (!band_)
            return false;
        const Point handle = getHandlePosition();
        const double dx = message.getPoint().x - handle.x;
        const double dy = message.getPoint().y - handle.y;
        // A distance of exactly 5, such as 3 across and 4 down, counts as hovering, while isInside
        // leaves it out. A redraw is asked for only when the state flips.
        const bool over = std::sqrt(dx * dx + dy * dy) <= handleReach;
        if (over != hover_)
        {
            hover_ = over;
            setNeedsRedraw(true);
        }
        return hover_;
    }
    case idMouseLeft:
        hover_ = false;
        setNeedsRedraw(true);
        return ControlValue::receive(message);
    default:
        return ControlValue::receive(message);
    }
}

// Types 1, 3, 4 and 5 show a falloff; the others show Q and gain. Types other than 1 and 3 are
// headed by the parameter index, such as "(2)".
std::string ControlEQCurve::getValueText()
{
    if (!band_)
        return std::string();
    const int32_t type = band_->getType();
    std::string text = type == 1 ? "(LP)" : (type == 3 ? "(HP)" : "(" + std::to_string(getParameterIndex()) + ")");
    text += "   Frequency = " + formatFixed(band_->getFrequency(), 0) + " Hz   ";
    if (type == 1 || (type >= 3 && type <= 5))
        return text + "Falloff = " + formatFixed(band_->getFalloff(), 0) + " dB/oct";
    return text + "Q = " + formatFixed(band_->getQ(), 2) + "   Gain = " + formatFixed(getBandGain(), 2) + " dB";
}

void ControlEQCurve::draw(Canvas& canvas, const Rect& r)
{
    // The band is tested first: without one the lock is not taken, so this return cannot leave it
    // held.
    if (!band_ || !pointsLock_.tryEnter())
        return;
    const Rect local = getLocalRect();
    const int32_t mid = (local.height() - 1) / 2;
    std::vector<Point> outline;
    {
        // The points within the dirty area's width, found by bisection.
        const auto first = std::lower_bound(points_.begin(), points_.end(), r.left,
                                            [](const Point& p, int32_t x) { return p.x < x; });
        // A point exactly at r.right is still included. The range is copied so that the lock can
        // be released before the slower drawing.
        const auto last = std::upper_bound(first, points_.end(), r.right,
                                           [](int32_t x, const Point& p) { return x < p.x; });
        outline.assign(first, last);
    }
    pointsLock_.leave();
    if (outline.empty())
        return;
    // The shape is finished on a canvas of its own and then blended in one step, so the alpha
    // applies to it as a whole. The path starts and ends on the centre row, which closes the fill.
    Canvas curve(canvas, local);
    curve.setPenColor(color_);
    curve.setBrushColor(color_);
    curve.beginPath(0);
    curve.moveTo(Point(outline.front().x, mid));
    for (const Point& point : outline)
        curve.lineTo(point);
    curve.lineTo(Point(outline.back().x, mid));
    curve.endPath();
    canvas.pushAlpha(isEditableOnEveryAncestor() ? 0.35f : 0.2f);
    canvas.drawCanvas(curve, local, local);
    canvas.popAlpha();
}

void ControlEQCurve::drawOverlay(Canvas& canvas, const Rect&)
{
    if (!band_ || !isEditableOnEveryAncestor())
        return;
    const Point at = getHandlePosition();
    if (handle_)
    {
        // The second frame is the hover picture; an image with a single frame looks the same
        // either way.
        const Rect frame = handle_->getFrame(hover_ && handle_->getFrameCount() > 1 ? 1 : 0);
        const Rect target = Rect(frame).moveTo(Point(at.x - frame.width() / 2, at.y - frame.height() / 2));
        canvas.drawBitmap(*handle_, frame, target);
        return;
    }
    // Without an image the handle is a square reaching 2 pixels each way from its centre, or 5
    // while hovered.
    const int32_t reach = hover_ ? handleReach : 2;
    canvas.setBrushColor(color_);
    canvas.fillRect(Rect(Point(at.x - reach, at.y - reach), Point(at.x + reach, at.y + reach)));
}

} // namespace zevo

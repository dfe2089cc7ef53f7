/*
 * Maps a slider's position to pixels and a press back to a position. read settles size,
 * orientation, image and drag speed, in that order, since each step leans on earlier ones. receive
 * may move the position at a press and then hands the press to the base. draw paints a plain bar,
 * a fill between two frames or a moving handle, with SliderGeometry working out the rectangles.
 */
#include "controls/ControlValueSlider.h"

#include "controls/SkinImage.h"
#include "documents/Dictionary.h"
#include "editor/Bitmap.h"
#include "editor/Canvas.h"
#include "editor/Font.h"
#include "foundation/Message.h"
#include "foundation/System.h"

#include <cmath>

namespace zevo
{

namespace
{

constexpr int32_t keyAlt = 18;
// A press this far above or below the handle still grabs it.
constexpr int32_t grabMargin = 8;

} // namespace

ControlValueSlider::ControlValueSlider(Editor* editor) : ControlValue(editor, Rect())
{
}

ControlValueSlider::~ControlValueSlider() = default;

bool ControlValueSlider::isHorizontal() const
{
    return getEffectiveFlags(flagHorizontal, 0, flagsOwn) != 0;
}

Rect ControlValueSlider::getTrack() const
{
    // Placing the handle, jumping to a press and scaling the drag speed all take the track from
    // here, so they agree on where it lies.
    if (const std::shared_ptr<Bitmap> background = getBackgroundImage())
        return background->getThirdRect();
    return getLocalRect();
}

Rect ControlValueSlider::getHandleRect() const
{
    if (!handle_)
        return Rect();
    return SliderGeometry::handleRect(getTrack(), handle_->getThirdRect(), isHorizontal(), getPosition());
}

bool ControlValueSlider::read(const Dictionary& entry)
{
    Rect bounds = getBounds();
    bounds.setSize(100, 12);
    setBounds(bounds);
    ControlValue::read(entry);

    if (readSkinImage(entry, "handle", handle_) && handle_ && getLocalRect().isEmpty())
    {
        bounds = getBounds();
        bounds.setSize(handle_->getFrameRect().width(), handle_->getFrameRect().height());
        setBounds(bounds);
    }
    const Rect local = getLocalRect();
    // The shape decides unless the key does: 100 by 12 is horizontal, while a square counts as
    // vertical. This has to wait until the size above is final.
    bool horizontal = local.width() > local.height();
    entry.get("horizontal", horizontal);
    setFlags(flagHorizontal, 0, horizontal);

    std::string word;
    if (entry.get("direction", word))
    {
        if (word == "bottomfill")
            direction_ = SliderGeometry::bottomFill;
        else if (word == "topfill")
            direction_ = SliderGeometry::topFill;
        else if (word == "centerfill")
            direction_ = SliderGeometry::centerFill;
        else if (word == "centergrow")
            direction_ = SliderGeometry::centerGrow;
    }
    entry.get("minfill", minimumFill_);
    // A drag of the track's length covers the whole range at drag speed 1.
    setDragSpeed(getDragSpeed() / SliderGeometry::dragScale(getTrack(), horizontal));
    entry.get("grabanywhere", grabAnywhere_);
    // The type picks both the formula for a press and the way of drawing, so the two match.
    if (entry.get("type", word))
    {
        if (word == "fill")
            type_ = fill;
        else if (word == "move")
            type_ = move;
    }
    return true;
}

Control* ControlValueSlider::findTargetAt(const Point& point)
{
    const bool visible = (getFlags() & flagVisible) != 0;
    // Children are offered the point first while Alt is held or, with the reverse setting, while
    // it is not. Otherwise the slider takes it ahead of them, even where a child lies on top.
    if (visible && System::isKeyDown(keyAlt) != getAlternateReverse())
    {
        // The point is shifted into the child's own coordinates, and the first child that finds a
        // target wins.
        for (Control* child : getChildren())
            if (Control* target = child->findTargetAt(point - child->getBounds().topLeft()))
                return target;
    }
    if (visible && getLocalRect().contains(point))
        return this;
    return ControlValue::findTargetAt(point);
}

bool ControlValueSlider::receive(Message& message)
{
    auto* window = message.as<WindowMessage>();
    // With the Control key held, or without a handle image, the press skips the jump and goes
    // straight to the base.
    if (window && window->getId() == WindowMessage::idLeftDown && !System::isKeyDown(keyControl) && handle_)
    {
        Rect grab = getHandleRect();
        if (const std::shared_ptr<Bitmap> background = getBackgroundImage())
            grab.offset(background->getThirdRect().topLeft());
        // A handle from 40 to 60 is grabbed from 32 to 68; its left and right edges get no margin.
        grab.top -= grabMargin;
        grab.bottom += grabMargin;
        const Point& point = window->getPoint();
        if (!grabAnywhere_ && !grab.contains(point))
        {
            const bool horizontal = isHorizontal();
            const std::optional<float> jump =
                type_ == fill ? SliderGeometry::fillPosition(point, handle_->getFrameRect(), horizontal)
                              : SliderGeometry::movePosition(point, getTrack(), handle_->getThirdRect(), horizontal);
            // No result, or one that is infinite or NaN, leaves the position alone.
            if (jump && std::isfinite(*jump))
            {
                // The jump comes before the base sees the press, so a drag begun by that press
                // starts from the new position.
                setPosition(*jump);
                setNeedsRedraw(true);
            }
        }
        return ControlValue::receive(message);
    }
    if (window && window->getId() == idMouseEntered)
    {
        const Rect handle = getHandleRect();
        const int32_t x = window->getPoint().x;
        if (handle.left <= x && x <= handle.right)
            return true;
    }
    return ControlValue::receive(message);
}

void ControlValueSlider::drawPlain(Canvas& canvas)
{
    const Rect local = getLocalRect();
    canvas.setPenColor(Color::black);
    canvas.frameRect(local);
    Rect bar = local;
    bar.inset(1);
    canvas.setBrushColor(Color::white);
    canvas.fillRect(bar);
    // The orange part covers the left of the white one: an inner width of 98 at position 0.5 gives
    // 49 pixels.
    bar.right = bar.left + int32_t(float(bar.width()) * getPosition());
    canvas.setBrushColor(Color::orange);
    canvas.fillRect(bar);
    canvas.setFont(Font("Verdana", 10.0f, 0, 1, 9, 0.0f));
    canvas.setTextColor(Color::black);
    Rect text = local;
    text.inset(2, 0);
    canvas.drawText(getLabel(), text, Font::alignMiddle);
}

void ControlValueSlider::drawFill(Canvas& canvas, float position)
{
    const Rect empty = handle_->getFrame(0);
    const Rect full = handle_->getFrame(1);
    const SliderGeometry::FillRegions regions = SliderGeometry::fillRegions(
        empty.width(), empty.height(), isHorizontal(), direction_, position, minimumFill_);
    // The regions are measured from a frame's corner, so they serve as destinations as they are
    // and are shifted by the frame's corner to find the source. If the full frame starts at y =
    // 12, a region at y = 0 is read from 12 and drawn at 0.
    if (!regions.empty.isEmpty())
        canvas.drawBitmap(*handle_, regions.empty + empty.topLeft(), regions.empty);
    if (!regions.full.isEmpty() && !full.isEmpty())
        canvas.drawBitmap(*handle_, regions.full + full.topLeft(), regions.full);
}

void ControlValueSlider::draw(Canvas& canvas, const Rect&)
{
    if (!handle_)
    {
        drawPlain(canvas);
        return;
    }
    const float position = getPosition();
    if (type_ == fill)
    {
        drawFill(canvas, position);
        return;
    }
    const int32_t count = handle_->getFrameCount();
    // Rounding to the nearest frame: of 5 frames, position 0.6 gives 2.4 and so frame 2.
    const int32_t frame = count > 0 ? int32_t(std::lrint(float(count - 1) * position)) : 0;
    Rect handle = getHandleRect();
    const Rect frameRect = handle_->getFrameRect();
    // The place comes from the handle's rectangle, the size from the frame.
    handle.setSize(frameRect.width(), frameRect.height());
    canvas.drawBitmap(*handle_, handle_->getFrame(uint32_t(frame)), handle);
}

} // namespace zevo

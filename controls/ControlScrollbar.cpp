/*
 * Turns presses, drags and wheel turns into vertical moves of a target control, and draws the
 * frame and thumb that show the position. All movement goes through scrollBy, where range_ limits
 * the step and keeps the offset, and thumb_ is refreshed from it for the next hit test. The offset
 * is zero at the top and negative further down. The last two functions belong to Control and
 * create its scrollbars or read their position.
 */
#include "controls/ControlScrollbar.h"

#include "editor/Canvas.h"
#include "editor/Color.h"
#include "foundation/Message.h"

namespace zevo
{

namespace
{

const Color scrollGrey(190, 190, 190, 255);

// The right and bottom edges count as inside, so a press exactly on thumb_.bottom grabs the thumb
// instead of paging.
bool onOrInside(const Rect& r, const Point& p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

} // namespace

ControlScrollbar::ControlScrollbar(Control* target, Editor* editor, const Rect& bounds)
    : ControlValue(editor, bounds), target_(target), range_(bounds.height())
{
    thumb_ = getThumbRect();
}

ControlScrollbar::~ControlScrollbar() = default;

bool ControlScrollbar::canScroll() const
{
    return range_.canScroll(viewHeight());
}

void ControlScrollbar::scrollBy(int32_t dy)
{
    // The range may shorten the step at a limit; only the distance it returns may be applied
    // below, or the controls would drift away from the stored offset.
    const int32_t moved = range_.scrollBy(dy, viewHeight());
    // Presses test the thumb where the next repaint puts it.
    thumb_ = getThumbRect();
    if (!target_)
        return;
    // For moved = 20 the target rises by 20 and the bar sinks by 20 inside it, which cancels out
    // on screen.
    target_->setBounds(target_->getBounds() - Point(0, moved));
    moveBy(Point(0, moved));
}

void ControlScrollbar::scrollTo(int32_t position)
{
    // At offset -30 a wanted position of 50 gives a step of 20, which leaves the offset at -50.
    scrollBy(range_.getOffset() + position);
}

void ControlScrollbar::setContentSize(int32_t size)
{
    range_.setContentSize(size);
    thumb_ = getThumbRect();
    // With a view of 100, content shrinking from 300 to 250 at offset -200 needs a step of -50,
    // ending at -150.
    if (const int32_t correction = range_.correctionAfterResize(viewHeight()))
        scrollBy(correction);
    setNeedsRedraw(true);
}

void ControlScrollbar::setAutoHide(bool on)
{
    autoHide_ = on;
    setNeedsRedraw(true);
}

Rect ControlScrollbar::getThumbRect() const
{
    const Rect local = getLocalRect();
    return range_.thumbRect(local.width(), local.height());
}

void ControlScrollbar::init()
{
    ControlValue::init();
    // The offset is itself the step back to zero: at -30 the content moves down by 30.
    scrollBy(range_.getOffset());
}

bool ControlScrollbar::receive(Message& message)
{
    const auto* window = message.as<WindowMessage>();
    if (!window)
        return ControlValue::receive(message);
    if (!canScroll())
        return false;
    const Point& point = window->getPoint();
    switch (window->getId())
    {
    case WindowMessage::idLeftDown:
        // Presses beside the thumb but level with it match none of the three tests and do nothing.
        if (onOrInside(thumb_, point))
        {
            dragPoint_ = point;
            return true;
        }
        // Above or below the thumb: a page step, not captured.
        if (point.y < thumb_.top)
            scrollBy(-ScrollRange::pageStep(viewHeight()));
        else if (point.y > thumb_.bottom)
            scrollBy(ScrollRange::pageStep(viewHeight()));
        return false;
    case WindowMessage::idLeftDoubleClick:
        scrollBy(range_.doubleClickStep(point.y, thumb_, viewHeight()));
        return true;
    case WindowMessage::idLeftUp:
        return true;
    case idDragStep:
        // Measures from the previous drag step, not from the press, so dragPoint_ has to follow
        // each time; otherwise the same distance would be applied again.
        scrollBy(range_.toContent(point.y - dragPoint_.y, viewHeight()));
        dragPoint_ = point;
        return true;
    case WindowMessage::idMouseWheel:
        scrollBy(ScrollRange::wheelStep(window->getValue().asInt64()));
        return true;
    default:
        return ControlValue::receive(message);
    }
}

void ControlScrollbar::draw(Canvas& canvas, const Rect&)
{
    // With auto-hide off, a bar that has nothing to scroll still shows its empty frame.
    if (!canScroll() && autoHide_)
        return;
    canvas.setPenColor(scrollGrey);
    canvas.frameRect(getLocalRect());
    if (!canScroll())
        return;
    thumb_ = getThumbRect();
    canvas.setBrushColor(scrollGrey);
    // Only this copy is inset; thumb_ keeps its full size, so the area that can be grabbed is 2
    // pixels larger on each side than the one painted.
    Rect thumb = thumb_;
    thumb.inset(2);
    canvas.fillRect(thumb);
}

void Control::createScrollbar(int32_t orientation)
{
    if (orientation != 0 && orientation != 1)
        return;
    // A reference to the member pointer, so the assignment below stores the new bar in the right
    // slot and a second call creates no other.
    ControlScrollbar*& scrollbar = orientation == 0 ? horizontalScrollbar_ : verticalScrollbar_;
    if (!scrollbar)
    {
        Rect strip = getLocalRect();
        if (orientation == 0)
        {
            strip.top = strip.bottom - 11;
            strip.bottom -= 1;
        }
        else
        {
            // The left edge is derived before the right one moves: a width of 200 gives a strip
            // from 189 to 199, 10 pixels wide and 1 short of the edge.
            strip.left = strip.right - 11;
            strip.right -= 1;
        }
        scrollbar = new ControlScrollbar(this, editor_, strip);
        scrollbar->setClipMode(clipNone);
        addChild(scrollbar);
    }
    invalidate(true);
}

float Control::getScrollPosition(int32_t orientation) const
{
    const ControlScrollbar* scrollbar = getScrollbar(orientation);
    return scrollbar ? scrollbar->getPosition() : 0.0f;
}

} // namespace zevo

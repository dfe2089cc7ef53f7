/*
 * Does a scrollbar's pixel arithmetic around one offset, which scrollBy() alone moves and clamps.
 * The step functions and correctionAfterResize() just compute amounts to pass to it. Products are
 * formed in 64 bits so they do not overflow before the division.
 */
#include "controls/ScrollRange.h"

#include <cmath>

namespace zevo
{

int32_t ScrollRange::scrollBy(int32_t dy, int32_t viewHeight)
{
    int64_t moved = dy;
    int64_t offset = int64_t(offset_) - dy;
    if (offset > 0)
    {
        // Offset -10 and dy -30 would reach 20: moved becomes -10 and the offset stops at 0.
        moved += offset;
        offset = 0;
    }
    if (content_ > viewHeight && int64_t(content_) + offset < viewHeight)
    {
        // Content 500, view 200, offset -280 and dy 50 reach -330, past the limit of -300, so
        // moved becomes 20.
        moved += int64_t(content_) - viewHeight + offset;
        offset = int64_t(viewHeight) - content_;
    }
    offset_ = int32_t(offset);
    return int32_t(moved);
}

int32_t ScrollRange::correctionAfterResize(int32_t viewHeight) const
{
    if (int64_t(offset_) + content_ >= viewHeight)
        return 0;
    if (content_ <= viewHeight)
        return offset_; // back to the top
    // Still taller than the view: the bottom edge goes back to the view's.
    return int32_t(int64_t(offset_) + content_ - viewHeight);
}

Rect ScrollRange::thumbRect(int32_t viewWidth, int32_t viewHeight) const
{
    if (content_ == 0)
        return Rect();
    // View 200 over content 800 at offset -400 gives height 50 and top 100.
    const int64_t height = int64_t(viewHeight) * viewHeight / content_;
    const int64_t top = -(int64_t(offset_) * viewHeight / content_);
    return Rect(0, int32_t(top), viewWidth, int32_t(height));
}

int32_t ScrollRange::toContent(int32_t thumbPixels, int32_t viewHeight) const
{
    if (viewHeight <= 0)
        return 0;
    return int32_t(int64_t(content_) * thumbPixels / viewHeight);
}

int32_t ScrollRange::pageStep(int32_t viewHeight)
{
    return int32_t(std::lrint(float(viewHeight) * 0.9f));
}

int32_t ScrollRange::wheelStep(int64_t delta)
{
    return int32_t(std::lrint(float(delta) * (-1.0f / 6.0f)));
}

int32_t ScrollRange::doubleClickStep(int32_t y, const Rect& thumb, int32_t viewHeight) const
{
    const int32_t thumbHeight = thumb.height();
    // For y 200 and a thumb from 100 to 150, d is 75, then 25 after the thumb's height comes off.
    int32_t d = y - thumbHeight / 2 - thumb.top;
    if (y < thumb.top)
        d += thumbHeight;
    else if (y > thumb.bottom)
        d -= thumbHeight;
    return toContent(d, viewHeight);
}

} // namespace zevo

#pragma once

#include "foundation/Rect.h"

#include <cstdint>

namespace zevo
{

// The vertical arithmetic of a scrollbar: content of a height seen through a view of another height,
// and the content's offset, 0 at the top and negative once scrolled down. Amounts are pixels.
class ScrollRange
{
public:
    explicit ScrollRange(int32_t contentSize) : content_(contentSize) {}

    int32_t getOffset() const { return offset_; }
    int32_t getContentSize() const { return content_; }
    void setContentSize(int32_t size) { content_ = size; }

    // A view without height has nothing to scroll either: the conversions below divide by it.
    bool canScroll(int32_t viewHeight) const { return viewHeight > 0 && content_ > viewHeight; }

    // Moves the content up by dy pixels (negative: down), keeping the offset at most 0 and, while the
    // content is taller than the view, at least viewHeight - contentSize. Returns the amount the
    // content really moved, which the target's bounds follow.
    int32_t scrollBy(int32_t dy, int32_t viewHeight);
    // The offset that brings the content's bottom edge back to the view's after the content shrank
    // (or to the top when it now fits), as the dy that scrollBy takes.
    int32_t correctionAfterResize(int32_t viewHeight) const;

    // The thumb in the scrollbar's local coordinates; empty without content.
    Rect thumbRect(int32_t viewWidth, int32_t viewHeight) const;

    // Thumb pixels to content pixels by the ratio contentSize / viewHeight, truncated toward zero.
    int32_t toContent(int32_t thumbPixels, int32_t viewHeight) const;
    // Nine tenths of the view, to the nearest pixel (halves to even).
    static int32_t pageStep(int32_t viewHeight);
    // A wheel delta (120 a notch, positive away from the user) as the scrollBy amount: a notch is 20
    // pixels, up for a positive delta.
    static int32_t wheelStep(int64_t delta);
    // A double click at y: the dy that brings the thumb's centre to y, or, above or below the thumb,
    // toward y but one thumb height short.
    int32_t doubleClickStep(int32_t y, const Rect& thumb, int32_t viewHeight) const;

private:
    int32_t offset_ = 0;
    int32_t content_;
};

} // namespace zevo

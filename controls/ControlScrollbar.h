#pragma once

#include "controls/ControlValue.h"
#include "controls/ScrollRange.h"

#include <cstdint>

namespace zevo
{

// The vertical scroll bar of a control taller than the area its parent shows of it. A child of the
// control it scrolls (its target): scrolling moves the target up or down inside its parent and the
// scrollbar the other way inside the target, so that the scrollbar stays put on screen. Its own
// height is the view's; the content size is the target's height. Binds no parameter.
class ControlScrollbar : public ControlValue
{
public:
    ControlScrollbar(Control* target, Editor* editor, const Rect& bounds);
    ControlScrollbar(const ControlScrollbar& other) = default;
    ~ControlScrollbar() override;
    ControlScrollbar* clone() const override { return new ControlScrollbar(*this); }

    // Moves the content up by dy pixels (negative: down), never past its top or, while it is taller
    // than the view, its bottom.
    void scrollBy(int32_t dy);
    // To that scroll position (minus the offset), within the same limits.
    void scrollTo(int32_t position);
    void scrollTo(const Point& position) { scrollTo(position.y); }
    // A content that shrank keeps its bottom edge on the view's, or goes back to the top when it fits.
    void setContentSize(int32_t size);
    void setAutoHide(bool on);
    Rect getThumbRect() const;

    // Back to the top.
    void init() override;
    bool receive(Message& message) override;
    void draw(Canvas& canvas, const Rect& area) override;

    Control* getTarget() const { return target_; }
    int32_t getOffset() const { return range_.getOffset(); }
    int32_t getContentSize() const { return range_.getContentSize(); }
    bool isAutoHide() const { return autoHide_; }
    // Whether there is anything to scroll: content taller than a view that has a height.
    bool canScroll() const;

private:
    int32_t viewHeight() const { return getLocalRect().height(); }

    Control* target_;
    ScrollRange range_;
    bool autoHide_ = true;
    Rect thumb_;
    Point dragPoint_;
};

} // namespace zevo

#pragma once

#include "controls/Control.h"
#include "editor/Color.h"
#include "editor/Font.h"
#include "foundation/CriticalSection.h"
#include "foundation/Point.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace zevo
{

class Timer;

// One line of text in a font and colour of its own (not the skin's "textsize"): the bound parameter's
// display text, or what setText gives. A line wider than the control scrolls sideways when
// "autoscroll" is on, 2 pixels every 100 ms, and wraps around with a gap of 50 pixels.
//
// Threads: the scroll tick runs on the timer thread and only moves the offset (an atomic) and marks
// the control dirty; the text and its measured size are shared under the control's lock with setText,
// which other controls also call from their timers, and with draw on the GUI thread.
class ControlText : public Control
{
public:
    static constexpr uint32_t scrollTag = fourCC("CTst");
    static constexpr int32_t scrollPeriodMs = 100;

    ControlText(Editor* editor, const std::string& text, const Rect& bounds);
    // A copy scrolls with a timer of its own, running when the source's runs.
    ControlText(const ControlText& other);
    ~ControlText() override;
    ControlText* clone() const override { return new ControlText(*this); }

    // Stores and measures the text, back at the start of the line; scrolls only while the text is at
    // least as wide as the control and autoscroll is on.
    virtual void setText(const std::string& text);
    std::string getText() const;
    void setMargins(int32_t dx, int32_t dy);
    // "textcolor" (#rrggbb; anything else keeps the colour) and "autoscroll", then the control keys.
    bool read(const Dictionary& entry) override;
    // The scroll tick; a change of the bound parameter shows its display text.
    bool receive(Message& message) override;
    void draw(Canvas& canvas, const Rect& area) override;

    int32_t getScrollOffset() const { return scrollOffset_.load(); }
    bool isScrolling() const;
    int32_t getTextWidth() const;
    const Font& getTextFont() const { return textFont_; }
    const Color& getOwnTextColor() const { return ownTextColor_; }

private:
    void makeScrollTimer(bool running);
    void scrollStep();

    std::string text_ ZEVO_GUARDED_BY(lock_);
    Rect textSize_ ZEVO_GUARDED_BY(lock_);
    Font textFont_{"Arial", 12.0f, 0, 1, 9, 0.0f};
    Color ownTextColor_ = Color::black;
    int32_t marginX_ = 0;
    int32_t marginY_ = 0;
    mutable CriticalSection lock_;
    bool autoscroll_ = false;
    std::unique_ptr<Timer> scrollTimer_;
    std::atomic<int32_t> scrollOffset_{0};
    std::atomic<int32_t> wrapLength_{0}; // text width + gap, read by the tick
    int32_t gap_ = 50;
    int32_t step_ = 2;
};

} // namespace zevo

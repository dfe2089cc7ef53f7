/*
 * Measures a line of text, paints it and lets it run sideways on a timer. Construction, skin
 * entries and parameter changes all end in setText, which measures, rewinds and decides whether
 * the timer runs. Each tick then comes through receive to scrollStep, which moves the offset that
 * draw applies at the next repaint.
 */
#include "controls/ControlText.h"

#include "documents/Dictionary.h"
#include "documents/Parameter.h"
#include "editor/Canvas.h"
#include "foundation/Message.h"
#include "foundation/Timer.h"

namespace zevo
{

ControlText::ControlText(Editor* editor, const std::string& text, const Rect& bounds) : Control(editor, bounds)
{
    setEditable(false);
    // Must come before setText, which starts or stops the timer without testing for null.
    makeScrollTimer(false);
    // Measured now, so that a wide text given here scrolls like one given later.
    setText(text);
}

ControlText::ControlText(const ControlText& other)
    : Control(other), textFont_(other.textFont_), ownTextColor_(other.ownTextColor_), marginX_(other.marginX_),
      marginY_(other.marginY_), autoscroll_(other.autoscroll_), gap_(other.gap_), step_(other.step_)
{
    {
        // Text and size are copied under the source's lock so that they belong to the same setText
        // call; the copy's own lock is a fresh one.
        CriticalSection::Guard guard(other.lock_);
        text_ = other.text_;
        textSize_ = other.textSize_;
    }
    scrollOffset_.store(other.scrollOffset_.load());
    wrapLength_.store(other.wrapLength_.load());
    // Comes last because a running timer may tick as soon as it is tuned in, and the tick needs
    // the wrap length set above.
    makeScrollTimer(other.isScrolling());
}

ControlText::~ControlText()
{
    // The tick runs on the timer thread: no delivery may reach a half-destroyed control.
    cutConnections();
    scrollTimer_.reset();
}

void ControlText::makeScrollTimer(bool running)
{
    scrollTimer_ = std::make_unique<Timer>(getParent(), TimerMessage(this, TimerMessage::idTick, scrollTag),
                                           scrollPeriodMs, false, running);
    tuneIn(scrollTimer_.get());
}

void ControlText::setText(const std::string& text)
{
    // Decided under the lock but acted on after its release, so the lock is not held across calls
    // into the timer.
    bool scroll = false;
    {
        CriticalSection::Guard guard(lock_);
        text_ = text;
        // A one-pixel canvas is enough, as it only lends its font measuring and nothing is painted
        // on it.
        Canvas measure(Rect(0, 0, 1, 1));
        measure.setFont(textFont_);
        textSize_ = measure.measureText(text);
        scrollOffset_.store(0);
        wrapLength_.store(textSize_.width() + gap_);
        scroll = autoscroll_ && textSize_.width() >= getLocalRect().width();
    }
    if (scroll)
    {
        if (!scrollTimer_->isRunning())
            scrollTimer_->start();
    }
    else
        scrollTimer_->stop(false);
    setNeedsRedraw(true);
}

std::string ControlText::getText() const
{
    CriticalSection::Guard guard(lock_);
    return text_;
}

int32_t ControlText::getTextWidth() const
{
    CriticalSection::Guard guard(lock_);
    return textSize_.width();
}

bool ControlText::isScrolling() const
{
    return scrollTimer_ && scrollTimer_->isRunning();
}

void ControlText::setMargins(int32_t dx, int32_t dy)
{
    marginX_ = dx;
    marginY_ = dy;
}

bool ControlText::read(const Dictionary& entry)
{
    std::string colour;
    if (entry.get("textcolor", colour))
    {
        // Parsed into a copy, so a string that fails to parse cannot leave a half-changed colour.
        Color parsed = ownTextColor_;
        if (parsed.setFromString(colour))
            ownTextColor_ = parsed;
    }
    entry.get("autoscroll", autoscroll_);
    const bool result = Control::read(entry);
    // Measured again with the entry's size and scrolling, which the text given at construction missed.
    setText(getText());
    return result;
}

void ControlText::scrollStep()
{
    const int32_t wrap = wrapLength_.load();
    int32_t offset = scrollOffset_.load() - step_;
    // A text of 200 with the gap of 50 wraps at 250: the step from -248 reaches -250 and becomes
    // 0. The second copy in draw stands exactly there at that moment, so the jump is not seen.
    if (offset <= -wrap)
        offset += wrap;
    scrollOffset_.store(offset);
}

bool ControlText::receive(Message& message)
{
    if (const auto* tick = message.as<TimerMessage>())
    {
        // A tick with another tag falls through to the base class.
        if (tick->getId() == TimerMessage::idTick && tick->getTag() == scrollTag)
        {
            scrollStep();
            setNeedsRedraw(true);
            return true;
        }
    }
    else if (const auto* change = message.as<ParameterMessage>())
    {
        // Only the bound parameter is the text: a visibility or listened parameter is the base's.
        const Parameter* parameter = getParameter();
        if (change->getId() == ParameterMessage::idChanged && parameter && change->getName() == parameter->getName())
        {
            setText(parameter->getText());
            return true;
        }
    }
    return Control::receive(message);
}

void ControlText::draw(Canvas& canvas, const Rect&)
{
    canvas.setTextColor(ownTextColor_);
    canvas.setFont(textFont_);
    const Rect local = getLocalRect();
    Rect r = local;
    r.inset(marginX_, marginY_);
    // Only the left edge moves, so the rectangle grows wider as the text runs out to the left.
    r.left += scrollOffset_.load();
    // Held to the end, so that the text painted and the width used for its second copy match even
    // if setText is called meanwhile.
    CriticalSection::Guard guard(lock_);
    drawText(canvas, r, text_);
    const int32_t wrap = textSize_.width() + gap_;
    // The second copy is painted only once its start comes into view. With no margin, a text of
    // 200, a gap of 50 and a control 120 wide, offset -140 puts it at 110, so it shows; at -120 it
    // would start at 130 and is skipped.
    if (isScrolling() && r.left + wrap < local.width())
    {
        r.offset(wrap, 0);
        drawText(canvas, r, text_);
    }
}

} // namespace zevo

/*
 * Turns hover, press, value and timer messages into a tooltip in two stages. receive decides what
 * to show; showTooltip or showValue then store the texts under lock_ and post idPlace. When the
 * editor delivers that message, placeTooltip measures, positions and reveals the control, and draw
 * paints the stored parts. The tracked control is shared between these steps: trackControl and
 * cancel exchange it under the lock but tune in and out outside it. A tick of the show timer stops
 * the hide timer, and hide stops the show timer.
 */
#include "controls/ControlHelp.h"

#include "controls/TooltipPlacement.h"
#include "documents/Parameter.h"
#include "editor/Canvas.h"
#include "editor/Color.h"
#include "editor/Editor.h"
#include "editor/Font.h"
#include "foundation/Message.h"
#include "foundation/Timer.h"

namespace zevo
{

namespace
{
constexpr int32_t marginX = 4;
constexpr int32_t marginY = 2;

// Used both for drawing and for measuring in placeTooltip, so that the measured size fits the
// drawn text; the constructor changes just the alignment.
Font tooltipFont()
{
    return Font("Arial", 12, 0, 1, Font::alignLeft | Font::alignTop, 0);
}
} // namespace

ControlHelp::ControlHelp(Editor* editor, const Rect& bounds) : ControlText(editor, "", bounds)
{
    setZOrder(1);
    Font font = tooltipFont();
    font.setAlignment(Font::alignCentre | Font::alignMiddle);
    setFont(font);
    setMargins(marginX, marginY);
    makeTimers();
    setFlags(flagClickThrough, 0);
    clearFlags(flagEditable | flagVisible);
    if (editor)
        tuneIn(editor);
}

ControlHelp::ControlHelp(const ControlHelp& other) : ControlText(other), enabled_(other.enabled_.load())
{
    // The other control may be changing its texts on another thread, so its lock is held while
    // they are read. The timers are not copied, because their messages name the control they
    // belong to.
    CriticalSection::Guard guard(other.lock_);
    valuePart_ = other.valuePart_;
    tooltipPart_ = other.tooltipPart_;
    trackedControl_ = other.trackedControl_;
    trackedParameter_ = other.trackedParameter_;
    makeTimers();
    if (Editor* editor = getOwningEditor())
        tuneIn(editor);
}

ControlHelp::~ControlHelp()
{
    // No tick, hover or value change may run into the control while it goes.
    cutConnections();
    showTimer_.reset();
    hideTimer_.reset();
}

ControlHelp* ControlHelp::clone() const
{
    return new ControlHelp(*this);
}

void ControlHelp::makeTimers()
{
    showTimer_ = std::make_unique<Timer>(getParent(), TimerMessage(this, TimerMessage::idTick, showTag), showDelayMs,
                                         true, false);
    hideTimer_ = std::make_unique<Timer>(getParent(), TimerMessage(this, TimerMessage::idTick, hideTag), hideDelayMs,
                                         true, false);
    // The ticks arrive in receive through these connections, where the tag tells the two timers
    // apart.
    tuneIn(showTimer_.get());
    tuneIn(hideTimer_.get());
}

void ControlHelp::enable()
{
    enabled_.store(true);
}

void ControlHelp::disable()
{
    // Cleared before the timer stops: a tick that still slips through finds the switch off in
    // showTooltip and shows nothing.
    enabled_.store(false);
    showTimer_->stop(false);
}

void ControlHelp::setShowDelay(int32_t milliseconds)
{
    showTimer_->setPeriod(milliseconds);
}

void ControlHelp::hide()
{
    // A tooltip still waiting for its delay must not come up after the request to hide. The
    // control itself disappears with the hide timer's tick.
    showTimer_->stop(false);
    hideTimer_->start();
}

void ControlHelp::cancel()
{
    // trackControl tunes in to the parameter if there is one and to the control otherwise, so just
    // one of the two has to be undone. Clearing both under the lock makes a second call do
    // nothing.
    Control* control = nullptr;
    Parameter* parameter = nullptr;
    {
        CriticalSection::Guard guard(lock_);
        control = trackedControl_;
        parameter = trackedParameter_;
        trackedControl_ = nullptr;
        trackedParameter_ = nullptr;
    }
    // Outside the lock: tuning out waits for the station's delivery, which may be waiting for the lock.
    if (parameter)
        tuneOut(parameter);
    else if (control)
        tuneOut(control);
}

void ControlHelp::trackControl(EditorControl* control)
{
    trackControl(dynamic_cast<Control*>(control));
}

void ControlHelp::trackControl(Control* c)
{
    if (!c)
        return;
    {
        CriticalSection::Guard guard(lock_);
        // The same control again keeps its connection. The guard ends with this block, because
        // cancel must tune out without the lock.
        if (c == trackedControl_)
            return;
    }
    // Leaves no tracked control behind, so the first answer of the new parameter finds none in
    // receive and shows nothing.
    cancel();
    // Tuned in first: the parameter's answer with its value is no change to show.
    Parameter* parameter = c->getParameter();
    if (parameter)
        tuneIn(parameter);
    else
        tuneIn(c);
    CriticalSection::Guard guard(lock_);
    trackedControl_ = c;
    trackedParameter_ = parameter;
}

Control* ControlHelp::getTrackedControl() const
{
    CriticalSection::Guard guard(lock_);
    return trackedControl_;
}

std::string ControlHelp::getValuePart() const
{
    CriticalSection::Guard guard(lock_);
    return valuePart_;
}

std::string ControlHelp::getTooltipPart() const
{
    CriticalSection::Guard guard(lock_);
    return tooltipPart_;
}

void ControlHelp::showTooltip()
{
    if (!enabled_.load())
        return;
    {
        // Held while the tracked control is read, so cancel cannot let it go meanwhile.
        CriticalSection::Guard guard(lock_);
        if (!trackedControl_)
            return;
        const std::string v = trackedControl_->getValueText();
        const std::string t = trackedControl_->getTooltipText();
        // With the value "50 %" and the tooltip "Cutoff" the text is "50 %", a line break and
        // "Cutoff". The tooltip part keeps the leading line break, which leaves the first line
        // free for the value strip.
        const std::string text = v.empty() ? t : (t.empty() ? v : v + "\r\n" + t);
        if (text.empty())
            return;
        show(text, v, v.empty() ? t : "\r\n" + t);
    }
    // Outside the lock: the ring's delivery of the request takes it.
    requestPlacement();
}

void ControlHelp::showValue()
{
    std::string v;
    {
        CriticalSection::Guard guard(lock_);
        if (trackedControl_)
            v = trackedControl_->getValueText();
    }
    // A control without a value text leaves the tip as it is.
    if (v.empty())
        return;
    {
        CriticalSection::Guard guard(lock_);
        // The empty tooltip part makes draw paint the value strip alone.
        show(v, v, "");
    }
    requestPlacement();
}

void ControlHelp::show(const std::string& text, const std::string& value, const std::string& tooltip)
{
    // The whole text is what placeTooltip measures, while draw uses the two parts; the three have
    // to change together.
    setText(text);
    valuePart_ = value;
    tooltipPart_ = tooltip;
}

void ControlHelp::requestPlacement()
{
    Editor* editor = getOwningEditor();
    if (!editor || !editor->hasWindow())
        return;
    // The ring is delivered after a repaint: the tip's own rectangle makes sure there is one.
    editor->postMessage(ControlMessage(this, idPlace), this);
    const Rect own = getAbsoluteRect();
    // A tip without area marks one pixel at the origin instead, so that a repaint still follows.
    editor->addDirtyRect(own.isEmpty() ? Rect(0, 0, 1, 1) : own);
}

Point ControlHelp::pressPoint() const
{
    // A single load, so that x and y belong to the same press even if another one is being stored.
    const uint64_t packed = pressPoint_.load();
    return Point(int32_t(uint32_t(packed)), int32_t(uint32_t(packed >> 32)));
}

void ControlHelp::placeTooltip()
{
    Control* tracked = getTrackedControl();
    const std::string text = getText();
    // The request was posted earlier, and the mouse may have left the control since; the tip then
    // goes at once.
    if (!tracked || text.empty())
    {
        setVisible(false);
        return;
    }
    const Rect r = tracked->getAbsoluteRect();
    Editor* editor = getOwningEditor();
    if (!editor || !editor->getCanvas())
        return;
    // Measured apart from the editor's canvas, which may be painting.
    Canvas measure(Rect(0, 0, 1, 1));
    measure.setFont(tooltipFont());
    Rect s = measure.measureText(text);
    // Leaves room for the margins draw takes off again: 6 across covers marginX, which is 4, and 2
    // down equals marginY.
    s.outset(6, 2);
    s.moveTo(getBounds().topLeft());
    setSize(s);
    const int32_t placement = TooltipPlacement::resolve(tracked->getTooltipPlacement(), r);
    const Rect tip = TooltipPlacement::place(s, r, placement, pressPoint(), editor->getBounds());
    // Comes before the move, so that the area the tip leaves is repainted too. It becomes visible
    // last, once it is in its new place.
    invalidate(false);
    setAbsoluteRect(tip);
    setVisible(true);
}

void ControlHelp::draw(Canvas& canvas, const Rect&)
{
    const Rect full = getLocalRect();
    Rect strip(full.left, full.top, full.width(), valueStripHeight);
    canvas.setFont(getFont());
    std::string value;
    std::string tooltip;
    {
        // Other threads may replace the parts during a repaint, so they are copied and the drawing
        // itself runs without the lock.
        CriticalSection::Guard guard(lock_);
        value = valuePart_;
        tooltip = tooltipPart_;
    }
    if (!tooltip.empty())
    {
        canvas.setBrushColor(Color(100, 100, 100, 255));
        canvas.fillRect(full);
        canvas.setTextColor(Color::white);
        Rect inner = full;
        inner.inset(marginX, marginY);
        drawText(canvas, inner, tooltip);
    }
    // Painted after the tooltip's panel, which fills the whole control and would otherwise cover
    // the strip.
    if (!value.empty())
    {
        canvas.setBrushColor(Color::white);
        canvas.fillRect(strip);
        canvas.setTextColor(Color::black);
        strip.inset(marginX, marginY);
        drawText(canvas, strip, value);
    }
    canvas.setPenColor(Color::black);
    canvas.frameRect(getLocalRect());
}

bool ControlHelp::hasOwnFlag(const Control& c, uint32_t flag)
{
    return c.getEffectiveFlags(flag, 0, flagsOwn) != 0;
}

bool ControlHelp::receive(Message& message)
{
    if (auto* control = message.as<ControlMessage>())
    {
        // The pointer is taken back as an EditorControl first; dynamic_cast then gives null for
        // one that is no Control, and the hover cases skip it.
        auto* subject = dynamic_cast<Control*>(static_cast<EditorControl*>(control->getValue().getPointer()));
        switch (control->getId())
        {
        case ControlMessage::idMouseEntered:
            if (subject)
            {
                trackControl(subject);
                showTimer_->restart();
                if (hasOwnFlag(*subject, flagShowValueOnHover))
                {
                    // A hide left over from the previous control would remove this value. If the
                    // mouse left that one 200 ms ago, its tick is due in 300 ms.
                    hideTimer_->stop(false);
                    showValue();
                }
            }
            return Control::receive(message);
        case ControlMessage::idMouseLeft:
            // A late notice about another control must not end the tracking of the present one.
            if (subject && subject == getTrackedControl())
            {
                showTimer_->stop(false);
                // Tracking ends before the hide delay starts, so a value change in that half
                // second does not bring the tip back.
                cancel();
                hide();
            }
            return Control::receive(message);
        case ControlMessage::idGestureBegin:
            // The editor's notice of a press that a control took: the mouse is captured from here to
            // the release, and the press point is where a tip "at the mouse" goes.
            if (control->getSource() == getOwningEditor())
            {
                const Point& press = control->getPoint();
                // Going through uint32_t keeps the sign of x out of the upper half: x = -5 and y =
                // 20 give 0x00000014FFFFFFFB.
                pressPoint_.store(uint64_t(uint32_t(press.x)) | uint64_t(uint32_t(press.y)) << 32);
                captured_.store(true);
            }
            return Control::receive(message);
        case ControlMessage::idGestureEnd:
            if (control->getSource() == getOwningEditor())
                captured_.store(false);
            return Control::receive(message);
        case idTooltipChanged:
        case idShowTooltip:
            // Between a press and its release the value shows alone, otherwise together with the
            // tooltip.
            if (captured_.load())
                showValue();
            else
                showTooltip();
            return true;
        case idHideTooltip:
            hide();
            return true;
        case idPlace:
            if (control->getSource() == getOwningEditor())
                placeTooltip();
            return true;
        default:
            break;
        }
    }
    else if (const auto* parameter = message.as<ParameterMessage>();
             parameter && parameter->getId() == ParameterMessage::idChanged)
    {
        const Control* tracked = getTrackedControl();
        if (tracked && hasOwnFlag(*tracked, flagShowValue))
        {
            // A tooltip still waiting for its delay would replace the value in the middle of a
            // change.
            showTimer_->stop(false);
            showValue();
            return true;
        }
    }
    else if (const auto* timer = message.as<TimerMessage>(); timer && timer->getId() == TimerMessage::idTick)
    {
        if (timer->getTag() == hideTag)
        {
            setVisible(false);
            return true;
        }
        if (timer->getTag() == showTag)
        {
            // A hide still pending would take the tooltip away shortly after it appears.
            hideTimer_->stop(false);
            showTooltip();
            return true;
        }
    }
    // The base text control would show a parameter's text: only its own scrolling is left to it.
    if (const auto* timer = message.as<TimerMessage>(); timer && timer->getTag() == scrollTag)
        return ControlText::receive(message);
    return Control::receive(message);
}

} // namespace zevo

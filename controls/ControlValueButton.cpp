/*
 * Switches a parameter between two values on mouse clicks and draws the picture that fits the
 * current one. The on/off state is not stored: getState works it out from the parameter's value on
 * each call, so the drawing, the clicks and changes made elsewhere agree. read must run after
 * construction to bind the parameter and choose values and pictures. From then on receive turns
 * mouse, timer and parameter messages into setState and setBlinking calls, and draw combines the
 * state, the press in progress, the blink phase and the hover level. Blinking is kept apart from
 * the value and has a timer that exists only while it runs.
 */
#include "controls/ControlValueButton.h"

#include "controls/ButtonState.h"
#include "controls/PlainButton.h"
#include "controls/TimerAnimation.h"
#include "documents/Dictionary.h"
#include "documents/ParameterValue.h"
#include "editor/Bitmap.h"
#include "editor/Canvas.h"
#include "editor/Font.h"
#include "controls/SkinImage.h"
#include "foundation/Message.h"
#include "foundation/Random.h"
#include "foundation/Timer.h"

#include <algorithm>
#include <cmath>

namespace zevo
{

namespace
{


template <class T>
T fromOwnValue(float value)
{
    // Converting a float outside the int32_t range is undefined, hence the clamp. 2147483520 is
    // the largest float below 2^31, so 3e9 becomes 2147483520, while NaN and the infinities become
    // 0.
    if constexpr (std::is_same_v<T, bool>)
        return value != 0.0f;
    else if constexpr (std::is_same_v<T, int32_t>)
        return std::isfinite(value) ? int32_t(std::clamp(value, -2147483648.0f, 2147483520.0f)) : 0;
    else
        return value;
}

// "on" and "off" name either a value or, when the cache knows such an image, the image of that role.
template <class T>
bool readValue(const Dictionary& entry, const std::string& key, T& out)
{
    // Returns false and leaves out untouched when the key is absent, names a known image or does
    // not parse, so the caller's default survives.
    std::string text;
    if (!entry.get(key, text) || findSkinImage(text))
        return false;
    // Parsed into a temporary, so that a failed conversion cannot leave a half-made result in out.
    T value{};
    if (!Dictionary::fromText(text, value))
        return false;
    out = value;
    return true;
}

} // namespace

// The bounds start empty. read sizes such a button from its pictures.
template <class T>
ControlValueButton<T>::ControlValueButton(Editor* editor)
    : ControlValue(editor, Rect()), offValue_(T(0)), onValue_(T(1)), savedValue_(T(0))
{
    makeHoverAnimation();
    clearFlags(flagTextEntry, 0);
}

// blinking_ and blinkTimer_ are left out of the list, because a timer sends its ticks to the one
// button it was made for. For the same reason the copy makes its own hover animation. The phase
// needs an explicit load, since an atomic cannot be copied.
template <class T>
ControlValueButton<T>::ControlValueButton(const ControlValueButton& other)
    : ControlValue(other), upImage_(other.upImage_), downImage_(other.downImage_), onImage_(other.onImage_),
      overImage_(other.overImage_), offImage_(other.offImage_), blinkImage_(other.blinkImage_),
      offValue_(other.offValue_), onValue_(other.onValue_), savedValue_(other.savedValue_),
      focusWhenOff_(other.focusWhenOff_), focusWhenOn_(other.focusWhenOn_), armButton_(other.armButton_),
      pushButton_(other.pushButton_), latchButton_(other.latchButton_), mouseInside_(other.mouseInside_),
      pressed_(other.pressed_), shownPressed_(other.shownPressed_), blink_(other.blink_),
      blinkFrequency_(other.blinkFrequency_), blinkPhase_(other.blinkPhase_.load())
{
    makeHoverAnimation();
}

template <class T>
ControlValueButton<T>::~ControlValueButton()
{
    // Blink and hover ticks arrive on the timer thread.
    cutConnections();
    CriticalSection::Guard guard(blinkLock_);
    blinkTimer_.reset();
}

template <class T>
void ControlValueButton<T>::makeHoverAnimation()
{
    // The control base keeps and deletes it.
    hoverAnimation_ = new TimerAnimation(getParent(), TimerMessage(this, TimerMessage::idTick, hoverTag), 0.0f, 1.0f,
                                         20, 500, false);
    tuneIn(hoverAnimation_);
}

template <class T>
ParameterValue<T>* ControlValueButton<T>::getValueParameter() const
{
    // The qualified call is essential: getParameter is overridden below in terms of this method,
    // so an unqualified call would recurse without end. The cast gives null when nothing is bound
    // and also when the parameter holds another type than T.
    return dynamic_cast<ParameterValue<T>*>(ControlValue::getParameter());
}

template <class T>
Parameter* ControlValueButton<T>::getParameter() const
{
    return getValueParameter();
}

template <class T>
T ControlValueButton<T>::currentValue() const
{
    if (const ParameterValue<T>* parameter = getValueParameter())
        return parameter->getValue();
    return fromOwnValue<T>(getOwnValue());
}

template <class T>
int32_t ControlValueButton<T>::getState() const
{
    return buttonState(currentValue(), offValue_, onValue_);
}

template <class T>
void ControlValueButton<T>::setState(int32_t state, int32_t origin)
{
    // An unbound button therefore ignores toggle as well: its own value is read by currentValue
    // but not written here.
    ParameterValue<T>* parameter = getValueParameter();
    if (!parameter || state == getState())
        return;
    parameter->setValue(state == 1 ? onValue_ : offValue_, origin);
    setNeedsRedraw(true);
}

template <class T>
void ControlValueButton<T>::setValues(T off, T on)
{
    offValue_ = off;
    onValue_ = on;
}

template <class T>
void ControlValueButton<T>::setPressed(bool pressed, bool shown)
{
    pressed_ = pressed;
    shownPressed_ = shown;
}

template <class T>
void ControlValueButton<T>::setBlinking(bool on)
{
    {
        // Comparing and changing happen under one lock, so two threads that both ask for blinking
        // cannot make two timers. A repeated request returns early, leaving the running phase
        // undisturbed and causing no redraw.
        CriticalSection::Guard guard(blinkLock_);
        if (on == blinking_.load())
            return;
        blinking_.store(on);
        if (on)
        {
            // Starting in the lit phase makes the change visible at once instead of after the
            // first period.
            blinkPhase_.store(true);
            // The period in milliseconds between two phase flips: a frequency of 2 gives 500, so a
            // full lit and unlit cycle takes a second.
            const int32_t period = int32_t(1000.0f / blinkFrequency_);
            blinkTimer_ = std::make_unique<Timer>(getParent(), TimerMessage(this, TimerMessage::idTick, blinkTag),
                                                  period, false, true);
            tuneIn(blinkTimer_.get());
        }
        else if (blinkTimer_)
        {
            // The connection is taken down while the timer still exists; after the reset the
            // pointer would be dangling.
            tuneOut(blinkTimer_.get());
            blinkTimer_.reset();
        }
    }
    setNeedsRedraw(true);
}

template <class T>
bool ControlValueButton<T>::read(const Dictionary& entry)
{
    // Comes first because it binds the parameter that the next block asks for.
    ControlValue::read(entry);
    // The parameter's range supplies the defaults, which "on" and "off" may then replace. A coarse
    // step, such as 0.5 for three values, also overrides any "dragspeed" the base class has just
    // read.
    if (const ParameterValue<T>* parameter = getValueParameter())
    {
        offValue_ = parameter->getMinimum();
        onValue_ = parameter->getMaximum();
        if (getNormalizedStep() > 0.1f)
            setDragSpeed(0.25f);
    }
    // Read bound or not, so that buttons that differ only by their "on" value (a row of favourites)
    // keep their values whenever the entry's parameter is bound.
    readValue(entry, "on", onValue_);
    readValue(entry, "off", offValue_);

    std::string name;
    if (entry.get("handle", name))
    {
        offImage_ = findSkinImage(name);
        // The roles share one bitmap when the handle is a strip, and draw compares these pointers
        // to tell a strip from separate pictures. A single frame leaves only the off picture, so
        // stale on and hover pictures are dropped.
        if (offImage_)
        {
            const int32_t frames = offImage_->getFrameCount();
            if (frames <= 1)
            {
                onImage_.reset();
                overImage_.reset();
            }
            else if (frames == 2)
            {
                onImage_ = offImage_;
                overImage_.reset();
            }
            else
            {
                // Hovering while off is enabled here as the strip's default; "focuswhenoff" is
                // read further down and can still turn it off.
                overImage_ = onImage_ = blinkImage_ = offImage_;
                setHoverHighlight(true);
                focusWhenOff_ = true;
            }
        }
    }
    // An image of a role replaces the handle's only when the cache knows it ("on" and "off" may be values).
    const std::pair<const char*, std::shared_ptr<Bitmap>*> roles[] = {
        {"up", &upImage_}, {"down", &downImage_}, {"on", &onImage_},
        {"over", &overImage_}, {"off", &offImage_}, {"blink", &blinkImage_},
    };
    for (const auto& [key, image] : roles)
        if (entry.get(key, name))
            if (std::shared_ptr<Bitmap> found = findSkinImage(name))
                *image = std::move(found);

    // Only a button without an area of its own is sized, and by single frames rather than whole
    // strips. The hover and blink pictures do not count towards the size.
    if (getLocalRect().isEmpty())
    {
        Rect size;
        for (const std::shared_ptr<Bitmap>* image : {&onImage_, &offImage_, &upImage_, &downImage_})
            if (*image)
                size = size.unionWith((*image)->getFrameRect());
        Rect bounds = getBounds();
        bounds.setSize(size.width(), size.height());
        setBounds(bounds);
    }

    entry.get("focuswhenoff", focusWhenOff_);
    entry.get("focuswhenon", focusWhenOn_);
    entry.get("armbutton", armButton_);
    entry.get("pushbutton", pushButton_);
    entry.get("latchbutton", latchButton_);
    // "blink" has two uses: the exact words "true" and "false" switch blinking, while another text
    // can only have named a picture above and leaves the switch as it was.
    std::string blink;
    if (entry.get("blink", blink) && (blink == "true" || blink == "false"))
        blink_ = blink == "true";
    entry.get("blinkfreq", blinkFrequency_);
    // std::clamp lets NaN through, and converting the resulting period to an integer would be
    // undefined. An infinite frequency also becomes 1, not the fastest one.
    if (!std::isfinite(blinkFrequency_))
        blinkFrequency_ = 1.0f;
    blinkFrequency_ = std::clamp(blinkFrequency_, slowestBlink, fastestBlink);
    // Buttons that blink together drift apart.
    blinkFrequency_ *= float(randomInt(95, 105)) * 0.01f;
    return true;
}

template <class T>
bool ControlValueButton<T>::receive(Message& message)
{
    if (const auto* tick = message.as<TimerMessage>())
    {
        if (tick->getId() == TimerMessage::idTick && tick->getTag() == blinkTag)
        {
            blinkPhase_.store(!blinkPhase_.load());
            setNeedsRedraw(true);
            return true;
        }
        // Hover ticks carry another tag and go on to the base class.
        return ControlValue::receive(message);
    }
    if (const auto* change = message.as<ParameterMessage>())
    {
        const Parameter* parameter = getParameter();
        // Matched by name, as the message carries no pointer that is compared here.
        const bool ours = parameter && change->getName() == parameter->getName() &&
                          (change->getId() == ParameterMessage::idChanged || change->getId() == ParameterMessage::idReset);
        if (!ours || !blink_)
            return ControlValue::receive(message);
        // The base class handles the change first; if it declines, blinking stays as it is.
        if (!ControlValue::receive(message))
            return false;
        const int32_t state = getState();
        // The origin matters only for starting: a parameter switched on from elsewhere does not
        // begin to blink, but switching it off stops the blinking whatever the origin.
        if (state == 1 && change->getOrigin() == ParameterMessage::originEditor)
            setBlinking(true);
        else if (state == 0)
            setBlinking(false);
        return true;
    }
    const auto* window = message.as<WindowMessage>();
    if (!window)
        return ControlValue::receive(message);
    switch (window->getId())
    {
    case WindowMessage::idLeftDown:
        // Refused before anything is recorded, so the press leaves no trace for the release to act
        // on.
        if (isStayOn() && getState() == 1)
            return false;
        setPressed(true, true);
        // Must precede the toggle below, otherwise a push button would restore the value it had
        // just set.
        if (const ParameterValue<T>* parameter = getValueParameter())
            savedValue_ = parameter->getValue();
        if (blink_)
            setBlinking(true);
        if (pushButton_)
            toggle(ParameterMessage::originEditor);
        setNeedsRedraw(true);
        return true;
    case WindowMessage::idLeftUp:
    case WindowMessage::idRightUp:
        if (pushButton_)
        {
            // Restores the saved value instead of toggling back, so a value that was neither the
            // on nor the off value returns exactly.
            if (ParameterValue<T>* parameter = getValueParameter())
                parameter->setValue(savedValue_, ParameterMessage::originEditor);
        }
        else if (!latchButton_ && shownPressed_)
            toggle(ParameterMessage::originEditor);
        setPressed(false, false);
        // The automatic reset comes before the blink decision, which then sees the value finally
        // left in the parameter.
        if (getEffectiveFlags(flagAutoReset, 0, flagsOwn) != 0)
            if (ParameterValue<T>* parameter = getValueParameter())
                parameter->setValue(T(0), ParameterMessage::originFramework);
        if (blink_)
            setBlinking(getState() == 1);
        setNeedsRedraw(true);
        return true;
    // Consumed here so that moving the mouse during a click does not reach the base class, where
    // drags edit the value.
    case idDragStep:
        return true;
    case idMouseEntered:
        mouseInside_ = true;
        // During a press, entering and leaving only change what is shown, and with it whether the
        // release toggles. A push button is exempt: it has already changed its value and keeps it
        // until release, wherever the mouse is.
        if (pressed_ && !pushButton_)
        {
            shownPressed_ = true;
            setNeedsRedraw(true);
            return true;
        }
        return ControlValue::receive(message);
    case idMouseLeft:
        mouseInside_ = false;
        if (pressed_ && !pushButton_)
        {
            shownPressed_ = false;
            setNeedsRedraw(true);
            return true;
        }
        return ControlValue::receive(message);
    default:
        return ControlValue::receive(message);
    }
}

template <class T>
void ControlValueButton<T>::drawHoverOverlay(Canvas& canvas, const Bitmap& over, const Rect& source)
{
    const Rect local = getLocalRect();
    // The picture is drawn into a canvas of its own and then laid over the button in one go at the
    // hover level. pushAlpha and popAlpha must stay paired, or later drawing would fade too.
    Canvas memory(canvas, local);
    canvas.pushAlpha(getHoverLevel());
    memory.drawBitmap(over, source, local);
    canvas.drawCanvas(memory, local, local);
    canvas.popAlpha();
}

template <class T>
void ControlValueButton<T>::draw(Canvas& canvas, const Rect&)
{
    const Rect local = getLocalRect();
    // offImage_ is not part of the test, so a one-frame handle without a background also gets the
    // plain look.
    if (!getBackgroundImage() && !upImage_ && !downImage_ && !onImage_)
    {
        drawPlainButton(canvas, local, getBackgroundColor(),
                        getState() == 1 ? getForegroundColor() : getBackgroundColor(), getLabel());
        return;
    }
    if (upImage_ && downImage_)
    {
        if (shownPressed_)
        {
            Rect source = local;
            // When both roles share one bitmap, the pressed picture is taken from further down in
            // it: with a third 20 high, the source starts at 20.
            if (downImage_ == upImage_)
                source.offset(0, downImage_->getThirdRect().height());
            canvas.drawBitmap(*downImage_, source, local);
        }
        else
            canvas.drawBitmap(*upImage_, local, local);
    }
    if (!onImage_ || !offImage_)
        return;
    const bool preview = shownPressed_ && !pushButton_; // a click in progress shows what its release sets
    // The inequality flips the state during a click: off and pressed shows on, on and pressed
    // shows off. A push button is left out of the preview because its value has already changed.
    const bool showOn = (getState() == 1) != preview;
    const float hover = getHoverLevel();
    if (showOn)
    {
        if (blink_ && blinkPhase_.load())
        {
            // Without a separate blink picture the lit phase uses frame 3 of a strip of four or
            // more. A three-frame strip falls back to frame 0, its off picture, and so alternates
            // between on and off.
            if (!blinkImage_ || blinkImage_ == onImage_)
                canvas.drawBitmap(*onImage_, onImage_->getFrame(onImage_->getFrameCount() >= 4 ? 3 : 0), local);
            else
                canvas.drawBitmap(*blinkImage_, local, local);
            return;
        }
        if (onImage_ == offImage_)
        {
            // In a strip of three or more, frame 1 is the hover picture and on moves to frame 2;
            // with two frames, on is frame 1.
            const Rect frame = onImage_->getFrame(overImage_ ? 2 : 1);
            canvas.drawBitmap(*onImage_, frame, local);
            if (hover > 0.0f && overImage_ && focusWhenOn_)
                drawHoverOverlay(canvas, *overImage_, overImage_ == onImage_ ? overImage_->getFrame(1) : frame);
        }
        else
            canvas.drawBitmap(*onImage_, local, local);
        return;
    }
    // The local rectangle also serves as the source, so the button must have the size of one frame
    // for a strip to show just its first.
    canvas.drawBitmap(*offImage_, local, local);
    if (hover > 0.0f && overImage_ && focusWhenOff_)
        drawHoverOverlay(canvas, *overImage_, overImage_ == offImage_ ? overImage_->getFrame(1) : local);
}

// The member bodies are visible only here, so another T needs a line here and a matching extern
// declaration in the header.
template class ControlValueButton<bool>;
template class ControlValueButton<int32_t>;
template class ControlValueButton<float>;

} // namespace zevo

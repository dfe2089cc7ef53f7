#pragma once

#include "controls/ControlValue.h"
#include "foundation/CriticalSection.h"
#include "foundation/FourCC.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace zevo
{

class Bitmap;
class Timer;
template <class T>
class ParameterValue;

// The two-state button of the skin, bound to a value parameter of the type T (bool, int32_t, float):
// on at its "on" value, off at its "off" value. A click toggles it on release inside (dragging out
// cancels); a push button holds the opposite value while pressed; a latch button changes only
// through its parameter; a stay-on button refuses a click while on. It can blink while on and fades
// in a hover picture while the mouse is over it.
//
// Images: "handle" strips of one frame (off), two (off, on) or more (off, hover, on, lit blink
// phase), or separate up, down, on, over, off and blink images.
//
// Threads: the blink timer ticks on the timer thread and only flips the phase (an atomic) and marks
// the button dirty. Parameter changes may arrive on any thread and start or stop blinking: making and
// deleting the timer is serialised by the blink lock, which the tick never takes.
template <class T>
class ControlValueButton : public ControlValue
{
public:
    static constexpr uint32_t blinkTag = fourCC("CVBb");

    explicit ControlValueButton(Editor* editor);
    // Shares the images, copies the values and settings; starts without blinking.
    ControlValueButton(const ControlValueButton& other);
    ~ControlValueButton() override;
    ControlValueButton* clone() const override { return new ControlValueButton(*this); }

    // The bound parameter when it is a value parameter of T, else null.
    Parameter* getParameter() const override;
    ParameterValue<T>* getValueParameter() const;

    // 1 on, 0 off.
    int32_t getState() const;
    // The on (1) or off (any other) value, with that origin; nothing without a parameter or when the
    // state is already so.
    void setState(int32_t state, int32_t origin);
    void toggle(int32_t origin) { setState(getState() == 0 ? 1 : 0, origin); }
    void setBlinking(bool on);
    bool isBlinking() const { return blinking_.load(); }
    bool isBlinkPhaseLit() const { return blinkPhase_.load(); }

    bool read(const Dictionary& entry) override;
    bool receive(Message& message) override;
    void draw(Canvas& canvas, const Rect& area) override;

    T getOffValue() const { return offValue_; }
    T getOnValue() const { return onValue_; }
    void setValues(T off, T on);
    bool isPressed() const { return pressed_; }
    bool isShownPressed() const { return shownPressed_; }
    bool isPushButton() const { return pushButton_; }
    bool isLatchButton() const { return latchButton_; }
    // Blink phase changes per second, drift included.
    float getBlinkFrequency() const { return blinkFrequency_; }
    const std::shared_ptr<Bitmap>& getOnImage() const { return onImage_; }
    const std::shared_ptr<Bitmap>& getOffImage() const { return offImage_; }
    const std::shared_ptr<Bitmap>& getOverImage() const { return overImage_; }
    const std::shared_ptr<Bitmap>& getBlinkImage() const { return blinkImage_; }
    const std::shared_ptr<Bitmap>& getUpImage() const { return upImage_; }
    const std::shared_ptr<Bitmap>& getDownImage() const { return downImage_; }

    // The slowest and fastest blinking a skin can ask for; beyond them the period would divide by
    // zero or be a busy timer.
    static constexpr float slowestBlink = 0.1f;
    static constexpr float fastestBlink = 1000.0f;

protected:
    // The value the button reads: the parameter's, else its own value.
    T currentValue() const;
    void setPressed(bool pressed, bool shown);

private:
    void makeHoverAnimation();
    void drawHoverOverlay(Canvas& canvas, const Bitmap& over, const Rect& source);

    std::shared_ptr<Bitmap> upImage_;
    std::shared_ptr<Bitmap> downImage_;
    std::shared_ptr<Bitmap> onImage_;
    std::shared_ptr<Bitmap> overImage_;
    std::shared_ptr<Bitmap> offImage_;
    std::shared_ptr<Bitmap> blinkImage_;
    T offValue_;
    T onValue_;
    T savedValue_;
    bool focusWhenOff_ = false;
    bool focusWhenOn_ = false;
    bool armButton_ = false;
    bool pushButton_ = false;
    bool latchButton_ = false;
    bool mouseInside_ = false;
    bool pressed_ = false;
    bool shownPressed_ = false;
    bool blink_ = false;
    CriticalSection blinkLock_;
    std::unique_ptr<Timer> blinkTimer_ ZEVO_GUARDED_BY(blinkLock_);
    std::atomic<bool> blinking_{false};
    float blinkFrequency_ = 1.0f;
    std::atomic<bool> blinkPhase_{false};
};

extern template class ControlValueButton<bool>;
extern template class ControlValueButton<int32_t>;
extern template class ControlValueButton<float>;

} // namespace zevo

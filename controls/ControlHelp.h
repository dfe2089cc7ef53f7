#pragma once

#include "controls/ControlText.h"
#include "editor/EditorOverlays.h"
#include "foundation/CriticalSection.h"
#include "foundation/FourCC.h"
#include "foundation/Point.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace zevo
{

class Parameter;
class Timer;

// The editor's tooltip ("Help", the skin's "special::help"): one text control that moves next to the
// control the mouse rests on. It shows the control's value text at once while the value changes (for
// controls that show their value) and the control's tooltip after 1.5 seconds of hovering, below the
// value when there is one; it hides half a second after the mouse leaves, a button is released or it
// is told to.
//
// Threads: hover and presses arrive on the editor's thread, timer ticks on the timer thread, value
// changes on the thread that made them. Those build the texts (under the control's lock, which is never
// held while tuning in or out, so a parameter delivering on another thread cannot wait on it) and
// show or hide; the new place and size are worked out on the editor's thread, where the request is
// posted through the editor's ring.
class ControlHelp : public ControlText, public HelpDisplay
{
public:
    static constexpr uint32_t showTag = fourCC("CHds");
    static constexpr uint32_t hideTag = fourCC("CHdh");
    static constexpr int32_t showDelayMs = 1500;
    static constexpr int32_t hideDelayMs = 500;
    // The control message the help control posts itself to be placed on the editor's thread.
    static constexpr int32_t idPlace = 1901;
    static constexpr int32_t idTooltipChanged = 10;
    static constexpr int32_t valueStripHeight = 14;

    ControlHelp(Editor* editor, const Rect& bounds);
    ControlHelp& operator=(const ControlHelp&) = delete;
    ~ControlHelp() override;

    bool receive(Message& message) override;
    ControlHelp* clone() const override;

    // HelpDisplay.
    void enable() override;
    // No delayed tooltip any more; one already showing stays until the next hide.
    void disable() override;
    void cancel() override;
    // Hides after half a second.
    void hide() override;
    void trackControl(EditorControl* control) override;

    void trackControl(Control* c);
    void setShowDelay(int32_t milliseconds);
    // The value text and the tooltip of the tracked control, unless tooltips are off.
    void showTooltip();
    // The value text of the tracked control, whether tooltips are on or not.
    void showValue();
    // Sizes the control for its text and places it beside the tracked control; editor's thread.
    void placeTooltip();

    bool isEnabled() const { return enabled_.load(); }
    Control* getTrackedControl() const;
    std::string getValuePart() const;
    std::string getTooltipPart() const;
    Timer* getShowTimer() const { return showTimer_.get(); }
    Timer* getHideTimer() const { return hideTimer_.get(); }

protected:
    // The texts, the tracked control and the switch; timers of its own, as the constructor makes them.
    ControlHelp(const ControlHelp& other);

    void draw(Canvas& canvas, const Rect& area) override;

private:
    void makeTimers();
    // The text shown and the two parts.
    void show(const std::string& text, const std::string& value, const std::string& tooltip)
        ZEVO_REQUIRES(lock_);
    void requestPlacement();
    Point pressPoint() const;
    static bool hasOwnFlag(const Control& c, uint32_t flag);

    mutable CriticalSection lock_;
    std::string valuePart_ ZEVO_GUARDED_BY(lock_);
    std::string tooltipPart_ ZEVO_GUARDED_BY(lock_);
    Control* trackedControl_ ZEVO_GUARDED_BY(lock_) = nullptr;
    Parameter* trackedParameter_ ZEVO_GUARDED_BY(lock_) = nullptr;
    std::atomic<bool> enabled_{true};
    // From the editor's gesture notices: whether a control holds the mouse, and the last press point.
    std::atomic<bool> captured_{false};
    // x in the low word, y in the high one.
    std::atomic<uint64_t> pressPoint_{0};
    std::unique_ptr<Timer> showTimer_;
    std::unique_ptr<Timer> hideTimer_;
};

} // namespace zevo

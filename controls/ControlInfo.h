#pragma once

#include "controls/Control.h"
#include "editor/EditorOverlays.h"
#include "foundation/CriticalSection.h"
#include "foundation/FourCC.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zevo
{

class ControlText;
class Parameter;
class Timer;

// What the editor's one-line text display shows. Short messages wait in four lists of rising
// priority: list 0 holds standing lines, which take turns every 7.5 seconds; lists 1 to 3 transient
// messages, which hide the standing lines while they last. While the user presses a control with a
// parameter the display shows that control's value text instead, and the messages return 4 seconds
// after the release. The editor owns the overlay; it is no part of the control tree and draws nothing.
//
// Threads: texts come and go from any thread (the MIDI learn time-out runs on a timer thread); the
// lists are locked, and the display is handed its text after the lists' lock is let go, under a lock of
// its own that setDisplay also takes, so a display that the editor has let go is never written to.
// The pressed control is set and cleared on the editor's thread, and read by the parameter's thread
// only while the overlay listens to that parameter.
class ControlInfo : public Control, public InfoOverlay
{
public:
    static constexpr uint32_t rotationTag = fourCC("MFCI");
    static constexpr uint32_t returnTag = fourCC("MFCJ");
    static constexpr uint32_t expiryTag = fourCC("MFCK");
    static constexpr int32_t rotationMs = 7500;
    static constexpr int32_t returnMs = 4000;
    static constexpr int32_t listCount = 4;

    ControlInfo(Editor* editor, const Rect& bounds);
    ControlInfo& operator=(const ControlInfo&) = delete;
    ~ControlInfo() override;

    // The timers (none started) exist from construction on; init makes them only where they are missing.
    void init() override;
    bool receive(Message& message) override;
    Control* clone() const override;

    // InfoOverlay. A text with a time (milliseconds) leaves by itself once the time has run out.
    void addText(const void* id, const std::string& text, int32_t list, int32_t milliseconds) override;
    void addText(const void* id, const std::string& text, int32_t list) { addText(id, text, list, 0); }
    // From every list; removing the last texts leaves the display as it is.
    void removeText(const void* id) override;
    // A text control of the tree, or null (which also stops the timers).
    void setDisplay(EditorControl* display) override;
    // Shows the control's value text while it is pressed; a control without a parameter tracks nothing.
    void trackControl(EditorControl* control) override;
    // Stops tracking and arms the return to the messages.
    void untrack() override;
    // The rotation starts over, when there are messages.
    void startTimer() override;
    void stopTimers() override;

    // The last entry of the highest list that has one goes to the display.
    void refresh();
    // The oldest standing line moves to the end and shows, unless a transient message is up.
    void rotate();
    void forwardToDisplay(const std::string& text);

    ControlText* getDisplay() const;
    Control* getTrackedControl() const { return trackedControl_.load(); }
    // The texts of a list, oldest first.
    std::vector<std::string> getTexts(int32_t list) const;
    Timer* getRotationTimer() const { return rotationTimer_.get(); }
    Timer* getReturnTimer() const { return returnTimer_.get(); }

protected:
    // The lists, the display and what is tracked; timers of its own.
    ControlInfo(const ControlInfo& other);

private:
    struct Entry
    {
        const void* id;
        std::string text;
        // System::getTime seconds when it leaves; 0 for never.
        double expiry = 0.0;
    };

    void makeTimers();
    // Drops what has run out and answers the next time one runs out (0 for none).
    double dropExpired() ZEVO_REQUIRES(lock_);
    void armExpiry(double next);
    bool hasTransient() const ZEVO_REQUIRES(lock_);

    mutable CriticalSection displayLock_;
    ControlText* display_ ZEVO_GUARDED_BY(displayLock_) = nullptr;
    std::atomic<Control*> trackedControl_{nullptr};
    Parameter* trackedParameter_ = nullptr;
    std::unique_ptr<Timer> rotationTimer_;
    std::unique_ptr<Timer> returnTimer_;
    std::unique_ptr<Timer> expiryTimer_;
    mutable CriticalSection lock_;
    std::map<int32_t, std::vector<Entry>> lists_ ZEVO_GUARDED_BY(lock_);
};

} // namespace zevo

#pragma once

#include <cstdint>
#include <string>

namespace zevo
{

class EditorControl;

// What the editor asks of its help control (the skin's "special::help"), which shows the tooltips.
class HelpDisplay
{
public:
    virtual void enable() = 0;
    virtual void disable() = 0;
    // Forgets the control it waits to show a tooltip for.
    virtual void cancel() = 0;
    virtual void hide() = 0;
    // The tooltip follows the control (a MIDI controller moved it).
    virtual void trackControl(EditorControl* control) = 0;

protected:
    ~HelpDisplay() = default;
};

// What the editor asks of its information overlay, which decides what the skin's one-line text display
// ("special::textdisplay") shows: short messages by priority list, and the value of the control being
// pressed. The control manager makes it; the editor owns it.
class InfoOverlay
{
public:
    virtual ~InfoOverlay() = default;

    // List 0 holds standing lines; lists 1 to 3 transient messages of rising priority. A text with a
    // time (milliseconds) goes by itself once the time has run out; 0 keeps it until it is removed.
    virtual void addText(const void* id, const std::string& text, int32_t list, int32_t milliseconds) = 0;
    virtual void removeText(const void* id) = 0;
    // The display the texts go to: a text control of the tree, or null for none.
    virtual void setDisplay(EditorControl* display) = 0;
    // The value of the pressed control shows until it is released.
    virtual void trackControl(EditorControl* control) = 0;
    virtual void untrack() = 0;
    // While the window is open.
    virtual void startTimer() = 0;
    virtual void stopTimers() = 0;
};

} // namespace zevo

#pragma once

#include "platform/Geometry.h"
#include "platform/WindowTimers.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace zevo::platform
{

// One text entry as the system shows it: a small borderless box on the screen, slightly translucent,
// over its owner window, holding a label, a one-line field and a second label (a unit, for instance).
struct TextEntryRequest
{
    WindowHandle owner = nullptr;
    std::string title; // the box's window text
    NativeRect box;    // screen coordinates
    // In the box's own coordinates; empty labels have empty rectangles.
    NativeRect label;
    NativeRect field;
    NativeRect suffix;
    std::string labelText;
    std::string text; // the field starts with it, all of it selected
    std::string suffixText;
    size_t typedLimit = 64;   // characters the user can type into the field
    size_t resultLimit = 255; // characters a confirmed entry gives back
    uint8_t opacity = 204;
};

// What the box's modal loop takes from the thread's queue.
struct TextEntryEvent
{
    enum class Kind
    {
        Character, // character: a typed character (13 Enter, 27 Escape, 8 backspace)
        Press,     // a button press or double click at screenPoint
        FocusLost,
        Close,
        Quit,  // the application is asked to end
        Error, // the queue failed
        Other, // anything else, for whichever window it is
    };

    Kind kind = Kind::Other;
    int32_t character = 0;
    NativePoint screenPoint;
    // Focus losses and close requests: whether they concern the box or its field, or another window.
    bool forBox = true;

    static TextEntryEvent typed(int32_t c) { return {Kind::Character, c, {}, true}; }
    static TextEntryEvent press(NativePoint screen) { return {Kind::Press, 0, screen, true}; }
};

enum class TextEntryStep
{
    Dispatch, // handled as usual (typed into the field, or delivered to its own window)
    Swallow,  // dropped, and the entry goes on
    Confirm,
    Cancel,
};

// The loop's rule for one event: Enter confirms; Escape, the queue's failure, a quit request and a
// press outside the box cancel; a press inside the box (edges included, on the screen) is dropped;
// losing the focus or being closed cancels only when it concerns the box itself, so that events meant
// for the thread's other windows still reach them. After a cancel for a quit request the loop posts
// the request again, so that the application still ends.
TextEntryStep textEntryStep(const TextEntryEvent& event, const NativeRect& boxOnScreen);

// The box's one-line field: typing replaces the selection (the whole text at first), backspace takes
// the selection or the last character, and the field holds no more than its limit.
struct TextEntryField
{
    std::string text;
    bool selected = true;
    size_t limit = 64;

    // The text cut to the limit, all of it selected.
    void start(const std::string& initial, size_t typedLimit);
    // A character the loop dispatched to the field.
    void type(int32_t character);
};

// Shows text-entry boxes modally: run returns when the user has confirmed (true, the text replaced by
// the field's text, cut to the request's result limit) or cancelled (false, the text unchanged).
class TextEntries
{
public:
    virtual ~TextEntries() = default;
    virtual bool run(const TextEntryRequest& request, std::string& text) = 0;
};

// Text entry without a display: a test or the stand-in host scripts the events each entry's loop will
// see, in advance; an entry with nothing scripted, or whose script runs out, ends as cancelled, so
// nothing ever waits. The field is a TextEntryField of the request's typed limit. Every request shown
// is kept.
class ScriptedTextEntries : public TextEntries
{
public:
    // Called inside the loop, before its first event (the GUI thread goes on meanwhile).
    using Inside = std::function<void(const TextEntryRequest&)>;

    bool run(const TextEntryRequest& request, std::string& text) override;

    // The events of the next entry.
    void script(std::vector<TextEntryEvent> events);
    // The next entry: the text typed over the selection, then Enter.
    void answerText(const std::string& typed);
    void answerEscape();
    void setInside(Inside inside) { inside_ = std::move(inside); }

    const std::vector<TextEntryRequest>& shown() const { return shown_; }
    // Quit requests that a loop took and posted again.
    int32_t repostedQuits() const { return repostedQuits_; }
    void clear();

private:
    std::deque<std::vector<TextEntryEvent>> script_;
    std::vector<TextEntryRequest> shown_;
    Inside inside_;
    int32_t repostedQuits_ = 0;
};

// The text entry in use: the installed backend, else one that cancels every entry.
TextEntries& textEntries();
// Null goes back to the process's own; the caller keeps the backend alive while installed.
void setTextEntries(TextEntries* entries);

} // namespace zevo::platform

/*
 * Decides how a modal text entry reacts to events and plays such entries from scripts.
 * textEntryStep maps one event to a step without keeping state, and TextEntryField holds the
 * edited text. ScriptedTextEntries::run joins the two, feeding one queued script through them
 * until an event confirms or cancels. Callers reach the current implementation through
 * textEntries, which falls back to one that cancels every entry.
 */
#include "platform/TextEntry.h"

#include <atomic>

namespace zevo::platform
{

namespace
{

class CancelledTextEntries : public TextEntries
{
public:
    bool run(const TextEntryRequest&, std::string&) override { return false; }
};

// Not owned: an installed object must stay alive until it is replaced and no caller still uses it.
std::atomic<TextEntries*> installed{nullptr};

// The right and bottom edges count as inside: with left 10 and right 20, x = 20 is a hit.
bool containsWithEdges(const NativeRect& rect, NativePoint point)
{
    return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

} // namespace

TextEntryStep textEntryStep(const TextEntryEvent& event, const NativeRect& boxOnScreen)
{
    using Kind = TextEntryEvent::Kind;
    switch (event.kind)
    {
    case Kind::Character:
        // 13 is carriage return and 27 is escape; other characters go on to the field.
        if (event.character == 13)
            return TextEntryStep::Confirm;
        return event.character == 27 ? TextEntryStep::Cancel : TextEntryStep::Dispatch;
    case Kind::Press:
        return containsWithEdges(boxOnScreen, event.screenPoint) ? TextEntryStep::Swallow : TextEntryStep::Cancel;
    case Kind::FocusLost:
    case Kind::Close:
        // Only the box's own loss of focus or closing ends the entry; the same event for another
        // window is passed on.
        return event.forBox ? TextEntryStep::Cancel : TextEntryStep::Dispatch;
    case Kind::Quit:
    case Kind::Error:
        return TextEntryStep::Cancel;
    case Kind::Other:
        break;
    }
    return TextEntryStep::Dispatch;
}

void TextEntryField::start(const std::string& initial, size_t typedLimit)
{
    limit = typedLimit;
    text = initial.substr(0, limit);
    // The initial text starts selected, so the first character typed replaces it and a first
    // backspace (8) empties it.
    selected = true;
}

void TextEntryField::type(int32_t character)
{
    if (character == 8)
    {
        if (selected)
            text.clear();
        else if (!text.empty())
            text.pop_back();
    }
    else
    {
        if (selected)
            text.clear();
        // At the limit further characters are dropped. With limit 3, "abcde" starts as "abc";
        // typing x gives "x", as the selection is cleared before the length is checked.
        if (text.size() < limit)
            text.push_back(char(character));
    }
    selected = false;
}

bool ScriptedTextEntries::run(const TextEntryRequest& request, std::string& text)
{
    shown_.push_back(request);
    std::vector<TextEntryEvent> events;
    if (!script_.empty())
    {
        // Each run uses up one script, taken off the queue before inside_ is called, so a nested
        // run or a script added there cannot disturb this one.
        events = std::move(script_.front());
        script_.pop_front();
    }
    if (inside_)
        inside_(request);

    TextEntryField field;
    field.start(request.text, request.typedLimit);
    for (const TextEntryEvent& event : events)
    {
        switch (textEntryStep(event, request.box))
        {
        case TextEntryStep::Confirm:
            // The result has its own limit, apart from the typing limit: "hello" with resultLimit
            // 3 gives "hel". The caller's text is written only here, so a cancelled entry leaves
            // it as it was.
            text = field.text.substr(0, request.resultLimit);
            return true;
        case TextEntryStep::Cancel:
            if (event.kind == TextEntryEvent::Kind::Quit)
                ++repostedQuits_;
            return false;
        case TextEntryStep::Swallow:
            break;
        case TextEntryStep::Dispatch:
            if (event.kind == TextEntryEvent::Kind::Character)
                field.type(event.character);
            break;
        }
    }
    return false; // the queue ran dry: nobody is there to finish the entry
}

void ScriptedTextEntries::script(std::vector<TextEntryEvent> events)
{
    script_.push_back(std::move(events));
}

void ScriptedTextEntries::answerText(const std::string& typed)
{
    std::vector<TextEntryEvent> events;
    // Through unsigned char, so bytes from 0x80 up do not become negative character numbers.
    for (const char c : typed)
        events.push_back(TextEntryEvent::typed(static_cast<unsigned char>(c)));
    events.push_back(TextEntryEvent::typed(13));
    script(std::move(events));
}

void ScriptedTextEntries::answerEscape()
{
    script({TextEntryEvent::typed(27)});
}

void ScriptedTextEntries::clear()
{
    // The inside_ hook is kept.
    script_.clear();
    shown_.clear();
    repostedQuits_ = 0;
}

TextEntries& textEntries()
{
    static CancelledTextEntries fallback;
    TextEntries* entries = installed.load();
    return entries ? *entries : fallback;
}

void setTextEntries(TextEntries* entries)
{
    installed.store(entries);
}

} // namespace zevo::platform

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

std::atomic<TextEntries*> installed{nullptr};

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
        if (event.character == 13)
            return TextEntryStep::Confirm;
        return event.character == 27 ? TextEntryStep::Cancel : TextEntryStep::Dispatch;
    case Kind::Press:
        return containsWithEdges(boxOnScreen, event.screenPoint) ? TextEntryStep::Swallow : TextEntryStep::Cancel;
    case Kind::FocusLost:
    case Kind::Close:
        return event.forBox ? TextEntryStep::Cancel : TextEntryStep::Dispatch;
    case Kind::Quit:
    case Kind::Error:
        return TextEntryStep::Cancel;
    case Kind::Other:
        break;
    }
    return TextEntryStep::Dispatch;
}

bool ScriptedTextEntries::run(const TextEntryRequest& request, std::string& text)
{
    shown_.push_back(request);
    std::vector<TextEntryEvent> events;
    if (!script_.empty())
    {
        events = std::move(script_.front());
        script_.pop_front();
    }
    if (inside_)
        inside_(request);

    std::string field = request.text.substr(0, request.typedLimit);
    bool selected = true;
    for (const TextEntryEvent& event : events)
    {
        switch (textEntryStep(event, request.box))
        {
        case TextEntryStep::Confirm:
            text = field.substr(0, request.resultLimit);
            return true;
        case TextEntryStep::Cancel:
            if (event.kind == TextEntryEvent::Kind::Quit)
                ++repostedQuits_;
            return false;
        case TextEntryStep::Swallow:
            break;
        case TextEntryStep::Dispatch:
            if (event.kind != TextEntryEvent::Kind::Character)
                break;
            if (event.character == 8)
            {
                if (selected)
                    field.clear();
                else if (!field.empty())
                    field.pop_back();
            }
            else
            {
                if (selected)
                    field.clear();
                if (field.size() < request.typedLimit)
                    field.push_back(char(event.character));
            }
            selected = false;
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

#include "controls/ControlURL.h"

#include "documents/Dictionary.h"
#include "foundation/Message.h"
#include "foundation/System.h"

namespace zevo
{

ControlURL::ControlURL(Editor* editor) : ControlValueButton<bool>(editor)
{
}

ControlURL::~ControlURL()
{
    cutConnections(); // before this class ends under a running blink or hover tick
}

bool ControlURL::read(const Dictionary& entry)
{
    ControlValueButton<bool>::read(entry);
    entry.get("url", url_);
    return true;
}

bool ControlURL::receive(Message& message)
{
    if (const auto* window = message.as<WindowMessage>(); window && window->getId() == WindowMessage::idLeftDown)
    {
        // Refused and logged there unless it is an http, https or mailto address.
        System::openURL(url_);
        return false;
    }
    return ControlValueButton<bool>::receive(message);
}

} // namespace zevo

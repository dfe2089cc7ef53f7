/*
 * Holds one text and hands it to listeners by address. Text from setValueText or a document goes
 * through set, which decides by the broadcast mode and stores before it sends. A new listener and
 * transmitValue get the stored text without that decision.
 */
#include "documents/ParameterCustom.h"

#include "documents/Dictionary.h"

namespace zevo
{

ParameterCustom::ParameterCustom(Radio* parent) : Parameter(parent) {}

ParameterCustom::ParameterCustom(Radio* parent, std::string name, std::string label)
    : Parameter(parent, std::move(name), std::move(label))
{
}

ParameterCustom::~ParameterCustom()
{
    // Before the members go: a station on another thread may be delivering to this radio.
    cutConnections();
}

void ParameterCustom::listenerAdded(Radio* listener)
{
    if (listener)
        transmitTo(listener, ParameterMessage::originNewListener);
}

bool ParameterCustom::setValueText(const std::string& text, int32_t origin)
{
    set(text, origin);
    return true;
}

void ParameterCustom::read(const Dictionary& description)
{
    Parameter::read(description);
    std::string text;
    // A missing "value" leaves the present text, and a parameter in mode never refuses the
    // document's text too.
    if (description.get<std::string>("value", text))
        set(text, ParameterMessage::originDocument);
}

void ParameterCustom::write(Dictionary& target) const
{
    target.set<std::string>(getEntryName(), value_, uint32_t(getSectionIndex()), true);
}

void ParameterCustom::transmitValue()
{
    transmitTo(nullptr, ParameterMessage::originFramework);
}

void ParameterCustom::set(const std::string& text, int32_t origin)
{
    const int32_t mode = getBroadcast();
    const bool taken = mode == broadcastAlways || (mode != broadcastNever && text != value_);
    if (!taken)
        return;
    // Stored first, because the message points into value_ and not at the argument.
    value_ = text;
    transmitTo(nullptr, origin);
}

// The stored characters, to every listener or to the one given.
void ParameterCustom::transmitTo(Radio* listener, int32_t origin)
{
    sendValue(MessageValue::fromPointer(const_cast<char*>(value_.c_str())), origin, listener);
}

} // namespace zevo

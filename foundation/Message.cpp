/*
 * Builds and copies the messages that travel between radios. A value is packed into 64 bits plus a
 * pointer, and each message class hands its own kind code to the protected base constructor, which
 * is what as<T>() later tests. clone() copies a message to the heap with its full type. Pointers
 * to the source, an editor or an event are copied as addresses, so a kept clone does not keep
 * their targets alive.
 */
#include "foundation/Message.h"

#include <cstring>

namespace zevo
{

MessageValue MessageValue::fromInt64(int64_t value)
{
    MessageValue result;
    result.bits_ = uint64_t(value);
    return result;
}

MessageValue MessageValue::fromFloat(float value)
{
    // Copied bit by bit into an unsigned word, so the upper half stays zero and equal bit patterns
    // compare equal: 1.0f is stored as 0x3F800000.
    uint32_t word;
    std::memcpy(&word, &value, sizeof word);
    MessageValue result;
    result.bits_ = word;
    return result;
}

MessageValue MessageValue::fromBool(bool value)
{
    MessageValue result;
    result.bits_ = value ? 1 : 0;
    return result;
}

MessageValue MessageValue::fromWords(int32_t first, int32_t second)
{
    MessageValue result;
    // The casts to unsigned stop a negative first word from spreading its sign into the second: -1
    // and 2 give 0x00000002FFFFFFFF.
    result.bits_ = uint64_t(uint32_t(first)) | uint64_t(uint32_t(second)) << 32;
    return result;
}

MessageValue MessageValue::fromPointer(void* pointer, int32_t number)
{
    // The number goes into the second word, where getNumber() looks for it; the first stays 0.
    MessageValue result = fromWords(0, number);
    result.pointer_ = pointer;
    return result;
}

float MessageValue::asFloat() const
{
    const uint32_t word = uint32_t(bits_);
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

Message::Message(Radio* source, int32_t id, MessageValue value) : Message(kindCode, source, id, value) {}

Message::Message(int32_t kind, Radio* source, int32_t id, MessageValue value)
    : source_(source), kind_(kind), id_(id), value_(value)
{
}

Message::~Message() = default;

// Each derived class needs its own override. Without one the copy would be cut down to an
// inherited type while keeping its kind code, and as<T>() would answer null.
Message* Message::clone() const
{
    return new Message(*this);
}

// kindCode here is this class's own constant, which hides the base's 0. The rectangle keeps its
// default until setRect().
ControlMessage::ControlMessage(Radio* source, int32_t id, const Point& point, MessageValue value)
    : Message(kindCode, source, id, value), point_(point)
{
}

ControlMessage::ControlMessage(Radio* source, int32_t id) : Message(kindCode, source, id, {}) {}

ControlMessage* ControlMessage::clone() const
{
    return new ControlMessage(*this);
}

MidiMessage::MidiMessage(Radio* source, int32_t id, void* event, int32_t number)
    : Message(kindCode, source, id, MessageValue::fromPointer(event, number))
{
    // The fields are copied now, so they stay readable after the event record is gone, though the
    // address in the value does not. For other ids, or a null event, number_ stays -1 and the
    // number passed in is found in the value alone.
    if (id == idEvent && event)
    {
        const auto* record = static_cast<const Event*>(event);
        this->number_ = record->number;
        amount_ = record->amount;
        thirdWord_ = record->word;
    }
}

MidiMessage* MidiMessage::clone() const
{
    return new MidiMessage(*this);
}

// Plain and normalised value are stored as given; neither is derived from the other or checked
// against it, so the sender has to make them agree.
ParameterMessage::ParameterMessage(Radio* source, int32_t id, std::string name, int32_t sectionIndex,
                                   MessageValue value, float normalized, int32_t origin)
    : Message(kindCode, source, id, value), name_(std::move(name)), normalized_(normalized),
      sectionIndex_(sectionIndex), origin_(origin)
{
}

ParameterMessage* ParameterMessage::clone() const
{
    return new ParameterMessage(*this);
}

PluginMessage::PluginMessage(Radio* source, int32_t id, MessageValue value)
    : Message(kindCode, source, id, value)
{
}

PluginMessage* PluginMessage::clone() const
{
    return new PluginMessage(*this);
}

ResourceMessage::ResourceMessage(Radio* source, int32_t id, std::string name, MessageValue value)
    : Message(kindCode, source, id, value), name_(std::move(name))
{
}

ResourceMessage* ResourceMessage::clone() const
{
    return new ResourceMessage(*this);
}

// Relies on the ids of each button being consecutive: 3001 gives left, 3004 right and 3006 none.
int32_t WindowMessage::buttonFor(int32_t id)
{
    if (id >= idLeftDown && id <= idLeftUp)
        return buttonLeft;
    if (id >= idRightDown && id <= idRightUp)
        return buttonRight;
    return buttonNone;
}

// The other constructors all end here, so the button is derived in one place. Keys, point,
// rectangle and drop start at their defaults, and a delegating constructor fills in its own
// afterwards, in its body.
WindowMessage::WindowMessage(Radio* source, int32_t id, int32_t code, Radio* editor, MessageValue value)
    : Message(kindCode, source, id, value), code_(code), button_(buttonFor(id)), editor_(editor)
{
}

WindowMessage::WindowMessage(Radio* source, int32_t id, int32_t code)
    : WindowMessage(source, id, code, nullptr, MessageValue())
{
}

WindowMessage::WindowMessage(Radio* source, int32_t id, int32_t code, const KeyRecord& keys,
                             MessageValue value)
    : WindowMessage(source, id, code, nullptr, value)
{
    this->keys_ = keys;
}

WindowMessage::WindowMessage(Radio* source, int32_t id, int32_t code, const Point& point, MessageValue value)
    : WindowMessage(source, id, code, nullptr, value)
{
    this->point_ = point;
}

WindowMessage::WindowMessage(Radio* source, int32_t id, Radio* editor)
    : WindowMessage(source, id, 0, editor, MessageValue())
{
}

// Sets the code to 0; a message that needs a code is built with an overload that takes one, and
// then has no editor.
WindowMessage::WindowMessage(Radio* source, int32_t id, Radio* editor, const Point& point, MessageValue value)
    : WindowMessage(source, id, 0, editor, value)
{
    this->point_ = point;
}

WindowMessage::WindowMessage(Radio* source, int32_t id, Radio* editor, const Point& point, DropRecord drop)
    : WindowMessage(source, id, 0, editor, MessageValue())
{
    this->point_ = point;
    // The record was passed by value, so its text can be moved in without another copy.
    this->drop_ = std::move(drop);
}

WindowMessage::WindowMessage(Radio* source, int32_t id, MessageValue value)
    : WindowMessage(source, id, 0, nullptr, value)
{
}

// The button is copied as it stands, so one set with setButton() survives and is not derived from
// the id again.
WindowMessage* WindowMessage::clone() const
{
    return new WindowMessage(*this);
}

TimerMessage::TimerMessage(Radio* source, int32_t id, uint32_t tag, MessageValue value)
    : Message(kindCode, source, id, value), tag_(tag)
{
}

TimerMessage* TimerMessage::clone() const
{
    return new TimerMessage(*this);
}

// Stores the numbers unconverted, and their units differ: a 50 ms timer passes 50.0 as the period
// but about 0.05 as the time since the last tick.
void TimerMessage::setTimes(double newPeriod, double newSinceStart, double newSinceLast)
{
    period_ = newPeriod;
    sinceStart_ = newSinceStart;
    sinceLast_ = newSinceLast;
}

// Some ids equal those of window messages: 3003 is a disconnect here and a right button press
// there, so the kind has to be tested before the id.
SystemMessage::SystemMessage(Radio* source, int32_t id, MessageValue value)
    : Message(kindCode, source, id, value)
{
}

SystemMessage* SystemMessage::clone() const
{
    return new SystemMessage(*this);
}

} // namespace zevo

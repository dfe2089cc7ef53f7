#include "plugin/audio/Note.h"

namespace zevo
{

Note::Note(Radio* owner) : owner_(owner) {}

Note::Note(Radio* owner, const Note& other) : Note(other)
{
    this->owner_ = owner;
    changed_ = true;
}

Note::~Note() = default;

void Note::setMidi(int32_t status, int32_t newChannel, int32_t newKey, int32_t newVelocity, int16_t newDetune,
                   int32_t newSampleOffset, int32_t newWord)
{
    channel_ = static_cast<uint16_t>(newChannel);
    key_ = static_cast<uint16_t>(newKey);
    velocity_ = static_cast<uint16_t>(newVelocity);
    detune_ = newDetune;
    sampleOffset_ = newSampleOffset;
    word_ = newWord;
    if (status == 144)
        state_ = stateOn;
    else if (status == 128)
        state_ = stateOff;
    changed_ = true;
}

void Note::setKey(int32_t newKey)
{
    if (static_cast<uint16_t>(newKey) == key_)
        return;
    key_ = static_cast<uint16_t>(newKey);
    changed_ = true;
}

} // namespace zevo

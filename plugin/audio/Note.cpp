#include "plugin/audio/Note.h"

namespace zevo
{

Note::Note(Radio* owner) : owner(owner) {}

Note::Note(Radio* owner, const Note& other) : Note(other)
{
    this->owner = owner;
    changed = true;
}

Note::~Note() = default;

void Note::setMidi(int32_t status, int32_t newChannel, int32_t newKey, int32_t newVelocity, int16_t newDetune,
                   int32_t newSampleOffset, int32_t newWord)
{
    channel = static_cast<uint16_t>(newChannel);
    key = static_cast<uint16_t>(newKey);
    velocity = static_cast<uint16_t>(newVelocity);
    detune = newDetune;
    sampleOffset = newSampleOffset;
    word = newWord;
    if (status == 144)
        state = stateOn;
    else if (status == 128)
        state = stateOff;
    changed = true;
}

void Note::setKey(int32_t newKey)
{
    if (static_cast<uint16_t>(newKey) == key)
        return;
    key = static_cast<uint16_t>(newKey);
    changed = true;
}

} // namespace zevo

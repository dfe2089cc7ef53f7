/*
 * Keeps one note event and turns its key and detune into a frequency through its owner. Changes to
 * the pitch raise changed_, and getFrequency lowers it once the owner has answered.
 */
#include "plugin/audio/Note.h"

#include "foundation/Radio.h"
#include "plugin/audio/FrequencySource.h"

namespace zevo
{

Note::Note(Radio* owner) : owner_(owner) {}

Note::Note(Radio* owner, int32_t key) : owner_(owner), state_(stateOn), key_(static_cast<uint16_t>(key)) {}

Note::Note(Radio* owner, const Note& other) : Note(other)
{
    this->owner_ = owner;
    // The new owner may tune differently, so the frequency copied from the other note cannot count
    // as current.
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
    // The whole value is compared, so a status of 145 leaves the state as it was.
    if (status == 144)
        state_ = stateOn;
    else if (status == 128)
        state_ = stateOff;
    changed_ = true;
}

void Note::setKey(int32_t newKey)
{
    // Comparing after the cast lets a negative key match its stored form: -2 is held as 65534,
    // which getKey turns back into -2.
    if (static_cast<uint16_t>(newKey) == key_)
        return;
    key_ = static_cast<uint16_t>(newKey);
    changed_ = true;
}

void Note::transpose(int32_t steps)
{
    if (steps == 0)
        return;
    key_ = static_cast<uint16_t>(key_ + steps);
    changed_ = true;
}

void Note::setDetune(int32_t cents)
{
    if (static_cast<int16_t>(cents) == detune_)
        return;
    detune_ = static_cast<int16_t>(cents);
    changed_ = true;
}

void Note::addDetune(int32_t cents)
{
    if (cents == 0)
        return;
    detune_ = static_cast<int16_t>(detune_ + cents);
    changed_ = true;
}

float Note::getFrequency()
{
    // A null owner also casts to null, so the check below covers both cases.
    const auto* source = dynamic_cast<const FrequencySource*>(owner_);
    if (source == nullptr)
        return 0.0f;
    frequency_ = static_cast<float>(source->getFrequency(getKey(), detune_));
    changed_ = false;
    return frequency_;
}

} // namespace zevo

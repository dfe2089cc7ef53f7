/*
 * A silent base voice that keeps only a note and a state: noteOn makes it play, noteOff frees it,
 * and the other note calls leave the state alone.
 */
#include "plugin/audio/Voice.h"

#include "plugin/audio/IOPin.h"

namespace zevo
{

Voice::Voice(Radio* parent, int32_t voiceIndex, const Note& note) : Radio(parent), note_(note)
{
    note_.setVoiceIndex(voiceIndex);
}

void Voice::noteOn(const Note& note)
{
    note_ = note;
    state_ = statePlaying;
}

void Voice::setNote(const Note& note)
{
    note_ = note;
}

void Voice::noteOff(const Note&, bool)
{
    state_ = stateFree;
}

void Voice::update(const Note& note)
{
    note_ = note;
}

bool Voice::render(IOPin& pin)
{
    // A missing channel is skipped.
    for (int32_t i = 0; i < pin.getChannelCount(); ++i)
        if (IOPin::Channel* channel = pin.getChannel(i))
            channel->setLength(0);
    return false;
}

} // namespace zevo

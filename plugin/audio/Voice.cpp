#include "plugin/audio/Voice.h"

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

} // namespace zevo

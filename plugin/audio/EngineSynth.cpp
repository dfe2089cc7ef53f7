/*
 * Gives note-ons and note-offs to a voice choir before the base engine transmits each note, while
 * render() leaves the outputs untouched.
 */
#include "plugin/audio/EngineSynth.h"

namespace zevo
{

EngineSynth::EngineSynth(Radio* parent, ChoirDynamic::VoiceFactory factory)
    : Engine(parent), choir_(parent, std::move(factory))
{
    choir_.prepareVoices();
}

EngineSynth::~EngineSynth()
{
    // The base destructor cuts the connections too, but only after choir_ is destroyed; a message
    // must not arrive in between.
    cutConnections();
}

void EngineSynth::init()
{
    Engine::init();
    choir_.init();
}

void EngineSynth::prepare()
{
    Engine::prepare();
    choir_.prepareVoices();
}

void EngineSynth::midiIn(const Note& note)
{
    if (note.getState() == Note::stateOn)
        choir_.noteOn(note);
    else if (note.getState() == Note::stateOff)
        choir_.noteOff(note, 0);
    Engine::midiIn(note);
}

void EngineSynth::render(IOPinConfig&, IOPinConfig&, int32_t) {}

bool EngineSynth::receive(Message&)
{
    return false;
}

double EngineSynth::getDoubleValue(int32_t)
{
    return 0.0;
}

} // namespace zevo

#pragma once

#include "plugin/audio/Choir.h"
#include "plugin/audio/Engine.h"

#include <cstdint>

namespace zevo
{

// The framework's engine for instruments: it owns a voice choir and hands it the notes it is given.
// The product description decides whether a module gets one (PluginInfo::createEngine).
//
// Threads: prepare() makes the choir's voices (allocating: main thread); after it, a note-on or
// note-off with voice stealing on (the choir's default) reuses them, so the choir's part of midiIn
// neither locks nor allocates. midiIn then passes the event on to the bus (Engine::midiIn), whose
// transmission takes the engine's bus lock when it has listeners. render() does nothing.
class EngineSynth : public Engine
{
public:
    // Without a factory the voices come from the product description (PluginInfo::createVoice). The
    // choir is prepared at once.
    explicit EngineSynth(Radio* parent = nullptr, ChoirDynamic::VoiceFactory factory = {});
    ~EngineSynth() override;

    void init() override;
    // The engine's preparation, then the choir's: a voice for each the choir allows.
    void prepare() override;
    // A note-on goes to the choir's noteOn, a note-off to its noteOff; then the engine's midiIn.
    void midiIn(const Note& note) override;
    void render(IOPinConfig& inputs, IOPinConfig& outputs, int32_t frames) override;
    // Handles nothing; messages are not passed to the bus node.
    bool receive(Message& message) override;
    double getDoubleValue(int32_t which) override;

    ChoirDynamic& getChoir() { return choir_; }

private:
    ChoirDynamic choir_;
};

} // namespace zevo

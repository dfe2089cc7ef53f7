#pragma once

#include "foundation/Radio.h"
#include "foundation/SharedObject.h"
#include "plugin/audio/Note.h"

#include <cstdint>

namespace zevo
{

class Choir;
class IOPin;

// One voice of an instrument: the note it plays and whether it is playing or free. This is what a
// voice choir relies on; the sampler's voices derive from it and make the sound. Voices are shared:
// a choir holds one reference on each voice it keeps.
class Voice : public Radio, public SharedObject
{
public:
    static constexpr int32_t statePlaying = 1;
    static constexpr int32_t stateFree = 4;

    // A free voice holding a copy of the note, with the voice index given.
    Voice(Radio* parent, int32_t voiceIndex, const Note& note);

    int32_t getState() const { return state_; }
    bool isFree() const { return state_ == stateFree; }
    const Note& getNote() const { return note_; }

    // Copies the note and plays.
    virtual void noteOn(const Note& note);
    // Copies the note without changing the state: a sounding voice moves to another key.
    virtual void setNote(const Note& note);
    // Frees the voice at once; voices with a release phase free themselves when it ends.
    virtual void noteOff(const Note& note, bool release);
    // A new value of the note while it sounds (a bend, a new velocity): copied, state unchanged.
    virtual void update(const Note& note);
    // Marks every channel of the pin as holding no samples; false: this voice makes no sound. Audio
    // thread: no lock, no allocation.
    virtual bool render(IOPin& pin);

    // The names the instrument side uses for noteOn and for a note-off without release.
    void start(const Note& note) { noteOn(note); }
    void stop() { noteOff(note_, false); }

    // The choir that made the voice; null for a voice made on its own.
    Choir* getOwner() const { return owner_; }
    void setOwner(Choir* owner) { owner_ = owner; }

protected:
    void setState(int32_t state) { state_ = state; }

private:
    Choir* owner_ = nullptr;
    Note note_;
    int32_t state_ = stateFree;
};

} // namespace zevo

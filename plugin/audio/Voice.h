#pragma once

#include "foundation/Radio.h"
#include "foundation/SharedObject.h"
#include "plugin/audio/Note.h"

#include <cstdint>

namespace zevo
{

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

protected:
    void setState(int32_t state) { state_ = state; }

private:
    Note note_;
    int32_t state_ = stateFree;
};

} // namespace zevo

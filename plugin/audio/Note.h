#pragma once

#include <cstdint>

namespace zevo
{

class Radio;

// A note event: what the plug-in makes of MIDI input and hands to its engines, copied by value.
// This is the part engines rely on; the sampler adds the rest (tuning, frequency, transposition).
class Note
{
public:
    static constexpr int32_t stateNone = 0;
    static constexpr int32_t stateOn = 1;
    static constexpr int32_t stateOff = 2;

    // An empty note of that owner (a module).
    explicit Note(Radio* owner = nullptr);
    // A copy of the other note's event with a new owner.
    Note(Radio* owner, const Note& other);
    Note(const Note&) = default;
    Note& operator=(const Note&) = default;
    virtual ~Note();

    // Status 144 makes a note-on, 128 a note-off; any other status leaves the state.
    void setMidi(int32_t status, int32_t channel, int32_t key, int32_t velocity, int16_t detune,
                 int32_t sampleOffset, int32_t word);

    Radio* getOwner() const { return owner_; }
    int32_t getState() const { return state_; }
    int32_t getChannel() const { return channel_; }
    int32_t getKey() const { return static_cast<int16_t>(key_); }
    // Marks the note changed when the key differs.
    void setKey(int32_t newKey);
    int32_t getVelocity() const { return velocity_; }
    int32_t getDetune() const { return detune_; }
    int32_t getSampleOffset() const { return sampleOffset_; }
    int32_t getWord() const { return word_; }
    // The voice that plays the note; -1 when none.
    int32_t getVoiceIndex() const { return voiceIndex_; }
    void setVoiceIndex(int32_t index) { voiceIndex_ = static_cast<int16_t>(index); }
    float getPan() const { return pan_; }
    float getGain() const { return gain_; }
    bool isChanged() const { return changed_; }

private:
    Radio* owner_;
    int32_t state_ = stateNone;
    uint16_t channel_ = 0;
    uint16_t key_ = 0;
    uint16_t velocity_ = 0;
    int16_t detune_ = 0;
    int32_t sampleOffset_ = 0;
    int32_t word_ = 0;
    int16_t voiceIndex_ = -1;
    float pan_ = 0.5f;
    float gain_ = 1.0f;
    bool changed_ = true;
};

} // namespace zevo

#pragma once

#include <cstdint>

namespace zevo
{

class Radio;

// A note event: what the plug-in makes of MIDI input and hands to its engines, copied by value. Its
// frequency comes from the owner, a module that is a FrequencySource (the plug-in's current tuning);
// changing the key or the detune marks the note changed until the frequency is asked again.
class Note
{
public:
    static constexpr int32_t stateNone = 0;
    static constexpr int32_t stateOn = 1;
    static constexpr int32_t stateOff = 2;

    // An empty note of that owner (a module).
    explicit Note(Radio* owner = nullptr);
    // A note-on of the key.
    Note(Radio* owner, int32_t key);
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
    // Moves the key by the steps; 0 changes nothing.
    void transpose(int32_t steps);
    int32_t getVelocity() const { return velocity_; }
    // velocity / 127, in single precision.
    float getVelocityFactor() const { return static_cast<float>(velocity_) * 0.007874016f; }
    int32_t getDetune() const { return detune_; }
    // Cents; marks the note changed when the detune differs.
    void setDetune(int32_t cents);
    // Adds cents; 0 changes nothing.
    void addDetune(int32_t cents);
    // Marks the note changed.
    void touch() { changed_ = true; }
    // The owner's frequency of the key with the detune, kept until the next change. 0 without an owner
    // that is a FrequencySource, and the note stays changed.
    float getFrequency();
    // A number the note's maker attaches.
    int32_t getTag() const { return tag_; }
    void setTag(int32_t tag) { tag_ = tag; }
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
    int32_t tag_ = 0;
    bool changed_ = true;
    float frequency_ = 1.0f;
};

} // namespace zevo

#pragma once

#include "foundation/CriticalSection.h"
#include "foundation/Radio.h"
#include "plugin/audio/Note.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace zevo
{

class Voice;

// The voice allocator of an instrument engine: which voice plays a new note, which voice a note-off
// releases, what happens when every voice is busy, and whether a released key hands its voice to a
// key still held (legato). Choir keeps the settings and the state of the 128 MIDI keys; the allocation
// is ChoirDynamic's.
//
// Threads: the choir does no locking itself; its owner takes lock() and unlock() around note handling
// and rendering when they run on different threads.
class Choir : public Radio
{
public:
    // Key states.
    static constexpr int32_t keyUp = 0;
    static constexpr int32_t keyHeld = 1; // held, but its voice was taken or released
    static constexpr int32_t keySounding = 2;
    static constexpr int32_t keyCount = 128;

    // Which held key a released voice moves to.
    static constexpr int32_t legatoNone = 0;
    static constexpr int32_t legatoUp = 1;
    static constexpr int32_t legatoDown = 2;
    static constexpr int32_t legatoUpElseDown = 3;
    static constexpr int32_t legatoDownElseUp = 4;

    // Tunes in to "SustainVoices".
    explicit Choir(Radio* parent = nullptr);

    void init() override {}
    // A changed "SustainVoices" sets the sustain flag from the low byte of its value.
    bool receive(Message& message) override;

    // Every key up, sustain off.
    virtual void reset();
    virtual void setMaxVoices(int32_t count) { maxVoices_ = count; }
    virtual void setSustain(bool on) { sustain_ = on; }
    // The voice that plays the note, or null.
    virtual Voice* noteOn(const Note& note) = 0;
    // Whether a voice held the note's key.
    virtual bool noteOff(const Note& note, int32_t ignored) = 0;
    virtual int32_t countActiveVoices() = 0;
    // Appends every sounding voice with a reference added; answers the list's size.
    virtual int32_t getActiveVoices(std::vector<Voice*>& list) = 0;
    // Empties the list, giving up the reference of each voice in it.
    virtual void releaseVoices(std::vector<Voice*>& list) = 0;

    // Non-zero: reuse free voices and take the oldest sounding one when all are busy; 0: a new voice for
    // every note, and notes above the limit are dropped.
    void setStealVoices(int32_t steal) { stealVoices_ = steal; }
    void setLegatoMode(int32_t mode) { legatoMode_ = mode; }
    int32_t getMaxVoices() const { return maxVoices_; }
    int32_t getStealVoices() const { return stealVoices_; }
    int32_t getLegatoMode() const { return legatoMode_; }
    bool getSustain() const { return sustain_; }
    // The key's state; keyUp for a number outside the keys.
    int32_t getKeyState(int32_t key) const;

    void lock() ZEVO_ACQUIRE(lock_) { lock_.enter(); }
    void unlock() ZEVO_RELEASE(lock_) { lock_.leave(); }

protected:
    static bool isKey(int32_t key) { return key >= 0 && key < keyCount; }
    // The key must be one (isKey).
    int32_t& keyState(int32_t key) { return keyTable_[static_cast<size_t>(key)]; }

private:
    int32_t maxVoices_ = 8;
    int32_t stealVoices_ = 1;
    int32_t legatoMode_ = legatoDownElseUp;
    bool sustain_ = false;
    CriticalSection lock_;
    std::array<int32_t, keyCount> keyTable_{};
};

// A choir over a list of voices, made as they are needed by the product description's voice factory
// and kept until reset() or releaseVoices().
class ChoirDynamic : public Choir
{
public:
    // Makes a voice for a note (parent, voice index, note), or answers null; the caller owns the new
    // voice's one reference.
    using VoiceFactory = std::function<Voice*(Radio* parent, int32_t voiceIndex, const Note& note)>;

    // Without a factory, voices come from the product description (PluginInfo::createVoice).
    explicit ChoirDynamic(Radio* parent = nullptr, VoiceFactory factory = {});
    ~ChoirDynamic() override;

    // Makes free voices up to the limit (allocating: main thread), so that with stealing on no note
    // makes another; the list keeps room for them all.
    void prepareVoices();
    // Releases the oldest sounding voices down to the new limit.
    void setMaxVoices(int32_t count) override;
    // Releases every voice and lets go of it; then every key up, sustain off.
    void reset() override;
    Voice* noteOn(const Note& note) override;
    bool noteOff(const Note& note, int32_t ignored) override;
    int32_t countActiveVoices() override;
    int32_t getActiveVoices(std::vector<Voice*>& list) override;
    void releaseVoices(std::vector<Voice*>& list) override;

    // The voice at that place of the list, or null beyond its end.
    Voice* getVoice(int32_t index) const;
    int32_t getActiveCount() const { return activeCount_; }

private:
    // The key of a sounding voice goes from sounding to held; the voice gets its note-off with release.
    void releaseVoice(Voice* voice, const Note& note);
    // The first voice in list order that is not free, or null.
    Voice* oldestSounding() const;
    // Starts a new voice from the factory; null when none was made or it does not play.
    Voice* startNewVoice(const Note& note);
    void advanceIndex();
    int32_t legatoTarget(int32_t key);

    VoiceFactory factory_;
    int32_t activeCount_ = 0;
    int32_t nextIndex_ = 0;
    std::vector<Voice*> voices_;
};

} // namespace zevo

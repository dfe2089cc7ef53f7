/*
 * Covers a single voice's life cycle and the synth engine that hands notes to a choir of voices.
 * Notes enter through midiIn, where the status decides whether the choir sees a note-on, a
 * note-off or nothing, and the choir obtains its voices from the factory given to the engine. The
 * last test relies on prepare() coming before the first note: after that, playing and rendering
 * must neither allocate nor free.
 */
#include "plugin/audio/EngineSynth.h"

#include "plugin/audio/IOPin.h"
#include "plugin/audio/Voice.h"
#include "tests/support/AllocationHook.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace zevo;

// Status 144 makes a note-on and 128 a note-off; the tests use 176 for a message that is neither.
Note event(int32_t status, int32_t key)
{
    Note note;
    note.setMidi(status, 0, key, 100, 0, 0, 0);
    return note;
}

// Passes the parent on to each voice, which is how a voice comes to report the choir as its owner.
ChoirDynamic::VoiceFactory plainVoices()
{
    return [](Radio* parent, int32_t index, const Note& note) { return new Voice(parent, index, note); };
}

TEST(Voice, ANewVoiceIsFreeStartPlaysAndStopFrees)
{
    Note note(nullptr, 60);
    Voice voice(nullptr, 3, note);
    EXPECT_EQ(voice.getState(), Voice::stateFree);
    // The index comes from the constructor's argument and is written into the voice's note.
    EXPECT_EQ(voice.getNote().getVoiceIndex(), 3);
    EXPECT_EQ(voice.getOwner(), nullptr);
    voice.start(Note(nullptr, 64));
    EXPECT_EQ(voice.getState(), Voice::statePlaying);
    EXPECT_EQ(voice.getNote().getKey(), 64);
    // An update swaps the note, key 64 to 65, without restarting or freeing the voice.
    voice.update(Note(nullptr, 65));
    EXPECT_EQ(voice.getState(), Voice::statePlaying);
    EXPECT_EQ(voice.getNote().getKey(), 65);
    voice.stop();
    EXPECT_EQ(voice.getState(), Voice::stateFree);
}

TEST(Voice, ThePlainVoiceRendersNothingAndSaysSo)
{
    // The buffers start at 0.5 so that the last check can tell untouched samples from cleared
    // ones: render reports silence through its result and a channel length of 0, not by writing
    // zeros.
    std::vector<float> left(16, 0.5f), right(16, 0.5f);
    IOPinStereo pin;
    pin.setChannelBuffer(1, left.data(), 16);
    pin.setChannelBuffer(3, right.data(), 16);
    pin.setLength(16);
    Voice voice(nullptr, 0, Note());
    voice.start(Note(nullptr, 60));
    EXPECT_FALSE(voice.render(pin));
    EXPECT_EQ(pin.getChannel(0)->getLength(), 0);
    EXPECT_EQ(pin.getChannel(1)->getLength(), 0);
    EXPECT_EQ(left[0], 0.5f);
}

TEST(EngineSynth, NotesReachTheChoirAsNoteOnsAndNoteOffs)
{
    EngineSynth engine(nullptr, plainVoices());
    ChoirDynamic& choir = engine.getChoir();
    EXPECT_EQ(choir.countActiveVoices(), 0);
    engine.midiIn(event(144, 60));
    engine.midiIn(event(144, 64));
    EXPECT_EQ(choir.countActiveVoices(), 2);
    EXPECT_EQ(choir.getKeyState(60), Choir::keySounding);
    engine.midiIn(event(176, 60)); // neither on nor off: the choir is left alone
    EXPECT_EQ(choir.countActiveVoices(), 2);
    engine.midiIn(event(128, 60));
    EXPECT_EQ(choir.getKeyState(60), Choir::keyUp);
    EXPECT_EQ(choir.getVoice(0)->getOwner(), &choir);
    Message message(nullptr, 0);
    // The engine does not claim a message with id 0.
    EXPECT_FALSE(engine.receive(message));
    EXPECT_EQ(engine.getDoubleValue(1), 0.0);
}

// Once prepared, notes reuse the choir's voices: beyond its voices, the oldest is taken.
TEST(EngineSynth, NotesAllocateNothingOnceTheEngineIsPrepared)
{
    EngineSynth engine(nullptr, plainVoices());
    engine.prepare();
    ChoirDynamic& choir = engine.getChoir();
    const int32_t voices = choir.getMaxVoices();
    // Built ahead of the counter, as is everything else that may allocate while being set up.
    IOPinConfig inputs{IOPin::stereo, 1}, outputs{IOPin::stereo, 1};
    {
        test::AllocationCounter counter;
        for (int32_t round = 0; round < 3; ++round)
        {
            // Twice as many keys as voices: with 8 voices, keys 40 to 55, of which the last eight
            // have to take over voices in use. Repeating the round also covers voices that were
            // released and are started again.
            for (int32_t key = 40; key < 40 + 2 * voices; ++key)
                engine.midiIn(event(144, key));
            engine.render(inputs, outputs, 64);
            for (int32_t key = 40; key < 40 + 2 * voices; ++key)
                engine.midiIn(event(128, key));
        }
        EXPECT_EQ(counter.getAllocations(), 0);
        // Counting frees as well catches a voice that is deleted and replaced instead of reused.
        EXPECT_EQ(counter.getFrees(), 0);
    }
    // The overflow notes must not have added a voice past the maximum.
    EXPECT_EQ(choir.getVoice(voices), nullptr);
}

} // namespace

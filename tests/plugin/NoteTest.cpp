/*
 * Checks the note as a value that carries a MIDI event and asks its owner for the frequency.
 * Setters mark the note as changed when key or detune really differ, and a frequency successfully
 * fetched clears the mark, so the tests fetch once before they look for a change. The owner is
 * passed as a Radio and must also be a FrequencySource to give a frequency. Copies take the event
 * data along but get a new owner.
 */
#include "plugin/audio/Note.h"

#include "foundation/Radio.h"
#include "plugin/audio/FrequencySource.h"
#include "plugin/audio/Tuning.h"

#include <gtest/gtest.h>

namespace
{

using zevo::Note;

TEST(Note, MidiStatusSetsTheState)
{
    struct Case
    {
        int32_t status, state;
    };
    // 144 is the MIDI note on and 128 the note off, both for the first channel. 176 is a control
    // change and leaves a new note without a state.
    for (const Case& c : {Case{144, Note::stateOn}, Case{128, Note::stateOff}, Case{176, Note::stateNone}})
    {
        Note note;
        note.setMidi(c.status, 3, 64, 100, -12, 480, 7);
        EXPECT_EQ(note.getState(), c.state) << c.status;
        EXPECT_EQ(note.getChannel(), 3);
        EXPECT_EQ(note.getKey(), 64);
        EXPECT_EQ(note.getVelocity(), 100);
        EXPECT_EQ(note.getDetune(), -12);
        EXPECT_EQ(note.getSampleOffset(), 480);
        EXPECT_EQ(note.getWord(), 7);
    }
    Note on;
    on.setMidi(144, 0, 60, 1, 0, 0, 0);
    // A status that is neither on nor off keeps the state the note had, here on, instead of
    // resetting it to none.
    on.setMidi(176, 0, 60, 1, 0, 0, 0);
    EXPECT_EQ(on.getState(), Note::stateOn);
}

TEST(Note, ACopyTakesTheEventAndANewOwner)
{
    zevo::Radio first, second;
    Note note(&first);
    EXPECT_EQ(note.getVoiceIndex(), -1);
    EXPECT_EQ(note.getPan(), 0.5f);
    EXPECT_EQ(note.getGain(), 1.0f);
    note.setMidi(144, 1, 72, 90, 5, 0, 0);
    note.setVoiceIndex(4);
    const Note copy(&second, note);
    EXPECT_EQ(copy.getOwner(), &second);
    EXPECT_EQ(copy.getKey(), 72);
    EXPECT_EQ(copy.getVoiceIndex(), 4);
    EXPECT_EQ(copy.getState(), Note::stateOn);
    // The new owner may tune differently, so a copy starts as changed and has its frequency asked
    // for again.
    EXPECT_TRUE(copy.isChanged());
}

TEST(Note, KeyAndDetuneChangesMarkTheNote)
{
    struct Case
    {
        const char* what;
        void (*change)(Note&);
        bool changed;
        int32_t key, detune;
    };
    // Every case starts from key 60 and detune 5, so transposing by -12 gives 48 and adding 10
    // cents gives 15. Setting the present value or adding 0 must not mark the note, while touch
    // marks it and changes neither.
    for (const Case& c : {Case{"the same key", [](Note& n) { n.setKey(60); }, false, 60, 5},
                          Case{"another key", [](Note& n) { n.setKey(61); }, true, 61, 5},
                          Case{"transpose 0", [](Note& n) { n.transpose(0); }, false, 60, 5},
                          Case{"transpose down", [](Note& n) { n.transpose(-12); }, true, 48, 5},
                          Case{"the same detune", [](Note& n) { n.setDetune(5); }, false, 60, 5},
                          Case{"another detune", [](Note& n) { n.setDetune(-20); }, true, 60, -20},
                          Case{"add 0 cents", [](Note& n) { n.addDetune(0); }, false, 60, 5},
                          Case{"add cents", [](Note& n) { n.addDetune(10); }, true, 60, 15},
                          Case{"touch", [](Note& n) { n.touch(); }, true, 60, 5}})
    {
        // Local to the loop, so each case gets an owner of its own. The fixed 440 keeps tuning out
        // of the test. The function is private in this class but is reached through the
        // FrequencySource interface.
        class Module : public zevo::Radio, public zevo::FrequencySource
        {
            double getFrequency(int32_t, double) const override { return 440.0; }
        } module;
        Note note(&module, 60);
        EXPECT_EQ(note.getState(), Note::stateOn);
        note.setDetune(5);
        // More than a check of the value: the fetch clears the mark that construction and
        // setDetune left. Without it, the cases that expect no change would fail.
        EXPECT_EQ(note.getFrequency(), 440.0f);
        EXPECT_FALSE(note.isChanged());
        c.change(note);
        EXPECT_EQ(note.isChanged(), c.changed) << c.what;
        EXPECT_EQ(note.getKey(), c.key) << c.what;
        EXPECT_EQ(note.getDetune(), c.detune) << c.what;
    }
}

TEST(Note, FrequencyThroughTheOwnersTuning)
{
    class Module : public zevo::Radio, public zevo::FrequencySource
    {
    public:
        double getFrequency(int32_t key, double cents) const override { return tuning.getFrequency(key, cents); }
        zevo::Tuning tuning;
    } module;
    // Brings the tuning into its default state before the first question. In that state key 71
    // gives 440.
    module.tuning.reset();
    Note note(&module, 71);
    EXPECT_FLOAT_EQ(note.getFrequency(), 440.0f);
    // 1200 cents are one octave, so the frequency halves. It also shows that the change of detune
    // leads to a new question rather than to the old 440.
    note.setDetune(-1200);
    EXPECT_FLOAT_EQ(note.getFrequency(), 220.0f);

    // Without a module to ask there is no frequency, and the note stays changed.
    Note orphan(nullptr, 60);
    EXPECT_EQ(orphan.getFrequency(), 0.0f);
    EXPECT_TRUE(orphan.isChanged());
    // An owner that is a Radio but no FrequencySource counts like no owner at all and gives 0.
    zevo::Radio plain;
    Note plainOwner(&plain, 60);
    EXPECT_EQ(plainOwner.getFrequency(), 0.0f);
}

TEST(Note, VelocityFactorAndTag)
{
    Note note;
    // The two ends of the velocity range: 127 gives a factor of exactly full level and 0 gives
    // silence.
    note.setMidi(144, 0, 60, 127, 0, 0, 0);
    EXPECT_FLOAT_EQ(note.getVelocityFactor(), 1.0f);
    note.setMidi(144, 0, 60, 0, 0, 0, 0);
    EXPECT_EQ(note.getVelocityFactor(), 0.0f);
    // The tag is not part of the MIDI event: it is still 0 after two calls of setMidi, and it goes
    // along with a copy even when that has no owner.
    EXPECT_EQ(note.getTag(), 0);
    note.setTag(7);
    const Note copy(nullptr, note);
    EXPECT_EQ(copy.getTag(), 7);
}

} // namespace

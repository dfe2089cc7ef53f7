#include "plugin/audio/Note.h"

#include "foundation/Radio.h"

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
    EXPECT_TRUE(copy.isChanged());
}

} // namespace

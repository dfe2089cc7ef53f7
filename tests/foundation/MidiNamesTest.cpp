/*
 * Checks the names given to MIDI notes and controllers and the black or white colour of keys,
 * including numbers outside MIDI's 0 to 127.
 */
#include "foundation/MidiNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace zevo;

TEST(MidiNamesTest, NotesAreNamedByPitchClassAndOctave)
{
    struct Case
    {
        int32_t note;
        const char* name;
    };
    // The octave is the note divided by 12, rounded down, minus 2: 60 gives 5 - 2 = 3, and 127
    // gives 10 - 2 = 8 with 7 left over for G. Rounding down matters for -1, which has to be B in
    // octave -3, not in -2.
    for (const Case& c : std::vector<Case>{{60, "C3"}, {61, "C#3"}, {0, "C-2"}, {127, "G8"}, {11, "B-2"}, {-1, "B-3"}})
        EXPECT_EQ(getNoteName(c.note), c.name) << c.note;
}

TEST(MidiNamesTest, ControllersWithANameShowTheNumberAndTheName)
{
    struct Case
    {
        int32_t controller;
        const char* name;
        const char* text;
    };
    // A number without a name gives an empty name but still a readable text. 128 and 129 lie above
    // the MIDI controllers and are named too.
    const std::vector<Case> cases{
        {7, "7: Main Volume", "7: Main Volume"},
        {2, "2: Breath Contoller", "2: Breath Contoller"},
        {64, "64: Damper Pedal (Sustain)", "64: Damper Pedal (Sustain)"},
        {79, "79: Sound Controller 10", "79: Sound Controller 10"},
        {95, "95: Effects 5 Depth", "95: Effects 5 Depth"},
        {128, "128: Pitch Wheel", "128: Pitch Wheel"},
        {129, "129: Aftertouch", "129: Aftertouch"},
        {3, "", "Controller #3"},
        {127, "", "Controller #127"},
        {130, "", "Controller #130"},
        {-1, "", "Controller #-1"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(getControllerName(c.controller), c.name) << c.controller;
        EXPECT_EQ(getControllerText(c.controller), c.text) << c.controller;
    }
}

TEST(MidiNamesTest, KeyColoursFollowThePitchClass)
{
    std::string pattern;
    for (int32_t note = 60; note < 72; ++note)
        pattern += isWhiteKey(note) ? 'w' : 'b';
    EXPECT_EQ(pattern, "wbwbwwbwbwbw");
    for (int32_t note : {-13, -1, 0, 64, 65, 66, 127})
        EXPECT_NE(isWhiteKey(note), isBlackKey(note)) << note;
    EXPECT_TRUE(isWhiteKey(64));
    EXPECT_TRUE(isWhiteKey(65));
    EXPECT_TRUE(isBlackKey(66));
    // -11 is 1 above -12, so its pitch class is 1; the plain C++ remainder would be -11.
    EXPECT_TRUE(isBlackKey(-11)) << "C# two octaves below the lowest MIDI note";
}

} // namespace

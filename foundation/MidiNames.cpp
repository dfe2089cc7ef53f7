/*
 * Turns note and controller numbers into display text and sorts notes into white and black keys.
 * The note functions first split the number into pitch class and octave through one shared helper,
 * so names and key colours agree for negative notes too. The controller functions build on each
 * other: a table lookup gives a bare name or an empty view, and each caller turns that emptiness
 * into its own fallback. Nothing here keeps state between calls.
 */
#include "foundation/MidiNames.h"

#include <array>
#include <string_view>
#include <utility>

namespace zevo
{

namespace
{

// The remainder in 0 to 11 and the floored quotient, for negative notes too.
std::pair<int32_t, int32_t> pitchClassAndOctave(int32_t note)
{
    // C++ division truncates toward zero, so a negative note can leave a negative remainder. Note
    // -1 gives octave 0 and remainder -1, which is corrected to pitch class 11 in octave -1; note
    // -12 divides evenly and needs no correction.
    int32_t octave = note / 12;
    int32_t pitchClass = note % 12;
    if (pitchClass < 0)
    {
        pitchClass += 12;
        --octave;
    }
    return {pitchClass, octave};
}

std::string_view controllerName(int32_t controller)
{
    // The numbers have gaps, 3 for example, so the table is searched by number and not indexed.
    // The returned view points at literals and stays valid after the call.
    static constexpr std::pair<int32_t, std::string_view> names[]{
        {0, "Bank Select"},
        {1, "Modulation Wheel"},
        {2, "Breath Contoller"}, // as users know it from their menus
        {4, "Foot Controller"},
        {5, "Portamento Time"},
        {6, "Data Entry MSB"},
        {7, "Main Volume"},
        {8, "Balance"},
        {10, "Pan"},
        {12, "Effect Control 1"},
        {13, "Effect Control 2"},
        {16, "General Purpose Controller 1"},
        {17, "General Purpose Controller 2"},
        {18, "General Purpose Controller 3"},
        {19, "General Purpose Controller 4"},
        {64, "Damper Pedal (Sustain)"},
        {65, "Portamento"},
        {66, "Sostenuto"},
        {67, "Soft Pedal"},
        {68, "Legato Footswitch"},
        {69, "Hold 2"},
        {70, "Sound Controller 1"},
        {71, "Sound Controller 2"},
        {72, "Sound Controller 3"},
        {73, "Sound Controller 4"},
        {74, "Sound Controller 5"},
        {75, "Sound Controller 6"},
        {76, "Sound Controller 7"},
        {77, "Sound Controller 8"},
        {78, "Sound Controller 9"},
        {79, "Sound Controller 10"},
        {80, "General Purpose Controller 5"},
        {81, "General Purpose Controller 6"},
        {82, "General Purpose Controller 7"},
        {83, "General Purpose Controller 8"},
        {84, "Portamento Control"},
        {91, "Effects 1 Depth"},
        {92, "Effects 2 Depth"},
        {93, "Effects 3 Depth"},
        {94, "Effects 4 Depth"},
        {95, "Effects 5 Depth"},
        {96, "Data Increment"},
        {97, "Data Decrement"},
        {98, "Non-Registered Parameter Number LSB"},
        {99, "Non-Registered Parameter Number MSB"},
        {100, "Registered Parameter Number LSB"},
        {101, "Registered Parameter Number MSB"},
        {128, "Pitch Wheel"},
        {129, "Aftertouch"},
    };
    for (const auto& [number, name] : names)
        if (number == controller)
            return name;
    return {};
}

} // namespace

std::string getNoteName(int32_t note)
{
    static constexpr std::array<std::string_view, 12> pitchNames{"C",  "C#", "D",  "D#", "E",  "F",
                                                                 "F#", "G",  "G#", "A",  "A#", "B"};
    const auto [pitchClass, octave] = pitchClassAndOctave(note);
    // Octaves are counted from note 0 and then lowered by two: note 60 is pitch class 0 in octave
    // 5, hence "C3".
    return std::string(pitchNames[size_t(pitchClass)]) + std::to_string(octave - 2);
}

std::string getControllerName(int32_t controller)
{
    const std::string_view name = controllerName(controller);
    return name.empty() ? std::string() : std::to_string(controller) + ": " + std::string(name);
}

std::string getControllerText(int32_t controller)
{
    std::string name = getControllerName(controller);
    // Relies on the empty result for a number without a name: 7 gives "7: Main Volume", 3 gives
    // "Controller #3".
    return name.empty() ? "Controller #" + std::to_string(controller) : name;
}

bool isWhiteKey(int32_t note)
{
    const int32_t pitchClass = pitchClassAndOctave(note).first;
    // Black and white alternate except between E and F, so pitch classes from 5 up are shifted by
    // one to make every white key even: F (5) becomes 6 and B (11) becomes 12, while F# (6)
    // becomes 7 and counts as black.
    return (pitchClass + (pitchClass >= 5 ? 1 : 0)) % 2 == 0;
}

bool isBlackKey(int32_t note)
{
    return !isWhiteKey(note);
}

} // namespace zevo

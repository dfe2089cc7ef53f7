#pragma once

// Names of MIDI numbers as menus, tooltips and the keyboard show them.

#include <cstdint>
#include <string>

namespace zevo
{

// The pitch class and the octave, middle C (60) being "C3": 0 is "C-2", 127 "G8". Negative notes count
// down from C-2 ("B-3" for -1).
std::string getNoteName(int32_t note);
// "7: Main Volume" for a controller with a name (128 stands for the pitch wheel, 129 for aftertouch);
// empty for every other number, negative ones included.
std::string getControllerName(int32_t controller);
// The name, or "Controller #" and the number when it has none.
std::string getControllerText(int32_t controller);
// By pitch class: C, D, E, F, G, A and B are white.
bool isWhiteKey(int32_t note);
bool isBlackKey(int32_t note);

} // namespace zevo

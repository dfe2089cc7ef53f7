#pragma once

#include "host/AudioFile.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace Vantrel::Host
{

class HostInstance;

// Shows the instance's editor as a host does: a top-level window of the view's size on the display,
// the view attached to it, the real-time process rendering the input looped on its own thread, and
// the GUI loop (the window's events, the view's and the process's idle) until the user closes the
// window or the process gets SIGINT or SIGTERM; then the view detaches and goes before the audio
// stops. Says on out which window it opened and when it closed. HostError without a display, a view
// or a real-time process.
void showEditor(HostInstance& instance, const AudioData& input, const std::string& title, int32_t blockSize,
                std::ostream& out);

// The editor's picture as a PNG file's bytes, without a display: the view attached to no window, the
// host's idle called idleTicks times, then the view's pixels. HostError when the view shows nothing.
std::vector<uint8_t> snapshotEditor(HostInstance& instance, int32_t idleTicks);

} // namespace Vantrel::Host

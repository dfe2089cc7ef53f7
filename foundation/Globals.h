#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace zevo
{

class Timer;

// Path separators: the first joins folder components, the second a folder and a file name.
inline constexpr const char* folderSeparator = "/";
inline constexpr const char* fileSeparator = "/";

// The line end of network requests.
inline constexpr const char* crlf = "\r\n";

// Preset titles: the id and the name are joined by the separator; a modified preset is marked.
inline constexpr const char* presetIdSeparator = "/";
inline constexpr const char* presetModifiedMark = "*";

// log10(2) as a float, computed at load.
extern const float log10of2;

// The two shared animation timers of the animated controls (the level meters' and the spectrum
// displays'): empty at load, filled by the first control of each kind, released when the library
// unloads. Main thread only.
extern std::shared_ptr<Timer> meterAnimationTimer;
extern std::shared_ptr<Timer> spectrumAnimationTimer;

// Redraws per second of the animated controls: 12 at load, then the user preference
// "EditorRedrawRate" once an editor is built. Any thread may read it.
extern std::atomic<int32_t> redrawRate;

// A RIFF chunk identifier: its four characters read as a little-endian number ("fmt " is
// 0x20746D66), the opposite order of fourCC().
constexpr uint32_t riffChunkId(const char (&id)[5])
{
    return uint32_t(uint8_t(id[0])) | (uint32_t(uint8_t(id[1])) << 8) | (uint32_t(uint8_t(id[2])) << 16) |
           (uint32_t(uint8_t(id[3])) << 24);
}

// The chunks the WAV code knows, in this order.
inline constexpr std::array<uint32_t, 12> riffChunkIds = {
    riffChunkId("fmt "), riffChunkId("data"), riffChunkId("cue "), riffChunkId("plst"),
    riffChunkId("adtl"), riffChunkId("labl"), riffChunkId("note"), riffChunkId("ltxt"),
    riffChunkId("smpl"), riffChunkId("acid"), riffChunkId("strc"), riffChunkId("inst"),
};

} // namespace zevo

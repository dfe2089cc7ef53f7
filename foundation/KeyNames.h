/*
 * Supplies the texts under which framework parameters and preference values are looked up, once as
 * separate constants and once as an ordered table that code can walk by index. The table is built
 * from the constants, so a spelling is changed in one place and both views follow. The two must
 * still be kept in step by hand: a new constant does not enter the table by itself. The sub-key
 * for MIDI-learn assignments stands outside the table, because it names a group of values and not
 * a single one.
 */
#pragma once

#include <array>

namespace zevo
{

// The framework's own key names: the parameters and preference values of the framework are named
// from here. Constants, so they can be read at any time, during load and unload too.
inline constexpr const char* keyCurrentModule = "CurrentModule";
// These are plain character pointers, so == between one of them and another text compares
// addresses; compare through std::string or strcmp.
inline constexpr const char* keyImportFilterIndex = "ImportFilterIndex";
inline constexpr const char* keyExportFilterIndex = "ExportFilterIndex";
inline constexpr const char* keyAnalogCalibration = "AnalogCalibration";
inline constexpr const char* keyMasterVolume = "MasterVolume";
inline constexpr const char* keyCurrentProgram = "CurrentProgram";
inline constexpr const char* keyCurrentSample = "CurrentSample";
inline constexpr const char* keyCurrentZone = "CurrentZone";
// The text begins with "Samp" and not "Sample", so a search by the prefix "Sample" does not find
// it.
inline constexpr const char* keySampLinkChannel = "SampLinkChannel";
inline constexpr const char* keySampleRootNote = "SampleRootNote";
inline constexpr const char* keySampleDetuneCoarse = "SampleDetuneCoarse";
inline constexpr const char* keySampleDetuneFine = "SampleDetuneFine";
inline constexpr const char* keySampleStart = "SampleStart";
inline constexpr const char* keySampleEnd = "SampleEnd";
inline constexpr const char* keySampleDisplayStart = "SampleDisplayStart";
inline constexpr const char* keySampleDisplayEnd = "SampleDisplayEnd";
inline constexpr const char* keySampleEditorListen = "SampleEditorListen";
inline constexpr const char* keySampleLoopOn = "SampleLoopOn";
inline constexpr const char* keySampleLoopStart = "SampleLoopStart";
inline constexpr const char* keySampleLoopEnd = "SampleLoopEnd";
inline constexpr const char* keySampleInvertPhase = "SampleInvertPhase";
inline constexpr const char* keySampleNormalize = "SampleNormalize";
inline constexpr const char* keySampleReverse = "SampleReverse";
inline constexpr const char* keyWaveRootNote = "WaveRootNote";
inline constexpr const char* keyLCDContrast = "LCDContrast";
inline constexpr const char* keyMidiPitchBend = "MidiPitchBend";
inline constexpr const char* keyPitchBendRange = "PitchBendRange";
inline constexpr const char* keyMidiModulation = "MidiModulation";
// From here on a key's table index is one higher than its place among these constants, because the
// empty entry takes index 28: this one is the 29th constant but has index 29.
inline constexpr const char* keyInputLevel = "InputLevel";
inline constexpr const char* keyOutputLevel = "OutputLevel";
inline constexpr const char* keyOutputConfiguration = "OutputConfiguration";
inline constexpr const char* keyShowTooltips = "ShowTooltips";
inline constexpr const char* keyTooltipDelay = "TooltipDelay";
inline constexpr const char* keyDisplayFontSize = "DisplayFontSize";
// Last in the table, at index 35. A key added there needs the array size raised too: one entry too
// many does not compile, one too few leaves a null pointer at the end.
inline constexpr const char* keySustainVoices = "SustainVoices";

// The whole table in its order; one entry is the empty text.
inline constexpr std::array<const char*, 36> frameworkKeyNames = {
    keyCurrentModule,
    keyImportFilterIndex,
    keyExportFilterIndex,
    keyAnalogCalibration,
    keyMasterVolume,
    keyCurrentProgram,
    keyCurrentSample,
    keyCurrentZone,
    keySampLinkChannel,
    keySampleRootNote,
    keySampleDetuneCoarse,
    keySampleDetuneFine,
    keySampleStart,
    keySampleEnd,
    keySampleDisplayStart,
    keySampleDisplayEnd,
    keySampleEditorListen,
    keySampleLoopOn,
    keySampleLoopStart,
    keySampleLoopEnd,
    keySampleInvertPhase,
    keySampleNormalize,
    keySampleReverse,
    keyWaveRootNote,
    keyLCDContrast,
    keyMidiPitchBend,
    keyPitchBendRange,
    keyMidiModulation,
    "",
    keyInputLevel,
    keyOutputLevel,
    keyOutputConfiguration,
    keyShowTooltips,
    keyTooltipDelay,
    keyDisplayFontSize,
    keySustainVoices,
};

// The sub-key of the user preferences that keeps the MIDI-learn assignments.
inline constexpr const char* keyMidiControllers = "MIDI Controllers";

} // namespace zevo

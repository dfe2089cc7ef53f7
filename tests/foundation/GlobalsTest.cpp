/*
 * Pins the values of shared constants: key names, RIFF chunk identifiers, animation defaults and
 * short texts. The tables are checked by position, so an entry that is inserted, removed or
 * reordered shows up here although the code would still compile.
 */
#include "foundation/Globals.h"
#include "foundation/KeyNames.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <set>
#include <string>

namespace
{

using namespace zevo;

TEST(Globals, KeyNameTableKeepsItsOrderAndOneEmptyEntry)
{
    EXPECT_STREQ(frameworkKeyNames[0], "CurrentModule");
    EXPECT_STREQ(frameworkKeyNames[1], keyImportFilterIndex);
    EXPECT_STREQ(frameworkKeyNames[5], "CurrentProgram");
    EXPECT_STREQ(frameworkKeyNames[27], "MidiModulation");
    EXPECT_STREQ(frameworkKeyNames[28], "");
    EXPECT_STREQ(frameworkKeyNames[29], "InputLevel");
    EXPECT_STREQ(frameworkKeyNames[30], "OutputLevel");
    EXPECT_STREQ(frameworkKeyNames[32], "ShowTooltips");
    EXPECT_STREQ(frameworkKeyNames[35], "SustainVoices");
    // Names are looked up by text: no two entries may collide.
    std::set<std::string> distinct(frameworkKeyNames.begin(), frameworkKeyNames.end());
    EXPECT_EQ(distinct.size(), frameworkKeyNames.size());
    EXPECT_STREQ(keyMidiControllers, "MIDI Controllers");
}

TEST(Globals, RiffIdentifiersAreTheirCharactersLittleEndian)
{
    // The first character is the lowest byte: 'f' is 0x66 and the closing space is 0x20, which
    // gives 0x20746D66. The rows must stay in the order of riffChunkIds and be at least as many,
    // because the loop runs over that table.
    const std::pair<const char*, uint32_t> expected[] = {
        {"fmt ", 0x20746D66}, {"data", 0x61746164}, {"cue ", 0x20657563}, {"plst", 0x74736C70},
        {"adtl", 0x6C746461}, {"labl", 0x6C62616C}, {"note", 0x65746F6E}, {"ltxt", 0x7478746C},
        {"smpl", 0x6C706D73}, {"acid", 0x64696361}, {"strc", 0x63727473}, {"inst", 0x74736E69},
    };
    for (size_t i = 0; i < riffChunkIds.size(); ++i)
        EXPECT_EQ(riffChunkIds[i], expected[i].second) << expected[i].first;
}

// These are initial values, so the test relies on nothing having started a timer or changed the
// rate earlier in the process.
TEST(Globals, TheAnimatedControlsStartWithoutTimersAtTwelveRedrawsASecond)
{
    EXPECT_EQ(redrawRate.load(), 12);
    EXPECT_EQ(meterAnimationTimer, nullptr);
    EXPECT_EQ(spectrumAnimationTimer, nullptr);
}

TEST(Globals, TextsAndNumbers)
{
    // Comparing bits demands exactly this float; a tolerance would hide a change in the last
    // digit.
    EXPECT_EQ(std::bit_cast<uint32_t>(log10of2), 0x3E9A209Bu);
    EXPECT_STREQ(crlf, "\r\n");
    EXPECT_STREQ(presetIdSeparator, "/");
    EXPECT_STREQ(presetModifiedMark, "*");
    EXPECT_STREQ(folderSeparator, "/");
    EXPECT_STREQ(fileSeparator, "/");
}

} // namespace

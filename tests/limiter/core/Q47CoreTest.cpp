/*
 * Checks the control side of the limiter core: its description, parameters, programs, favourite
 * slots, status codes and export. Most calls return a status and write their result through a
 * pointer, so both are checked. Parameters are held normalised from 0 to 1 in the current program
 * and converted to plain units for the kernel. Setting a parameter stores and applies it at once,
 * while a record or bank written in takes effect when its program is selected. The last test
 * covers a core whose construction failed.
 */
#include "limiter/core/Q47Core.h"
#include "limiter/core/Q47Parameters.h"
#include "limiter/core/Q47Status.h"

#include "LimiterSupport.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace zevo
{
namespace
{

namespace P = Q47Parameter;
using limitertest::Stereo;

// The buffer starts full of 'x', so a leftover zero cannot stand in for the terminator the core
// has to write. size must not exceed the 64 bytes of text.
std::string programName(const Q47Core& core, int32_t program, int32_t* result = nullptr, int32_t size = 64)
{
    char text[64];
    std::memset(text, 'x', sizeof text);
    const int32_t r = core.getProgramName(program, text, size);
    if (result)
    {
        *result = r;
    }
    return text;
}

// EXPECT is used because ASSERT works only in functions that return void.
Q47ParameterInfo info(const Q47Core& core, int32_t index)
{
    Q47ParameterInfo record;
    EXPECT_EQ(core.getParameterInfo(index, &record), Q47Status::success);
    return record;
}

TEST(Q47Core, DescriptorIsFixedAndCopiedUpToTheCallersSize)
{
    Q47Core core(44100.0f);
    Q47Descriptor d;
    std::memset(&d, 0, sizeof d);
    // The size field works both ways: the caller gives the bytes it has room for, and the core
    // writes back the full size of 148.
    d.size = Q47Core::descriptorSize;
    ASSERT_EQ(core.getDescriptor(&d), Q47Status::success);
    EXPECT_EQ(d.size, 148);
    EXPECT_EQ(d.parameterCount, 7);
    EXPECT_EQ(d.programCount, 128);
    EXPECT_EQ(d.favoriteCount, 8);
    EXPECT_EQ(d.inputCount, 2);
    EXPECT_EQ(d.outputCount, 2);
    EXPECT_EQ(d.meterCount, 8);
    EXPECT_EQ(d.indicatorCount, 1);
    EXPECT_EQ(std::memcmp(d.code, "74QR", 4), 0);
    // Puts the bytes together from last to first, so '7', the first byte, ends up lowest: 0x52,
    // 0x51, 0x34, 0x37. Shifting gives the same word whatever the machine's byte order.
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i)
    {
        word = word << 8 | static_cast<uint8_t>(d.code[i]);
    }
    EXPECT_EQ(word, 0x52513437u); // 'RQ47'
    EXPECT_EQ(d.version, 222);
    EXPECT_STREQ(d.name, "Q47");
    EXPECT_STREQ(d.category, "Limiter");
    EXPECT_STREQ(d.vendor, "Kelto");
    EXPECT_EQ(d.currentProgram, 0);
    EXPECT_EQ(d.favoriteMarks, 0);
    EXPECT_EQ(d.suspended, 0);
    // The offsets fix the binary layout. Eight 4-byte fields come before code, which puts it at
    // 32, and the three from currentProgram at 136 end at 148.
    EXPECT_EQ(offsetof(Q47Descriptor, code), 32u);
    EXPECT_EQ(offsetof(Q47Descriptor, name), 40u);
    EXPECT_EQ(offsetof(Q47Descriptor, currentProgram), 136u);
    EXPECT_EQ(offsetof(Q47Descriptor, suspended), 144u);

    // A caller that knows only the first two fields gets exactly those bytes.
    unsigned char small[148];
    // The fill value marks bytes the core has not touched.
    std::memset(small, 0xAB, sizeof small);
    const int32_t eight = 8;
    std::memcpy(small, &eight, sizeof eight);
    ASSERT_EQ(core.getDescriptor(reinterpret_cast<Q47Descriptor*>(small)), Q47Status::success);
    // Reads the lowest byte of each field, which comes first on a little-endian machine. Byte 8
    // lies just past the 8 bytes asked for and must keep its fill.
    EXPECT_EQ(small[0], 148);
    EXPECT_EQ(small[4], 7);
    EXPECT_EQ(small[8], 0xAB);

    // A size of 0 and a null pointer are told apart: the first is answered with favoriteOff, the
    // second with deadParameter.
    d.size = 0;
    EXPECT_EQ(core.getDescriptor(&d), Q47Status::favoriteOff);
    EXPECT_EQ(core.getDescriptor(nullptr), Q47Status::deadParameter);
}

TEST(Q47Core, ParameterRecordsDescribeTheSevenParameters)
{
    struct Row
    {
        int32_t index;
        const char* longName;
        const char* shortName;
        const char* unit;
        float minimum;
        float maximum;
        int32_t curve;
    };
    const Row rows[] = {
        {P::bypass, "Lim Bypass", "Bypass", "", 0.0f, 1.0f, Q47ParameterInfo::curveSwitch},
        {P::link, "Lim Link", "Link", "", 0.0f, 1.0f, Q47ParameterInfo::curveSwitch},
        {P::knee, "Lim Knee", "Knee", "", 0.000001f, 1.0f, Q47ParameterInfo::curveLinear},
        {P::lookAhead, "Look Ahead", "Ahead", "ms", 0.01f, 5.0f, Q47ParameterInfo::curveLinear},
        {P::release, "Lim Release", "Release", "ms", 1.0f, 500.0f, Q47ParameterInfo::curveQuadratic},
        {P::threshold, "Lim Threshold", "Thresh", "dB", -60.0f, 3.0f, Q47ParameterInfo::curveLinear},
        {P::peak, "Lim Peak", "Peak", "dB", -60.0f, 3.0f, Q47ParameterInfo::curveLinear},
    };
    Q47Core core(44100.0f);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.longName);
        const Q47ParameterInfo r = info(core, row.index);
        EXPECT_STREQ(r.longName, row.longName);
        EXPECT_STREQ(r.shortName, row.shortName);
        EXPECT_STREQ(r.unit, row.unit);
        EXPECT_EQ(r.minimum, row.minimum);
        EXPECT_EQ(r.maximum, row.maximum);
        EXPECT_EQ(r.curve, row.curve);
        // Starts outside the normalised range, so a call that reports success without writing is
        // noticed.
        float value = -1.0f;
        ASSERT_EQ(core.getParameterDefault(row.index, &value), Q47Status::success);
        // The defaults must be the same numbers as those of the template program.
        EXPECT_EQ(value, q47TemplateProgram().values[row.index]);
    }
    Q47ParameterInfo r;
    // The indices run from 0 to 6, so 7 is the first one out of range.
    EXPECT_EQ(core.getParameterInfo(7, &r), Q47Status::indexOutOfBounds);
    EXPECT_EQ(core.getParameterInfo(0, nullptr), Q47Status::deadParameter);
    float v;
    EXPECT_EQ(core.getParameter(-1, &v), Q47Status::indexOutOfBounds);
    EXPECT_EQ(core.getParameter(0, nullptr), Q47Status::deadParameter);
    EXPECT_EQ(core.getParameterDefault(7, &v), Q47Status::indexOutOfBounds);
    EXPECT_EQ(core.getParameterDefault(0, nullptr), Q47Status::deadParameter);
}

TEST(Q47Core, SettingAParameterStoresClampsAppliesAndFormatsIt)
{
    struct Row
    {
        int32_t index;
        float value;
        float stored;
        float plain;
        const char* text;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Row rows[] = {
        {P::bypass, 0.5f, 0.5f, 0.0f, "Off"}, // a switch turns on only above 0.5
        {P::bypass, 0.51f, 0.51f, 1.0f, "On"},
        {P::link, 1.0f, 1.0f, 1.0f, "On"},
        {P::knee, 1.7f, 1.0f, 1.0f, "1.00"},
        {P::knee, -3.0f, 0.0f, 0.000001f, "0.00"},
        {P::knee, nan, 0.0f, 0.000001f, "0.00"}, // not a number counts as 0
        {P::lookAhead, 0.199f, 0.199f, 1.00301f, "1.00"},
        {P::lookAhead, 1.0f, 1.0f, 5.0f, "5.00"},
        {P::release, 0.5f, 0.5f, 0.12575f, "126"}, // the record holds seconds
        {P::release, 0.0f, 0.0f, 0.001f, "1.00"},
        {P::release, 0.3f, 0.3f, 0.04591f, "45.9"},
        {P::release, 1.0f, 1.0f, 0.5f, "500"},
        {P::threshold, 54.0f / 63.0f, 54.0f / 63.0f, -6.0f, "-6"},
        {P::peak, 1.0f, 1.0f, 3.0f, "+3"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "index " << row.index << " value " << row.value);
        // A new core for each row, so no row depends on what an earlier one set.
        Q47Core core(44100.0f);
        ASSERT_EQ(core.setParameter(row.index, row.value), Q47Status::success);
        float stored = -1.0f;
        ASSERT_EQ(core.getParameter(row.index, &stored), Q47Status::success);
        EXPECT_FLOAT_EQ(stored, row.stored);
        const Q47ParameterInfo r = info(core, row.index);
        EXPECT_FLOAT_EQ(r.value, row.stored);
        EXPECT_NEAR(r.plain, row.plain, 5e-6f);
        EXPECT_STREQ(r.displayText, row.text);
    }
    Q47Core core(44100.0f);
    EXPECT_EQ(core.setParameter(7, 0.5f), Q47Status::indexOutOfBounds);
    EXPECT_EQ(core.setParameter(-1, 0.5f), Q47Status::indexOutOfBounds);
    EXPECT_EQ(core.setParameterPlain(7, 0.5f), Q47Status::indexOutOfBounds);
}

TEST(Q47Core, ApplyActionsSetTheKernel)
{
    Q47Core core(44100.0f);
    // These are references into the core, so the checks below see each change as soon as it is
    // set.
    const Q47State& state = *core.getState();
    const Q47Kernel& kernel = state.getKernel();

    EXPECT_TRUE(state.isLimiting());
    core.setParameter(P::bypass, 0.51f);
    EXPECT_FALSE(state.isLimiting());
    EXPECT_EQ(kernel.getReduction(0), 1.0f);
    EXPECT_EQ(kernel.getReduction(1), 1.0f);

    EXPECT_FALSE(state.isLinked());
    core.setParameter(P::link, 0.75f);
    EXPECT_TRUE(state.isLinked());

    core.setParameterPlain(P::knee, 0.25f);
    EXPECT_EQ(kernel.getKnee(1), 0.25f);
    // The kernel keeps the reciprocal beside the knee, and a change to the knee has to renew both.
    // The comparison is exact because it repeats the same division.
    EXPECT_EQ(kernel.getInverseKnee(1), 1.0f / kernel.getKnee(1));

    core.setParameter(P::release, 0.5f);
    EXPECT_NEAR(kernel.getReleaseCoefficient(0), 1.2499e-4f, 1e-8f);
    EXPECT_EQ(kernel.getReleaseCoefficient(1), kernel.getReleaseCoefficient(0));

    core.setParameterPlain(P::threshold, -20.0f);
    // The input is raised by as much as the threshold lies below 0 dB: -20 dB gives 10^(20 / 20) =
    // 10.
    EXPECT_NEAR(kernel.getInputGain(), 10.0f, 1e-5f);
    core.setParameterPlain(P::peak, -20.0f);
    // The output gain sits 0.001 dB below the peak asked for. At -20 dB that is a difference of
    // about 1.2e-5, well above the tolerance, so a gain of exactly 0.1 would fail.
    EXPECT_NEAR(kernel.getOutputGain(), std::pow(10.0, -20.001 / 20.0), 1e-7);
}

TEST(Q47Core, CurvesConvertBetweenPlainAndNormalised)
{
    Q47Core core(44100.0f);
    EXPECT_FLOAT_EQ(core.toPlain(P::release, 0.5f), 125.75f); // milliseconds here
    EXPECT_FLOAT_EQ(core.toPlain(P::bypass, 0.3f), 0.3f);     // not snapped
    EXPECT_FLOAT_EQ(core.toPlain(P::threshold, 0.5f), -28.5f);
    // The conversions return a value and no status, so an unknown index simply gives 0.
    EXPECT_EQ(core.toPlain(7, 0.5f), 0.0f);

    // Plain values are clamped to the parameter's range before they are scaled, so 10 dB counts as
    // the maximum of 3 dB.
    EXPECT_EQ(core.toNormalized(P::threshold, -60.0f), 0.0f);
    EXPECT_EQ(core.toNormalized(P::threshold, 10.0f), 1.0f);
    EXPECT_FLOAT_EQ(core.toNormalized(P::threshold, -28.5f), 0.5f);
    // Reverses the quadratic curve: the square root of (125.75 - 1) / 499 = 0.25 is 0.5.
    EXPECT_FLOAT_EQ(core.toNormalized(P::release, 125.75f), 0.5f);
    EXPECT_EQ(core.toNormalized(-1, 3.0f), 0.0f);

    // This setter takes milliseconds for the release, although the parameter record reports
    // seconds.
    ASSERT_EQ(core.setParameterPlain(P::release, 125.75f), Q47Status::success);
    float v;
    core.getParameter(P::release, &v);
    EXPECT_FLOAT_EQ(v, 0.5f);

    // No text at all gives the normalised 0, which is the bottom of the range. Text without a
    // number is read as a plain 0 instead, and for the threshold that is (0 + 60) / 63.
    EXPECT_EQ(core.parseParameter(P::threshold, ""), 0.0f);
    EXPECT_EQ(core.parseParameter(P::threshold, nullptr), 0.0f);
    EXPECT_FLOAT_EQ(core.parseParameter(P::threshold, "-28.5"), 0.5f);
    // Leading spaces, a plus sign and a unit after the number are accepted.
    EXPECT_FLOAT_EQ(core.parseParameter(P::threshold, "  +3 dB"), 1.0f);
    EXPECT_FLOAT_EQ(core.parseParameter(P::release, "125.75"), 0.5f);
    EXPECT_FLOAT_EQ(core.parseParameter(P::threshold, "loud"), 60.0f / 63.0f); // read as 0 dB
}

TEST(Q47Core, ProgramsAreNamedAndMarkedWithTheirFavouriteSlot)
{
    Q47Core core(44100.0f);
    // Programs are indexed from 0, but their names count from 1.
    EXPECT_EQ(programName(core, 0), "Neutral Setting 1");
    EXPECT_EQ(programName(core, 127), "Neutral Setting 128");

    core.setFavoriteMarks(true);
    struct Row
    {
        int32_t program;
        const char* name;
        int32_t result;
    };
    // In a new core slot n holds program n, so programs 0 to 7 carry a mark and the rest get two
    // spaces to keep the names aligned. The result is the slot counted from 1, or 0 for a program
    // in no slot.
    for (const Row& row : {Row{0, "1 Neutral Setting 1", 1}, Row{7, "8 Neutral Setting 8", 8},
                           Row{8, "  Neutral Setting 9", 0}, Row{127, "  Neutral Setting 128", 0}})
    {
        int32_t result = -99;
        EXPECT_EQ(programName(core, row.program, &result), row.name);
        EXPECT_EQ(result, row.result);
    }

    int32_t result = -99;
    // A size of 5 leaves room for four characters and the terminator. The slot is still returned
    // in full.
    EXPECT_EQ(programName(core, 0, &result, 5), "1 Ne"); // cut to the buffer
    EXPECT_EQ(result, 1);
    char text[4];
    EXPECT_EQ(core.getProgramName(0, text, 0), Q47Status::deadParameter);
    EXPECT_EQ(core.getProgramName(0, nullptr, 4), Q47Status::deadParameter);
    EXPECT_EQ(core.getProgramName(128, text, 4), Q47Status::indexOutOfBounds);

    core.setFavoriteMarks(false);
    ASSERT_EQ(core.setProgramName("A name longer than the field"), Q47Status::success);
    char current[64];
    ASSERT_EQ(core.getCurrentProgramName(current, sizeof current), Q47Status::success);
    EXPECT_STREQ(current, "A name longer than the "); // 23 characters and the terminator
    EXPECT_EQ(core.setProgramName(nullptr), Q47Status::deadParameter);
}

TEST(Q47Core, ProgramsHoldWhatWasLastSetAndApplyClampedValues)
{
    Q47Core core(44100.0f);
    // Goes into the current program, number 0, and so shows up in that program's record.
    core.setParameter(P::knee, 0.25f);
    Q47Program record;
    ASSERT_EQ(core.getProgramRecord(0, &record), Q47Status::success);
    EXPECT_EQ(record.values[P::knee], 0.25f);

    // A record written in is not applied until its program is selected, then clamped on the way.
    record.values[P::knee] = 1.7f;
    record.values[P::release] = std::numeric_limits<float>::quiet_NaN();
    ASSERT_EQ(core.setProgramRecord(5, &record), Q47Status::success);
    // Program 5 is not the current one, so the kernel keeps its old knee. The plain value is
    // 0.000001 + 0.25 × 0.999999, slightly above 0.25, hence the tolerance.
    EXPECT_NEAR(core.getState()->getKernel().getKnee(0), 0.25f, 1e-6f);
    ASSERT_EQ(core.setProgram(5), Q47Status::success);
    EXPECT_EQ(core.getProgram(), 5);
    // Selecting program 5 turned the knee of 1.7 into 1 and the release that was not a number into
    // 0.
    float v;
    core.getParameter(P::knee, &v);
    EXPECT_EQ(v, 1.0f);
    core.getParameter(P::release, &v);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(core.getState()->getKernel().getKnee(0), 1.0f);
    // The clamped values are also written back, so the record no longer holds the 1.7.
    ASSERT_EQ(core.getProgramRecord(5, &record), Q47Status::success);
    EXPECT_EQ(record.values[P::knee], 1.0f);

    // Going back applies program 0's own knee again, which shows that the programs do not share
    // values.
    ASSERT_EQ(core.setProgram(0), Q47Status::success);
    EXPECT_NEAR(core.getState()->getKernel().getKnee(0), 0.25f, 1e-6f);

    EXPECT_EQ(core.setProgram(128), Q47Status::indexOutOfBounds);
    EXPECT_EQ(core.setProgram(-1), Q47Status::indexOutOfBounds);
    EXPECT_EQ(core.setProgramRecord(128, &record), Q47Status::indexOutOfBounds);
    EXPECT_EQ(core.setProgramRecord(0, nullptr), Q47Status::deadParameter);
    EXPECT_EQ(core.getProgramRecord(0, nullptr), Q47Status::deadParameter);
}

TEST(Q47Core, BankAndProgramCopies)
{
    Q47Core core(44100.0f);
    // getBank and setBank take a bare pointer, so the caller has to provide room for all 128
    // records.
    std::vector<Q47Program> bank(Q47Core::programCount);
    ASSERT_EQ(core.getBank(bank.data()), Q47Status::success);
    std::strcpy(bank[9].name, "Loud");
    bank[9].values[P::threshold] = 0.1f;
    ASSERT_EQ(core.setBank(bank.data()), Q47Status::success);
    EXPECT_EQ(programName(core, 9), "Loud");
    float v;
    // The change was made in program 9, while this reads the current program, 0.
    core.getParameter(P::threshold, &v);
    EXPECT_EQ(v, 0.5f); // not applied
    EXPECT_EQ(core.setBank(nullptr), Q47Status::deadParameter);
    EXPECT_EQ(core.getBank(nullptr), Q47Status::deadParameter);

    ASSERT_EQ(core.setProgram(9), Q47Status::success);
    // The current program is the source, and copying it onto itself is refused with a different
    // status from an index outside the bank.
    EXPECT_EQ(core.copyProgramTo(9), Q47Status::targetOutOfBounds);
    EXPECT_EQ(core.copyProgramTo(128), Q47Status::indexOutOfBounds);
    ASSERT_EQ(core.copyProgramTo(3), Q47Status::success);
    Q47Program copy;
    core.getProgramRecord(3, &copy);
    EXPECT_STREQ(copy.name, "Loud");
    EXPECT_EQ(copy.values[P::threshold], 0.1f);
}

TEST(Q47Core, FavouriteSlots)
{
    Q47Core core(44100.0f);
    int32_t program = -9;
    for (int32_t slot = 0; slot < Q47Core::favoriteCount; ++slot)
    {
        EXPECT_EQ(core.getFavorite(slot, &program), Q47Status::success);
        EXPECT_EQ(program, slot);
    }

    // A program of -1 is not an error here, though it returns favoriteOff and not success.
    EXPECT_EQ(core.setFavorite(3, -1), Q47Status::favoriteOff); // empties the slot
    EXPECT_EQ(core.getFavorite(3, &program), Q47Status::favoriteOff);
    // Reading an empty slot writes -1 as well as returning the status, so the 2 or 3 from an
    // earlier read does not linger in program.
    EXPECT_EQ(program, -1);
    EXPECT_EQ(core.selectFavorite(3), Q47Status::favoriteOff);
    // Program 3 was held by that slot alone, so it is now in none.
    EXPECT_EQ(core.getFavoriteSlot(3), 0);

    EXPECT_EQ(core.setFavorite(2, 100), Q47Status::success);
    // Slots are set by an index from 0 but reported counted from 1, which leaves 0 free to mean no
    // slot.
    EXPECT_EQ(core.getFavoriteSlot(100), 3);
    EXPECT_EQ(core.selectFavorite(2), Q47Status::success);
    EXPECT_EQ(core.getProgram(), 100);
    EXPECT_EQ(core.getFavoriteSlot(-1), 3); // the current program
    EXPECT_EQ(core.getFavoriteSlot(50), 0);

    // The status tells which argument was wrong: indexOutOfBounds for the slot, targetOutOfBounds
    // for the program.
    EXPECT_EQ(core.setFavorite(8, 0), Q47Status::indexOutOfBounds);
    EXPECT_EQ(core.setFavorite(0, 128), Q47Status::targetOutOfBounds);
    EXPECT_EQ(core.getFavorite(-1, &program), Q47Status::indexOutOfBounds);
    EXPECT_EQ(core.getFavorite(0, nullptr), Q47Status::deadParameter);
    // The slot and the error share one return value, so a caller has to treat a negative result as
    // a status.
    EXPECT_EQ(core.getFavoriteSlot(128), Q47Status::indexOutOfBounds);
    EXPECT_EQ(core.selectFavorite(8), Q47Status::indexOutOfBounds);
}

TEST(Q47Core, StatusTextsAndCommands)
{
    Q47Core core(44100.0f);
    struct Row
    {
        int32_t code;
        const char* text;
    };
    // Codes from 0 to -8 have fixed texts, and others are printed as numbers. The smallest int32_t
    // is included because its positive counterpart does not fit the type.
    for (const Row& row :
         {Row{0, "SUCCESS"}, Row{-1, "INDEX OOB"}, Row{-2, "DEAD PARAM"}, Row{-3, "FAVORITE OFF"},
          Row{-4, "SUSPENDED"}, Row{-5, "NO FILE"}, Row{-6, "TEXT NULL"}, Row{-7, "TARGET OOB"},
          Row{-8, "GENERAL OOM"}, Row{-9, "UNKNOWN -9"}, Row{-2200, "UNKNOWN -2200"},
          Row{std::numeric_limits<int32_t>::min(), "UNKNOWN -2147483648"}})
    {
        EXPECT_STREQ(core.getStatusText(row.code), row.text);
    }
    // Only these three commands are accepted here; 0 and positive codes are refused as out of
    // range.
    for (const int32_t code : {-3, -2, -1})
    {
        EXPECT_EQ(core.command(code), Q47Status::success);
    }
    EXPECT_EQ(core.command(0), Q47Status::indexOutOfBounds);
    EXPECT_EQ(core.command(5), Q47Status::indexOutOfBounds);
}

// Creates a folder and removes it with all its contents at the end of the scope, also when an
// ASSERT leaves the test early.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        // Needs a running test, as there is no current test outside one. The process number in the
        // name keeps test programs running side by side apart.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                (std::string("q47-") + test->name() + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
    }
    ~TemporaryFolder() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Line ends are dropped, and a file that does not open gives an empty list.
std::vector<std::string> lines(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> result;
    for (std::string line; std::getline(in, line);)
    {
        result.push_back(line);
    }
    return result;
}

TEST(Q47Core, ExportsTheBankAsSourceText)
{
    TemporaryFolder folder;
    Q47Core core(44100.0f);
    Q47Program record;
    core.getProgramRecord(0, &record);
    // Exactly 23 characters, the most the name field holds with its terminator.
    std::strcpy(record.name, "Twenty-three characters"); // marked, longer than the padding
    record.values[P::knee] = 0.125f;
    core.setProgramRecord(40, &record);

    ASSERT_EQ(core.exportBankSource(folder.path().c_str()), Q47Status::success);
    const std::vector<std::string> text = lines(folder.path() / "Q47_presets.dat");
    // No temporary file may remain beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Q47_presets.dat.tmp"));
    // One empty line, two heading lines, 128 programs, three bank breaks and the closing line: 135
    // lines, with indices 0 to 134.
    ASSERT_EQ(text.size(), 1u + 2u + 128u + 3u + 1u);
    EXPECT_EQ(text[0], "");
    EXPECT_EQ(text[1], "//\tpreset bank of 128 programs for 7-knob Q47, with favorite indicators.");
    EXPECT_EQ(text[2], "const fxbank presets = {");
    EXPECT_EQ(text[3], "/*  0 */{ \"1 Neutral Setting 1\"    , 0.000000f, 0.000000f, 0.500000f, 0.199000f, "
                       "0.500000f, 0.500000f, 0.500000f },");
    EXPECT_EQ(text[11], "/*  8 */{ \"  Neutral Setting 9\"    , 0.000000f, 0.000000f, 0.500000f, 0.199000f, "
                        "0.500000f, 0.500000f, 0.500000f },");
    EXPECT_EQ(text[35], "//\tbank break [31]-/-[32]");
    // The quoted name is padded to 25 columns. This one takes 27 with its mark and quotes, so it
    // is neither cut nor padded and the comma follows directly.
    EXPECT_EQ(text[44],
              "/* 40 */{ \"  Twenty-three characters\", 0.000000f, 0.000000f, 0.125000f, 0.199000f, "
              "0.500000f, 0.500000f, 0.500000f },");
    EXPECT_EQ(text[68], "//\tbank break [63]-/-[64]");
    EXPECT_EQ(text[101], "//\tbank break [95]-/-[96]");
    // The last program has no comma after it.
    EXPECT_EQ(text[133], "/*127 */{ \"  Neutral Setting 128\"  , 0.000000f, 0.000000f, 0.500000f, 0.199000f, "
                         "0.500000f, 0.500000f, 0.500000f }");
    EXPECT_EQ(text[134], "};");

    // A missing folder is reported and not created.
    EXPECT_EQ(core.exportBankSource((folder.path() / "missing").c_str()), Q47Status::noFile);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
}

TEST(Q47Core, ACoreThatCannotBeBuiltAnswersWithItsStatus)
{
    // Zero, negative, too low, not a number, infinite and too high: each of these rates must lead
    // to the same failure.
    for (const float rate : {0.0f, -44100.0f, 50.0f, std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(), 2e7f})
    {
        SCOPED_TRACE(rate);
        int32_t status = 0;
        // A constructor returns nothing, so the failure comes out through the pointer. The object
        // still exists and must answer calls.
        Q47Core core(rate, &status);
        const int32_t failed = Q47Status::delayLinesFailed;
        EXPECT_EQ(status, failed);

        Q47Descriptor d;
        d.size = Q47Core::descriptorSize;
        ASSERT_EQ(core.getDescriptor(&d), Q47Status::success);
        EXPECT_EQ(d.suspended, 1);
        // resume() reports success but does not revive the core: the calls after it still fail.
        EXPECT_EQ(core.resume(), Q47Status::success);

        float value = 0.0f;
        int32_t program = 0;
        Q47Program record{};
        char text[32];
        Stereo in(16, 0.5f), out(16);
        const float* inputs[2] = {in.left.data(), in.right.data()};
        float* outputs[2] = {out.left.data(), out.right.data()};
        // Most arguments from here on are valid, so the refusal comes from the core's own state.
        EXPECT_EQ(core.processReplacing(inputs, outputs, 16), failed);
        EXPECT_EQ(core.process(inputs, outputs, 16), failed);
        EXPECT_EQ(core.setParameter(0, 1.0f), failed);
        EXPECT_EQ(core.setParameterPlain(3, 1.0f), failed);
        EXPECT_EQ(core.getParameter(0, &value), failed);
        EXPECT_EQ(core.setProgram(0), failed);
        EXPECT_EQ(core.getProgramName(0, text, sizeof text), failed);
        EXPECT_EQ(core.setProgramRecord(0, &record), failed);
        // A working core would write 128 records here. One is enough because a failed core returns
        // before it writes any.
        EXPECT_EQ(core.getBank(&record), failed);
        EXPECT_EQ(core.copyProgramTo(1), failed);
        EXPECT_EQ(core.setFavorite(0, 1), failed);
        EXPECT_EQ(core.getFavorite(0, &program), failed);
        EXPECT_EQ(core.selectFavorite(0), failed);
        EXPECT_EQ(core.getMeter(0, &value), failed);
        EXPECT_EQ(core.getIndicator(0, &value), failed);
        EXPECT_EQ(core.command(-4), failed);
        // The core's failure takes precedence over the missing folder, which would otherwise give
        // noFile.
        EXPECT_EQ(core.exportBankSource("/nonexistent"), failed);
        // The latency is a plain number and not a status, so a failed core reports 0.
        EXPECT_EQ(core.getLatency(), 0);
        EXPECT_FALSE(core.isProcessing());
        // The input was 0.5 throughout, so the zeros show that neither process call touched the
        // output.
        EXPECT_EQ(out.left, std::vector<float>(16, 0.0f));
    }
}

} // namespace
} // namespace zevo

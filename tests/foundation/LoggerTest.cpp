/*
 * Checks what Logger leaves in its file: line format, threshold, shortening, start and stop lines,
 * and output from several threads. The fixture gives each logger a fresh folder and a clock that
 * moves only when a test sets now_, so time prefixes can be compared exactly. Destroying a logger
 * adds the stop line if the threshold allows it. Tests that go through linesAfterStart() therefore
 * may see that line, and tests that read while the logger is alive don't.
 */
#include "foundation/Logger.h"
#include "foundation/Error.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "platform/Folders.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

using zevo::Logger;
using zevo::test::readLines;

// True for "<prefix>hh:mm:ss Mon d yyyy --------" with an English month name.
bool isBannerLine(const std::string& line, const std::string& prefix)
{
    static const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    if (line.compare(0, prefix.size(), prefix) != 0)
        return false;
    // %n stores the position but isn't counted in sscanf's result, so six conversions can succeed
    // although the closing dashes are missing. In that case end stays 0 and the length check below
    // fails.
    int hours, minutes, seconds, day, year, end = 0;
    char month[4] = {};
    const std::string rest = line.substr(prefix.size());
    if (std::sscanf(rest.c_str(), "%2d:%2d:%2d %3s %d %4d --------%n", &hours, &minutes, &seconds, month,
                    &day, &year, &end) != 6)
        return false;
    // %2d also accepts a single digit, so the fixed colon positions enforce two. A month must
    // start at a multiple of 3: "Jun" is found at 15, while "anF" at 1 is refused.
    return std::size_t(end) == rest.size() && rest[2] == ':' && rest[5] == ':' &&
           months.find(month) != std::string::npos && months.find(month) % 3 == 0 && day >= 1 && day <= 31;
}

// The prefix is all zeros because the test clock stands still while the logger starts.
const std::string startPrefix = "00:00:00:000 | ---- Vantrel Limiter logger started @ ";

// A logger in a fresh folder on a clock the test moves by hand.
class LoggerTest : public ::testing::Test
{
protected:
    // The clock function reads now_ through this on each call, so later changes take effect at
    // once. The logger must therefore be gone before the fixture is.
    std::unique_ptr<Logger> makeLogger(int32_t threshold = 2)
    {
        return std::make_unique<Logger>(
            threshold, Logger::Options{"Kelto", "Vantrel Limiter", folder_.str(), [this] { return now_; }});
    }

    // The lines after the start line, once the logger is gone.
    std::vector<std::string> linesAfterStart(std::unique_ptr<Logger> logger)
    {
        // The path has to be fetched first, since it comes from the logger that the next line
        // destroys.
        const std::string path = logger->getPath();
        logger.reset();
        auto lines = readLines(path);
        EXPECT_FALSE(lines.empty());
        if (!lines.empty())
            lines.erase(lines.begin());
        return lines;
    }

    zevo::test::TestFolder folder_;
    // Starting at 100 instead of 0 shows that prefixes count from the logger's creation, not from
    // the clock's zero.
    double now_ = 100.0;
};

TEST_F(LoggerTest, ASignalHandlersLineIsWrittenAsItIs)
{
    auto logger = makeLogger(2);
    // 3723.004 seconds are 1 hour, 2 minutes, 3 seconds and 4 milliseconds.
    now_ = 100.0 + 3723.004;
    logger->logFromSignal(2, "caught %s, 100%");
    logger->logFromSignal(1, "below the threshold");
    logger->logFromSignal(2, nullptr);
    // Too long a text is cut to signalLineLimit, not dropped.
    logger->logFromSignal(3, std::string(Logger::signalLineLimit + 10, 'x').c_str());
    const auto lines = linesAfterStart(std::move(logger));
    // Two of the four calls leave a line, as the low level and the null text write nothing; the
    // third line is the stop line.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "01:02:03:004 | caught %s, 100%");
    EXPECT_EQ(lines[1], "01:02:03:004 | " + std::string(Logger::signalLineLimit, 'x'));
}

// Both loggers use the same names and folder and so the same path. The second one must start the
// file afresh, which removes even the first one's stop line.
TEST_F(LoggerTest, WritesIntoTheMakersFolderAndTruncatesAnOldLog)
{
    auto first = makeLogger();
    const std::string path = first->getPath();
    EXPECT_EQ(path, folder_.str() + "/Kelto/Vantrel Limiter.log");
    first->log(2, "from the first run");
    first.reset();

    auto second = makeLogger();
    second->log(2, "from the second run");
    // The second logger is still alive, so its lines must reach the file without waiting for
    // destruction, and there is no stop line yet.
    const auto lines = readLines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(isBannerLine(lines[0], startPrefix)) << lines[0];
    EXPECT_EQ(lines[1], "00:00:00:000 | from the second run");
}

TEST_F(LoggerTest, DefaultsToThePlatformsFolderTimeAndCalendar)
{
    // The overrides come before the logger is built because the start line already uses folder,
    // clock and calendar.
    zevo::platform::overrideRoot(zevo::platform::Root::LocalAppData, folder_.str() + "/state");
    zevo::platform::ManualClock clock(50.0);
    zevo::platform::setTimeSource(&clock);
    zevo::platform::setCalendarSeconds(1275471824); // 2010-06-02 09:43:44 UTC
    // The banner shows local time, so the zone is fixed to keep the expected hour the same on each
    // machine.
    setenv("TZ", "UTC", 1);
    tzset();

    // An empty folder and an empty clock function select the platform's own.
    auto logger = std::make_unique<Logger>(2, Logger::Options{"Kelto", "Vantrel Limiter", "", {}});
    // Only the clock moves, so the prefix becomes 00:00:01:500 while both banners show the same
    // calendar time.
    clock.advance(1.5);
    logger->log(2, "later");
    const std::string path = logger->getPath();
    // The stop line still reads the overridden clock and calendar, so the logger must go before
    // they are put back.
    logger.reset();

    zevo::platform::setTimeSource(nullptr);
    zevo::platform::setCalendarSeconds(std::nullopt);
    zevo::platform::overrideRoot(zevo::platform::Root::LocalAppData, std::nullopt);
    EXPECT_EQ(path, folder_.str() + "/state/Kelto/Vantrel Limiter.log");
    EXPECT_EQ(readLines(path),
              (std::vector<std::string>{
                  "00:00:00:000 | ---- Vantrel Limiter logger started @ 09:43:44 Jun 2 2010 --------",
                  "00:00:01:500 | later",
                  "00:00:01:500 | ---- Vantrel Limiter logger stopped @ 09:43:44 Jun 2 2010 --------",
              }));
}

TEST_F(LoggerTest, PrefixCountsTimeSinceStart)
{
    struct Case
    {
        double seconds;
        const char* prefix;
    };
    // Milliseconds are rounded: 0.0005 s becomes 001, and 59.9994 s stays at 59:999 without
    // carrying over. Hours are not limited to two digits, so 360000 s gives 100.
    const Case cases[] = {
        {0.0, "00:00:00:000 | "},     {3723.004, "01:02:03:004 | "},  {0.0005, "00:00:00:001 | "},
        {59.9994, "00:00:59:999 | "}, {360000.0, "100:00:00:000 | "},
    };
    auto logger = makeLogger();
    for (const auto& c : cases)
    {
        now_ = 100.0 + c.seconds;
        logger->log(2, "x");
    }
    const auto lines = linesAfterStart(std::move(logger));
    // There may be more lines than cases because the stop line follows them.
    ASSERT_GE(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lines[i], std::string(cases[i].prefix) + "x");
}

TEST_F(LoggerTest, DropsNullTooLongAndBelowThresholdCalls)
{
    auto logger = makeLogger(3);
    // 511 characters are the longest format that log() takes. One more and the whole call is
    // dropped, not shortened.
    const std::string longest(511, 'a');
    const std::string tooLong(512, 'b');
    logger->log(3, longest.c_str(), 0); // a literal in real code; the length is what counts here
    logger->log(3, tooLong.c_str(), 0);
    logger->log(3, nullptr);
    logger->log(2, "below the threshold");
    logger->log(3, "at the threshold");
    logger->log(4, "above it");
    const auto lines = readLines(logger->getPath());
    ASSERT_EQ(lines.size(), 3u); // the start line is below threshold 3 as well
    EXPECT_EQ(lines[0], "00:00:00:000 | " + longest);
    EXPECT_EQ(lines[1], "00:00:00:000 | at the threshold");
    EXPECT_EQ(lines[2], "00:00:00:000 | above it");
}

// logText() and logError() write their text as it is, so a percent sign in a file name can't be
// taken for a conversion. Only the format given to log() is expanded.
TEST_F(LoggerTest, OutsideTextsAreNeverFormats)
{
    auto logger = makeLogger();
    logger->logText(2, "50% done %s %n");
    logger->logError(2, zevo::ErrorImportFailed("void load()", "/skins/100%s.png"));
    // %lx expects unsigned long, hence the cast; the value needs 48 bits and must come out whole.
    logger->log(2, "plugin 0x%lx signed in", (unsigned long)(uintptr_t)0xdeadbeefcafeULL);
    const auto lines = linesAfterStart(std::move(logger));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "00:00:00:000 | 50% done %s %n");
    EXPECT_EQ(lines[1], "00:00:00:000 | !! Failed to import file /skins/100%s.png [EIFL] at void load()");
    EXPECT_EQ(lines[2], "00:00:00:000 | plugin 0xdeadbeefcafe signed in");
}

TEST_F(LoggerTest, CutsTextsLongerThanTheBuffer)
{
    auto logger = makeLogger();
    logger->logText(2, std::string(100000, 'z'));
    const auto lines = linesAfterStart(std::move(logger));
    ASSERT_GE(lines.size(), 1u);
    // The limit applies to the text alone; the time prefix comes on top of it.
    EXPECT_EQ(lines[0], "00:00:00:000 | " + std::string(Logger::bufferSize - 1, 'z'));
}

TEST_F(LoggerTest, LogValueWritesOnlyChanges)
{
    auto logger = makeLogger();
    // 1 is new, the first 2 is a change, the second 2 is skipped, and the last 1 is a change
    // again. Each name has its own remembered value, so "Other" is written although it is also 1.
    for (int32_t value : {1, 2, 2, 1})
        logger->logValue(2, "Voices", value);
    logger->logValue(2, "Other", 1);
    // Had the 7 been remembered, the following 1 would count as a change and add a line.
    logger->logValue(1, "Voices", 7); // below the threshold: not remembered either
    logger->logValue(2, "Voices", 1);
    const auto lines = linesAfterStart(std::move(logger));
    const std::vector<std::string> expected = {
        "00:00:00:000 | Voices is now 1",
        "00:00:00:000 | Voices is now 2",
        "00:00:00:000 | Voices is now 1",
        "00:00:00:000 | Other is now 1",
    };
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), expected);
    EXPECT_EQ(lines.size(), 5u); // and the stop line
}

TEST_F(LoggerTest, StopLineFollowsTheThresholdAtTheEnd)
{
    for (int32_t level : {2, 4})
    {
        SCOPED_TRACE(level);
        auto logger = makeLogger();
        // The level changes after the start line is written, so the stop line alone depends on the
        // new one. At 4 both the error and the stop line are dropped; at 2 all three lines appear.
        logger->setLevel(level);
        logger->log(3, "error");
        logger->log(4, "banner");
        // 161 - 100 = 61 seconds, hence the prefix 00:01:01:000 on the stop line.
        now_ = 161.0;
        const auto lines = linesAfterStart(std::move(logger));
        if (level == 4)
        {
            EXPECT_EQ(lines, std::vector<std::string>{"00:00:00:000 | banner"});
        }
        else
        {
            ASSERT_EQ(lines.size(), 3u);
            EXPECT_TRUE(isBannerLine(lines[2], "00:01:01:000 | ---- Vantrel Limiter logger stopped @ "))
                << lines[2];
        }
    }
}

// A plain file stands where the maker's folder belongs, so no log can be opened. Logging and
// destruction must still work quietly and leave that file unchanged.
TEST_F(LoggerTest, AFolderThatCannotBeCreatedSwallowsTheLines)
{
    const std::string blocker = folder_.str() + "/Kelto";
    std::ofstream(blocker) << "a file where the folder should be";
    auto logger = makeLogger();
    logger->log(3, "lost");
    logger.reset();
    EXPECT_EQ(readLines(blocker), std::vector<std::string>{"a file where the folder should be"});
}

TEST_F(LoggerTest, ManyThreadsGiveWholeLines)
{
    auto logger = makeLogger();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&logger, t]
            {
                // Each thread fills its lines with its own letter, so text mixed in from another
                // thread can be told apart below.
                for (int i = 0; i < 200; ++i)
                    logger->log(2, "thread %d line %d %s", t, i, std::string(40, char('a' + t)).c_str());
            });
    for (auto& thread : threads)
        thread.join();
    auto lines = linesAfterStart(std::move(logger));
    ASSERT_EQ(lines.size(), 8u * 200u + 1u);
    lines.pop_back(); // the stop line
    // With exactly 1600 lines left, 1600 different pairs mean that no line is missing and none was
    // written twice.
    std::set<std::pair<int, int>> seen;
    for (const auto& line : lines)
    {
        // Comparing end with the line's length reveals anything stuck on behind the filler, which
        // a count of three conversions would miss.
        int thread = -1, index = -1, end = 0;
        char filler[41] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "00:00:00:000 | thread %d line %d %40s%n", &thread, &index,
                              filler, &end),
                  3)
            << line;
        EXPECT_EQ(std::size_t(end), line.size()) << line;
        EXPECT_EQ(std::string(filler), std::string(40, char('a' + thread))) << line;
        seen.insert({thread, index});
    }
    EXPECT_EQ(seen.size(), 8u * 200u);
}

} // namespace

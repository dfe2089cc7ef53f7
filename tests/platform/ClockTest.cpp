/*
 * Checks the clock and calendar functions against known instants. The time source, the fixed
 * calendar seconds, TZ and the locale belong to the whole process, so the tests that replace the
 * first three put them back before they end. The text checks feed std::tm values, built by hand or
 * by toLocalTime, to timeOfDayText and dateText.
 */
#include "platform/Clock.h"
#include "platform/Calendar.h"
#include "tests/support/ForeignLocale.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace zevo::platform;

TEST(Clock, SteadyClockNeverGoesBack)
{
    SteadyClock clock;
    const double first = clock.seconds();
    EXPECT_GE(clock.seconds(), first);
}

TEST(Clock, InstalledManualClockIsTheTimeSourceUntilRemoved)
{
    ManualClock manual(100.0);
    setTimeSource(&manual);
    manual.advance(0.25);
    EXPECT_DOUBLE_EQ(timeSource().seconds(), 100.25);
    manual.set(7.0);
    EXPECT_DOUBLE_EQ(timeSource().seconds(), 7.0);
    // Must come before manual leaves scope, or the installed pointer would refer to a dead stack
    // object.
    setTimeSource(nullptr);
    EXPECT_NE(&timeSource(), &manual);
}

TEST(Calendar, FixedCalendarTimeIsReportedUntilReleased)
{
    setCalendarSeconds(1277039024);
    EXPECT_EQ(calendarSeconds(), 1277039024);
    setCalendarSeconds(std::nullopt);
    // Holds on a machine whose clock stands later than June 2010.
    EXPECT_GT(calendarSeconds(), 1277039024);
}

TEST(Calendar, MonthTableAndItsEdges)
{
    const char* expected[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int month = 0; month < 12; ++month)
        EXPECT_EQ(monthAbbreviation(month), expected[month]);
    EXPECT_EQ(monthAbbreviation(-1), "");
    EXPECT_EQ(monthAbbreviation(12), "");
}

TEST(Calendar, TimeAndDateTexts)
{
    struct Case
    {
        int hour, minute, second, day, month, year;
        const char* time;
        const char* date;
    };
    const Case cases[] = {
        {9, 43, 44, 20, 5, 110, "09:43:44", "Jun 20 2010"},
        {0, 0, 0, 2, 0, 125, "00:00:00", "Jan 2 2025"},
        {23, 59, 59, 31, 11, 99, "23:59:59", "Dec 31 1999"},
    };
    for (const Case& c : cases)
    {
        // tm_mon counts from 0 and tm_year from 1900, so month 5 and year 110 give "Jun 20 2010".
        std::tm time{};
        time.tm_hour = c.hour;
        time.tm_min = c.minute;
        time.tm_sec = c.second;
        time.tm_mday = c.day;
        time.tm_mon = c.month;
        time.tm_year = c.year;
        EXPECT_EQ(timeOfDayText(time), c.time);
        EXPECT_EQ(dateText(time), c.date);
    }
}

TEST(Calendar, LocalTimeFollowsTheTimeZone)
{
    const char* saved = std::getenv("TZ");
    // Copied because the setenv below may invalidate the pointer from getenv.
    const std::string previous = saved ? saved : "";
    setenv("TZ", "UTC0", 1);
    tzset();
    const std::tm time = toLocalTime(1277039024);
    EXPECT_EQ(timeOfDayText(time), "13:03:44");
    EXPECT_EQ(dateText(time), "Jun 20 2010");
    // POSIX offsets count westwards, so CET-1 lies one hour east of UTC and 13:03:44 becomes
    // 14:03:44.
    setenv("TZ", "CET-1", 1);
    tzset();
    EXPECT_EQ(timeOfDayText(toLocalTime(1277039024)), "14:03:44");
    // An unset TZ is unset again, since an empty value would not mean the same.
    if (saved)
        setenv("TZ", previous.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(Calendar, TextsIgnoreTheProcessLocale)
{
    zevo::test::ForeignLocale locale;
    if (!locale.active())
        GTEST_SKIP() << "no locale compiler";
    std::tm time{};
    time.tm_mon = 11;
    time.tm_mday = 24;
    time.tm_year = 123;
    char native[16];
    std::strftime(native, sizeof native, "%b", &time);
    ASSERT_STREQ(native, "Dez"); // the locale is really in force
    EXPECT_EQ(dateText(time), "Dec 24 2023");
}

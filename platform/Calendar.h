#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace zevo::platform
{

// Calendar time: seconds since 1970-01-01 UTC.
int64_t calendarSeconds();

// Fixes the calendar time for tests and the stand-in host; nullopt returns to the system's time.
void setCalendarSeconds(std::optional<int64_t> fixed);

// The local broken-down time of a calendar time.
std::tm toLocalTime(int64_t seconds);

// "Jan" to "Dec" for month 0 to 11 (std::tm's numbering), from a fixed table, never the locale's names.
// The empty text outside that range.
std::string_view monthAbbreviation(int month);

// "hh:mm:ss".
std::string timeOfDayText(const std::tm& time);

// Month abbreviation, day and year, as in "Jun 20 2010" (the day is not padded).
std::string dateText(const std::tm& time);

} // namespace zevo::platform

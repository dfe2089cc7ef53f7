#include "platform/Calendar.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>

namespace zevo::platform
{

namespace
{

constexpr std::array<std::string_view, 12> monthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// One word, so a reader never sees half of a change.
constexpr int64_t notFixed = INT64_MIN;
std::atomic<int64_t> fixedSeconds{notFixed};

} // namespace

int64_t calendarSeconds()
{
    const int64_t fixed = fixedSeconds.load();
    return fixed != notFixed ? fixed : static_cast<int64_t>(std::time(nullptr));
}

void setCalendarSeconds(std::optional<int64_t> fixed)
{
    fixedSeconds.store(fixed.value_or(notFixed));
}

std::tm toLocalTime(int64_t seconds)
{
    std::tm result{};
    const std::time_t time = static_cast<std::time_t>(seconds);
    localtime_r(&time, &result);
    return result;
}

std::string_view monthAbbreviation(int month)
{
    if (month < 0 || month >= static_cast<int>(monthNames.size()))
        return {};
    return monthNames[static_cast<size_t>(month)];
}

// Integer conversions of printf do not depend on the locale; only the month name would, hence the table.
std::string timeOfDayText(const std::tm& time)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.tm_hour, time.tm_min, time.tm_sec);
    return text;
}

std::string dateText(const std::tm& time)
{
    const std::string month(monthAbbreviation(time.tm_mon));
    char text[64];
    std::snprintf(text, sizeof text, "%s %d %d", month.c_str(), time.tm_mday, time.tm_year + 1900);
    return text;
}

} // namespace zevo::platform

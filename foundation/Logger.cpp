/*
 * Writes time-stamped lines to a log file and holds the pointer through which the process finds
 * its logger. The ordinary logging calls end in logLine, which filters by level, takes the mutex,
 * builds prefix and text in the shared buffer and hands the finished line to the file. The signal
 * path shares the prefix and write steps but neither the mutex nor the buffer. Values logged by
 * key pass through a map first, so repeats are dropped.
 */
#include "foundation/Logger.h"

#include "foundation/Error.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "platform/FixedText.h"
#include "platform/Folders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace zevo
{

namespace
{

std::atomic<Logger*> processLogger{nullptr};

double processSeconds()
{
    return platform::timeSource().seconds();
}

// "hh:mm:ss Mon d yyyy", month names in English whatever the locale.
std::string localTimeAndDate()
{
    // The clock is read once for both parts, so time and date cannot fall on different sides of
    // midnight.
    const std::tm local = platform::toLocalTime(platform::calendarSeconds());
    return platform::timeOfDayText(local) + " " + platform::dateText(local);
}

} // namespace

Logger* getLogger()
{
    return processLogger.load();
}

Logger* setLogger(Logger* logger)
{
    // The exchange is one atomic step, so the pointer returned is exactly the one replaced and the
    // caller can put it back later.
    return processLogger.exchange(logger);
}

std::string Logger::defaultFolder()
{
    return platform::rootPath(platform::Root::LocalAppData);
}

// startTime_ is read from clock_, so clock_ must stay declared before it in the class: members are
// initialised in declaration order.
Logger::Logger(int32_t threshold, Options options)
    : threshold_(threshold), clock_(options.clock ? std::move(options.clock) : Clock(processSeconds)),
      startTime_(clock_()), pluginName_(std::move(options.pluginName))
{
    buffer_[0] = 0;
    // Without a folder the path stays empty rather than falling back to the current directory.
    std::string folder = options.folder.empty() ? defaultFolder() : options.folder;
    if (!folder.empty())
    {
        // With folder "/a", maker "M" and plug-in "P" the path becomes "/a/M/P.log"; without a
        // maker it is "/a/P.log".
        if (!options.makerName.empty())
            folder += "/" + options.makerName;
        platform::makeFolders(folder);
        path_ = folder + "/" + pluginName_ + ".log";
    }
    // A file that cannot be created swallows the lines.
    if (!path_.empty())
        file_.open(path_);
    logBanner("started");
}

Logger::~Logger()
{
    // Must come before the close, while the file still takes lines. Like the start line it has
    // level 2, so a higher threshold drops it.
    logBanner("stopped");
    file_.close();
    values_.clear();
}

void Logger::logBanner(const char* what)
{
    log(2, "---- %s logger %s @ %s --------", pluginName_.c_str(), what, localTimeAndDate().c_str());
}

void Logger::log(int32_t level, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    logLine(level, format, arguments);
    va_end(arguments);
}

void Logger::logText(int32_t level, const std::string& text)
{
    // The text is an argument here, so percent signs in it stay as they are and formatLimit does
    // not apply to it.
    log(level, "%s", text.c_str());
}

void Logger::logError(int32_t level, const Error& error)
{
    log(level, "!! %s [%s] at %s", error.what(), error.getCode().c_str(), error.getLocation().c_str());
}

void Logger::logValue(int32_t level, const std::string& key, int32_t value)
{
    // Tested before the map is touched: a value dropped for its level is not remembered and can
    // still be logged once the threshold is lowered.
    if (level < threshold_.load())
        return;
    {
        // The inner block releases the mutex before logText, which locks the same non-recursive
        // mutex again further down.
        std::lock_guard<std::mutex> hold(mutex_);
        auto [entry, added] = values_.try_emplace(key, value);
        // A key's first value is logged whatever it is; the values 5, 5, 6 give two lines.
        if (!added && entry->second == value)
            return;
        entry->second = value;
    }
    logText(level, key + " is now " + std::to_string(value));
}

void Logger::writePrefix(char* prefix, std::size_t& length) const noexcept
{
    const double seconds = clock_() - startTime_;
    // Rounded to the nearest millisecond, and 0 if the clock has not advanced. 3725.0426 seconds
    // become 3725043, written as "01:02:05:043 | ".
    const int64_t elapsed = seconds > 0.0 ? static_cast<int64_t>(seconds * 1000.0 + 0.5) : 0;
    platform::FixedText<prefixLimit> text;
    text.appendDecimal(elapsed / 3600000, 2)
        .append(":")
        .appendDecimal(elapsed / 60000 % 60, 2)
        .append(":")
        .appendDecimal(elapsed / 1000 % 60, 2)
        .append(":")
        .appendDecimal(elapsed % 1000, 3)
        .append(" | ");
    std::memcpy(prefix, text.c_str(), text.size());
    length = text.size();
}

void Logger::writeLine(const char* line, std::size_t length) const noexcept
{
    // One write for the whole line, so lines of other threads never come in between.
    file_.write(line, length);
}

void Logger::logLine(int32_t level, const char* format, va_list arguments)
{
    if (!format || strnlen(format, formatLimit) >= formatLimit || level < threshold_.load())
        return;

    // Guards buffer_ and also covers reading the clock, so lines reach the file in the order of
    // their times.
    std::lock_guard<std::mutex> hold(mutex_);
    std::size_t length = 0;
    writePrefix(buffer_, length);
    const int wanted = std::vsnprintf(buffer_ + length, bufferSize, format, arguments);
    // vsnprintf answers the length the whole text would have had, so a text of 70000 characters
    // counts as the 65535 that were stored. A negative answer leaves a line with the prefix alone.
    // The newline then replaces the terminator.
    length += wanted < 0 ? 0 : std::min<std::size_t>(std::size_t(wanted), bufferSize - 1);
    buffer_[length++] = '\n';
    writeLine(buffer_, length);
}

void Logger::logFromSignal(int32_t level, const char* text) const noexcept
{
    if (!text || level < threshold_.load())
        return;
    // A buffer on the stack, since the interrupted thread may hold the mutex with buffer_ half
    // filled.
    char line[prefixLimit + signalLineLimit + 1];
    std::size_t length = 0;
    writePrefix(line, length);
    for (std::size_t i = 0; text[i] != '\0' && i < signalLineLimit; ++i)
        line[length++] = text[i];
    line[length++] = '\n';
    writeLine(line, length);
}

} // namespace zevo

#include "foundation/Logger.h"

#include "foundation/Error.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "platform/Folders.h"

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
    return processLogger.exchange(logger);
}

std::string Logger::defaultFolder()
{
    return platform::rootPath(platform::Root::LocalAppData);
}

Logger::Logger(int32_t threshold, Options options)
    : threshold_(threshold), clock_(options.clock ? std::move(options.clock) : Clock(processSeconds)),
      startTime_(clock_()), pluginName_(std::move(options.pluginName))
{
    buffer_[0] = 0;
    // Without a folder the path stays empty rather than falling back to the current directory.
    std::string folder = options.folder.empty() ? defaultFolder() : options.folder;
    if (!folder.empty())
    {
        if (!options.makerName.empty())
            folder += "/" + options.makerName;
        platform::makeFolders(folder);
        path_ = folder + "/" + pluginName_ + ".log";
    }
    // A file that cannot be created leaves a stream in a failed state, which swallows the lines.
    file_ = std::make_unique<std::ofstream>();
    if (!path_.empty())
        file_->open(path_, std::ios::out | std::ios::trunc | std::ios::binary);
    logBanner("started");
}

Logger::~Logger()
{
    logBanner("stopped");
    file_.reset();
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
    log(level, "%s", text.c_str());
}

void Logger::logError(int32_t level, const Error& error)
{
    log(level, "!! %s [%s] at %s", error.what(), error.getCode().c_str(), error.getLocation().c_str());
}

void Logger::logValue(int32_t level, const std::string& key, int32_t value)
{
    if (level < threshold_.load())
        return;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        auto [entry, added] = values_.try_emplace(key, value);
        if (!added && entry->second == value)
            return;
        entry->second = value;
    }
    logText(level, key + " is now " + std::to_string(value));
}

void Logger::logLine(int32_t level, const char* format, va_list arguments)
{
    if (!format || strnlen(format, formatLimit) >= formatLimit || level < threshold_.load())
        return;

    std::lock_guard<std::mutex> hold(mutex_);
    std::vsnprintf(buffer_, sizeof buffer_, format, arguments);

    const int64_t elapsed = std::llround((clock_() - startTime_) * 1000.0);
    char prefix[96];
    std::snprintf(prefix, sizeof prefix, "%02lld:%02lld:%02lld:%03lld | ", (long long)(elapsed / 3600000),
                  (long long)(elapsed / 60000 % 60), (long long)(elapsed / 1000 % 60),
                  (long long)(elapsed % 1000));

    if (file_)
    {
        *file_ << prefix << buffer_ << '\n';
        file_->flush();
    }
    else
    {
        // Stand-in for the debugger output.
        std::fputs(prefix, stderr);
        std::fputs(buffer_, stderr);
        std::fputs("\n", stderr);
    }
}

} // namespace zevo

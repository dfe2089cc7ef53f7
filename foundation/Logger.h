#pragma once

#include "platform/AppendFile.h"

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zevo
{

class Error;

// The process's log file. Every line starts with the time since the logger started,
// "hh:mm:ss:mmm | ", and is flushed at once so the log survives a crash. Any thread may log;
// lines never interleave.
//
// Levels: 1 details, 2 events, 3 errors, 4 the start-up banner. Lines below the threshold are
// dropped.
//
// Formats are always literals: a text from outside (an exception's message, a path, a file's
// contents) goes through "%s" or logText, never as the format.
class Logger
{
public:
    // Seconds on a monotonic clock.
    using Clock = std::function<double()>;

    struct Options
    {
        // The maker's folder, created below the user's local application data when missing.
        std::string makerName;
        // Names the file ("<pluginName>.log") and appears in the start and stop lines.
        std::string pluginName;
        // The user's local application data; empty means defaultFolder().
        std::string folder;
        // Empty means the process's time source.
        Clock clock;
    };

    static constexpr std::size_t bufferSize = 65536;
    // Formats of this length or longer are dropped.
    static constexpr std::size_t formatLimit = 512;
    static constexpr std::size_t prefixLimit = 32;

    Logger(int32_t threshold, Options options);
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;
    virtual ~Logger();

    void setLevel(int32_t threshold) { this->threshold_.store(threshold); }
    int32_t getLevel() const { return threshold_.load(); }

    // One printf-style line. A text longer than the buffer is cut to it.
    void log(int32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void logText(int32_t level, const std::string& text);
    // "!! <message> [<code>] at <location>"
    void logError(int32_t level, const Error& error);
    // "<key> is now <value>", only when the value differs from the last one logged for the key.
    void logValue(int32_t level, const std::string& key, int32_t value);
    // For a signal handler: the text as it is, in a line of its own, with async-signal-safe calls only
    // (no lock, no allocation, no formatting library). A text longer than signalLineLimit is cut.
    void logFromSignal(int32_t level, const char* text) const noexcept;
    static constexpr std::size_t signalLineLimit = 1024;

    const std::string& getPath() const { return path_; }

    // The user's local application data ($XDG_STATE_HOME, else ~/.local/state, unless the platform's
    // root is pointed elsewhere).
    static std::string defaultFolder();

private:
    void logLine(int32_t level, const char* format, va_list arguments) __attribute__((format(printf, 3, 0)));
    void logBanner(const char* what);

    // The time since the start as "hh:mm:ss:mmm | ", without formatting library.
    void writePrefix(char* prefix, std::size_t& length) const noexcept;
    void writeLine(const char* line, std::size_t length) const noexcept;

    platform::AppendFile file_;
    std::atomic<int32_t> threshold_;
    Clock clock_;
    double startTime_;
    std::string pluginName_;
    std::string path_;
    std::mutex mutex_;
    std::map<std::string, int32_t> values_;
    // The line being written: the prefix, then at most bufferSize - 1 characters of text and the end.
    char buffer_[prefixLimit + bufferSize + 1];
};

// The process logger: null until the process controller installs one and after it removed it.
// Code that may run outside that time tests for null.
Logger* getLogger();
// Installs the process logger (null removes it); answers the one it replaces. The caller keeps
// ownership.
Logger* setLogger(Logger* logger);

} // namespace zevo

/*
 * Swaps a file-writing logger in as the process's logger and turns the lines of its file back into
 * bare texts.
 */
#include "tests/support/LogCapture.h"

namespace zevo::test
{

LogCapture::LogCapture(int32_t threshold)
    : logger_(
          std::make_unique<Logger>(threshold, Logger::Options{"Kelto", "Vantrel Limiter", folder_.str(), {}}))
{
    previous_ = setLogger(logger_.get());
}

LogCapture::~LogCapture()
{
    // Runs before logger_ is destroyed, so the process is not left pointing at a dead logger.
    // Nested captures must end in reverse order.
    setLogger(previous_);
}

std::vector<std::string> LogCapture::texts() const
{
    std::vector<std::string> result;
    const std::vector<std::string> lines = readLines(logger_->getPath());
    // The start line is there only when the threshold lets level 2 through.
    const bool banner = !lines.empty() && lines[0].find(" | ---- ") != std::string::npos;
    // A line of 15 characters or fewer becomes an empty text instead of being dropped.
    for (size_t i = banner ? 1 : 0; i < lines.size(); ++i)
        result.push_back(lines[i].size() > 15 ? lines[i].substr(15) : std::string());
    return result;
}

std::string loggedText(const LogCapture& log)
{
    std::string text;
    for (const std::string& line : log.texts())
        text += line + "\n";
    return text;
}

} // namespace zevo::test

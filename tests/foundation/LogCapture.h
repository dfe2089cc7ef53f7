#pragma once

// Installs a process logger writing into a fresh folder and reads back what was logged.

#include "foundation/Logger.h"
#include "tests/foundation/TestFolder.h"

#include <memory>
#include <string>
#include <vector>

namespace zevo::test
{

class LogCapture
{
public:
    explicit LogCapture(int32_t threshold = 1)
        : logger_(std::make_unique<Logger>(threshold,
                                           Logger::Options{"Kelto", "Vantrel Limiter", folder_.str(), {}}))
    {
        previous_ = setLogger(logger_.get());
    }
    ~LogCapture() { setLogger(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The texts logged since the start line, without their time prefixes.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> result;
        const std::vector<std::string> lines = readLines(logger_->getPath());
        for (size_t i = 1; i < lines.size(); ++i)
            result.push_back(lines[i].size() > 15 ? lines[i].substr(15) : std::string());
        return result;
    }

private:
    TestFolder folder_;
    std::unique_ptr<Logger> logger_;
    Logger* previous_ = nullptr;
};

} // namespace zevo::test

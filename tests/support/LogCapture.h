#pragma once

#include "foundation/Logger.h"
#include "tests/support/TestFolder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zevo::test
{

// Installs a process logger writing into a fresh folder while it lives and reads back what was logged.
class LogCapture
{
public:
    explicit LogCapture(int32_t threshold = 1);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The texts logged since the start line, without their time prefixes (lines of a text logged with
    // line breaks lose their first 15 characters as well).
    std::vector<std::string> texts() const;

private:
    TestFolder folder_;
    std::unique_ptr<Logger> logger_;
    Logger* previous_ = nullptr;
};

// Everything logged since the capture began, one line after another.
std::string loggedText(const LogCapture& log);

} // namespace zevo::test

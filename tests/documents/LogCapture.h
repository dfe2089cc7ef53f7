#pragma once

#include "foundation/Logger.h"

#include "tests/foundation/TestFolder.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace zevo::test
{

// Installs a process logger in a fresh folder for as long as it lives, so tests can read what was logged.
class LogCapture
{
public:
    LogCapture()
        : logger(std::make_unique<Logger>(
              1, Logger::Options{"Maker", "Test", folder.str(), [] { return 0.0; }})),
          previous(setLogger(logger.get()))
    {
    }
    ~LogCapture() { setLogger(previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const
    {
        std::ifstream in(logger->getPath());
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    TestFolder folder;
    std::unique_ptr<Logger> logger;
    Logger* previous;
};

} // namespace zevo::test

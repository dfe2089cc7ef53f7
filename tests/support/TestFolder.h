#pragma once

#include <string>
#include <vector>

namespace zevo::test
{

// A fresh folder below the system's temporary folder, removed with everything in it at the end.
class TestFolder
{
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& str() const { return path_; }

private:
    std::string path_;
};

// The file's lines without their line ends; none for a file that does not open.
std::vector<std::string> readLines(const std::string& file);
// The file's bytes; empty for a file that does not open.
std::string readText(const std::string& file);

} // namespace zevo::test

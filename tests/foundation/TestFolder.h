/*
 * Gives tests a temporary folder of their own and a way to read a text file back line by line.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace zevo::test
{

// A fresh folder below the system's temporary folder, removed with everything in it at the end.
class TestFolder
{
public:
    TestFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zevo-test-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in pattern, so it needs the writable
        // buffer; on failure the path stays empty.
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TestFolder()
    {
        // Taking the error code keeps remove_all from throwing file system errors out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& str() const { return path_; }

private:
    std::string path_;
};

// A file that cannot be opened gives an empty list.
inline std::vector<std::string> readLines(const std::string& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace zevo::test

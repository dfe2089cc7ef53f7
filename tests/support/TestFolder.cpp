/*
 * Makes a uniquely named temporary folder that lives as long as its object, and reads files back
 * whole, as lines or as raw bytes.
 */
#include "tests/support/TestFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <stdlib.h>

namespace zevo::test
{

TestFolder::TestFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zevo-test-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern itself, so pattern holds the real name afterwards;
    // on failure the path stays empty.
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
}

TestFolder::~TestFolder()
{
    std::error_code ignored;
    // The error_code overload reports failures without throwing, which matters in a destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> readLines(const std::string& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string readText(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace zevo::test

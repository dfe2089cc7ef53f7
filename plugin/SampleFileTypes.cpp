/*
 * Keeps one replaceable test in a function-local static, built on first use, and answers false for
 * a file while no test is installed.
 */
#include "plugin/SampleFileTypes.h"

#include "foundation/File.h"

namespace zevo
{

namespace
{

std::function<bool(const File&)>& sampleFileTypeTest()
{
    static std::function<bool(const File&)> test;
    return test;
}

} // namespace

bool isSampleFileType(const File& file)
{
    const auto& test = sampleFileTypeTest();
    return test && test(file);
}

void setSampleFileTypeTest(std::function<bool(const File&)> test)
{
    sampleFileTypeTest() = std::move(test);
}

} // namespace zevo

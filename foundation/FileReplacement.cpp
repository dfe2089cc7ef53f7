/*
 * Passes both ways of replacing a whole file, from ready bytes or through a writing callback, to
 * the platform layer with the same options, and answers its result unchanged.
 */
#include "foundation/FileReplacement.h"

#include "platform/FileReplacement.h"

namespace zevo
{

namespace
{

// A document replaced keeps who may read it.
platform::FileReplacementOptions keepingTheMode()
{
    platform::FileReplacementOptions options;
    options.keepTargetMode = true;
    return options;
}

} // namespace

int replaceFile(const std::string& path, const void* bytes, size_t size)
{
    return platform::replaceFile(path, bytes, size, keepingTheMode());
}

int replaceFile(const std::string& path, const std::function<int(int descriptor)>& write)
{
    return platform::replaceFile(path, write, keepingTheMode());
}

} // namespace zevo

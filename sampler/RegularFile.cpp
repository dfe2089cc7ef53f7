/*
 * Asks for the file's type before opening; the error code makes a failed query return false
 * instead of throwing.
 */
#include "sampler/RegularFile.h"

#include "foundation/File.h"

#include <filesystem>
#include <system_error>

namespace zevo
{

bool openRegularFile(std::ifstream& in, const File& file)
{
    std::error_code error;
    if (std::filesystem::is_regular_file(file.path(), error))
        in.open(file.path(), std::ios::binary);
    return in.is_open();
}

} // namespace zevo

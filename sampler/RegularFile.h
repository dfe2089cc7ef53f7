#pragma once

#include <fstream>

namespace zevo
{

class File;

// Opens the file for reading, in binary, only when it is a regular file: a pipe or a device under a
// sample's name would block the reader or never end. False, the stream left closed, for anything else.
bool openRegularFile(std::ifstream& in, const File& file);

} // namespace zevo

#pragma once

#include <cstddef>
#include <string>

namespace zevo
{

// Writes the bytes to a new file beside path and renames it over path, so readers see the old file or
// the whole new one, never a part. The new file keeps the mode of the one it replaces (else 0666 less
// the umask). 0, or the errno of the step that failed; the temporary file is then removed.
int replaceFile(const std::string& path, const void* bytes, size_t size);

} // namespace zevo

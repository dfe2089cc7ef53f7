#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace zevo
{

// Writes the bytes to a new file beside path and renames it over path, so readers see the old file or
// the whole new one, never a part. The new file keeps the mode of the one it replaces (else 0666 less
// the umask). 0, or the errno of the step that failed; the temporary file is then removed.
int replaceFile(const std::string& path, const void* bytes, size_t size);

// The same with what write puts through the descriptor of the new file it is given: 0, or an errno
// that replaceFile answers as it stands.
int replaceFile(const std::string& path, const std::function<int(int descriptor)>& write);

} // namespace zevo

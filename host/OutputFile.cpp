/*
 * Writes files through a replacement that is opened beside the target, filled and then committed;
 * a step that fails becomes a HostError with the system's reason.
 */
#include "host/OutputFile.h"

#include "host/HostError.h"
#include "platform/Folders.h"

#include <cstring>

namespace Vantrel::Host
{

void openOutputFile(zevo::platform::FileReplacement& replacement, const std::string& path)
{
    zevo::platform::FileReplacementOptions hidden;
    hidden.temporaryPrefix = zevo::platform::folderOf(path) + "/.vantrel-host-";
    if (const int error = replacement.open(path, hidden))
        throw HostError(path + ": cannot write beside it (" + std::strerror(error) + ")");
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    zevo::platform::FileReplacement replacement;
    openOutputFile(replacement, path);
    // commit runs only after a write without error, so a failed write leaves the target as it was.
    int error = replacement.write(bytes.data(), bytes.size());
    if (error == 0)
        error = replacement.commit();
    if (error != 0)
        throw HostError(path + ": cannot be written (" + std::strerror(error) + ")");
}

} // namespace Vantrel::Host

/*
 * Writes new content to a uniquely named temporary file and renames it over the target once it is
 * complete. The class and both replaceFile overloads run open, write and commit in that order, and
 * an early return leaves the cleanup to the destructor. Both commit paths end in finish, which
 * closes the descriptor and either renames or removes the temporary file.
 */
#include "platform/FileReplacement.h"

#include "platform/Folders.h"
#include "platform/WriteAll.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zevo::platform
{

namespace
{

// Shared by all replacements in the process, so two threads writing the same target get different
// temporary names.
std::atomic<unsigned> temporaryCounter{0};

// Keeps the first error while still closing the descriptor, and renames only when flush and close
// both succeeded, so incomplete data never takes the target's name.
int finish(int descriptor, const char* temporary, const char* target, bool sync) noexcept
{
    int error = sync && ::fsync(descriptor) != 0 ? errno : 0;
    if (::close(descriptor) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(temporary, target) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temporary);
    return error;
}

} // namespace

FileReplacement::~FileReplacement()
{
    discard();
}

int FileReplacement::open(const std::string& target, const FileReplacementOptions& options)
{
    discard();
    if (target.empty())
        return ENOENT;
    const std::string prefix = options.temporaryPrefix.empty() ? target + ".tmp-" : options.temporaryPrefix;
    const mode_t mode = options.mode.value_or(0666);
    int descriptor = -1;
    // O_EXCL refuses a name already in use, such as one left by an earlier process with the same
    // id; the counter then gives the next attempt a new name. Errors other than EEXIST would only
    // repeat, so they end the loop.
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt)
    {
        temporary_ = prefix + std::to_string(getpid()) + "-" + std::to_string(temporaryCounter++);
        descriptor = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor < 0 && errno != EEXIST)
            break;
    }
    if (descriptor < 0)
        return errno;
    // Set only once the file exists, so after a failed open discard has nothing to close or
    // remove.
    descriptor_ = descriptor;
    target_ = target;
    synced_ = false;
    syncFolder_ = options.syncFolder;

    struct stat existing
    {
    };
    // With mode 0644 and a umask of 077, creation gives 0600 and fchmod then makes it 0644. A
    // missing target falls through to this second case.
    if (options.keepTargetMode && ::stat(target.c_str(), &existing) == 0)
        ::fchmod(descriptor_, existing.st_mode & 07777);
    else if (options.mode && ::fchmod(descriptor_, *options.mode) != 0) // the umask left out
    {
        const int error = errno;
        discard();
        return error;
    }
    return 0;
}

int FileReplacement::write(const void* bytes, size_t size)
{
    return writeAll(descriptor_, bytes, size);
}

int FileReplacement::sync()
{
    if (::fsync(descriptor_) != 0)
        return errno;
    synced_ = true;
    return 0;
}

int FileReplacement::commit()
{
    if (descriptor_ < 0)
        return EBADF;
    const int error = finish(descriptor_, temporary_.c_str(), target_.c_str(), !synced_);
    // finish has closed the descriptor even when it failed; keeping the number would let the
    // destructor close an unrelated file that had reused it.
    descriptor_ = -1;
    if (error == 0 && syncFolder_)
    {
        // The rename is done; a folder that cannot be flushed leaves it as it is.
        const int folder = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0)
        {
            ::fsync(folder);
            ::close(folder);
        }
    }
    return error;
}

void FileReplacement::discard()
{
    if (descriptor_ < 0)
        return;
    discardReplacement(descriptor_, temporary_.c_str());
    descriptor_ = -1;
}

int replaceFile(const std::string& target, const void* bytes, size_t size,
                const FileReplacementOptions& options)
{
    FileReplacement replacement;
    if (const int error = replacement.open(target, options))
        return error;
    if (const int error = replacement.write(bytes, size))
        return error;
    return replacement.commit();
}

int replaceFile(const std::string& target, const std::function<int(int descriptor)>& write,
                const FileReplacementOptions& options)
{
    FileReplacement replacement;
    if (const int error = replacement.open(target, options))
        return error;
    if (const int error = write(replacement.descriptor()))
        return error;
    return replacement.commit();
}

int commitReplacement(int descriptor, const char* temporary, const char* target) noexcept
{
    return finish(descriptor, temporary, target, true);
}

void discardReplacement(int descriptor, const char* temporary) noexcept
{
    ::close(descriptor);
    ::unlink(temporary);
}

} // namespace zevo::platform

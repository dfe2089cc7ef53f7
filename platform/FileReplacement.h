#pragma once

// Files written beside their target and renamed over it, so that a reader sees the old file or the
// whole new one, never a part, and a failure leaves the target as it was.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include <sys/types.h>

namespace zevo::platform
{

struct FileReplacementOptions
{
    // The temporary file's path up to the part that makes it unique (the process and a count); it must
    // name a file in the target's folder. Empty for the target's path and ".tmp-".
    std::string temporaryPrefix;
    // The new file's mode: the target's when it exists and keepTargetMode is set, else mode, else 0666
    // less the umask.
    bool keepTargetMode = false;
    std::optional<mode_t> mode;
    // Flushes the folder to disk after the rename too, so that the new name survives a crash as well.
    bool syncFolder = false;
};

// One replacement: open, write through descriptor() or write(), commit. The temporary file is removed
// on any failure, and when the replacement is given up: discarded, or destroyed before its commit (an
// exception included).
class FileReplacement
{
public:
    FileReplacement() = default;
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Creates the temporary file: 0, or the errno of the step that failed (ENOENT for an empty target).
    int open(const std::string& target, const FileReplacementOptions& options = {});
    // The temporary file, open for writing; -1 before open and after commit or discard.
    int descriptor() const { return descriptor_; }
    // Writes all the bytes, again after a signal: 0, or errno (EIO when the file takes no more).
    int write(const void* bytes, size_t size);
    // Flushes the file to disk: 0 or errno. commit does it when the caller has not.
    int sync();
    // Closes the file and renames it over the target: 0, or the errno of the step that failed, and the
    // temporary file is gone.
    int commit();
    // Closes and removes the temporary file.
    void discard();

private:
    std::string target_;
    std::string temporary_;
    int descriptor_ = -1;
    bool synced_ = false;
    bool syncFolder_ = false;
};

// The whole replacement, with the bytes or with what write puts through the descriptor it is given (0
// or an errno, answered as it stands): 0, or the errno of the step that failed. An exception from write
// passes through once the temporary file is removed.
int replaceFile(const std::string& target, const void* bytes, size_t size,
                const FileReplacementOptions& options = {});
int replaceFile(const std::string& target, const std::function<int(int descriptor)>& write,
                const FileReplacementOptions& options = {});

// The end of a replacement whose writer made the temporary file itself, for a signal handler (both are
// async-signal-safe). commitReplacement flushes the file to disk, closes it and renames it over the
// target: 0, or errno, and the temporary file is then removed. discardReplacement closes and removes it.
int commitReplacement(int descriptor, const char* temporary, const char* target) noexcept;
void discardReplacement(int descriptor, const char* temporary) noexcept;

} // namespace zevo::platform

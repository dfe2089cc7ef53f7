#include "platform/RegistryHive.h"

#include "platform/FileReplacement.h"
#include "platform/Folders.h"
#include "platform/Machine.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zevo::platform
{

namespace
{

void logToStandardError(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::atomic<RegistryHive::LogSink> logSink{&logToStandardError};

void report(const std::string& line)
{
    logSink.load()(line);
}

// Logs a problem with a hive file once per version of the file, not at every read.
void reportOnce(const std::string& path, const struct stat* info, const std::string& line)
{
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::string signature = path;
    if (info != nullptr)
        signature += ':' + std::to_string(info->st_ino) + ':' + std::to_string(info->st_size) + ':' +
                     std::to_string(info->st_mtim.tv_sec) + '.' + std::to_string(info->st_mtim.tv_nsec);
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!reported.insert(signature).second)
            return;
    }
    report(line);
}

// Creates the folder and its missing parents with mode 0700.
int makePrivateFolders(const std::string& folder)
{
    struct stat info
    {
    };
    if (stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT)
        return errno;
    const std::string parent = folderOf(folder);
    if (parent != folder)
        if (const int error = makePrivateFolders(parent))
            return error;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

// The whole file and the identity of what was read, or an errno value; EFBIG past the size limit.
int readFile(const std::string& path, std::string& text, struct stat& info)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    if (fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = EISDIR;
    else if (static_cast<uint64_t>(info.st_size) > RegistryHive::sizeLimit)
        error = EFBIG;
    text.clear();
    char buffer[16384];
    while (error == 0)
    {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error = errno;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
        if (text.size() > RegistryHive::sizeLimit) // grown since
            error = EFBIG;
    }
    close(fd);
    return error;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

class FileLock
{
public:
    explicit FileLock(const std::string& path)
    {
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0)
        {
            error_ = errno;
            return;
        }
        while (flock(fd_, LOCK_EX) != 0)
        {
            if (errno != EINTR)
            {
                error_ = errno;
                break;
            }
        }
    }
    ~FileLock()
    {
        if (fd_ >= 0)
            close(fd_); // releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    int error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
};

struct Roots
{
    std::mutex mutex;
    std::map<RegistryRoot, std::shared_ptr<RegistryHive>> hives;
    std::map<RegistryRoot, std::string> paths;
};

Roots& roots()
{
    static Roots instance;
    return instance;
}

} // namespace

RegistryHive::RegistryHive(std::string path, bool writable) : path_(std::move(path)), writable_(writable) {}

// One reading of the file: its tree (empty unless it parsed) and what it was.
struct RegistryHive::Snapshot
{
    int error = 0;       // 0, or why the file reads as empty (EBADMSG: it must not be written)
    bool stamped = false; // the file was read, and `file` is its identity
    struct stat file
    {
    };
    RegistryTree tree;
};

RegistryHive::~RegistryHive() = default;

std::shared_ptr<const RegistryHive::Snapshot> RegistryHive::snapshot() const
{
    struct stat now
    {
    };
    if (::stat(path_.c_str(), &now) != 0 && errno == ENOENT)
        return std::make_shared<const Snapshot>();
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        if (cache_ && cache_->stamped && sameFile(cache_->file, now))
            return cache_;
    }

    auto fresh = std::make_shared<Snapshot>();
    std::string text;
    const int error = readFile(path_, text, fresh->file);
    if (error == ENOENT)
        return fresh;
    if (error == EFBIG)
    {
        fresh->stamped = true;
        fresh->error = EBADMSG;
        reportOnce(path_, &fresh->file,
                   "registry hive " + path_ + " is larger than " + std::to_string(sizeLimit) +
                       " bytes; read as empty, not written");
    }
    else if (error != 0)
    {
        fresh->error = error;
        reportOnce(path_, nullptr, "registry hive " + path_ + " cannot be read: " + errorText(error));
        return fresh;
    }
    else
    {
        fresh->stamped = true;
        std::string problem;
        std::optional<RegistryTree> parsed = RegistryTree::parse(text, &problem);
        if (parsed)
            fresh->tree = std::move(*parsed);
        else
        {
            fresh->error = EBADMSG;
            reportOnce(path_, &fresh->file,
                       "registry hive " + path_ + " does not parse (" + problem + "); read as empty, not written");
        }
    }
    std::lock_guard<std::mutex> lock(cacheMutex_);
    cache_ = fresh;
    return fresh;
}

RegistryTree RegistryHive::read() const
{
    return snapshot()->tree;
}

bool RegistryHive::keyExists(std::string_view keyPath) const
{
    return snapshot()->tree.hasKey(keyPath);
}

std::optional<RegistryValue> RegistryHive::value(std::string_view keyPath, std::string_view name) const
{
    const std::shared_ptr<const Snapshot> now = snapshot();
    if (const RegistryValue* found = now->tree.findValue(keyPath, name))
        return *found;
    return std::nullopt;
}

std::vector<std::string> RegistryHive::valueNames(std::string_view keyPath) const
{
    return snapshot()->tree.valueNames(keyPath);
}

std::vector<std::string> RegistryHive::keyNames(std::string_view keyPath) const
{
    return snapshot()->tree.keyNames(keyPath);
}

int RegistryHive::change(const std::function<int(RegistryTree&, bool&)>& edit)
{
    if (!writable_)
        return EACCES;
    if (const int error = makePrivateFolders(folderOf(path_)))
        return error;
    const FileLock lock(path_ + ".lock");
    if (lock.error() != 0)
        return lock.error();
    const std::shared_ptr<const Snapshot> before = snapshot();
    if (before->error != 0)
        return before->error;
    auto after = std::make_shared<Snapshot>();
    after->tree = before->tree;
    bool changed = false;
    if (const int error = edit(after->tree, changed))
        return error;
    if (!changed)
        return 0;
    // Private like its folder, and flushed to disk with the folder's entry, so a reader sees a whole version
    // or the one before it even after a crash.
    FileReplacementOptions privateAndFlushed;
    privateAndFlushed.mode = 0600;
    privateAndFlushed.syncFolder = true;
    const std::string text = after->tree.format();
    if (const int error = replaceFile(path_, text.data(), text.size(), privateAndFlushed))
        return error;
    // Still under the lock: the file is the one just written.
    after->stamped = ::stat(path_.c_str(), &after->file) == 0;
    std::lock_guard<std::mutex> guard(cacheMutex_);
    cache_ = after;
    return 0;
}

int RegistryHive::createKey(std::string_view keyPath)
{
    if (!RegistryTree::isValidKeyPath(keyPath))
        return EINVAL;
    // Opening an existing key must not rewrite the file.
    if (writable_ && keyExists(keyPath))
        return 0;
    return change(
        [&](RegistryTree& tree, bool& changed)
        {
            changed = tree.createKey(keyPath);
            return 0;
        });
}

int RegistryHive::setValue(std::string_view keyPath, const RegistryValue& value)
{
    if (!RegistryTree::isValidKeyPath(keyPath))
        return EINVAL;
    return change(
        [&](RegistryTree& tree, bool& changed)
        {
            changed = tree.setValue(keyPath, value);
            return 0;
        });
}

int RegistryHive::deleteValue(std::string_view keyPath, std::string_view name)
{
    return change(
        [&](RegistryTree& tree, bool& changed)
        {
            changed = tree.deleteValue(keyPath, name);
            return changed ? 0 : ENOENT;
        });
}

int RegistryHive::replaceValues(std::string_view keyPath, const std::vector<RegistryValue>& values)
{
    if (!RegistryTree::isValidKeyPath(keyPath))
        return EINVAL;
    return change(
        [&](RegistryTree& tree, bool& changed)
        {
            changed = tree.replaceValues(keyPath, values);
            return 0;
        });
}

std::string RegistryHive::defaultPath(RegistryRoot root)
{
    if (root == RegistryRoot::Machine)
    {
        if (const char* path = std::getenv("ZEVO_MACHINE_HIVE"); path != nullptr && path[0] != '\0')
            return path;
        return "/etc/zevo/registry.hive";
    }
    if (const char* path = std::getenv("ZEVO_USER_HIVE"); path != nullptr && path[0] != '\0')
        return path;
    return rootPath(Root::UserConfig) + "/zevo/registry.hive";
}

std::shared_ptr<RegistryHive> RegistryHive::get(RegistryRoot root)
{
    Roots& all = roots();
    std::lock_guard<std::mutex> lock(all.mutex);
    std::shared_ptr<RegistryHive>& hive = all.hives[root];
    if (!hive)
    {
        const auto set = all.paths.find(root);
        const std::string path = set != all.paths.end() ? set->second : defaultPath(root);
        hive = std::make_shared<RegistryHive>(path, root == RegistryRoot::User);
    }
    return hive;
}

void RegistryHive::setPath(RegistryRoot root, const std::string& path)
{
    Roots& all = roots();
    std::lock_guard<std::mutex> lock(all.mutex);
    if (path.empty())
        all.paths.erase(root);
    else
        all.paths[root] = path;
    all.hives.erase(root);
}

void RegistryHive::setLogSink(LogSink sink)
{
    logSink.store(sink != nullptr ? sink : &logToStandardError);
}

} // namespace zevo::platform

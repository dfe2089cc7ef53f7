#include "platform/RegistryHive.h"

#include "platform/Folders.h"
#include "platform/Machine.h"

#include <atomic>
#include <cerrno>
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

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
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

// The whole file, or an errno value.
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
    }
    close(fd);
    return error;
}

int writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return errno;
        done += static_cast<size_t>(put);
    }
    return 0;
}

// Writes a temporary file beside the hive, flushes it and renames it over the hive.
int replaceFile(const std::string& path, const std::string& text)
{
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = writeAll(fd, text);
    if (error == 0 && fchmod(fd, 0600) != 0)
        error = errno;
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
    {
        unlink(temporary.c_str());
        return error;
    }
    const int folder = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        fsync(folder);
        close(folder);
    }
    return 0;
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

int RegistryHive::load(RegistryTree& tree) const
{
    std::string text;
    struct stat info
    {
    };
    const int error = readFile(path_, text, info);
    if (error == ENOENT)
    {
        tree = RegistryTree();
        return 0;
    }
    if (error != 0)
    {
        reportOnce(path_, nullptr, "registry hive " + path_ + " cannot be read: " + errorText(error));
        return error;
    }
    std::string problem;
    std::optional<RegistryTree> parsed = RegistryTree::parse(text, &problem);
    if (!parsed)
    {
        reportOnce(path_, &info,
                   "registry hive " + path_ + " does not parse (" + problem +
                       "); read as empty, not written");
        return EBADMSG;
    }
    tree = std::move(*parsed);
    return 0;
}

RegistryTree RegistryHive::read() const
{
    RegistryTree tree;
    if (load(tree) != 0)
        return RegistryTree();
    return tree;
}

bool RegistryHive::keyExists(std::string_view keyPath) const
{
    return read().hasKey(keyPath);
}

std::optional<RegistryValue> RegistryHive::value(std::string_view keyPath, std::string_view name) const
{
    const RegistryTree tree = read();
    if (const RegistryValue* found = tree.findValue(keyPath, name))
        return *found;
    return std::nullopt;
}

std::vector<std::string> RegistryHive::valueNames(std::string_view keyPath) const
{
    return read().valueNames(keyPath);
}

std::vector<std::string> RegistryHive::keyNames(std::string_view keyPath) const
{
    return read().keyNames(keyPath);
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
    RegistryTree tree;
    if (const int error = load(tree))
        return error;
    bool changed = false;
    if (const int error = edit(tree, changed))
        return error;
    if (!changed)
        return 0;
    return replaceFile(path_, tree.format());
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

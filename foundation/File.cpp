/*
 * Keeps a file's path as a folder and a name, and builds dialogs, name changes, file queries and
 * binary stream access on the two. The dialogs turn their filters into a request, pass it to the
 * dialog service and take over the chosen path with setPath. The open stream is held by shared
 * pointer, so File objects that share it also share its position and its closing. Two pieces of
 * state belong to the process: the import filter memory behind a mutex, and the last save filter
 * in an atomic.
 */
#include "foundation/File.h"

#include "foundation/Logger.h"
#include "foundation/Preferences.h"
#include "foundation/System.h"
#include "platform/Dialogs.h"

#include <atomic>
#include <charconv>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace zevo
{

namespace
{

// Guards importFilterMemory. It is held just long enough to copy or replace the callbacks, not
// while they run.
std::mutex memoryLock;
ImportFilterMemory importFilterMemory;

// The save dialog starts on the filter chosen last time in this process.
std::atomic<int32_t> lastSaveFilter{0};

std::vector<platform::DialogFilter> dialogFilters(const std::vector<FileFilter>& filters)
{
    std::vector<platform::DialogFilter> result;
    for (const FileFilter& filter : filters)
        result.push_back({filter.description, filter.extensions});
    return result;
}

// The filters travel in two forms, as a list and as one text, both made from the same vector.
// filterIndex counts from 1 here, so callers add 1 to their own index.
platform::DialogRequest fileDialogRequest(platform::DialogKind kind, const std::string& title,
                                          const std::vector<FileFilter>& filters, const File& initial,
                                          int32_t filterIndex, uint32_t flags, Window* owner)
{
    platform::DialogRequest request;
    request.kind = kind;
    request.title = title;
    request.owner = owner;
    request.filters = dialogFilters(filters);
    request.filterText = dialogFilterText(filters);
    request.initialPath = initial.path();
    request.filterIndex = filterIndex;
    request.flags = flags;
    return request;
}

// True for anything stat can reach, folders included. A path that cannot be examined, for example
// for lack of permission, counts as missing.
bool pathExists(const std::string& path)
{
    struct stat info
    {
    };
    return stat(path.c_str(), &info) == 0;
}

// Only the part after the last dot changes: "a.tar.gz" with "zip" becomes "a.tar.zip", and "a"
// becomes "a.zip".
std::string replaceExtension(const std::string& name, const std::string& extension)
{
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name + "." + extension : name.substr(0, dot + 1) + extension;
}

} // namespace

// Splits the list at semicolons and skips empty pieces, so "jpg;;png" gives jpg and png, and an
// empty list gives no extensions.
FileFilter::FileFilter(std::string text, const std::string& extensionList) : description(std::move(text))
{
    size_t start = 0;
    while (start <= extensionList.size())
    {
        size_t end = extensionList.find(';', start);
        if (end == std::string::npos)
            end = extensionList.size();
        if (end > start)
            extensions.push_back(extensionList.substr(start, end - start));
        start = end + 1;
    }
}

// Builds description and pattern pairs, each part ended by a null character, with one more null at
// the end. "Images" with jpg and png gives "Images (*.jpg;*.png)", null, "*.jpg;*.png", null,
// null. Take the length from the string, not from the first null. Descriptions must not contain
// "|", since every one of them becomes a null.
std::string dialogFilterText(const std::vector<FileFilter>& filters)
{
    std::string text;
    for (const FileFilter& filter : filters)
    {
        std::string list;
        for (const std::string& extension : filter.extensions)
            list += (list.empty() ? "*." : ";*.") + extension;
        text += filter.description + " (" + list + ")|" + list + "|";
    }
    text += "|";
    for (char& c : text)
        if (c == '|')
            c = '\0';
    return text;
}

// Takes effect from the next openDialog; one already running works on its own copy.
void setImportFilterMemory(ImportFilterMemory memory)
{
    std::lock_guard<std::mutex> guard(memoryLock);
    importFilterMemory = std::move(memory);
}

// The two callbacks hold a copy of userPreferences and call it on each read and write, so the
// preferences may appear or change after this call. Whatever they need must stay valid for as long
// as the memory is installed.
ImportFilterMemory preferencesFilterMemory(std::function<Preferences*()> userPreferences)
{
    const auto subKey = [userPreferences]() -> std::unique_ptr<Preferences>
    {
        Preferences* user = userPreferences ? userPreferences() : nullptr;
        return user ? user->openKey("Preferences", Preferences::openRead | Preferences::openCreate) : nullptr;
    };
    return {[subKey](int32_t& index)
            {
                const std::unique_ptr<Preferences> key = subKey();
                // False tells openDialog that nothing can be remembered, and it then skips the
                // write as well.
                if (!key || !key->isOpen())
                    return false;
                key->getInt("ImportFilterIndex", index);
                return true;
            },
            [subKey](int32_t index)
            {
                if (const std::unique_ptr<Preferences> key = subKey())
                    key->setInt("ImportFilterIndex", index);
            }};
}

File::File(const std::string& path)
{
    setPath(path);
}

// Puts base in front of the file's own folder. The new object shares the file's open stream, if it
// has one.
File::File(const Folder& base, const File& file)
    : fileFolder_(base + file.fileFolder_), fileName_(file.fileName_), openStream_(file.openStream_)
{
}

// True means the stream was ready to read, not that size bytes arrived; lastRead_ holds the count
// from readBytes. Once the stream is at its end or has failed, calls return false until seek()
// clears that state or the file is reopened.
bool File::read(void* destination, uint32_t size, uint32_t)
{
    if (!isOpen() || openStream_->eof() || openStream_->fail())
        return false;
    lastRead_ = readBytes(*openStream_, destination, size);
    return true;
}

bool File::exists() const
{
    return pathExists(path());
}

void File::setPath(const std::string& path)
{
    // Both kinds of slash separate. "a/b.txt" gives folder "a/" and name "b.txt"; a path ending in
    // a separator gives an empty name.
    const size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos)
    {
        fileFolder_ = Folder();
        fileName_ = path;
        return;
    }
    // The separator stays with the folder text, so "/x" keeps its root.
    fileFolder_ = Folder(path.substr(0, cut + 1));
    fileName_ = path.substr(cut + 1);
}

// An empty folder adds no slash, which would turn a relative name into one at the root.
std::string File::path() const
{
    const std::string folderPath = fileFolder_.path();
    if (folderPath.empty())
        return fileName_;
    if (folderPath.back() == '/')
        return folderPath + fileName_;
    return folderPath + "/" + fileName_;
}

bool File::folderContains(const Folder& folder) const
{
    // This file's folder is the prefix looked for, and the argument is the folder tested against
    // it.
    return folder.startsWith(fileFolder_);
}

int32_t File::openDialog(const std::string&, const std::string& title, const std::vector<FileFilter>& filters,
                         const File& initial, Window* owner)
{
    // The callbacks are copied under the lock and called without it, so an open dialog does not
    // block setImportFilterMemory, and a callback may call that function without a deadlock.
    ImportFilterMemory memory;
    {
        std::lock_guard<std::mutex> guard(memoryLock);
        memory = importFilterMemory;
    }
    int32_t stored = 0;
    const bool remembered = memory.read && memory.read(stored);

    // The dialog counts filters from 1 and the memory from 0: a stored 2 is shown as 3, and an
    // answer of 3 is stored as 2.
    const platform::DialogAnswer answer = platform::DialogService::instance().ask(fileDialogRequest(
        platform::DialogKind::OpenFile, title, filters, initial, stored + 1, 0x1804, owner));
    // A cancelled or failed dialog leaves the path and the remembered filter as they were.
    if (answer.button != platform::DialogButton::Ok || answer.path.empty())
    {
        if (Logger* logger = getLogger())
            logger->log(3, "GetOpenFileName() returned %u", answer.errorCode);
        return -1;
    }
    const int32_t chosen = answer.filterIndex - 1;
    setPath(answer.path);
    if (remembered && memory.write)
        memory.write(chosen);
    return chosen;
}

int32_t File::saveDialog(const std::string&, const std::string& title, const std::vector<FileFilter>& filters,
                         const File& initial, int32_t flags, Window* owner)
{
    const platform::DialogAnswer answer = platform::DialogService::instance().ask(fileDialogRequest(
        platform::DialogKind::SaveFile, title, filters, initial, lastSaveFilter.load() + 1, 0x804, owner));
    if (answer.button != platform::DialogButton::Ok || answer.path.empty())
        return -1;
    const int32_t chosen = answer.filterIndex - 1;
    lastSaveFilter.store(chosen);

    // A name typed without an extension gets the first one of the chosen filter: "photo" with jpg
    // and png becomes "photo.jpg". The bounds are checked because the index comes from the dialog.
    // This precedes the existence test, which must look at the final name.
    File file(answer.path);
    if (file.extension().empty() && chosen >= 0 && static_cast<size_t>(chosen) < filters.size() &&
        !filters[static_cast<size_t>(chosen)].extensions.empty())
        file.setExtension(filters[static_cast<size_t>(chosen)].extensions.front());

    if (file.exists() && (flags & 2) != 0 &&
        System::askOkCancel("'" + answer.path + "' already exists.  Overwrite?", owner))
        return static_cast<int32_t>(filters.size());
    setPath(file.path());
    return chosen;
}

// Only the last dot counts: "a.tar.gz" gives "a.tar", and ".profile" gives an empty base with
// "profile" as its extension.
std::string File::baseName() const
{
    const size_t dot = fileName_.find_last_of('.');
    return dot == std::string::npos ? fileName_ : fileName_.substr(0, dot);
}

void File::setBaseName(const std::string& base)
{
    fileName_ = base + "." + extension();
}

std::string File::extension() const
{
    const size_t dot = fileName_.find_last_of('.');
    return dot == std::string::npos ? std::string() : fileName_.substr(dot + 1);
}

void File::setExtension(const std::string& extension)
{
    fileName_ = replaceExtension(fileName_, extension);
}

// Puts the numbers 1, 2, 3 and so on in place of the first "#" and takes the first name not
// present in this folder, keeping the current extension. For "a.png", the pattern "img#" tries
// "img1.png", then "img2.png". A pattern without "#" leaves just the number. The name is changed
// only on success, and the file is not created.
bool File::makeUnique(const std::string& pattern)
{
    const std::string kept = extension();
    const size_t mark = pattern.find('#');
    const std::string prefix = mark == std::string::npos ? std::string() : pattern.substr(0, mark);
    const std::string suffix = mark == std::string::npos ? std::string() : pattern.substr(mark + 1);
    // With a "." before the number and none after it, replacing the extension would replace the
    // number too and every round would test the same name; the extension is added instead.
    const bool numberLast = suffix.find('.') == std::string::npos && prefix.find('.') != std::string::npos;

    File candidate;
    candidate.fileFolder_ = fileFolder_;
    for (uint32_t n = 1; n <= maxUniqueTries; ++n)
    {
        // With the pattern "v1.#" and the extension "txt" the number comes last, so the first name
        // tried is "v1.1.txt".
        std::string name = prefix + std::to_string(n) + suffix;
        if (!numberLast)
            name = replaceExtension(name, kept);
        else if (!kept.empty())
            name += "." + kept;
        candidate.fileName_ = name;
        if (!candidate.exists())
        {
            fileName_ = name;
            return true;
        }
    }
    return false;
}

bool File::create() const
{
    // O_EXCL makes the call fail when the file already exists, so existing contents are not
    // touched. The process umask narrows the 0666 permissions.
    const int descriptor = ::open(path().c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}

// Seconds since the epoch, or 0 when the file cannot be examined.
int64_t File::modificationTime() const
{
    struct stat info
    {
    };
    return stat(path().c_str(), &info) == 0 ? static_cast<int64_t>(info.st_mtime) : 0;
}

// 0 stands both for an empty file and for one that cannot be examined.
uint64_t File::size() const
{
    struct stat info
    {
    };
    return stat(path().c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

std::string File::sizeText() const
{
    static const char* const units[] = {"bytes", "kB", "MB", "GB"};
    double value = static_cast<double>(size());
    int unit = 0;
    // Moves up a unit only above 1024, so 1024 bytes read "1024.0 bytes" and 1536 read "1.5 kB".
    // Sizes beyond the last unit stay in GB.
    while (value > 1024 && unit < 3)
    {
        value /= 1024;
        ++unit;
    }
    // to_chars ignores the process locale: always a decimal point.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1).ptr;
    return std::string(text, end) + " " + units[unit];
}

bool File::openRead()
{
    // A stream opened before is let go: the last copy holding it closes and frees it.
    openStream_ = std::make_shared<std::fstream>(path(), std::ios::in | std::ios::binary);
    lastRead_ = 0;
    return openStream_->is_open();
}

bool File::open(bool readOnly)
{
    // Opening for both input and output neither creates nor empties a file, so a missing one is
    // created first. The result of create() is not needed: if it failed, the open below fails too.
    if (!readOnly && !exists())
        create();
    std::ios::openmode mode = std::ios::in | std::ios::binary;
    if (!readOnly)
        mode |= std::ios::out;
    openStream_ = std::make_shared<std::fstream>(path(), mode);
    lastRead_ = 0;
    return openStream_->is_open();
}

bool File::close()
{
    // The stream itself is closed, so other File objects sharing it are no longer open either.
    // Closing twice does no harm.
    if (openStream_)
    {
        openStream_->close();
        openStream_.reset();
    }
    return true;
}

bool File::isOpen() const
{
    return openStream_ && openStream_->is_open();
}

bool File::seek(uint32_t position)
{
    if (!isOpen())
        return true;
    // Clears the end-of-file and failure marks first; with a failure mark set the seek would do
    // nothing and read() would keep refusing.
    openStream_->clear();
    openStream_->seekg(static_cast<std::streamoff>(position), std::ios::beg);
    return true;
}

uint32_t File::tell() const
{
    // The largest 32-bit value stands for "no position", because 0 is a valid one.
    if (!isOpen() || openStream_->fail())
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(static_cast<std::streamoff>(openStream_->tellg()));
}

// Only the name is carried over; the result has no folder and no open stream.
File File::withoutFolder() const
{
    File file;
    file.fileName_ = fileName_;
    return file;
}

// The pointer is borrowed: it must not be deleted, and it is valid only while some File still
// holds this stream.
std::fstream* File::stream() const
{
    return isOpen() ? openStream_.get() : nullptr;
}

} // namespace zevo

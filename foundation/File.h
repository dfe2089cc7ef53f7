#pragma once

#include "foundation/Folder.h"
#include "foundation/IOStream.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace zevo
{

class Window;

// One entry of a file dialog's filter list.
struct FileFilter
{
    FileFilter() = default;
    FileFilter(std::string text, std::vector<std::string> list)
        : description(std::move(text)), extensions(std::move(list))
    {
    }
    // Preferred for braces, so {"xml", "txt"} is a list and never a pair of characters pointers.
    FileFilter(std::string text, std::initializer_list<std::string> list)
        : description(std::move(text)), extensions(list)
    {
    }
    // The extensions as one text separated by ";".
    FileFilter(std::string text, const std::string& extensionList);

    std::string description;
    std::vector<std::string> extensions; // without "*." and without dot
};

// The filter list as the dialogs take it: "Presets (*.xml;*.txt)", "*.xml;*.txt" for each filter, then
// one more end; every part ends with a zero byte.
std::string dialogFilterText(const std::vector<FileFilter>& filters);

// How the open dialog remembers its filter between runs. read answers false when there is nowhere to
// keep it (then nothing is written either) and leaves index alone when nothing was kept yet.
struct ImportFilterMemory
{
    std::function<bool(int32_t& index)> read;
    std::function<void(int32_t index)> write;
};
void setImportFilterMemory(ImportFilterMemory memory);

class Preferences;
// A memory in the sub-key "Preferences" of the user preferences that userPreferences answers (null:
// nowhere), value "ImportFilterIndex".
ImportFilterMemory preferencesFilterMemory(std::function<Preferences*()> userPreferences);

// A file: a folder, a name and, while open, a binary stream. Copies share the open stream: closing
// through any copy closes it for all of them, and the stream is freed with the last copy that holds
// it, so no copy ever reads freed memory. Destroying a copy does not close the stream for the others.
class File : public IOStream
{
public:
    File() = default;
    explicit File(const std::string& path);
    File(const Folder& base, const File& file);
    File(const File&) = default;
    File& operator=(const File&) = default;
    ~File() override = default;

    // Reads size bytes; true when the stream was readable before, even when fewer bytes came.
    bool read(void* destination, uint32_t size, uint32_t count) override;

    virtual bool exists() const;
    // Splits at the last "\" or "/" into folder and name.
    virtual void setPath(const std::string& path);
    virtual std::string path() const;
    // True when the folder is this file's folder or lies below it.
    virtual bool folderContains(const Folder& folder) const;

    // The open dialog: the chosen filter (0-based) and this file set to the chosen path, or -1 with
    // this file unchanged. The first argument is not used.
    virtual int32_t openDialog(const std::string& ignored, const std::string& title,
                               const std::vector<FileFilter>& filters, const File& initial, Window* owner);
    // The save dialog. flags bit value 2 asks before an existing file is overwritten; declining answers
    // the number of filters and leaves this file unchanged.
    virtual int32_t saveDialog(const std::string& ignored, const std::string& title,
                               const std::vector<FileFilter>& filters, const File& initial, int32_t flags,
                               Window* owner);

    virtual std::string name() const { return fileName_; }
    virtual void setName(const std::string& name) { fileName_ = name; }
    // The name up to its last "."; the whole name when there is none.
    virtual std::string baseName() const;
    virtual void setBaseName(const std::string& base);
    // The text after the last "."; empty when there is none.
    virtual std::string extension() const;
    // Replaces what follows the last "."; appends "." and the text when the name has none.
    virtual void setExtension(const std::string& extension);
    // Gives this file the first free name from the pattern, its "#" replaced by 1, 2, 3, ... and the
    // extension kept. False, with the name unchanged, when none of the first maxUniqueTries is free.
    virtual bool makeUnique(const std::string& pattern);
    // True only when the file did not exist and was made now.
    virtual bool create() const;
    // Seconds since 1970-01-01 UTC; 0 when the file cannot be queried.
    virtual int64_t modificationTime() const;
    virtual uint64_t size() const;
    // "1.5 kB": one decimal, units bytes, kB, MB, GB.
    virtual std::string sizeText() const;

    virtual bool openRead();
    // Makes the file first when it may be written and does not exist.
    virtual bool open(bool readOnly);
    virtual bool close();
    virtual bool isOpen() const;
    // Moves the read position and clears the stream's state, so reading can go on after the end.
    virtual bool seek(uint32_t position);
    // The read position; all bits set when closed or failed.
    virtual uint32_t tell() const;

    Folder folder() const { return fileFolder_; }
    File withoutFolder() const;
    bool operator==(const File& other) const
    {
        return fileFolder_ == other.fileFolder_ && fileName_ == other.fileName_;
    }
    // The open stream, or null. It stays valid while this file holds it.
    std::fstream* stream() const;
    std::string toURL() const { return fileURL(path()); }

    static constexpr uint32_t maxUniqueTries = 100000;

protected:
    uint32_t lastReadSize() const override { return lastRead_; }

private:
    friend class Folder;

    Folder fileFolder_;
    std::string fileName_;
    std::shared_ptr<std::fstream> openStream_;
    uint32_t lastRead_ = 0;
};

} // namespace zevo

#include "editor/DragDropContainer.h"

#include "platform/DragDrop.h"

#include <cstring>

namespace zevo
{

namespace
{

// File names longer than the system's limit are not taken.
constexpr size_t maxFileName = 1024;

} // namespace

DragDropContainer::DragDropContainer(const platform::DragData* data) : data_(data)
{
    if (!data_)
        return;
    if (const std::optional<std::string> text = data_->text())
    {
        // Bounded by the offered size: a text without a terminator is read no further than it goes.
        text_.assign(text->c_str(), ::strnlen(text->data(), text->size()));
        kind_ = kindText;
        count_ = 1;
    }
    else if (const std::optional<std::vector<std::string>> files = data_->files())
    {
        kind_ = kindFiles;
        count_ = static_cast<int32_t>(files->size());
        for (const std::string& name : *files)
            files_.emplace_back(name);
    }
}

File DragDropContainer::getFile(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < files_.size() ? files_[static_cast<size_t>(index)] : File();
}

const char* DragDropContainer::next(size_t& size, int32_t& kind)
{
    buffer_.clear();
    size = 0;
    kind = kindNone;
    if (!data_)
        return nullptr;
    const int32_t index = readIndex_++;
    if (const std::optional<std::string> text = data_->text())
    {
        if (index != 0)
            return nullptr;
        buffer_.assign(text->begin(), text->end());
        buffer_.push_back('\0');
        size = text->size();
        kind = kindText;
        return buffer_.data();
    }
    const std::optional<std::vector<std::string>> files = data_->files();
    if (!files || index < 0 || static_cast<size_t>(index) >= files->size())
        return nullptr;
    const std::string& name = (*files)[static_cast<size_t>(index)];
    if (name.size() > maxFileName)
    {
        // Skipped, not cut short: a shortened name would be another file.
        buffer_.push_back('\0');
        return buffer_.data();
    }
    buffer_.assign(name.begin(), name.end());
    buffer_.push_back('\0');
    size = name.size();
    kind = kindFiles;
    return buffer_.data();
}

const char* DragDropContainer::first(size_t& size, int32_t& kind)
{
    readIndex_ = 0;
    return next(size, kind);
}

} // namespace zevo

#pragma once

#include "foundation/File.h"
#include "foundation/SharedObject.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zevo
{

namespace platform
{
class DragData;
}

// The data of the drag in progress, taken from what the source offers when the drag enters: its text
// when it offers one, else its files, else nothing.
class DragDropContainer : public SharedObject
{
public:
    static constexpr int32_t kindNone = -1;
    static constexpr int32_t kindFiles = 0;
    static constexpr int32_t kindText = 1;

    // The data object is asked again by next(); it must outlive the container.
    explicit DragDropContainer(const platform::DragData* data);

    int32_t getKind() const { return kind_; }
    // The number of files, 1 for text, 0 for neither.
    int32_t getCount() const { return count_; }
    // An empty file past the list.
    File getFile(int32_t index) const;
    // The offered text up to its first zero byte.
    const std::string& getText() const { return text_; }

    // A copy of the next datum, valid until the next call: the text's bytes whole (for the first call
    // only), or a file's name; null when there is none left. The copy ends in a zero byte beyond size.
    const char* next(size_t& size, int32_t& kind);
    // next() from the first datum again.
    const char* first(size_t& size, int32_t& kind);

private:
    const platform::DragData* data_;
    int32_t count_ = 0;
    int32_t kind_ = kindNone;
    std::vector<File> files_;
    std::string text_;
    int32_t readIndex_ = 0;
    std::vector<char> buffer_;
};

} // namespace zevo

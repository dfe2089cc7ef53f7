#pragma once

#include "platform/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zevo::platform
{

class NativeWindow;

// What a drag source offers, as the system's data object does: a text, a list of file names, both, or
// neither. The text is the bytes the source holds, which need not end in a zero.
class DragData
{
public:
    virtual ~DragData() = default;

    virtual std::optional<std::string> text() const = 0;
    virtual std::optional<std::vector<std::string>> files() const = 0;
};

// Data of fixed content: what the stand-in host and the tests drag.
class DragPayload : public DragData
{
public:
    DragPayload() = default;
    static DragPayload ofText(std::string text);
    static DragPayload ofFiles(std::vector<std::string> files);

    void setText(std::string text) { text_ = std::move(text); }
    void setFiles(std::vector<std::string> files) { files_ = std::move(files); }
    std::optional<std::string> text() const override { return text_; }
    std::optional<std::vector<std::string>> files() const override { return files_; }

private:
    std::optional<std::string> text_;
    std::optional<std::vector<std::string>> files_;
};

// The four callbacks a window's drop target answers while the system's drag loop runs over it. Points
// are in screen coordinates; effects are a combination of the effect bits.
class DropTarget
{
public:
    static constexpr int32_t effectNone = 0;
    static constexpr int32_t effectCopy = 1;
    static constexpr int32_t effectMove = 2;
    static constexpr int32_t resultOk = 0;
    static constexpr int32_t resultUnexpected = -2147418113; // 0x8000FFFF

    virtual ~DropTarget() = default;

    virtual int32_t dragEnter(const DragData* data, int32_t keys, NativePoint screen, int32_t& effect) = 0;
    virtual int32_t dragOver(int32_t keys, NativePoint screen, int32_t& effect) = 0;
    virtual int32_t dragLeave() = 0;
    virtual int32_t drop(const DragData* data, int32_t keys, NativePoint screen, int32_t& effect) = 0;
};

// The windows that take drops, one target each. False for a null window or target, or a window that
// already has one.
bool registerDropTarget(NativeWindow* window, DropTarget* target);
// False when the window has no target.
bool revokeDropTarget(NativeWindow* window);
DropTarget* findDropTarget(const NativeWindow* window);

// The system's drag loop over one window: enter at the first point, over at every point after it, then
// the drop at the last one, or leave without dropping. Nothing reaches a window without a target, or
// with no points. Answers the last effect the target gave.
int32_t dragOnto(NativeWindow* window, const DragData& data, const std::vector<NativePoint>& path, bool drop,
                 int32_t keys = 0);

} // namespace zevo::platform

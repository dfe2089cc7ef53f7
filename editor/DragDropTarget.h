#pragma once

#include "editor/DragDropContainer.h"
#include "foundation/Point.h"
#include "foundation/Radio.h"
#include "foundation/SharedObject.h"
#include "plugin/PluginEditor.h"
#include "platform/DragDrop.h"

#include <cstdint>
#include <string>

namespace zevo
{

class Window;

// What turns drops into the editor's window messages: a dropped file becomes 3021 (the path in the
// value's pointer), a dropped dictionary document 3022 (the file and frame range in the drop record),
// both sent to the editor, which routes them to a control or the plug-in. The plug-in reads the files
// of the drag in progress through FileDragSource (the source of 3018).
class DragDropHandler : public Radio, public FileDragSource
{
public:
    // The data object says: text first, then files.
    static constexpr int32_t dataText = 0;
    static constexpr int32_t dataFiles = 1;
    static constexpr int32_t dataNone = -1;

    // Messages go to the editor.
    explicit DragDropHandler(Radio* editor);
    ~DragDropHandler() override;

    // A dictionary document naming a sample in "samples" (with a "zone" range) or a "vst-xml" region
    // becomes 3022; other text is ignored (true). False when the text is a document without "vst-xml".
    virtual bool handleText(const std::string& text, const Point& point);
    // 3021 with the path; true.
    virtual bool handleFile(const std::string& path, const Point& point);

    // The file of that index of the drag in progress; an empty file outside a drag or past the list.
    File getFile(int32_t index) const override;
    // Empty outside a drag.
    std::string getText() const;
    // What the drag's data offers now: dataText, dataFiles or dataNone (also outside a drag).
    int32_t getDataKind() const;

protected:
    Radio* getEditorRadio() const { return editor_; }
    // Sends the message to the editor; its answer.
    bool send(Message& message);

    SharedObjectPtr<DragDropContainer> container_;
    const platform::DragData* data_ = nullptr;

private:
    Radio* editor_;
};

// The drop target of the editor's window while it is open: the drag loop's callbacks become the window
// messages 3018 (enter, and asked again with 0 at every move), 3019 (a move the editor accepts) and
// 3020 (leave, and after every drop), at the point in the window's client area.
class DragDropTarget : public DragDropHandler, public platform::DropTarget
{
public:
    explicit DragDropTarget(Radio* editor);
    // Revokes a window still registered.
    ~DragDropTarget() override;

    // Takes the window's drops; false when it has no system window or another target has it.
    bool registerWindow(Window* window);
    // True when no window was registered; else the window's drops end.
    bool revokeWindow(Window* window);
    Window* getRegisteredWindow() const { return window_; }
    const Point& getDragPoint() const { return dragPoint_; }

    int32_t dragEnter(const platform::DragData* data, int32_t keys, platform::NativePoint screen,
                      int32_t& effect) override;
    int32_t dragOver(int32_t keys, platform::NativePoint screen, int32_t& effect) override;
    int32_t dragLeave() override;
    int32_t drop(const platform::DragData* data, int32_t keys, platform::NativePoint screen,
                 int32_t& effect) override;

private:
    void setDragPoint(platform::NativePoint screen);
    bool sendDragMessage(int32_t id, int32_t argument);
    void endDrag();

    Window* window_ = nullptr;
    Point dragPoint_;
};

} // namespace zevo

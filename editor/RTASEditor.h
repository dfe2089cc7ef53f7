#pragma once

#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "foundation/WindowTimer.h"
#include "plugin/host/HostView.h"

#include <cstdint>
#include <memory>

namespace zevo
{

class Editor;
class EditorControl;
class PTProcess;

// The plug-in window the host shows: the instance's editor placed in the host's window, kept alive by
// a 50 ms window timer while a port is attached, painted and idled on the host's calls.
//
// Created → attached (editor open, timer running) → detached (timer gone, editor closed) → perhaps
// attached again → deleted. The editor is made once per view; an attach while attached first detaches.
// Host's main thread only; the timer's ticks reach the editor's window through the GUI loop.
class RTASEditor : public HostView
{
public:
    static constexpr int32_t timerPeriod = 50;

    // The view factory the binding calls (PTProcess::setViewFactory).
    static HostView* create(PTProcess& process);

    // The product description's editor for the process's plug-in and its first module, initialised;
    // none without a plug-in or when the description makes none.
    explicit RTASEditor(PTProcess& process);
    // The timer goes, the process forgets the view and the editor, then the editor exits and goes.
    ~RTASEditor() override;

    // A port opens the editor in the port's window at the editor's size, moved back by the port's
    // origin, and starts the timer; null stops the timer and closes the editor.
    void setPort(platform::ViewPort* port) override;
    // Invalidates the whole editor, whose own window then repaints it.
    void draw(int32_t unused) override;
    // The library's idle (a turn of the window system), then the editor's.
    void idle(int32_t value) override;
    // The pixels of the editor's window, when it is a headless one.
    int32_t capture(platform::ViewImage& image) override;

    // The process goes before the view: the timer and the editor go now, before the plug-in they show.
    void forgetProcess() override;

    Radio* getEditor() override;
    Editor* getOwnedEditor() const { return editor_.get(); }
    Rect getEditorBounds() override;
    void setEditorBounds(const Rect& bounds) override;
    // The bound parameter's index + 1 of the control the editor finds at the point; 0 for none.
    int32_t getControlIdAt(const Point& point) override;
    void highlightParameter(Parameter* parameter, const Colour& colour) override;
    // The process's touch and release of the control's host control (0 for a control without a
    // parameter).
    void touch(EditorControl* control);
    void release(EditorControl* control);

    // Null while detached.
    const WindowTimer* getTimer() const { return timer_.get(); }
    const Point& getPortOrigin() const { return portOrigin_; }

private:
    static int32_t controlIdOf(const EditorControl* control);
    void deleteEditor();

    std::unique_ptr<Editor> editor_;
    Point portOrigin_;
    std::unique_ptr<WindowTimer> timer_;
    bool attached_ = false;
};

} // namespace zevo

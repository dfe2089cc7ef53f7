#pragma once

#include "editor/WindowOwner.h"
#include "foundation/Radio.h"
#include "foundation/CriticalSection.h"
#include "foundation/File.h"
#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "plugin/PluginEditor.h"
#include "platform/WindowTimers.h"

#include <boost/circular_buffer.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zevo
{

class Canvas;
class DragDropTarget;
class Color;
class ControlManager;
class EditorControl;
class Message;
class Module;
class Parameter;
class Plugin;
class Program;
class Window;

namespace platform
{
class DrawContext;
}

// The editor of one plug-in instance. While the host shows the plug-in's window it owns its native child
// window and the canvas it is drawn through; always the tree of controls (the root, which owns it, and
// a flat list of every control, back to front), the rectangles waiting to be repainted and a small inbox
// through which other threads reach the controls.
//
// Repainting: invalidated rectangles gather in the dirty list, where none lies inside another; the
// idle paints them and then delivers what other threads posted. When few controls lie under the union
// of the rectangles (fewer than twice as many as there are rectangles) the union is painted once, else
// each rectangle.
//
// Threads: the GUI thread opens, closes, idles, paints and delivers; it alone touches the window, the
// canvas and the controls. Any thread may call addDirtyRect and postMessage. Locks: the paint lock (a
// repaint, and close), then the dirty lock (released before painting); the ring lock only after the
// paint lock is released, held while the posted messages are delivered.
class Editor : public Radio, public WindowOwner, public PluginEditor
{
public:
    static constexpr int32_t ringSize = 20;

    // The module becomes the editor's bus parent. Reads the user values "ShowEditor" (stored false: no
    // controls, nothing more is set up), "EditorRedrawRate", "ShowCPUMeters", "KnobMode" and
    // "ShowTooltips" (written back), makes the control manager, loads the current skin's controls file
    // (the installation value "ControlsXmlFile", default "Controls.xml") and tunes in to the plug-in,
    // the resource cache and "CurrentModule".
    Editor(Plugin* plugin, const Module* module);
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;
    // Closes, deletes the messages that wait, then the control manager and the controls.
    ~Editor() override;

    // The bus node's init, then sortControls.
    void init() override;
    Radio* getPlugin() override;
    Radio* getEditor() override { return this; }
    Plugin* getOwner() const { return plugin_; }

    // --- Window life ----------------------------------------------------------------------------------

    // Takes the bounds when they are not empty, then makes the canvas and the child window of the
    // parent over them and invalidates everything. An open editor closes first.
    virtual void open(platform::WindowHandle parent, const Rect& bounds);
    // Deletes canvas and window (under the paint lock).
    virtual void close();
    bool hasWindow() const { return window_.load() != nullptr; }
    // Null while closed.
    Window* getWindow() const override { return window_.load(); }
    // The window's drop target: registered from open to close.
    DragDropTarget& getDropTarget() const { return *dropTarget_; }
    virtual Canvas* getCanvas() const { return canvas_.load(); }
    void enableWindow(bool enabled);

    // Normalised: a negative width or height moves the origin.
    void setBounds(const Rect& bounds);
    // The bounds moved to (0, 0).
    Rect getBounds() const;

    // --- Repainting -------------------------------------------------------------------------------

    // addDirtyRect while a canvas exists, for a rectangle that is not empty.
    virtual void invalidate(const Rect& rect);
    virtual void invalidateAll();
    // Any thread. Nothing without a canvas or for an empty rectangle; a rectangle that an entry holds
    // adds nothing, and the entries it holds go.
    void addDirtyRect(const Rect& rect) override;
    // Without merging; all-zero rectangles are left out.
    void appendDirtyRect(const Rect& rect);
    void appendDirtyRects(const std::vector<Rect>& rects);
    std::vector<Rect> getDirtyRects() const;
    // GUI thread: lets the engine post its meters, then repaints when something is dirty (and delivers
    // the posted messages after the repaint). What it throws is logged, and the tick ends.
    void idle() override;
    // For the host's draw call: painted into the context through a canvas of its own, or (no context)
    // the whole editor invalidated.
    void paintInto(platform::DrawContext* context);

    // --- Messages from other threads ------------------------------------------------------------

    // Any thread. While the window exists a copy of the message is queued with the target; a full ring
    // drops (and deletes) its oldest entry. Dropped while closed.
    void postMessage(const Message& message, Radio* target) override;
    // Deletes every queued message.
    void clearMessages();
    int32_t getQueuedMessageCount() const;

    // --- Controls ---------------------------------------------------------------------------------

    // The control list; controls add and remove themselves.
    virtual void addControl(EditorControl* control);
    virtual void removeControl(EditorControl* control);
    const std::vector<EditorControl*>& getControls() const { return controls_; }
    // The list sorted by descending z-order (equal ones keep their order), then the root's init.
    virtual void sortControls();
    EditorControl* getRootControl() const { return root_.get(); }
    // The editor owns the root, and through it the tree; the old tree goes.
    void setRootControl(std::unique_ptr<EditorControl> root);
    // Forgets every control and deletes the tree.
    void clearControls();
    // The first control of the list that the point (window coordinates) lies on gives the control that
    // takes a press there; null when none.
    EditorControl* findTargetAt(const Point& point);
    // The n-th (from 0) control with that id, or null.
    EditorControl* findControl(const std::string& id, int32_t n = 0) const;
    void setParameterHighlight(Parameter* parameter, const Color& color);
    ControlManager* getControlManager() const { return controlManager_.get(); }

    // Reads the controls file of the skin and builds the tree from it; false, reported once, when the
    // file does not load.
    bool loadControls(const File& file);

    // --- Settings -------------------------------------------------------------------------------

    int32_t getKnobMode() const { return knobMode_; }
    // Stores the mode and the user value "KnobMode".
    virtual void setKnobMode(int32_t mode);
    bool getShowTooltips() const { return showTooltips_; }
    // Stores the switch and the user value "ShowTooltips".
    void setShowTooltips(bool on);
    bool getShowCPUMeters() const { return showCPUMeters_; }
    // Mode 1 sets the bits, 0 clears them, any other does nothing.
    void setMouseButtons(int32_t bits, int32_t mode);
    int32_t getMouseButtons() const { return mouseButtons_; }
    // False when "ShowEditor" was stored as false: the editor then builds nothing.
    bool isShown() const { return shown_; }

    // Frames per second of the meters and spectrum displays: 12, or the user value "EditorRedrawRate" of
    // the last editor made (the process-wide zevo::redrawRate). The refresh period in milliseconds, 0 (no
    // timer) for a rate of 0 or less.
    static int32_t getRedrawRate();
    static int32_t getRedrawPeriod();

    // --- Modules ----------------------------------------------------------------------------------

    // The editor's bus parent: the module given at construction or chosen by setCurrentModule.
    Module* getParentModule();
    // The current preset's program for the current module, or null.
    Program* getCurrentProgram() const;
    // The plug-in's module at that index becomes the parent (none outside the list); when it has an
    // entry in the current preset the tree binds to its parameters and the index is kept.
    virtual void setCurrentModule(int32_t index);
    int32_t getCurrentModule() const { return currentModule_; }

    // --- What the plug-in asks of its editor ------------------------------------------------------

    // The information overlay comes with the controls that show it; until then nothing is shown.
    void showInfo(const void* id, const std::string& text, int32_t time) override;
    void hideInfo(const void* id) override;
    void programChanged(int32_t position) override;

    // WindowOwner.
    Radio* getWindowListener() override { return this; }

protected:
    // The repaint: with an empty clip, the dirty list (by the union rule); else the clip. Then the
    // posted messages are delivered.
    virtual void redraw(platform::DrawContext* context, const Rect& clip);
    // Each rectangle through the root's render; without canvas, root or window the area is queued
    // again instead.
    virtual void paint(Canvas& canvas, const std::vector<Rect>& rects);
    virtual void paint(Canvas& canvas, const Rect& rect);
    // The messages queued when it starts, oldest first, each with the editor as its source; what the
    // deliveries post waits for the next drain.
    void drainMessages();

private:
    using Posted = std::pair<std::unique_ptr<Message>, Radio*>;

    std::vector<Rect> dirty_ ZEVO_GUARDED_BY(dirtyLock_);
    mutable CriticalSection dirtyLock_;
    Plugin* plugin_;
    std::atomic<Canvas*> canvas_{nullptr};
    std::atomic<Window*> window_{nullptr};
    Rect bounds_;
    platform::DrawContext* deviceContext_ = nullptr;
    bool shown_ = true;
    bool showTooltips_ = true;
    std::unique_ptr<ControlManager> controlManager_;
    std::vector<EditorControl*> controls_;
    boost::circular_buffer<Posted> ring_ ZEVO_GUARDED_BY(ringLock_){ringSize};
    mutable CriticalSection ringLock_;
    int32_t knobMode_ = 0;
    std::unique_ptr<EditorControl> root_;
    CriticalSection paintLock_;
    int32_t currentModule_ = 0;
    bool showCPUMeters_ = false;
    int32_t mouseButtons_ = 0;
    std::unique_ptr<DragDropTarget> dropTarget_;
};

} // namespace zevo

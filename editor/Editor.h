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
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zevo
{

class Canvas;
class DragDropTarget;
class Color;
class ControlManager;
class CPUGauges;
class Dictionary;
class EditorControl;
class HelpDisplay;
class InfoOverlay;
class Message;
class Module;
class Parameter;
class Plugin;
class PopupMenu;
class Program;
class Window;
template <class T>
class MidiMapper;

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
//
// Input: the window's events arrive at receive. The mouse is routed to the control under it (the
// hover control) or, from a press the control takes until the release, to that control (the captured
// one); the points reach controls in their own coordinates. A right press that no control takes opens
// the context menu. The editor's MIDI mapper moves the value controls the controls file assigns to
// controllers.
class Editor : public Radio, public WindowOwner, public PluginEditor
{
public:
    static constexpr int32_t ringSize = 20;

    // Window message ids the editor sends or takes beside the window's own (WindowMessage's).
    static constexpr int32_t idDragStep = 3009; // the value points to the movement since the last step
    static constexpr int32_t idSecondWheel = 3010;
    static constexpr int32_t idMouseEntered = 3012;
    static constexpr int32_t idMouseLeft = 3014;
    static constexpr int32_t idRepaint = 3015; // the value may point to a rectangle
    static constexpr int32_t idRunIdle = 3023;
    static constexpr int32_t idForwardEvent = 3024; // the value points to the platform's event
    static constexpr int32_t idFilterEvent = 3025;
    static constexpr int32_t idDeviceContext = 3026;
    // Control message ids beside ControlMessage's own.
    static constexpr int32_t idHideTooltip = 12;
    static constexpr int32_t idMenuCommand = 13; // the entry's id as a 64-bit value
    // The editor's menu commands.
    static constexpr int64_t commandTooltips = 1004;
    static constexpr int64_t commandCpuMeters = 1006;
    static constexpr int64_t commandDiagnostics = 1007;
    static constexpr int64_t commandCrashReport = 1008;
    static constexpr int64_t commandSkins = 1009;
    static constexpr int64_t commandFirstSkin = 1100; // + the skin's position in the menu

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
    // file does not load. The old tree goes first, with every pointer the editor kept into it.
    bool loadControls(const File& file);
    // The controls of the description's "controls" under the parent (none: top level), and their
    // children, each made by the control manager, adopted by the parent, reading its entry; the ids
    // "special::background", "special::help" and "special::textdisplay" get their roles, "midi"
    // assigns a controller to a value control (and "defval" gives it its position). What the factory
    // throws is logged and thrown on.
    void createControls(const Dictionary& description, EditorControl* parent);
    // A copy of the control, attached beside it (the parent's children sorted again) and in the list;
    // without a parent, or when the control makes no copy, the copy (or null) unattached.
    EditorControl* cloneControl(EditorControl* source);
    EditorControl* getBackgroundControl() const { return background_; }
    HelpDisplay* getHelpControl() const { return help_; }
    InfoOverlay* getInfoOverlay() const { return info_.get(); }
    // Null when the editor is not shown.
    MidiMapper<EditorControl*>* getMidiMapper() const { return midiMapper_.get(); }

    // --- Input ------------------------------------------------------------------------------------

    // Window events, menu commands, MIDI controllers, parameter and resource changes; false for
    // everything while closed.
    bool receive(Message& message) override;
    // The keyboard focus goes to the nearest control with a small form of its own, from the control
    // up; without one the control is only remembered.
    virtual void setFocus(EditorControl* control);
    EditorControl* getFocusedControl() const { return focused_; }
    // The control last asked for (the drops go to it).
    EditorControl* getFocusRequest() const { return focusRequest_; }
    bool hasKeyboardFocus() const;
    bool isMouseCaptured() const { return mouseCaptured_; }
    EditorControl* getHoverControl() const { return hover_; }
    EditorControl* getCapturedControl() const { return captured_; }
    Parameter* getCapturedParameter() const;
    // The last press point (window coordinates).
    Point getMousePosition() const { return pressPoint_; }
    // ControlMessage idGestureBegin / idGestureEnd to the listeners, the control in the value: one
    // press-to-release is one edit for the host.
    virtual void controlPressed(EditorControl* control, const Point& point);
    virtual void controlReleased(EditorControl* control, const Point& point);
    // The platform's event (a key) to the hover control; false without one.
    virtual bool forwardWindowEvent(void* event);
    virtual bool filterWindowEvent(void* event);
    // Appends the editor's entries to a context menu being built: tooltips and, with several skins,
    // the skins.
    virtual void showContextMenu(PopupMenu& menu, const Point& point);
    // Alive as long as the editor: what runs a modal loop checks it afterwards.
    std::weak_ptr<const void> getLifeToken() const { return lifeToken_; }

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
    // The rectangles through the root's render; false, nothing painted, without root or window.
    bool paintEach(Canvas& canvas, std::span<const Rect> rects);
    bool receiveWindow(WindowMessage& message);
    bool receiveMenuCommand(int64_t command);
    bool receiveMove(WindowMessage& message, const Point& point);
    bool receiveLeftPress(WindowMessage& message, const Point& point);
    bool receiveRightPress(WindowMessage& message, const Point& point, const Point& root);
    bool receiveRelease(WindowMessage& message, const Point& point);
    bool receiveDrop(WindowMessage& message, const Point& point);
    // Sends the control a copy of the message with the point made relative to it; its answer.
    static bool sendRelative(EditorControl* control, const WindowMessage& message, const Point& point,
                             int32_t id);
    bool capture(EditorControl* control, const WindowMessage& message, const Point& point);
    // The hover control gets the message as idMouseLeft and the listeners hear of it; no hover after.
    void leaveHover(const WindowMessage& message, const Point& point);
    void switchSkin(size_t position);
    // loadControls, with what it throws reported and the controls cleared.
    bool loadControlsOrReport(const File& file);
    // The product's name, version and kind of build, as the overlay's standing line.
    void addVersionLine();
    // Forgets every pointer into the tree.
    void forgetControls();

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

    EditorControl* hover_ = nullptr;
    EditorControl* captured_ = nullptr;
    bool mouseCaptured_ = false;
    Point pressPoint_;
    Point dragOrigin_;
    bool active_ = false;
    EditorControl* focused_ = nullptr;
    EditorControl* focusRequest_ = nullptr;
    EditorControl* background_ = nullptr;
    HelpDisplay* help_ = nullptr;
    std::unique_ptr<InfoOverlay> info_;
    CPUGauges* gauges_ = nullptr; // with the CPU meters shown
    std::unique_ptr<MidiMapper<EditorControl*>> midiMapper_;
    std::vector<std::string> skinIds_;
    bool errorLogged_ = false; // while a load error travels up the nested entries
    // Top-level controls of the controls file other than the root: nothing else owns them.
    std::vector<std::unique_ptr<EditorControl>> unattached_;
    std::shared_ptr<const int> lifeToken_ = std::make_shared<const int>(0);
};

} // namespace zevo

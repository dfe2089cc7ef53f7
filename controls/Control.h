#pragma once

#include "controls/IndexedName.h"
#include "editor/Color.h"
#include "editor/Editor.h"
#include "editor/EditorControl.h"
#include "editor/Font.h"
#include "foundation/CriticalSection.h"
#include "foundation/FourCC.h"
#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "foundation/SharedObject.h"

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zevo
{

class Bitmap;
class Canvas;
class ControlScrollbar;
class Dictionary;
class Parameter;
class PopupMenu;
template <class T>
class MidiMapper;
class TimerAnimation;
class Zone;
class ZoneManager;

// The base of every element of the editor's panel, and a node of both the message bus and the editor's
// control tree.
//
// Tree: a control owns its children (deleting it deletes them) and knows its parent control. Children are
// kept back to front: init sorts them by descending z-order (smaller lies in front; equal values keep
// their order), painting walks the list from first to last and hit tests from last to first. A child's
// z-order is held below its parent's, so children lie in front of their parent.
//
// Geometry: the bounds are relative to the parent control's top-left corner; "local" coordinates start
// at the control's own top-left corner; "window" coordinates are the editor window's (those of its dirty
// list). The root control sits at the window origin. The window rectangle is a cache, made stale by
// boundsChanged for the control and every descendant.
//
// The bus parent is the editor's (the module it shows), so parameter keys resolve in the module's tree.
//
// Threads: controls live on the editor's thread. Parameter messages arrive on the thread that changed the
// parameter and timer ticks on a timer thread; there the control only stores flags and levels (atomics)
// and invalidates, which hands its rectangle to the editor's locked dirty list. The repaint happens on
// the editor's thread.
class Control : public EditorControl
{
public:
    // --- The flag word (the low 32 bits; the high word has no bit of the base) -------------------------

    static constexpr uint32_t flagDirty = 0x1;              // waits for a repaint
    static constexpr uint32_t flagEditable = 0x2;           // the user may change the value
    static constexpr uint32_t flagDraggable = 0x4;          // takes presses; can be moved with the mouse
    static constexpr uint32_t flagTranslucent = 0x8;        // opacity below 0.99: drawn off-screen
    static constexpr uint32_t flagVisible = 0x10;
    static constexpr uint32_t flagShowValue = 0x20;         // getValueText gives label, value and unit
    static constexpr uint32_t flagShowValueOnHover = 0x40;  // the help shows the value when hovered
    static constexpr uint32_t flagEnabled = 0x80;           // a disabled control draws at 0.4, takes no press
    static constexpr uint32_t flagExport = 0x100;
    static constexpr uint32_t flagLive = 0x200;             // popup menus follow the highlighted entry
    static constexpr uint32_t flagAutoReset = 0x400;        // value controls return to the default on release
    static constexpr uint32_t flagTextEntry = 0x800;        // a double click opens the edit box
    static constexpr uint32_t flagRedrawAlways = 0x1000;    // repainted on every pass
    static constexpr uint32_t flagClickThrough = 0x2000;    // presses pass through it and its children
    static constexpr uint32_t flagLearn = 0x4000;           // MIDI learn menu and tooltip line
    static constexpr uint32_t flagFocusable = 0x8000;       // takes presses and keyboard focus
    static constexpr uint32_t flagThumbnail = 0x10000;      // shows its thumbnail rectangle
    static constexpr uint32_t flagModal = 0x20000;
    static constexpr uint32_t flagAcceptsDrops = 0x40000;   // takes dropped data of the accepted kinds
    static constexpr uint32_t flagDropHover = 0x80000;      // a drag hovers over it
    static constexpr uint32_t flagHorizontal = 0x400000;
    static constexpr uint32_t flagOpaque = 0x800000;        // every point of the rectangle hits

    // Editable, visible, showvalue, enabled, live, textentry, learn and focusable.
    static constexpr uint32_t defaultFlags = 0xCAB2;
    // Visible, enabled, thumbnail and drop hover change what is on screen: changing one invalidates.
    static constexpr uint32_t screenFlags = 0x90090;

    // Modes of getEffectiveFlags.
    static constexpr int32_t flagsOwn = 0;
    static constexpr int32_t flagsOnEveryAncestor = 1;
    static constexpr int32_t flagsOnAnyAncestor = 2;

    static constexpr int32_t defaultZOrder = 127;
    static constexpr int32_t clipNormal = 1;
    static constexpr int32_t clipNone = 4; // drawn beyond the parent's dirty area ("noclip")

    static constexpr int32_t tooltipHorizontal = 12;
    static constexpr int32_t tooltipVertical = 3;
    static constexpr int32_t tooltipAtMouse = 16;

    // The alpha of a disabled control.
    static constexpr float disabledAlpha = 0.4f;

    // --- Messages a control takes and sends --------------------------------------------------------

    static constexpr int32_t idShowTooltip = 11;  // ControlMessage from the control: its tooltip changed
    static constexpr int32_t idHideTooltip = 12;
    static constexpr int32_t idMenuCommand = 13;  // ControlMessage: a menu entry chosen, its id as 64 bits

    static constexpr int32_t idDragStep = 3009;   // WindowMessage: the value points to the movement
    static constexpr int32_t idMouseEntered = 3012;
    static constexpr int32_t idMouseOver = 3013;
    static constexpr int32_t idMouseLeft = 3014;
    static constexpr int32_t idRepaint = 3015;
    static constexpr int32_t idDragOver = 3019;   // WindowMessage: the first word is the kind of data
    static constexpr int32_t idDragLeft = 3020;

    static constexpr uint32_t hoverTag = fourCC("Cfoc"); // the hover animation's ticks

    // Ids of the MIDI learn menu's entries. They lie in a range of their own, so that the commands of a
    // class's own entries, which it may pass on to the base, never reach the MIDI assignments; a
    // controller n is the entry menuControllerFirst + n.
    static constexpr int32_t menuMidiFirst = 0x7000;
    static constexpr int32_t menuLearn = menuMidiFirst + 0;
    static constexpr int32_t menuForget = menuMidiFirst + 1;
    static constexpr int32_t menuControllers = menuMidiFirst + 2;
    static constexpr int32_t menuRange = menuMidiFirst + 3;
    static constexpr int32_t menuRangePositive = menuMidiFirst + 4;
    static constexpr int32_t menuRangeFull = menuMidiFirst + 5;
    static constexpr int32_t menuRangeNegative = menuMidiFirst + 6;
    static constexpr int32_t menuInvert = menuMidiFirst + 7;
    static constexpr int32_t menuControllerFirst = menuMidiFirst + 8;
    static constexpr int32_t midiControllerCount = 130;
    static constexpr int32_t menuMidiEnd = menuControllerFirst + midiControllerCount;

    // The marker dot while a drag hovers over the control.
    static const Color dropHoverColor;

    // The bus parent is the editor's; the constructor ends with boundsChanged.
    Control(Editor* editor, const Rect& bounds);
    Control& operator=(const Control&) = delete;
    // exit of every child, the animations deleted, tuned out of the listened keys, out of the parent's
    // list and the editor's, then the children deleted from the last to the first.
    ~Control() override;

    // --- Bus node ---------------------------------------------------------------------------------

    void disconnect() override {}
    // Sorts the children (stable, by descending z-order), initialises them, and a control whose window
    // rectangle is empty takes the union of it and the children's window rectangles as its bounds.
    void init() override;
    void exit() override;
    Editor* getEditor() override { return editor_; }
    Editor* getOwningEditor() const { return editor_; }
    // Tunes out of the listened keys and the visibility parameter, changes the bus parent (of the
    // children too) and binds and tunes in again there.
    void setParent(Radio* newParent) override;
    // With a parameter name: tuned out of the parameter, then bound to the one of the new tree.
    void setSettings(ParameterLookup* newSettings) override;
    // The base's handling of focus, menu commands, parameter changes, presses, drags, hover, repaint
    // requests and drag-and-drop; true when it consumed the message.
    bool receive(Message& message) override;

    // A heap copy through the copy constructor of the most derived class.
    Control* clone() const override = 0;

    // --- Skin entry ---------------------------------------------------------------------------------

    // Applies the keys every control entry shares, in their order; always true. Classes that override
    // it call the base first and answer its result.
    bool read(const Dictionary& entry) override;
    // Appends one child element named by the id; classes write their own keys, then call the base.
    virtual bool write(Dictionary& target);

    // --- Parameter and texts ------------------------------------------------------------------------

    // "label = value unit" while the control shows its value, has a label and is bound; else empty.
    virtual std::string getValueText();
    // The bound parameter of the name and index in the control's tree, or null.
    Parameter* getParameter() const override;
    std::string getParameterName() const { return parameterName_; }
    // Rebinds: tunes out of the old parameter, stores the name, tunes in to the new one (which answers
    // with its value) and takes its display name as label, then tunes in to the listened keys.
    virtual void setParameterName(const std::string& name);
    // The tooltip, with "\r\nMIDI Remote: " and the controller while one is learnt for the parameter.
    std::string getTooltipText();
    // Stores the text and tells the listeners (show, or hide for an empty one).
    void setTooltip(const std::string& text);
    // Adds the MIDI learn entries when they apply, then hands the menu to the parent control.
    void showContextMenu(PopupMenu* menu, const Point& point) override;

    // --- Tree ---------------------------------------------------------------------------------------

    // Appends the child and makes this its parent, its z-order lowered below this one's.
    virtual void addChild(Control* child);
    // The editor's loader: addChild of a control (anything else is deleted, as no control can own it).
    void adoptChild(EditorControl* child) override;
    // The children by descending z-order, as init sorts them.
    void sortChildren() override;
    // Every occurrence; the child is not deleted.
    void removeChild(Control* child);
    // The parent and the z-order rule of addChild, without touching the parent's list.
    void setParentControl(Control* parent);
    Control* getParentControl() const override { return parent_; }
    const std::vector<Control*>& getChildren() const { return children_; }
    // True when c is this control or one of its ancestors; through a null control only for a null c.
    bool isDescendantOf(const Control* c) const;
    // True when this control is c or one of c's ancestors; false for a null c.
    bool isAncestorOf(const Control* c) const;
    // The first control below this one with that id and parameter index: the direct children first,
    // then each child's subtree in list order. The control itself is not tested.
    Control* findChild(const std::string& name, int32_t index) const;
    Control* findChild(const IndexedName& name) const { return findChild(name.getName(), name.getIndex()); }
    // No re-sorting: the order is applied by the next init.
    int32_t getZOrder() const override { return zOrder_; }
    void setZOrder(int32_t zOrder) override { zOrder_ = zOrder; }

    // --- Geometry -----------------------------------------------------------------------------------

    // The thumbnail rectangle while in thumbnail mode with one, else the bounds.
    virtual Rect getBounds() const;
    // (0, 0, width, height) of getBounds.
    Rect getLocalRect() const;
    // The cached window rectangle: the bounds moved by the parent's window corner and cut to the
    // parent's window rectangle when that is not empty.
    Rect getAbsoluteRect() override;
    // The old window rectangle and the new one are repainted while the control is visible.
    void setBounds(const Rect& r);
    // A rectangle in window coordinates.
    void setAbsoluteRect(const Rect& r);
    void moveBy(const Point& delta);
    // Keeps the top-left corner and takes r's width and height; nothing when they are the same.
    void setSize(const Rect& r);
    bool hasThumbnail() const override { return thumbnailRect_.isNotNull(); }
    const Rect& getThumbnailRect() const { return thumbnailRect_; }
    void setThumbnailRect(const Rect& r);
    // The window rectangle of this control and of every descendant becomes stale.
    virtual void boundsChanged();

    // Hit tests, in local coordinates. isInside: on the rectangle (edges included) and, with a
    // background image and without "opaque", on a pixel of alpha 0.5 or more.
    bool isInside(const Point& p) override;
    // The control that takes a press at the point, or null.
    Control* findTargetAt(const Point& p) override;
    // The control under the point whatever it takes.
    virtual Control* findControlAt(const Point& p);
    // The editable area under a point in window coordinates; all zero when none.
    virtual Rect getEditRectAt(const Point& p);

    // --- Flags and state ----------------------------------------------------------------------------

    uint64_t getFlags() const { return flags_.load(std::memory_order_relaxed); }
    // With on false: clearFlags. False when every bit was already set; invalidates after setting a
    // screen flag.
    bool setFlags(uint32_t low, uint32_t high, bool on = true);
    // False when none of the bits was set; invalidates before clearing a screen flag.
    bool clearFlags(uint32_t low, uint32_t high = 0);
    void toggleFlags(uint32_t low, uint32_t high = 0);
    // The own bits under the mask; flagsOnEveryAncestor: only those set on every ancestor too;
    // flagsOnAnyAncestor: those set on the control or any ancestor.
    uint64_t getEffectiveFlags(uint32_t low, uint32_t high, int32_t mode) const;
    bool isDirty() const { return (getFlags() & flagDirty) != 0; }
    bool isEditable() const { return (getFlags() & flagEditable) != 0; }
    bool isEnabled() const { return (getFlags() & flagEnabled) != 0; }
    // Visible here and on every ancestor.
    bool isVisible() const;
    // Translucent, or not enabled, here or on an ancestor.
    bool isDrawnTranslucent() const;
    bool isInThumbnailTree() const;
    bool hasThumbnailInTree() const;
    // A control with a thumbnail rectangle keeps its visible bit: showing leaves thumbnail mode, hiding
    // enters it.
    void setVisible(bool show);
    // Without invalidating; answers the flag word.
    uint64_t setEditable(bool editable);
    // Clamped to [0, 1]; translucent below 0.99.
    void setOpacity(float opacity);
    float getOpacity() const { return opacity_; }
    // Runs the fade animation, when the control has one, from the current alpha to 0.
    void fadeOut();
    // The opacity, or 0.4 while not enabled.
    virtual float getAlpha() const;
    // Needs an editor with its window and a visible control: true hands the window rectangle to the
    // editor's dirty list and sets the dirty bit; false clears the bit.
    void invalidate(bool on = true);
    // invalidate, unless the dirty bit already equals the argument.
    virtual void setNeedsRedraw(bool on);

    // --- Appearance ---------------------------------------------------------------------------------
    // The setters of a colour or of the font end with setNeedsRedraw(true).

    const Font& getFont() const { return font_; }
    void setFont(const Font& font);
    const Color& getTextColor() const { return textColor_; }
    void setTextColor(const Color& color);
    const Color& getBackgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& color);
    const Color& getForegroundColor() const { return foregroundColor_; }
    void setForegroundColor(const Color& color);
    const Color& getHighlightColor() const { return highlightColor_; }
    void setHighlightColor(const Color& color) override;
    const Color& getOverlayColor() const { return overlayColor_; }
    void setOverlayColor(const Color& color);
    float getOverlayOpacity() const { return overlayOpacity_; }
    void setOverlayOpacity(float opacity) { overlayOpacity_ = opacity; }
    const std::shared_ptr<Bitmap>& getBackgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(std::shared_ptr<Bitmap> image) { backgroundImage_.swap(image); }
    const std::shared_ptr<Bitmap>& getOverlayImage() const { return overlayImage_; }
    void setOverlayImage(std::shared_ptr<Bitmap> image) { overlayImage_.swap(image); }
    const std::shared_ptr<Bitmap>& getAlphabetImage() const { return alphabetImage_; }
    void setAlphabetImage(std::shared_ptr<Bitmap> image) { alphabetImage_.swap(image); }

    std::string getId() const override { return id_; }
    void setId(const std::string& id) { id_ = id; }
    const std::string& getLabel() const { return label_; }
    void setLabel(const std::string& label) { label_ = label; }
    const std::string& getTooltip() const { return tooltip_; }
    int32_t getTooltipPlacement() const { return tooltipPlacement_; }
    void setTooltipPlacement(int32_t placement) { tooltipPlacement_ = placement; }
    int32_t getParameterIndex() const { return parameterIndex_; }
    void setParameterIndex(int32_t index) { parameterIndex_ = index; }
    int32_t getClipMode() const { return clipMode_; }
    void setClipMode(int32_t mode) { clipMode_ = mode; }

    const std::string& getVisibilityParameterName() const { return visibilityName_; }
    float getVisibilityValue() const { return visibilityValue_; }
    bool getVisibilityDisables() const { return visibilityDisables_ != 0; }
    const std::string& getAlternateReverseKey() const { return alternateReverseKey_; }
    // Controls that react to the Alt key combine it with this state (exclusive or).
    bool getAlternateReverse() const { return alternateReverse_.load(std::memory_order_relaxed); }
    const std::set<std::string>& getListenedKeys() const { return listenedKeys_; }

    bool isHovered() const { return hovered_; }
    void setHoverHighlight(bool on) { hoverHighlight_ = on; }
    float getHoverLevel() const { return hoverLevel_.load(std::memory_order_relaxed); }
    void setDropKinds(int32_t kinds) { dropKinds_ = uint64_t(int64_t(kinds)); }
    bool acceptsDropKind(uint64_t kind) const { return (dropKinds_ & kind) != 0; }
    void setMouseButtons(int32_t buttons) { mouseButtons_ = buttons; }
    bool acceptsMouseButton(int32_t button) const { return (uint64_t(int64_t(mouseButtons_)) & uint64_t(int64_t(button))) != 0; }
    const Point& getDragPoint() const { return dragPoint_; }

    // --- Scrollbars ---------------------------------------------------------------------------------
    // Made with the scrollbar's class (ControlScrollbar.cpp), which these two need.

    // Once (a second call only invalidates): a 10-pixel strip along the bottom (0) or the right edge (1),
    // added as a child drawn without clipping.
    void createScrollbar(int32_t orientation);
    ControlScrollbar* getScrollbar(int32_t orientation) const
    {
        return orientation == 0 ? horizontalScrollbar_ : (orientation == 1 ? verticalScrollbar_ : nullptr);
    }
    // The scrollbar's position, or 0 without one.
    float getScrollPosition(int32_t orientation) const;

    // --- Sampler ------------------------------------------------------------------------------------

    // The zone manager of the control's module, or null.
    ZoneManager* getZoneManager() const;
    // That manager's current zone, or null; the pointer holds a use of it.
    SharedObjectPtr<Zone> getCurrentZone() const;

    // --- Rendering ----------------------------------------------------------------------------------

    // Draws the control within d (local coordinates; the canvas's origin at the control's top-left
    // corner): background, drawBackground, the children, draw, the children's overlays, the overlay,
    // the marker dot; translucent, disabled and thumbnail-mode controls through a memory canvas.
    void render(Canvas& canvas, const Rect& d) final;
    // render of the rectangle cut to getBounds.
    void renderArea(Canvas& canvas, const Rect& r);
    // The filled dot inscribed in (0, 0, 8, 8).
    virtual void drawSwatch(Canvas& canvas, const Color& color);
    // With an alphabet image, glyphs of its frames; an alphabet without capitals draws lower case and
    // one without small letters upper case, both into the whole local rectangle. Else the canvas's text.
    void drawText(Canvas& canvas, const Rect& r, const std::string& text);

protected:
    // Every member of the source, then clones of its children and the source's binding, tuned in anew
    // (a copy of a bus node has no connections). No animations; scrollbars only as cloned children.
    Control(const Control& other);

    // The layers of render, in local coordinates; empty here.
    virtual void drawBackground(Canvas& canvas, const Rect& r);
    virtual void draw(Canvas& canvas, const Rect& r);
    virtual void drawOverlay(Canvas& canvas, const Rect& r);

    // Alt, Control and Shift together make any control movable.
    static bool isMoveChordDown();
    // The parameter's clone number in a skin entry: the "clone" of its "parameter", else of its
    // "class"; 0 when neither has one.
    static int32_t readParameterIndex(const Dictionary& entry);
    // The mapper that MIDI learn works on: the plug-in's.
    virtual MidiMapper<Parameter*>* getMidiMapper() const;

    // Owned; a class that animates sets them (the hover animation ticks with hoverTag).
    TimerAnimation* fadeAnimation_ = nullptr;
    TimerAnimation* hoverAnimation_ = nullptr;

private:
    bool handleParameterMessage(const ParameterMessage& message);
    bool handleWindowMessage(WindowMessage& message);
    bool handleMenuCommand(int64_t entry);
    void focusChanged(bool gained);
    bool dragOver(WindowMessage& message);
    bool editValue(const WindowMessage& message);
    void addMidiLearnEntries(PopupMenu& menu, Parameter& parameter);
    Point childCorner(const Control& child) const;
    void stopFade();
    // Runs the hover animation, when the control has one, from the current level to the target.
    void hoverTo(float target);
    void tuneInKeys();
    void tuneOutKeys();
    // The z-order rule of addChild and setParentControl.
    void capZOrderBelow(const Control& parent);
    void readCommonKeys(const Dictionary& entry);
    void readBinding(const Dictionary& entry);

    std::vector<Control*> children_;
    Editor* editor_;
    std::string parameterName_;
    std::string visibilityName_;
    float visibilityValue_ = 0.0f;
    int32_t visibilityDisables_ = 0;
    std::string alternateReverseKey_;
    std::atomic<bool> alternateReverse_{false};
    int32_t parameterIndex_ = 0;
    std::string id_;
    std::string label_;
    Font font_;
    Color textColor_ = Color::white;
    int32_t tooltipPlacement_ = 0;
    std::string tooltip_;
    Rect bounds_;
    Rect thumbnailRect_;
    // Guards the cache, and the writes of the bounds and the thumbnail rectangle, which it is made of, so
    // that another thread's invalidation reads them whole; the editor's thread reads them without it.
    mutable CriticalSection windowRectLock_;
    Rect windowRect_ ZEVO_GUARDED_BY(windowRectLock_);
    bool windowRectStale_ ZEVO_GUARDED_BY(windowRectLock_) = true;
    int32_t zOrder_ = defaultZOrder;
    Color backgroundColor_ = Color::none;
    Color foregroundColor_ = Color::white;
    Color highlightColor_ = Color::none;
    std::shared_ptr<Bitmap> backgroundImage_;
    std::shared_ptr<Bitmap> overlayImage_;
    float overlayOpacity_ = 1.0f;
    Color overlayColor_ = Color::none;
    float opacity_ = 1.0f;
    ControlScrollbar* horizontalScrollbar_ = nullptr;
    ControlScrollbar* verticalScrollbar_ = nullptr;
    int32_t clipMode_ = clipNormal;
    std::shared_ptr<Bitmap> alphabetImage_;
    std::atomic<uint64_t> flags_{defaultFlags};
    uint64_t dropKinds_ = 0;
    int32_t mouseButtons_ = WindowMessage::buttonLeft;
    Point dragPoint_;
    Control* parent_ = nullptr;
    bool hovered_ = false;
    std::set<std::string> listenedKeys_;
    std::atomic<float> hoverLevel_{0.0f};
    bool hoverHighlight_ = false;
};

// Writes the control's id.
std::ostream& operator<<(std::ostream& out, const Control& control);

} // namespace zevo

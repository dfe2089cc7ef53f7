#pragma once

#include "foundation/Point.h"
#include "foundation/Radio.h"
#include "foundation/Rect.h"

#include <cstdint>
#include <string>

namespace zevo
{

class Canvas;
class Color;
class Dictionary;
class Parameter;
class PopupMenu;

// What the editor asks of the controls of its tree; the control library's base class implements it.
// The root owns the tree: deleting it deletes every control below it. Controls are bus nodes; the
// editor hands them its window messages through receive, with the points in the control's own
// coordinates.
//
// GUI thread, but for the editor's addDirtyRect, which controls call from any thread.
class EditorControl : public Radio
{
public:
    explicit EditorControl(Radio* parent = nullptr) : Radio(parent) {}

    // Draws the control and what lies in front of it within r, in the control's own coordinates; the
    // canvas's drawing origin is at the control's top-left corner.
    virtual void render(Canvas& canvas, const Rect& r) = 0;
    // Smaller values lie in front.
    virtual int32_t getZOrder() const = 0;
    // The control's rectangle in window coordinates.
    virtual Rect getAbsoluteRect() = 0;
    // The hit tests, in the control's own coordinates: whether the point lies on the control, and the
    // control that takes a press there (null for none).
    virtual bool isInside(const Point& point) = 0;
    virtual EditorControl* findTargetAt(const Point& point) = 0;
    // The bound parameter, or null.
    virtual Parameter* getParameter() const = 0;
    // The host's colour for the state of the bound parameter's automation.
    virtual void setHighlightColor(const Color& color) = 0;
    virtual std::string getId() const = 0;

    // --- Building the tree from the skin's controls file ------------------------------------------

    // The control reads its entry of the controls file.
    virtual bool read(const Dictionary& entry)
    {
        static_cast<void>(entry);
        return true;
    }
    // Appends the child (the control owns it from then on) and keeps its z-order below this one's.
    virtual void adoptChild(EditorControl* child) { static_cast<void>(child); }
    // The children by descending z-order, equal ones keeping their order.
    virtual void sortChildren() {}
    virtual void setZOrder(int32_t zOrder) { static_cast<void>(zOrder); }
    // The control this one is a child of; null for a root.
    virtual EditorControl* getParentControl() const { return nullptr; }
    // A copy of the control and its children on the heap, not attached anywhere; null when the control
    // cannot be copied.
    virtual EditorControl* clone() const { return nullptr; }

    // --- Input ------------------------------------------------------------------------------------

    // Whether the control has a small form of its own; the keyboard focus goes to the nearest such
    // control.
    virtual bool hasThumbnail() const { return false; }
    // Adds the control's entries to the context menu being built (the point in the control's own
    // coordinates) and hands the menu on to its parent.
    virtual void showContextMenu(PopupMenu* menu, const Point& point)
    {
        static_cast<void>(menu);
        static_cast<void>(point);
    }
    // Value controls answer true: they take a position in [0, 1] from a MIDI controller, or from the
    // controls file's "defval", through setPosition.
    virtual bool isValueControl() const { return false; }
    virtual void setPosition(float position) { static_cast<void>(position); }
};

} // namespace zevo

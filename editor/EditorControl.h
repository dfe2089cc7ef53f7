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
class Parameter;

// What the editor asks of the controls of its tree; the control library's base class implements it.
// The root owns the tree: deleting it deletes every control below it. Controls are bus nodes.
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
};

} // namespace zevo

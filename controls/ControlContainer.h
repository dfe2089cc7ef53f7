#pragma once

#include "controls/Control.h"

#include <string>

namespace zevo
{

class Dictionary;

// A control that holds others ("Container"): it draws nothing itself, reaches as far as its children
// do, hands window events to the child under the point, and a switch parameter shows and hides it
// (shown while on, or while off with "invertvalue"). With the "modal" flag a change made in the editor
// that opens it gives it the keyboard focus, and one that closes it, or "LeaveModalMode", takes the
// focus away.
class ControlContainer : public Control
{
public:
    ControlContainer(Editor* editor, const Rect& bounds);
    ControlContainer& operator=(const ControlContainer&) = delete;
    ~ControlContainer() override;

    bool receive(Message& message) override;
    Control* clone() const override;
    // The control keys, then "invertvalue".
    bool read(const Dictionary& entry) override;
    // The own rectangle united with every child's, in the parent's coordinates.
    Rect getBounds() const override;
    // Then the new extent takes effect.
    void addChild(Control* child) override;

    // Binds the switch parameter of that name and tunes in to it, which answers with its value.
    virtual void bind(const std::string& name);
    // Only for the bound name: tunes out and unbinds.
    virtual void unbind(const std::string& name);

    bool getInvertValue() const { return invertValue_; }
    void setInvertValue(bool invert) { invertValue_ = invert; }

protected:
    ControlContainer(const ControlContainer& other);

    void draw(Canvas& canvas, const Rect& r) override;

private:
    bool switchVisibility(const ParameterMessage& message);

    bool invertValue_ = false;
};

} // namespace zevo

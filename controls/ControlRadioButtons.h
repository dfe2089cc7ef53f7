#pragma once

#include "controls/Control.h"

namespace zevo
{

// An invisible container whose child buttons exclude each other: each child is bound to a parameter
// of its own, and when one of them switches on from outside, the group switches the others off (with
// origin 3, the framework's). When the current one is switched off from outside, the one before it
// comes back on, so that one stays on.
class ControlRadioButtons : public Control
{
public:
    ControlRadioButtons(Editor* editor, const Rect& bounds);
    // The copy's children are clones: it learns its current button from their parameters anew.
    ControlRadioButtons(const ControlRadioButtons& other) : Control(other) {}
    ~ControlRadioButtons() override;
    ControlRadioButtons* clone() const override { return new ControlRadioButtons(*this); }

    // Makes every value-control child stay on when clicked again, and tunes in to the children's
    // parameters.
    void init() override;
    bool receive(Message& message) override;
    void draw(Canvas&, const Rect&) override {}

    Control* getCurrent() const { return current_; }
    Control* getPrevious() const { return previous_; }

private:
    void switchOthersOff(const Radio* source);
    void switchPreviousOn(int32_t origin);

    Control* current_ = nullptr;
    Control* previous_ = nullptr;
};

} // namespace zevo

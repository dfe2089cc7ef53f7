#pragma once

#include "controls/Control.h"
#include "documents/ParameterEnum.h"

#include <cstdint>
#include <string>

namespace zevo
{

// The base of the controls bound to an enumeration parameter of their value type (a text, an int32_t
// or a float): the current choice by its index. A parameter of another kind counts as none. These
// controls take no drags, wheel or keys of their own.
template <class T>
class ControlEnum : public Control
{
public:
    ControlEnum(Editor* editor, const Rect& bounds) : Control(editor, bounds) {}

    // Presses and drags with a button held choose by the height of the point (0 at the top edge, 1 at
    // the bottom), origin editor; everything else goes to the control's handling.
    bool receive(Message& message) override;

    // The bound parameter when it is an enumeration of this control's type, else null.
    ParameterEnum<T>* getEnumParameter() const { return dynamic_cast<ParameterEnum<T>*>(getParameter()); }
    // The current choice; 0 without an enumeration.
    int32_t getIndex() const;
    // Selects the choice (an index beyond the last, or negative, selects nothing), then redraws.
    void setIndex(int32_t index, int32_t origin);
    int32_t getChoiceCount() const;
    // The choice's text, a space and the parameter's unit (the space also for an empty unit).
    std::string getChoiceLabel(uint32_t index) const;

protected:
    ControlEnum(const ControlEnum&) = default;

    // The choice at the last press.
    int32_t savedIndex_ = 0;
};

extern template class ControlEnum<std::string>;
extern template class ControlEnum<int32_t>;
extern template class ControlEnum<float>;

} // namespace zevo

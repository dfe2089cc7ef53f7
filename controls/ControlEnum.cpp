/*
 * Lets the user pick one of a parameter's choices by vertical position. A press or drag step
 * becomes a fraction of the height and goes straight to the parameter, which holds the selection;
 * the getters read it back from there.
 */
#include "controls/ControlEnum.h"

#include "foundation/Message.h"

#include <algorithm>

namespace zevo
{

// With a height of 120, a pointer at y = 30 sets 0.25. Positions above the control count as 0, as
// does a control without height. Presses and drag steps end here and do not reach the base class.
template <class T>
bool ControlEnum<T>::receive(Message& message)
{
    if (const auto* window = message.as<WindowMessage>())
    {
        const int32_t id = window->getId();
        if (id == WindowMessage::idLeftDown || id == WindowMessage::idRightDown || id == Control::idDragStep)
        {
            const int32_t height = getAbsoluteRect().height();
            const float v = height > 0 ? std::max(0.0f, float(window->getPoint().y) / float(height)) : 0.0f;
            if (ParameterEnum<T>* parameter = getEnumParameter())
                parameter->setNormalized(v, ParameterMessage::originEditor);
            setNeedsRedraw(true);
            return true;
        }
    }
    return Control::receive(message);
}

template <class T>
int32_t ControlEnum<T>::getIndex() const
{
    const ParameterEnum<T>* parameter = getEnumParameter();
    return parameter ? int32_t(parameter->getChoiceIndex()) : 0;
}

template <class T>
int32_t ControlEnum<T>::getChoiceCount() const
{
    const ParameterEnum<T>* parameter = getEnumParameter();
    return parameter ? int32_t(parameter->getChoiceCount()) : 0;
}

// A negative index leaves the parameter alone, but the redraw is still requested.
template <class T>
void ControlEnum<T>::setIndex(int32_t index, int32_t origin)
{
    if (ParameterEnum<T>* parameter = getEnumParameter(); parameter && index >= 0)
        parameter->setIndex(std::min(index, int32_t(parameter->getChoiceCount())), origin);
    setNeedsRedraw(true);
}

template <class T>
std::string ControlEnum<T>::getChoiceLabel(uint32_t index) const
{
    const ParameterEnum<T>* parameter = getEnumParameter();
    return parameter ? parameter->getChoiceText(index) + " " + parameter->getUnit() : std::string();
}

// The member templates are defined in this source, so a further value type needs its own line here
// to link.
template class ControlEnum<std::string>;
template class ControlEnum<int32_t>;
template class ControlEnum<float>;

} // namespace zevo

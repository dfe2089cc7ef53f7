/*
 * Handles a button whose press steps an enumeration parameter and whose picture shows the current
 * choice. receive advances the parameter first and then lets the base handle the same press, while
 * two flags tell whether the button is held and whether it looks held. draw paints the button
 * frame from those flags and puts the choice's frame on top, asking the parameter afresh at each
 * draw. The template bodies live here and are instantiated at the end.
 */
#include "controls/ControlValueButtonChoice.h"

#include "controls/ButtonState.h"
#include "controls/PlainButton.h"
#include "controls/SkinImage.h"
#include "documents/Dictionary.h"
#include "documents/ParameterEnum.h"
#include "editor/Bitmap.h"
#include "editor/Canvas.h"
#include "foundation/Message.h"

namespace zevo
{

namespace
{


} // namespace

template <class T>
ControlValueButtonChoice<T>::ControlValueButtonChoice(Editor* editor, const Rect& bounds) : ControlValue(editor, bounds)
{
    clearFlags(flagTextEntry, 0);
}

template <class T>
ControlValueButtonChoice<T>::~ControlValueButtonChoice() = default;

template <class T>
ParameterEnum<T>* ControlValueButtonChoice<T>::getEnumParameter() const
{
    // The base's version is called by its qualified name, since the plain call would reach the
    // override below, which calls back here without end. The cast gives null for a parameter of
    // another kind and for an enumeration of another T.
    return dynamic_cast<ParameterEnum<T>*>(ControlValue::getParameter());
}

template <class T>
Parameter* ControlValueButtonChoice<T>::getParameter() const
{
    return getEnumParameter();
}

template <class T>
bool ControlValueButtonChoice<T>::read(const Dictionary& entry)
{
    ControlValue::read(entry);
    readSkinImage(entry, "handle", handle_);
    if (handle_)
    {
        Rect bounds = getBounds();
        const Rect sub = handle_->getThirdRect();
        // Each side is filled on its own: bounds 0 wide and 20 high with a 24 by 16 frame become
        // 24 by 20.
        bounds.setSize(bounds.width() == 0 ? sub.width() : bounds.width(),
                       bounds.height() == 0 ? sub.height() : bounds.height());
        if (bounds != getBounds())
            setBounds(bounds);
    }
    return true;
}

template <class T>
bool ControlValueButtonChoice<T>::receive(Message& message)
{
    const auto* window = message.as<WindowMessage>();
    if (!window)
        return ControlValue::receive(message);
    switch (window->getId())
    {
    case WindowMessage::idLeftDown:
        pressed_ = shownPressed_ = true;
        // Without an enumeration the button still looks pressed but steps nothing.
        if (ParameterEnum<T>* parameter = getEnumParameter())
            parameter->selectNext(ParameterMessage::originEditor);
        setNeedsRedraw(true);
        break;
    case WindowMessage::idLeftUp:
        pressed_ = shownPressed_ = false;
        setNeedsRedraw(true);
        break;
    case idDragStep:
        setNeedsRedraw(true);
        break;
    case idMouseEntered:
    case idMouseLeft:
        // While the button is held, entering and leaving change just its look, and the base is not
        // told. pressed_ stays true outside, so coming back shows the button pressed again.
        if (pressed_)
        {
            shownPressed_ = window->getId() == idMouseEntered;
            setNeedsRedraw(true);
            return true;
        }
        break;
    default:
        break;
    }
    return ControlValue::receive(message);
}

template <class T>
void ControlValueButtonChoice<T>::draw(Canvas& canvas, const Rect&)
{
    const Rect local = getLocalRect();
    if (!handle_)
    {
        if (getBackgroundImage())
            return; // the control base draws it
        // The choice is not shown.
        drawPlainButton(canvas, local, Color::black, Color::orange, getLabel());
        return;
    }
    canvas.drawBitmap(*handle_, handle_->getFrame(shownPressed_ ? 1 : 0), local);
    if (const ParameterEnum<T>* parameter = getEnumParameter())
    {
        const int32_t frame = choiceFrame(handle_->getFrameCount(), int32_t(parameter->getChoiceIndex()),
                                          int32_t(parameter->getChoiceCount()));
        // A negative number means no frame for the choice. It must be tested before the cast,
        // which would turn it into a huge unsigned frame number.
        if (frame >= 0)
            canvas.drawBitmap(*handle_, handle_->getFrame(uint32_t(frame)), local);
    }
}

// Another choice type needs a line here and its extern twin in the header, or its users will not
// link.
template class ControlValueButtonChoice<int32_t>;
template class ControlValueButtonChoice<float>;

} // namespace zevo

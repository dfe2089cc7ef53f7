/*
 * Lets one button drive an enumeration parameter, changing the choice at the press rather than at
 * the release. The message handler saves the index, steps, and then restores or repeats that step
 * as the pointer leaves and re-enters while the button is held. Drawing asks for the current index
 * afresh and maps it to a frame of the strip, so no copy of the choice is kept here apart from the
 * saved one.
 */
#include "controls/ControlEnumButton.h"

#include "controls/SkinImage.h"
#include "documents/Dictionary.h"
#include "editor/Bitmap.h"
#include "editor/Canvas.h"
#include "foundation/Message.h"

namespace zevo
{

template <class T>
bool ControlEnumButton<T>::receive(Message& message)
{
    const auto* window = message.as<WindowMessage>();
    if (!window)
        return Control::receive(message);
    switch (window->getId())
    {
    case WindowMessage::idLeftDown:
    case WindowMessage::idRightDown:
        pressed_ = true;
        // Saved before the step, since leaving the button restores this index.
        this->savedIndex_ = this->getIndex();
        if (this->getEnumParameter())
            step();
        return true;
    case Control::idMouseEntered:
        if (!pressed_ || !this->getEnumParameter())
            return Control::receive(message);
        // Leaving restored the saved index, so stepping again lands on the same choice as the
        // press did. With three choices and index 2, the press gives 0, leaving gives 2 and
        // entering gives 0 again.
        step();
        return true;
    case WindowMessage::idLeftUp:
    case WindowMessage::idRightUp:
        // The choice was made at the press.
        pressed_ = false;
        return true;
    case Control::idMouseLeft:
        if (!pressed_)
            return Control::receive(message);
        this->setIndex(this->savedIndex_, ParameterMessage::originEditor);
        this->setNeedsRedraw(true);
        return true;
    default:
        return Control::receive(message);
    }
}

template <class T>
void ControlEnumButton<T>::step()
{
    const int32_t i = this->getIndex();
    // With value_ at 3, index 3 goes to 0, and an index such as 1 goes to 3.
    if (value_ != 0)
    {
        this->setIndex(uint32_t(i) == value_ ? 0 : int32_t(value_), ParameterMessage::originEditor);
    }
    else if (const int32_t n = this->getChoiceCount(); n > 0)
    {
        // The remainder wraps the last choice to the first: of three choices, index 2 gives (2 +
        // 1) % 3 = 0. The test for n above 0 keeps the division from running on an empty
        // enumeration.
        this->setIndex((i + 1) % n, ParameterMessage::originEditor);
    }
    this->setNeedsRedraw(true);
}

template <class T>
bool ControlEnumButton<T>::read(const Dictionary& entry)
{
    Control::read(entry);
    if (readSkinImage(entry, "handle", handle_))
    {
        frameCount_ = 0;
        if (handle_)
        {
            // A sub-rectangle that reaches below the image would give no frame; it counts as one.
            const int32_t bottom = handle_->getThirdRect().bottom;
            // An image 90 high whose sub-rectangle ends at 30 holds three frames.
            frameCount_ = bottom > 0 ? handle_->getImageRect().height() / bottom : 0;
            if (frameCount_ < 1)
                frameCount_ = 1;
        }
    }
    // Comes after the handle is read, because the size is taken from it; a rectangle that isn't
    // empty is kept.
    if (this->getBounds().isEmpty() && handle_)
        this->setSize(handle_->getFrameRect());
    int32_t value = 0;
    // A negative number is stored as 0, which means stepping through the choices in turn.
    if (entry.get("value", value))
        value_ = value > 0 ? uint32_t(value) : 0;
    return true;
}

template <class T>
int32_t ControlEnumButton<T>::getFrameIndex() const
{
    // In toggle mode the answer is 2 for the chosen value and 0 for the rest. It isn't limited to
    // the strip here; drawing does that, so a strip of two frames shows frame 1 for the chosen
    // value.
    const int32_t i = this->getIndex();
    if (value_ == 0)
        return i;
    return uint32_t(i) == value_ ? 2 : 0;
}

template <class T>
void ControlEnumButton<T>::draw(Canvas& canvas, const Rect&)
{
    const ParameterEnum<T>* parameter = this->getEnumParameter();
    if (!parameter)
        return;
    const Rect local = this->getLocalRect();
    if (handle_ && frameCount_ > 0)
    {
        const Rect image = handle_->getImageRect();
        const int32_t h = image.height() / frameCount_;
        // A frame beyond the strip shows the last one.
        const int32_t k = std::min(getFrameIndex(), frameCount_ - 1);
        const Rect source(Point(0, k * h), Point(image.width(), k * h + h));
        // The frame is placed at the corner of the background's sub-rectangle, or at the control's
        // origin without a background.
        Point corner;
        if (const auto& background = this->getBackgroundImage())
            corner = background->getThirdRect().topLeft();
        const Rect destination(corner, Point(corner.x + source.width(), corner.y + source.height()));
        canvas.drawBitmap(*handle_, source, destination);
        return;
    }
    if (parameter->getNormalized() > 0.5f)
    {
        canvas.setBrushColor(Color(1.0f, 0.498f, 0.0f, 1.0f));
        canvas.fillRect(local);
    }
    canvas.setTextColor(Color::black);
    canvas.drawText(this->getLabel(), local, 0);
}

// The member bodies are visible only here, so a further value type needs an instantiation here and
// its extern declaration in the header.
template class ControlEnumButton<std::string>;
template class ControlEnumButton<int32_t>;
template class ControlEnumButton<float>;

} // namespace zevo

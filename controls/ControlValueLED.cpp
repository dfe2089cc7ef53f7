/*
 * Draws a lamp whose glow follows a parameter. receive stores the normalised value from each
 * change or reset message and asks for a redraw; draw blends the two frames by the stored value.
 * Neither asks the parameter itself, so a new lamp stays dark until a first message brings a
 * value.
 */
#include "controls/ControlValueLED.h"

#include "controls/SkinImage.h"
#include "documents/Dictionary.h"
#include "editor/Bitmap.h"
#include "editor/Canvas.h"
#include "foundation/Message.h"

#include <algorithm>

namespace zevo
{

ControlValueLED::ControlValueLED(Editor* editor) : ControlValue(editor, Rect()) {}

// Written out because an atomic cannot be copied; a member added to the class must be added here
// too.
ControlValueLED::ControlValueLED(const ControlValueLED& other)
    : ControlValue(other), handle_(other.handle_), valueOn_(other.valueOn_), brightness_(other.getBrightness())
{
}

ControlValueLED::~ControlValueLED()
{
    // The parameter may change on another thread than the one that deletes the lamp.
    cutConnections();
}

ControlValueLED* ControlValueLED::clone() const
{
    return new ControlValueLED(*this);
}

bool ControlValueLED::read(const Dictionary& entry)
{
    ControlValue::read(entry);
    entry.get("valueon", valueOn_);
    readSkinImage(entry, "handle", handle_);
    if (handle_ && getLocalRect().isEmpty())
        setSize(handle_->getFrameRect());
    return true;
}

bool ControlValueLED::receive(Message& message)
{
    // Only the bound parameter lights the lamp; the others (visibility, listened keys) are the base's.
    if (const auto* change = message.as<ParameterMessage>())
        if ((change->getId() == ParameterMessage::idChanged || change->getId() == ParameterMessage::idReset) &&
            change->getName() == getParameterName() && change->getNormalized() != getBrightness())
        {
            // Relaxed order is enough, since no other data is handed over with this number.
            brightness_.store(change->getNormalized(), std::memory_order_relaxed);
            setNeedsRedraw(true);
        }
    return ControlValue::receive(message);
}

void ControlValueLED::draw(Canvas& canvas, const Rect&)
{
    if (!handle_ || !handle_->isValid())
        return;
    const Rect local = getLocalRect();
    canvas.drawBitmap(*handle_, handle_->getFrame(0), local);
    // The limits are applied here and not when storing, so getBrightness returns the value as it
    // was sent.
    canvas.pushAlpha(std::clamp(getBrightness(), 0.0f, 1.0f));
    canvas.drawBitmap(*handle_, handle_->getFrame(1), local);
    canvas.popAlpha();
}

} // namespace zevo

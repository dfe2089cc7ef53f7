/*
 * Filters mouse messages before the value button sees them. A press on the favourite already
 * selected ends here, and a release with Shift held stores a program before the message goes on.
 * Other messages pass to the base class unchanged.
 */
#include "controls/ControlFavoriteButton.h"

#include "documents/ParameterValue.h"
#include "documents/PresetsLibrary.h"
#include "foundation/Message.h"
#include "foundation/System.h"

namespace zevo
{

ControlFavoriteButton::ControlFavoriteButton(Editor* editor) : ControlValueButton<int32_t>(editor)
{
}

ControlFavoriteButton::~ControlFavoriteButton()
{
    cutConnections(); // before this class ends under a running blink or hover tick
}

bool ControlFavoriteButton::receive(Message& message)
{
    if (const auto* window = message.as<WindowMessage>())
    {
        const int32_t id = window->getId();
        if (id == WindowMessage::idLeftDown || id == WindowMessage::idRightDown)
        {
            const ParameterValue<int32_t>* parameter = getValueParameter();
            if (parameter && parameter->getValue() == getOnValue())
                return false;
        }
        else if ((id == WindowMessage::idLeftUp || id == WindowMessage::idRightUp) && System::isKeyDown(keyShift))
        {
            // An "on" value of 3 stores into slot 2; an "on" value of 0 gives slot -1, which
            // storeCurrentAsFavorite ignores.
            if (auto* library = dynamic_cast<PresetsLibrary*>(getPlugin()))
                storeCurrentAsFavorite(*library, getOnValue() - 1);
        }
    }
    return ControlValueButton<int32_t>::receive(message);
}

} // namespace zevo

/*
 * Takes a drop's file from one of two places, chosen by the message id alone.
 */
#include "controls/DroppedFile.h"

namespace zevo
{

WindowMessage::DropRecord droppedFile(const WindowMessage& message)
{
    if (message.getId() != WindowMessage::idHostDrop)
        return message.getDrop();
    const auto* path = static_cast<const char*>(message.getValue().getPointer());
    return WindowMessage::DropRecord(path ? path : "", 0, 0);
}

} // namespace zevo

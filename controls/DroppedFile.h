#pragma once

#include "foundation/Message.h"

namespace zevo
{

// The file a drop message brings: the path in the value of the host's drop (no frames; a null path
// reads as empty), else the message's drop record.
WindowMessage::DropRecord droppedFile(const WindowMessage& message);

} // namespace zevo

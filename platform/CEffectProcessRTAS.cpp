/*
 * Answers the real-time block limit by asking the shared library object.
 */
#include "platform/CEffectProcessRTAS.h"

#include "platform/PlugInLibrary.h"

namespace zevo::platform
{

int32_t CEffectProcessRTAS::getMaximumQuantum()
{
    return PlugInLibrary::instance().getMaximumQuantum();
}

} // namespace zevo::platform

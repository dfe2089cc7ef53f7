/*
 * Supplies a control's fallback answers, with empty name and value texts, and the bounded copy
 * that writes them.
 */
#include "platform/CProcessControl.h"

#include <algorithm>
#include <cstring>

namespace zevo::platform
{

void CProcessControl::getName(char* buffer, int32_t size, int32_t)
{
    copyText("", buffer, size);
}

void CProcessControl::getValueText(char* buffer, int32_t size, int32_t)
{
    copyText("", buffer, size);
}

bool CProcessControl::getValueForText(const std::string&, int32_t&, std::string&)
{
    return false;
}

void CProcessControl::copyText(const std::string& text, char* buffer, int32_t size)
{
    if (!buffer || size < 1)
        return;
    // One byte stays free for the terminator: a size of 4 cuts "Gain" to "Gai".
    const size_t count = std::min(text.size(), size_t(size - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
}

} // namespace zevo::platform

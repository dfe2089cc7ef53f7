/*
 * Keeps the process-wide key table and cursor shape in atomics, so threads can read and set them
 * without a lock.
 */
#include "platform/Input.h"

#include <array>
#include <atomic>

namespace zevo::platform
{

namespace
{

std::array<std::atomic<bool>, 256> keys{};
std::atomic<CursorShape> shape{CursorShape::Arrow};
std::atomic<uint64_t> shapeChanges{0};

// Codes outside 0 to 255 are ignored when set and read as not pressed.
bool isKeyCode(int32_t key)
{
    return key >= 0 && key < static_cast<int32_t>(keys.size());
}

} // namespace

void setKeyDown(int32_t key, bool down)
{
    if (isKeyCode(key))
        keys[static_cast<size_t>(key)].store(down);
}

bool isKeyDown(int32_t key)
{
    return isKeyCode(key) && keys[static_cast<size_t>(key)].load();
}

// Keys are cleared one by one, so another thread may see some still down meanwhile.
void releaseAllKeys()
{
    for (auto& key : keys)
        key.store(false);
}

void setCursorShape(CursorShape newShape)
{
    // The shape is stored before the count rises, so a reader who sees the new count and then asks
    // for the shape gets this one or a later one.
    shape.store(newShape);
    shapeChanges.fetch_add(1);
}

CursorShape cursorShape()
{
    return shape.load();
}

uint64_t cursorShapeChanges()
{
    return shapeChanges.load();
}

} // namespace zevo::platform

#pragma once

#include <cstdint>

namespace zevo::platform
{

// Key state: a table of virtual-key codes (0 to 255) that the stand-in host and tests set.
void setKeyDown(int32_t key, bool down);
bool isKeyDown(int32_t key);
void releaseAllKeys();

enum class CursorShape
{
    Arrow,
    Move,
    ResizeWestEast,
    ResizeNorthSouth,
    Hand,
    Wait,
};

// Cursor: records the shape last set; the window stand-in shows it.
void setCursorShape(CursorShape shape);
CursorShape cursorShape();
// How often a shape was set, so a repeated shape is seen too.
uint64_t cursorShapeChanges();

} // namespace zevo::platform

#pragma once

#include "platform/Geometry.h"

#include <cstdint>

namespace zevo::platform
{

// What a native window hands its procedure: the system's window messages, already taken apart. Both
// window backends produce them, so that one procedure serves every platform.
struct WindowEvent
{
    enum class Kind
    {
        Create, // parameter: the creation parameter
        Destroy,
        Activate,
        CaptureChanged,
        FocusGained,
        FocusLost,
        Paint, // the update rectangle waits in the window
        EraseBackground,
        SetCursor,
        MeasureItem, // parameter: the system's record (never produced on Linux)
        DrawItem,
        Timer, // timerId
        MouseMove,
        LeftDown,
        LeftDoubleClick,
        LeftUp,
        RightDown,
        RightDoubleClick,
        RightUp,
        Wheel, // point in screen coordinates, wheelDelta 120 per notch away from the user
        MouseLeave,
        KeyDown, // key: the key symbol
        KeyUp,
        DropFiles,
        Other,
    };

    WindowEvent() = default;
    WindowEvent(Kind eventKind) : kind(eventKind) {}

    Kind kind = Kind::Other;
    // In the window's client coordinates, except for the wheel.
    NativePoint point;
    int32_t wheelDelta = 0;
    uint32_t timerId = 0;
    int32_t key = 0;
    const void* parameter = nullptr;
};

} // namespace zevo::platform

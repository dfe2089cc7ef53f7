#pragma once

// What an open editor's headless window shows at a point.

#include "editor/Editor.h"
#include "editor/Window.h"
#include "foundation/Point.h"
#include "platform/HeadlessWindowSystem.h"
#include "platform/Image.h"

#include <cstdint>

namespace zevo::test
{

struct Pixel
{
    int32_t red = -1;
    int32_t green = -1;
    int32_t blue = -1;
};

// Paints everything first; -1s when the window shows nothing.
inline Pixel shownPixel(Editor& editor, const Point& point)
{
    editor.invalidateAll();
    editor.idle();
    auto* window = editor.getWindow() ? dynamic_cast<platform::HeadlessWindow*>(editor.getWindow()->getNative()) : nullptr;
    if (!window || !window->image())
        return {};
    platform::Image& image = const_cast<platform::Image&>(*window->image());
    image.beginAccess();
    const uint8_t* p = image.row(point.y) + point.x * 4;
    const Pixel pixel{p[2], p[1], p[0]};
    image.endAccess();
    return pixel;
}

} // namespace zevo::test

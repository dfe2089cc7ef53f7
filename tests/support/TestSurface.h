#pragma once

// A surface standing in for a window's back buffer: its own opaque image, a context on it and a canvas
// that paints into it, for tests that read back what was drawn.

#include "editor/Canvas.h"
#include "foundation/Rect.h"
#include "platform/DrawContext.h"
#include "platform/Image.h"

#include <cstdint>
#include <memory>

namespace zevo::test
{

struct TestSurface
{
    explicit TestSurface(int32_t width, int32_t height)
        : image(platform::Image::create(width, height, platform::Image::Format::Opaque)),
          context(image->surface(), width, height), canvas(Rect(0, 0, width, height))
    {
        canvas.setContext(&context);
    }

    // The pixel as 0xRRGGBB.
    uint32_t pixel(int32_t x, int32_t y) const
    {
        image->beginAccess();
        const uint8_t* p = image->row(y) + x * 4;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }

    std::unique_ptr<platform::Image> image;
    platform::DrawContext context;
    Canvas canvas;
};

} // namespace zevo::test

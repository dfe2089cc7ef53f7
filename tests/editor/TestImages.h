#pragma once

// Small images made in code for the drawing tests and benchmarks, and the surface they are drawn on.

#include "editor/Bitmap.h"
#include "platform/Image.h"
#include "tests/support/TestSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace zevo::test
{

// Sets one pixel of an image with alpha from straight red, green, blue and alpha bytes.
inline void putPixel(platform::Image& image, int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    uint8_t* p = image.row(y) + x * 4;
    p[0] = uint8_t(b * a / 255);
    p[1] = uint8_t(g * a / 255);
    p[2] = uint8_t(r * a / 255);
    p[3] = a;
}

// An opaque background: a diagonal colour gradient with a grid every 16 pixels.
inline std::shared_ptr<Bitmap> makeBackground(int32_t width, int32_t height)
{
    auto image = platform::Image::create(width, height, platform::Image::Format::Alpha);
    image->beginAccess();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            const bool grid = x % 16 == 0 || y % 16 == 0;
            putPixel(*image, x, y, uint8_t(40 + 150 * x / width), uint8_t(60 + 120 * y / height),
                     uint8_t(grid ? 200 : 110), 255);
        }
    image->endAccess();
    return std::make_shared<Bitmap>(std::move(image), Rect(0, 0, width, height));
}

// A film strip of `frames` round knobs side by side, each `size` square, with a smooth transparent
// edge and a pointer that turns from frame to frame.
inline std::shared_ptr<Bitmap> makeKnobStrip(int32_t size, int32_t frames)
{
    auto image = platform::Image::create(size * frames, size, platform::Image::Format::Alpha);
    image->beginAccess();
    const double radius = size / 2.0 - 1.0;
    for (int32_t f = 0; f < frames; ++f)
    {
        const double angle = -2.4 + 4.8 * f / std::max(frames - 1, 1);
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x)
            {
                const double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0;
                const double distance = std::sqrt(dx * dx + dy * dy);
                const double coverage = std::clamp(radius - distance + 0.5, 0.0, 1.0);
                const double along = dx * std::sin(angle) - dy * std::cos(angle);
                const double across = std::abs(dx * std::cos(angle) + dy * std::sin(angle));
                const bool pointer = along > 0 && along < radius - 2 && across < 1.5;
                const uint8_t shade = uint8_t(90 + 100 * (size - y) / size);
                putPixel(*image, f * size + x, y, pointer ? 250 : shade, pointer ? 230 : shade,
                         pointer ? 60 : uint8_t(shade + 30), uint8_t(coverage * 255));
            }
    }
    image->endAccess();
    auto bitmap = std::make_shared<Bitmap>(std::move(image), Rect(0, 0, size * frames, size));
    bitmap->setFrameRect(Rect(0, 0, size, size));
    return bitmap;
}

// Ten digit glyphs of 7 × 11 pixels side by side, drawn as seven-segment figures, for image text.
inline std::shared_ptr<Bitmap> makeDigitStrip()
{
    constexpr int32_t w = 7, h = 11;
    // Segments a-g per digit.
    constexpr uint8_t segments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    auto image = platform::Image::create(w * 10, h, platform::Image::Format::Alpha);
    image->beginAccess();
    for (int32_t d = 0; d < 10; ++d)
    {
        auto on = [&](int32_t x, int32_t y) { putPixel(*image, d * w + x, y, 255, 80, 40, 255); };
        const uint8_t s = segments[d];
        for (int32_t x = 1; x < 6; ++x)
        {
            if (s & 0x01)
                on(x, 0);
            if (s & 0x40)
                on(x, 5);
            if (s & 0x08)
                on(x, 10);
        }
        for (int32_t y = 1; y < 5; ++y)
        {
            if (s & 0x20)
                on(0, y);
            if (s & 0x02)
                on(5, y);
            if (s & 0x10)
                on(0, y + 5);
            if (s & 0x04)
                on(5, y + 5);
        }
    }
    image->endAccess();
    auto bitmap = std::make_shared<Bitmap>(std::move(image), Rect(0, 0, w * 10, h));
    bitmap->setFrameRect(Rect(0, 0, w, h));
    bitmap->setAlphabet("0123456789");
    return bitmap;
}

} // namespace zevo::test

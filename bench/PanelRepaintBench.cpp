// A full repaint of an 800 × 400 editor panel without a display: the background image and 20 film-strip
// frames blended over it (half of them at reduced opacity, as disabled or translucent controls draw),
// through the back buffer onto the window. In frames a second.

#include "editor/Bitmap.h"
#include "editor/Canvas.h"
#include "editor/Window.h"
#include "platform/Image.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

// Premultiplied pixels of a picture, by a function giving straight red, green, blue and alpha.
template <class Pixel>
std::unique_ptr<zevo::Bitmap> picture(int32_t width, int32_t height, Pixel pixel)
{
    auto image = zevo::platform::Image::create(width, height, zevo::platform::Image::Format::Alpha);
    image->beginAccess();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t rgba[4];
            pixel(x, y, rgba);
            uint8_t* p = image->row(y) + x * 4;
            p[0] = uint8_t(rgba[2] * rgba[3] / 255), p[1] = uint8_t(rgba[1] * rgba[3] / 255);
            p[2] = uint8_t(rgba[0] * rgba[3] / 255), p[3] = rgba[3];
        }
    image->endAccess();
    return std::make_unique<zevo::Bitmap>(std::move(image), zevo::Rect(0, 0, width, height));
}

void fullPanelRepaint(benchmark::State& state)
{
    constexpr int32_t width = 800, height = 400, knob = 64, frames = 20;
    const auto background = picture(width, height,
                                    [](int32_t x, int32_t y, uint8_t* p)
                                    {
                                        p[0] = uint8_t(x / 4), p[1] = uint8_t(y / 2), p[2] = 90, p[3] = 255;
                                    });
    const auto strip = picture(knob * frames, knob,
                               [](int32_t x, int32_t y, uint8_t* p)
                               {
                                   const double d = std::hypot(x % knob - knob / 2.0, y - knob / 2.0);
                                   p[0] = p[1] = uint8_t(120 + y), p[2] = 200;
                                   p[3] = uint8_t(std::clamp(knob / 2.0 - 1 - d, 0.0, 1.0) * 255);
                               });
    strip->setFrameRect(zevo::Rect(0, 0, knob, knob));

    const int parent = 0;
    zevo::Window window(&parent, zevo::Rect(0, 0, width, height), nullptr);
    zevo::Canvas canvas(zevo::Rect(0, 0, width, height));
    canvas.attachWindow(&window);
    const zevo::Rect all(0, 0, width, height);
    for (auto _ : state)
    {
        canvas.beginPaint(all, true);
        canvas.drawBitmap(*background, all, all);
        for (int32_t i = 0; i < frames; ++i)
        {
            canvas.pushAlpha(i % 2 == 0 ? 1.0f : 0.6f);
            canvas.drawBitmap(*strip, strip->getFrame(uint32_t(i)),
                              zevo::Rect(16 + (i % 10) * 78, 60 + (i / 10) * 160, knob, knob));
            canvas.popAlpha();
        }
        canvas.endPaint();
        canvas.flush();
    }
    state.counters["fps"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(fullPanelRepaint)->Unit(benchmark::kMillisecond);

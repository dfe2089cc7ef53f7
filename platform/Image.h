#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>

namespace zevo::platform
{

// A 32-bit image in memory, the stand-in for the system's device-independent sections and device
// bitmaps. Each pixel is the bytes blue, green, red, alpha (the section's order on a little-endian
// machine); rows are stored top row first, `stride` bytes apart. An image with alpha holds
// premultiplied pixels; an opaque one ignores its alpha byte, as a device bitmap does.
class Image
{
public:
    enum class Format
    {
        Opaque,
        Alpha,
    };

    // Limits for every image the process makes, files included.
    static constexpr int32_t maximumSide = 16384;
    static constexpr int64_t maximumPixels = int64_t(64) << 20;

    // Null when a side is not positive or beyond the limits, or memory runs out. New pixels are 0.
    static std::unique_ptr<Image> create(int32_t width, int32_t height, Format format);
    static bool sizeAllowed(int64_t width, int64_t height);

    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image();

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t stride() const { return stride_; }
    Format format() const { return format_; }

    // Rows for direct access: call beginAccess before reading or writing bytes and endAccess after
    // writing, so pending drawing lands first and the drawing side sees the change.
    uint8_t* row(int32_t y) { return data_ + int64_t(y) * stride_; }
    const uint8_t* row(int32_t y) const { return data_ + int64_t(y) * stride_; }
    void beginAccess() const;
    void endAccess();

    // The image as a drawing surface and source (not referenced for the caller).
    cairo_surface_t* surface() const { return surface_; }

private:
    Image(cairo_surface_t* surface, Format format);

    cairo_surface_t* surface_;
    uint8_t* data_;
    int32_t width_;
    int32_t height_;
    int32_t stride_;
    Format format_;
};

} // namespace zevo::platform

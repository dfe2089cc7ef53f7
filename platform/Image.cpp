/*
 * Wraps a cairo image surface as a block of pixels that can be both drawn on and accessed by row.
 * Create checks the size and is the way to get an image; the object then owns the surface until
 * its destructor. Direct byte access goes between beginAccess and endAccess.
 */
#include "platform/Image.h"


namespace zevo::platform
{

bool Image::sizeAllowed(int64_t width, int64_t height)
{
    // Both sides are bounded before they are multiplied, so the 64-bit product cannot overflow.
    // 16384 by 4096 just fits the pixel limit; 16384 by 4097 does not.
    return width > 0 && height > 0 && width <= maximumSide && height <= maximumSide &&
           width * height <= maximumPixels;
}

std::unique_ptr<Image> Image::create(int32_t width, int32_t height, Format format)
{
    if (!sizeAllowed(width, height))
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(
        format == Format::Alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
    // Cairo returns an error surface instead of null, and that too has to be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return std::unique_ptr<Image>(new Image(surface, format));
}

// Takes ownership of the surface. The stride is cairo's choice, so rows must be stepped by it and
// not by width * 4.
Image::Image(cairo_surface_t* surface, Format format)
    : surface_(surface), data_(cairo_image_surface_get_data(surface)),
      width_(cairo_image_surface_get_width(surface)), height_(cairo_image_surface_get_height(surface)),
      stride_(cairo_image_surface_get_stride(surface)), format_(format)
{
    // Cairo's new images are all zeros already.
}

Image::~Image()
{
    cairo_surface_destroy(surface_);
}

void Image::beginAccess() const
{
    cairo_surface_flush(surface_);
}

void Image::endAccess()
{
    // Without this, cairo could go on using what it had cached from the old pixels.
    cairo_surface_mark_dirty(surface_);
}

} // namespace zevo::platform

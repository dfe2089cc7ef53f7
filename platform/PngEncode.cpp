#include "platform/PngEncode.h"

#include "platform/Image.h"

#include <cairo.h>

namespace zevo::platform
{

namespace
{

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length)
{
    auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::vector<uint8_t> encodePng(const Image& image)
{
    image.beginAccess();
    std::vector<uint8_t> bytes;
    if (cairo_surface_write_to_png_stream(image.surface(), append, &bytes) != CAIRO_STATUS_SUCCESS)
        bytes.clear();
    return bytes;
}

} // namespace zevo::platform

/*
 * Decodes a PNG file through the C decoder and multiplies the colour channels by alpha. The
 * decoder calls back for its pixel memory, so it writes straight into the platform image, and the
 * premultiplying pass then works over the same memory. Access to the pixels opens in that callback
 * and closes after the last row is converted.
 */
#include "editor/PngReader.h"

#include "platform/PngDecode.h"
#include "foundation/File.h"
#include "foundation/Logger.h"

#include <cstdio>

namespace zevo
{

namespace
{

void logLine(const char* line)
{
    if (Logger* logger = getLogger())
        logger->log(0, "%s", line);
}

const char* lineFor(ZevoPngStatus status)
{
    switch (status)
    {
    case ZEVO_PNG_SIGNATURE_READ_ERROR:
        return "  PNG::signature read error";
    case ZEVO_PNG_SIGNATURE_MISMATCH:
        return "  PNG::signature mismatch";
    case ZEVO_PNG_NO_READ_STRUCT:
        return "  PNG::failed to create read struct";
    case ZEVO_PNG_NO_INFO_STRUCT:
        return "  PNG::failed to create info struct";
    default:
        // libpng's error return point: every failure once decoding has started.
        return "  PNG::failed to install error handler";
    }
}

// The decoder's target: a new image of the size (made inside the decoding, where no exception may pass).
unsigned char* makeTarget(void* context, uint32_t width, uint32_t height, size_t* stride)
{
    // The context is the address of readPngFile's own image pointer, which is how the new image
    // gets back to it.
    auto& image = *static_cast<std::unique_ptr<platform::Image>*>(context);
    try
    {
        image = platform::Image::create(int32_t(width), int32_t(height), platform::Image::Format::Alpha);
    }
    catch (...)
    {
        image.reset();
    }
    if (!image)
        return nullptr;
    *stride = size_t(image->stride());
    image->beginAccess();
    return image->row(0);
}

} // namespace

std::unique_ptr<platform::Image> readPngFile(const File& file)
{
    if (!file.exists())
        return nullptr;
    FILE* stream = std::fopen(file.path().c_str(), "rb");
    if (!stream)
        return nullptr;
    const ZevoPngLimits limits{uint32_t(platform::Image::maximumSide), uint32_t(platform::Image::maximumSide),
                               uint64_t(platform::Image::maximumPixels)};
    std::unique_ptr<platform::Image> image;
    const ZevoPngStatus status = zevoPngDecode(stream, &limits, makeTarget, &image);
    // Closed before the status is looked at, so success and failure both release the stream.
    std::fclose(stream);
    if (status != ZEVO_PNG_OK)
    {
        logLine(lineFor(status));
        return nullptr;
    }
    // Premultiplied in place (alpha 0 gives all zeros by itself).
    for (int32_t y = 0; y < image->height(); ++y)
    {
        uint8_t* p = image->row(y);
        for (uint8_t* end = p + size_t(image->width()) * 4; p < end; p += 4)
        {
            // With alpha 128, a channel of 200 becomes 200 × 128 >> 8 = 100; the alpha byte itself
            // stays as decoded.
            const uint8_t alpha = p[3];
            p[0] = premultiplied(p[0], alpha);
            p[1] = premultiplied(p[1], alpha);
            p[2] = premultiplied(p[2], alpha);
        }
    }
    image->endAccess();
    return image;
}

} // namespace zevo

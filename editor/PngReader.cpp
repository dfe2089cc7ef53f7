#include "editor/PngReader.h"

#include "editor/PngDecode.h"
#include "foundation/File.h"
#include "foundation/Logger.h"

#include <cstdio>
#include <cstring>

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
    ZevoPngImage decoded{};
    const ZevoPngStatus status = zevoPngDecode(stream, &limits, &decoded);
    std::fclose(stream);
    if (status != ZEVO_PNG_OK)
    {
        logLine(lineFor(status));
        return nullptr;
    }

    std::unique_ptr<platform::Image> image =
        platform::Image::create(int32_t(decoded.width), int32_t(decoded.height), platform::Image::Format::Alpha);
    if (!image)
    {
        zevoPngFree(&decoded);
        logLine(lineFor(ZEVO_PNG_DECODE_ERROR));
        return nullptr;
    }
    image->beginAccess();
    const size_t stride = size_t(decoded.width) * 4;
    for (int32_t y = 0; y < image->height(); ++y)
    {
        const uint8_t* from = decoded.pixels + stride * size_t(y);
        uint8_t* to = image->row(y);
        for (size_t x = 0; x < stride; x += 4)
        {
            const uint8_t alpha = from[x + 3];
            if (alpha == 0)
            {
                std::memset(to + x, 0, 4);
                continue;
            }
            to[x] = premultiplied(from[x], alpha);
            to[x + 1] = premultiplied(from[x + 1], alpha);
            to[x + 2] = premultiplied(from[x + 2], alpha);
            to[x + 3] = alpha;
        }
    }
    image->endAccess();
    zevoPngFree(&decoded);
    return image;
}

} // namespace zevo

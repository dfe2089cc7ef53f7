#pragma once

/* libpng reports errors by jumping back to a point set with setjmp; no C++ frame may lie between the
   two. The decoding therefore lives in C (PngDecode.c) and answers a status. */

#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

enum ZevoPngStatus
{
    ZEVO_PNG_OK = 0,
    ZEVO_PNG_SIGNATURE_READ_ERROR,
    ZEVO_PNG_SIGNATURE_MISMATCH,
    ZEVO_PNG_NO_READ_STRUCT,
    ZEVO_PNG_NO_INFO_STRUCT,
    /* libpng reported an error, or the image broke a limit or could not be converted */
    ZEVO_PNG_DECODE_ERROR,
};

struct ZevoPngLimits
{
    uint32_t maxWidth;
    uint32_t maxHeight;
    uint64_t maxPixels;
};

/* Rows top to bottom, 4 bytes a pixel: blue, green, red, alpha, not premultiplied. */
struct ZevoPngImage
{
    uint32_t width;
    uint32_t height;
    unsigned char* pixels;
};

/* Reads the stream from its start. Every colour type, bit depth, palette, transparency chunk and
   interlace becomes 8-bit blue, green, red, alpha (16-bit channels keep their high byte); gamma and
   colour-space chunks change nothing. On success the caller frees the pixels with zevoPngFree. */
enum ZevoPngStatus zevoPngDecode(FILE* file, const struct ZevoPngLimits* limits, struct ZevoPngImage* image);
void zevoPngFree(struct ZevoPngImage* image);

#ifdef __cplusplus
}
#endif

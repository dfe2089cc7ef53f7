#pragma once

/* The platform's PNG decoder, over libpng. libpng reports errors by jumping back to a point set with
   setjmp; no C++ frame may lie between the two. The decoding therefore lives in C (PngDecode.c) and
   answers a status. */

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

/* Where the pixels go, asked once the size is known: the first of `height` rows of at least width × 4
   bytes, `*stride` bytes apart, top row first; or null, which fails the decoding. It must not call
   libpng, and nothing may leave it by an exception. */
typedef unsigned char* (*ZevoPngTarget)(void* context, uint32_t width, uint32_t height, size_t* stride);

/* Reads the stream from its start into the target's rows. Every colour type, bit depth, palette,
   transparency chunk and interlace becomes 8-bit blue, green, red, alpha, not premultiplied (16-bit
   channels keep their high byte); gamma and colour-space chunks change nothing. */
enum ZevoPngStatus zevoPngDecode(FILE* file, const struct ZevoPngLimits* limits, ZevoPngTarget target,
                                 void* context);

#ifdef __cplusplus
}
#endif

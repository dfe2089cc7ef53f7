#include "platform/PngDecode.h"

#include <png.h>
#include <stdlib.h>

/* Errors jump back to the decoder; warnings are dropped: neither reaches stderr. */
static void onError(png_structp png, png_const_charp message)
{
    (void)message;
    png_longjmp(png, 1);
}

static void onWarning(png_structp png, png_const_charp message)
{
    (void)png;
    (void)message;
}

enum ZevoPngStatus zevoPngDecode(FILE* file, const struct ZevoPngLimits* limits, ZevoPngTarget target,
                                 void* context)
{
    unsigned char signature[4];
    png_structp png = NULL;
    png_infop info = NULL;
    /* Written after setjmp and read after a jump back: volatile. */
    png_bytep* volatile rows = NULL;
    unsigned char* pixels = NULL;
    png_uint_32 width = 0, height = 0, y = 0;
    int depth = 0, colorType = 0, interlace = 0;
    size_t stride = 0;

    if (fread(signature, 1, sizeof signature, file) != sizeof signature)
        return ZEVO_PNG_SIGNATURE_READ_ERROR;
    if (png_sig_cmp(signature, 0, sizeof signature) != 0)
        return ZEVO_PNG_SIGNATURE_MISMATCH;

    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, onError, onWarning);
    if (!png)
        return ZEVO_PNG_NO_READ_STRUCT;
    info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_read_struct(&png, NULL, NULL);
        return ZEVO_PNG_NO_INFO_STRUCT;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        free(rows);
        png_destroy_read_struct(&png, &info, NULL);
        return ZEVO_PNG_DECODE_ERROR;
    }

    png_set_user_limits(png, limits->maxWidth, limits->maxHeight);
    png_set_benign_errors(png, 1);
    png_init_io(png, file);
    png_set_sig_bytes(png, sizeof signature);
    png_read_info(png, info);
    if (!png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, NULL, NULL))
        png_error(png, "no header");
    if ((uint64_t)width * height > limits->maxPixels)
        png_error(png, "image too large");

    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    else if (!(colorType & PNG_COLOR_MASK_ALPHA))
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    if (depth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    if (png_get_rowbytes(png, info) != (size_t)width * 4)
        png_error(png, "unexpected layout");
    rows = malloc(sizeof(png_bytep) * height);
    if (!rows)
        png_error(png, "out of memory");
    pixels = target(context, width, height, &stride);
    if (!pixels || stride < (size_t)width * 4)
        png_error(png, "no target");
    for (y = 0; y < height; ++y)
        rows[y] = pixels + stride * y;
    png_read_image(png, rows);
    png_read_end(png, NULL);

    free(rows);
    png_destroy_read_struct(&png, &info, NULL);
    return ZEVO_PNG_OK;
}

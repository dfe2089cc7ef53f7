/*
 * Flattens the image to an opaque copy and then takes one of two ways: it writes the copy as the
 * new reference, or loads the reference and compares the two pixel by pixel. The comparison fills
 * the difference image as it goes and ends in one count, from which the result and its message are
 * made. The environment is read on each call, so nothing is kept between comparisons.
 */
#pragma once

// Golden-image comparison: an image against a committed reference PNG, with a per-channel tolerance.
// On a mismatch the actual image and a difference image are written next to the test log (the test's
// working folder, "golden-failures/"); ZEVO_UPDATE_GOLDEN=1 writes the references instead.

#include "platform/Image.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace zevo::test
{

inline std::string goldenFolder()
{
    const char* data = std::getenv("ZEVO_TEST_DATA");
    return std::string(data ? data : "tests/data") + "/editor/golden";
}

// An opaque copy of the image's pixels as a Cairo surface the caller destroys.
inline cairo_surface_t* opaqueCopy(const platform::Image& image)
{
    // RGB24 has no alpha: the premultiplied colours are taken as they stand, so a translucent
    // pixel looks as it would over black.
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width(), image.height());
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    // The pixels are later read straight from memory, so pending drawing has to be finished first.
    cairo_surface_flush(copy);
    return copy;
}

inline ::testing::AssertionResult matchesGolden(const platform::Image& image, const std::string& name,
                                                int tolerance)
{
    namespace fs = std::filesystem;
    const std::string reference = goldenFolder() + "/" + name + ".png";
    cairo_surface_t* actual = opaqueCopy(image);
    const char* update = std::getenv("ZEVO_UPDATE_GOLDEN");
    // Only the exact value "1" updates. This returns before the reference is loaded, so a
    // reference can be made where there was none.
    if (update && std::string(update) == "1")
    {
        cairo_surface_write_to_png(actual, reference.c_str());
        cairo_surface_destroy(actual);
        return ::testing::AssertionSuccess() << "updated " << reference;
    }

    cairo_surface_t* expected = cairo_image_surface_create_from_png(reference.c_str());
    // Cairo reports a missing or unreadable file through the surface's status, not by a null
    // pointer.
    const bool loaded = cairo_surface_status(expected) == CAIRO_STATUS_SUCCESS;
    const int width = cairo_image_surface_get_width(actual), height = cairo_image_surface_get_height(actual);
    // The number of pixels beyond the tolerance, or -1 if no comparison was possible.
    int64_t differing = 0;
    int worst = 0;
    cairo_surface_t* diff = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // Both sizes must match before the loops run, as they index the reference by the actual
    // image's width and height.
    if (loaded && cairo_image_surface_get_width(expected) == width &&
        cairo_image_surface_get_height(expected) == height)
    {
        cairo_surface_flush(expected);
        for (int y = 0; y < height; ++y)
        {
            // The stride counts bytes, so the row offset is added before the cast to 32-bit
            // pixels.
            const auto* a = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(actual) +
                                                              y * cairo_image_surface_get_stride(actual));
            const auto* e = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(expected) +
                                                              y * cairo_image_surface_get_stride(expected));
            auto* d = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(diff) +
                                                  y * cairo_image_surface_get_stride(diff));
            for (int x = 0; x < width; ++x)
            {
                int largest = 0;
                // Shifts 0, 8 and 16 pick blue, green and red. The top byte is skipped because it
                // is undefined in RGB24.
                for (int shift = 0; shift < 24; shift += 8)
                    largest = std::max(largest, std::abs(int(a[x] >> shift & 0xFF) - int(e[x] >> shift & 0xFF)));
                worst = std::max(worst, largest);
                // The tolerance itself still passes: with 8, a channel may be off by 8 but not by
                // 9.
                if (largest > tolerance)
                    ++differing;
                // Differences in red, scaled up; matching pixels as a faint grey of the expected image.
                const uint32_t grey = ((e[x] & 0xFF) + (e[x] >> 8 & 0xFF) + (e[x] >> 16 & 0xFF)) / 12;
                // A difference of 10 gives red with green 40, and from 64 on full yellow. The grey
                // stays at or below 765 / 12 = 63, so marked pixels stand out.
                d[x] = largest > tolerance ? 0xFF0000 | uint32_t(std::min(255, largest * 4)) << 8
                                           : grey | grey << 8 | grey << 16;
            }
        }
        // Cairo must be told of pixels written behind its back before it uses the surface again.
        cairo_surface_mark_dirty(diff);
    }
    else
        differing = -1;
    if (loaded)
        cairo_surface_destroy(expected);

    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (differing != 0)
    {
        fs::create_directories("golden-failures");
        const std::string actualPath = fs::absolute("golden-failures/" + name + ".actual.png").string();
        const std::string diffPath = fs::absolute("golden-failures/" + name + ".diff.png").string();
        cairo_surface_write_to_png(actual, actualPath.c_str());
        // Without a comparison the difference image is still blank, so it is not written.
        if (differing > 0)
            cairo_surface_write_to_png(diff, diffPath.c_str());
        result = ::testing::AssertionFailure()
                 << name << ": "
                 << (differing < 0 ? std::string("no reference of this size at ") + reference
                                   : std::to_string(differing) + " pixels differ by more than " +
                                         std::to_string(tolerance) + " (at most " + std::to_string(worst) + ")")
                 << "; actual image " << actualPath << (differing > 0 ? ", difference " + diffPath : "");
    }
    cairo_surface_destroy(diff);
    cairo_surface_destroy(actual);
    return result;
}

} // namespace zevo::test

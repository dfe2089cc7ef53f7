#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

namespace zevo::platform
{

// What the system's font maker is asked for: a face name, the cell height in pixels (ascent plus
// descent, like a positive font height on Windows), a weight from 100 to 900, italic, and whether
// glyph edges are smoothed (off for crisp pixel fonts).
struct FontRequest
{
    std::string face;
    int32_t height = 12;
    int32_t weight = 400;
    bool italic = false;
    bool antialias = true;

    bool operator==(const FontRequest&) const = default;
};

// A font made for one request. Lines of text are `height` pixels apart; the baseline lies `ascent`
// pixels below a line's top.
class ResolvedFont
{
public:
    ResolvedFont(cairo_scaled_font_t* font, int32_t height, int32_t ascent, std::string family);
    ResolvedFont(const ResolvedFont&) = delete;
    ResolvedFont& operator=(const ResolvedFont&) = delete;
    ~ResolvedFont();

    cairo_scaled_font_t* scaledFont() const { return font_; }
    int32_t height() const { return height_; }
    int32_t ascent() const { return ascent_; }
    // The family the configuration chose for the requested face.
    const std::string& family() const { return family_; }
    // The advance of one line of UTF-8 text, in whole pixels.
    int32_t lineWidth(const std::string& line) const;

private:
    cairo_scaled_font_t* font_;
    int32_t height_;
    int32_t ascent_;
    std::string family_;
};

// Fonts are matched through the project's own configuration (resources/fonts.conf, built in), never
// the machine's, so text looks alike on every machine. Results are cached; any thread may ask.
std::shared_ptr<const ResolvedFont> resolveFont(const FontRequest& request);

// Makes a font file (one a skin brings) available to every later request; false when it cannot be
// read as a font.
bool addFontFile(const std::string& path);

} // namespace zevo::platform

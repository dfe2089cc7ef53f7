/*
 * Turns a font request into a cairo scaled font whose ascent and descent together fill the
 * requested pixel height. One Library, made on first use, holds the fontconfig configuration, the
 * cache of finished fonts and the mutex that guards both. A request is looked up in the cache
 * first; on a miss fontconfig picks a face, its proportions are measured, and the font is made at
 * the em size that fits the height. Adding a font file empties the cache, while fonts already
 * handed out live on through their shared pointers.
 */
#include "platform/Fonts.h"

#include "platform/FontsConfiguration.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace zevo::platform
{

namespace
{

// Orders requests for the cache's map. A field added to FontRequest must join both ties, or
// requests that differ only in it would share one cached font.
struct RequestOrder
{
    bool operator()(const FontRequest& a, const FontRequest& b) const
    {
        return std::tie(a.face, a.height, a.weight, a.italic, a.antialias) <
               std::tie(b.face, b.height, b.weight, b.italic, b.antialias);
    }
};

int fontconfigWeight(int32_t weight)
{
    // Converts to fontconfig's own scale, where 400 becomes 80 and 700 becomes 200; a weight of 0
    // counts as 1.
    return FcWeightFromOpenType(std::clamp(weight, 1, 1000));
}

// The cell of the face as shares of its em: Windows sizes a positive font height by the OS/2 table's
// ascent and descent, so we do too; faces without one use the face's own ascender and descender.
struct Cell
{
    double ascent;
    double descent;
};

// Measures the cell in font units divided by the em, so the result does not depend on the size of
// the font passed in. When the face cannot be locked, the shares stay 0.8 and 0.2.
Cell cellOf(cairo_scaled_font_t* unitFont)
{
    Cell cell{0.8, 0.2};
    FT_Face face = cairo_ft_scaled_font_lock_face(unitFont);
    if (!face)
        return cell;
    // A face that is not scalable may report 0 units per em; the substitute keeps the divisions
    // below defined.
    const double em = face->units_per_EM > 0 ? double(face->units_per_EM) : 2048.0;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF. The sum must be positive because
    // make divides by it. With 1900 and 500 units in an em of 2000, the shares are 0.95 and 0.25.
    // In the other branch the descender is negative below the baseline, hence the sign change.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0)
        cell = {os2->usWinAscent / em, os2->usWinDescent / em};
    else if (face->ascender - face->descender > 0)
        cell = {face->ascender / em, -face->descender / em};
    // The table pointer belongs to the face, so it is read before the unlock; each successful lock
    // needs this call.
    cairo_ft_scaled_font_unlock_face(unitFont);
    return cell;
}

// With the identity as device matrix, em is a size in pixels. The caller owns the result and must
// check its status, since cairo reports failure through an error object, not null.
cairo_scaled_font_t* makeScaledFont(cairo_font_face_t* face, double em, bool antialias)
{
    cairo_matrix_t fontMatrix, identity;
    cairo_matrix_init_scale(&fontMatrix, em, em);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_style(options, antialias ? CAIRO_HINT_STYLE_SLIGHT : CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_scaled_font_t* font = cairo_scaled_font_create(face, &fontMatrix, &identity, options);
    cairo_font_options_destroy(options);
    return font;
}

// Methods that touch config_ or cache_ after construction take mutex_ first; make relies on
// resolve holding it.
class Library
{
public:
    Library()
    {
        // If the built-in text cannot be loaded, config_ stays null: every resolve then gives null
        // and every addFile false.
        config_ = FcConfigCreate();
        if (config_ &&
            !FcConfigParseAndLoadFromMemory(config_, reinterpret_cast<const FcChar8*>(fontsConfiguration), FcTrue))
        {
            FcConfigDestroy(config_);
            config_ = nullptr;
        }
        if (config_)
            FcConfigBuildFonts(config_);
    }
    ~Library()
    {
        cache_.clear();
        if (config_)
            FcConfigDestroy(config_);
    }

    // The lock is held while a font is made, so two threads asking for the same request do not
    // make it twice. A failure is not cached, and the next call tries again.
    std::shared_ptr<const ResolvedFont> resolve(const FontRequest& request)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (auto found = cache_.find(request); found != cache_.end())
            return found->second;
        std::shared_ptr<const ResolvedFont> font = make(request);
        if (!font)
            return nullptr;
        // Controls ask for a handful of sizes; a runaway caller cannot grow the cache without end.
        if (cache_.size() >= 256)
            cache_.clear();
        cache_.emplace(request, font);
        return font;
    }

    bool addFile(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!config_ || !FcConfigAppFontAddFile(config_, reinterpret_cast<const FcChar8*>(path.c_str())))
            return false;
        // A cached font may be a fallback for a face that the new file now supplies, so the next
        // request has to match again.
        cache_.clear();
        return true;
    }

private:
    // Matches a face, measures it with a trial font, then makes the real one. Gives null when
    // nothing matches or cairo fails.
    std::shared_ptr<const ResolvedFont> make(const FontRequest& request)
    {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.face.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, fontconfigWeight(request.weight));
        FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_ANTIALIAS, request.antialias ? FcTrue : FcFalse);
        FcPatternAddBool(pattern, FC_HINTING, FcTrue);
        FcPatternAddInteger(pattern, FC_HINT_STYLE, request.antialias ? FC_HINT_SLIGHT : FC_HINT_FULL);
        // The configuration's rules run before the defaults fill the remaining gaps; FcFontMatch
        // expects both to be done.
        FcConfigSubstitute(config_, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = config_ ? FcFontMatch(config_, pattern, &result) : nullptr;
        FcPatternDestroy(pattern);
        if (!match)
            return nullptr;
        // The family text belongs to the match, so it is copied before the pattern is destroyed.
        FcChar8* family = nullptr;
        std::string familyName;
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
            familyName = reinterpret_cast<const char*>(family);

        cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
        FcPatternDestroy(match);
        // The trial size of 64 does not affect the result, as cellOf yields shares of the em.
        cairo_scaled_font_t* unit = makeScaledFont(face, 64.0, request.antialias);
        const Cell cell = cellOf(unit);
        cairo_scaled_font_destroy(unit);

        const int32_t height = std::max(request.height, 1);
        const double cellShare = cell.ascent + cell.descent;
        // For a height of 24 and shares 0.9 and 0.3, the em is 24 / 1.2 = 20 pixels and the ascent
        // below is 24 * 0.9 / 1.2 = 18.
        cairo_scaled_font_t* font = makeScaledFont(face, height / cellShare, request.antialias);
        // The scaled font keeps its own reference to the face.
        cairo_font_face_destroy(face);
        if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS)
        {
            cairo_scaled_font_destroy(font);
            return nullptr;
        }
        const int32_t ascent = int32_t(std::lround(height * cell.ascent / cellShare));
        return std::make_shared<ResolvedFont>(font, height, ascent, familyName);
    }

    std::mutex mutex_;
    FcConfig* config_ = nullptr;
    std::map<FontRequest, std::shared_ptr<const ResolvedFont>, RequestOrder> cache_;
};

Library& library()
{
    static Library instance;
    return instance;
}

} // namespace

// Takes over the caller's reference to the font; the destructor releases it.
ResolvedFont::ResolvedFont(cairo_scaled_font_t* font, int32_t height, int32_t ascent, std::string family)
    : font_(font), height_(height), ascent_(ascent), family_(std::move(family))
{
}

ResolvedFont::~ResolvedFont()
{
    cairo_scaled_font_destroy(font_);
}

int32_t ResolvedFont::lineWidth(const std::string& line) const
{
    if (line.empty())
        return 0;
    cairo_text_extents_t extents;
    cairo_scaled_font_text_extents(font_, line.c_str(), &extents);
    // A hair is taken off before rounding up, so floating-point noise does not add a pixel:
    // 30.0000000001 gives 30, while 30.2 gives 31.
    return int32_t(std::ceil(extents.x_advance - 1e-9));
}

std::shared_ptr<const ResolvedFont> resolveFont(const FontRequest& request)
{
    return library().resolve(request);
}

bool addFontFile(const std::string& path)
{
    return library().addFile(path);
}

} // namespace zevo::platform

#pragma once

#include "platform/Geometry.h"
#include "platform/Image.h"

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zevo::platform
{

class ResolvedFont;

// A colour reference: red in bits 0-7, green 8-15, blue 16-23. Drawing on a context is opaque.
using ColorRef = uint32_t;

enum class TextAlign
{
    Left,
    Centre,
    Right,
};

// The stand-in for a device context: drawing on a surface (a window's, an image's) with the state a
// context keeps selected — pen, brush (solid or hollow), text and background colours, background mode,
// current position, path, clip and drawing origin — and its own stack of saved states.
//
// Coordinates. Calls take logical coordinates; a logical point p lands on the canvas coordinate
// p + origin(). Canvas coordinates are the window's: the clip is given in them. A memory context shows
// the canvas coordinate `windowOffset` at its pixel (0, 0), so it draws with the coordinates of the
// context it was made from.
//
// Lines and outlines are one pixel wide, without smoothing; a line leaves out its end point. Fills are
// whole pixels. Every call is harmless on a context whose surface could not be made.
class DrawContext
{
public:
    // Draws on the surface of the given size, which it references while it lives.
    DrawContext(cairo_surface_t* target, int32_t width, int32_t height);
    // A memory context on an opaque image of its own (null when the size is not allowed), starting with
    // the drawing origin `origin`.
    static std::unique_ptr<DrawContext> createMemory(int32_t width, int32_t height, NativePoint windowOffset = {},
                                                     NativePoint origin = {});
    // The process's screen context: a 1 × 1 surface for measuring text without a window.
    static DrawContext& screen();

    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;
    ~DrawContext();

    // Points the context at another surface (a window that changed size), keeping its state.
    void retarget(cairo_surface_t* target, int32_t width, int32_t height);
    cairo_surface_t* surface() const { return target_; }
    // The memory context's own image; null for other contexts.
    Image* image() const { return image_.get(); }
    // The surface's area in canvas coordinates.
    NativeRect extent() const;
    NativePoint windowOffset() const { return windowOffset_; }

    // Selected objects and colours.
    void selectPen(ColorRef color);
    void selectBrush(ColorRef color);
    void selectHollowBrush();
    bool brushIsHollow() const { return state_.hollowBrush; }
    ColorRef penColor() const { return state_.pen; }
    ColorRef brushColor() const { return state_.brush; }
    void setTextColor(ColorRef color) { state_.text = color; }
    ColorRef textColor() const { return state_.text; }
    void setBackgroundColor(ColorRef color) { state_.background = color; }
    ColorRef backgroundColor() const { return state_.background; }
    // Opaque: text fills its cells with the background colour first. Opaque when a context is made.
    void setBackgroundOpaque(bool opaque) { state_.opaqueBackground = opaque; }
    bool backgroundOpaque() const { return state_.opaqueBackground; }

    // Saves clip, origin, the selected pen and brush, colours, background mode and current position;
    // restore takes back the last saved state (false when none is left).
    void save();
    bool restore();
    size_t savedStates() const { return saved_.size(); }

    // The clip replaces the previous one; in canvas coordinates. Without one, clipBox is the extent.
    void setClip(const NativeRect& clip);
    void resetClip();
    NativeRect clipBox() const;
    bool hasClip() const { return state_.clip.has_value(); }

    void setOrigin(NativePoint origin);
    NativePoint origin() const { return state_.origin; }

    // Shapes. While a path is recorded, moveTo, lineTo, ellipse, arc and pie add to it instead.
    void fillRect(const NativeRect& rect, ColorRef color);
    void frameRect(const NativeRect& rect, ColorRef color);
    void moveTo(NativePoint point);
    void lineTo(NativePoint point);
    NativePoint position() const { return state_.position; }
    // The ellipse inscribed in the rectangle: brush inside, pen around.
    void ellipse(const NativeRect& bounds);
    // Part of the inscribed ellipse, counter-clockwise from the ray through start to the ray through
    // end (the whole ellipse when both rays are one); the pie closes it to the centre and fills it.
    void arc(const NativeRect& bounds, NativePoint start, NativePoint end);
    void pie(const NativeRect& bounds, NativePoint start, NativePoint end);
    void beginPath();
    void endPath();
    bool recordingPath() const { return recording_; }
    void fillPath();
    void strokePath();
    void strokeAndFillPath();

    // Copies between contexts, in each one's logical coordinates: a plain copy of the destination's
    // size, a smoothed stretch, and a stretch blended with a constant opacity (0 to 255).
    void copyFrom(const DrawContext& source, const NativeRect& destination, NativePoint sourceTopLeft);
    void stretchFrom(const DrawContext& source, const NativeRect& destination, const NativeRect& sourceRect);
    void blendFrom(const DrawContext& source, const NativeRect& destination, const NativeRect& sourceRect,
                   uint8_t opacity);
    // An image's pixels: with per-pixel alpha, the source stretched to the destination and blended
    // with the constant opacity; without, a plain copy of the destination's size from the source's
    // top-left (never stretched). Nothing is taken from outside the image.
    void drawImage(const Image& image, const NativeRect& destination, const NativeRect& sourceRect,
                   uint8_t opacity, bool perPixelAlpha);

    // Text, UTF-8, lines split at line feeds, no wrapping. Lines are the font's height apart.
    struct TextSize
    {
        int32_t width = 0;
        int32_t height = 0;
    };
    static TextSize measureText(const ResolvedFont& font, const std::string& text);
    // Lines from the box's top, each placed across the box by the alignment, clipped to the box; in
    // opaque mode each line's cell is filled with the background colour first.
    void drawText(const ResolvedFont& font, const std::string& text, const NativeRect& box, TextAlign align);

    // Completes pending drawing.
    void flush();

private:
    struct State
    {
        std::optional<NativeRect> clip;
        NativePoint origin;
        NativePoint position;
        ColorRef pen = 0x000000;
        ColorRef brush = 0xFFFFFF;
        bool hollowBrush = false;
        ColorRef text = 0x000000;
        ColorRef background = 0xFFFFFF;
        bool opaqueBackground = true;
    };
    struct PathStep
    {
        enum class Kind
        {
            Move,
            Line,
            Ellipse,
            Arc,
            Pie,
        };
        Kind kind;
        NativeRect bounds;
        NativePoint a;
        NativePoint b;
    };

    DrawContext(std::unique_ptr<Image> image, NativePoint windowOffset, NativePoint origin);

    void apply();
    void setSource(ColorRef color);
    void plotLine(NativePoint from, NativePoint to);
    void addFigure(const PathStep& step, bool forFill);
    void paintPath(bool fill, bool stroke);
    void fillEllipse(const NativeRect& bounds);
    void strokeEllipse(const NativeRect& bounds);
    // Paints the source's device area (sx, sy, sw, sh) onto the logical destination, taking nothing
    // from outside the source's width × height.
    void paintSurface(cairo_surface_t* source, int32_t sourceWidth, int32_t sourceHeight, const NativeRect& area,
                      const NativeRect& destination, cairo_operator_t op, uint8_t opacity, bool smooth);
    // The source area in its device pixels for a logical rectangle of the source context.
    static NativeRect deviceArea(const DrawContext& source, const NativeRect& logical);

    cairo_surface_t* target_ = nullptr;
    cairo_t* cr_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::unique_ptr<Image> image_;
    NativePoint windowOffset_;
    State state_;
    std::vector<State> saved_;
    bool recording_ = false;
    std::vector<PathStep> path_;
};

} // namespace zevo::platform

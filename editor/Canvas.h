#pragma once

#include "editor/Color.h"
#include "editor/Font.h"
#include "foundation/Point.h"
#include "foundation/Rect.h"
#include "platform/DrawContext.h"
#include "platform/Fonts.h"
#include "platform/WindowTimers.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zevo
{

class Bitmap;
class Window;

// The drawing surface of the editor and its controls. A window canvas paints each dirty rectangle
// through a back buffer; memory canvases compose translucent content and are drawn back onto their
// parent with drawCanvas. Beside the platform's drawing it keeps a stack of opacities for bitmap and
// canvas copies, five colours (Color::none suppresses fills and text backgrounds), a font, its own
// rules for placing text, image frames with per-pixel alpha and text drawn from an image alphabet.
//
// Coordinates are the editor window's, moved by the drawing origin (offsetOrigin); the clip is given
// in the window's coordinates. A memory canvas draws with the coordinates of the canvas it was made
// from. Every operation is harmless while the canvas has no drawing context. GUI thread only.
class Canvas
{
public:
    // Text flags beside the alignment bits of zevo::Font.
    static constexpr int32_t textNoSmoothing = 0x10000;

    // No context yet; bounds = the rectangle; fetches the window's context for each paint and paints
    // double-buffered until a window gives it one (attachWindow).
    explicit Canvas(const Rect& bounds);
    // On a context that the host or a popup hands over, for the window.
    Canvas(Window* window, platform::DrawContext* context);
    // A memory canvas over r of the parent (in the parent's coordinates), holding a copy of the
    // parent's pixels under r.
    Canvas(const Canvas& parent, const Rect& r);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    virtual ~Canvas();

    // Window, bounds = the window's rectangle, alpha 1, font and background colour reset; takes the
    // window's own context when the canvas has none yet (and then paints without fetching one).
    void attachWindow(Window* window);
    // Only while the canvas has no context: takes it (none means: fetch one for each paint).
    void setContext(platform::DrawContext* context);

    // One paint of r: alpha 1 until endPaint; double-buffered paints go into a back buffer of the
    // bounds' size, cleared to the background colour under r, and reach the window at endPaint.
    virtual void beginPaint(const Rect& r, bool doubleBuffered);
    virtual void endPaint();
    virtual void flush();
    // The drawing context's clip, origin, selected objects and colours; the canvas's own colours,
    // font and alpha are not part of it.
    virtual void saveState();
    virtual void restoreState();

    // Single-byte text (code page 1252), lines split at line feeds, no wrapping. The horizontal
    // alignment comes from the flags' bits 0x7 when any is set, else from the font; the vertical one
    // likewise from bits 0x38. Middle moves the text down by half of what the rectangle has over the
    // text's height (up, when the text is taller), bottom by all of it; the text is clipped at the
    // rectangle's bottom. textNoSmoothing draws without smoothing.
    virtual void drawText(const std::string& text, const Rect& rect, int32_t flags);
    // Glyphs from the bitmap's frames: each character's first position in the alphabet names its
    // frame; characters the alphabet lacks are skipped. Glyphs sit side by side from the rectangle's
    // top-left, at the bitmap's (flickered) transparency.
    virtual void drawBitmapText(const std::string& text, const Rect& rect, const std::shared_ptr<Bitmap>& bitmap,
                                const std::string& alphabet);
    // The destination moves by minus the bitmap's origin. With use-alpha, the source is stretched to
    // the destination and blended by its pixels' alpha at the canvas alpha; without, the destination's
    // size is copied from the source's top-left.
    virtual void drawBitmap(const Bitmap& bitmap, const Rect& src, const Rect& dst);
    virtual void frameRect(const Rect& rect);
    // Below alpha 0.99 a stretch blended at the constant alpha; else a plain copy, or a smoothed
    // stretch when the sizes differ.
    virtual void drawCanvas(const Canvas& src, const Rect& srcRect, const Rect& dstRect);
    // The text's extent as drawText would place it in (0, 0, 200, 100), its bottom one lower.
    virtual Rect measureText(const std::string& text);
    virtual void moveTo(const Point& point);
    virtual void lineTo(const Point& point);
    // Records a path until endPath, which then fills it (mode bit 0 clear), strokes it (bit 0 set,
    // bit 1 clear) or does both (bits 0 and 1 set).
    virtual void beginPath(int32_t mode);
    virtual void endPath();
    virtual void ellipse(const Rect& rect);
    // Counter-clockwise from the ray through start to the ray through end.
    virtual void arc(const Rect& rect, const Point& start, const Point& end);
    virtual void pie(const Rect& rect, const Point& start, const Point& end);
    // Nothing with the brush Color::none; any other brush fills, whatever its alpha.
    virtual void fillRect(const Rect& rect);
    virtual void setPenColor(const Color& color);
    virtual void setBrushColor(const Color& color);
    virtual void setTextColor(const Color& color);
    virtual void setTextBackgroundColor(const Color& color);
    // Brush = the background colour, then fillRect.
    void clear(const Rect& rect);

    void setClipRect(const Rect& rect);
    Rect getClipRect() const;
    void resetClip();
    void offsetOrigin(const Point& offset);
    Point getOrigin() const;
    void resetOrigin();

    float getAlpha() const { return alpha_; }
    // The new alpha is limited to [0, 1] (anything not above 0 is 0); the old one is kept.
    void pushAlpha(float alpha);
    // Back to the last pushed alpha; nothing when none is left.
    void popAlpha();

    void setFont(const Font& font) { font_ = font; }
    const Font& getFont() const { return font_; }
    const Color& getBackgroundColor() const { return background_; }
    const Color& getPenColor() const { return pen_; }
    const Color& getBrushColor() const { return brush_; }
    const Color& getTextColor() const { return text_; }
    const Color& getTextBackgroundColor() const { return textBackground_; }

    // (0, 0, width, height) of the bounds.
    Rect getBounds() const;
    // Where drawing goes: the back buffer during a double-buffered paint, else the context.
    platform::DrawContext* getContext() const;
    platform::WindowHandle getWindow() const { return windowHandle_; }
    // Thumbnail scaling has no effect on this platform.
    void setScale(float, float) {}

private:
    static Font defaultFont();
    platform::FontRequest fontRequest(int32_t flags) const;

    platform::WindowHandle windowHandle_ = nullptr;
    Window* window_ = nullptr;
    platform::DrawContext* context_ = nullptr;
    std::unique_ptr<platform::DrawContext> ownedContext_;
    std::unique_ptr<platform::DrawContext> backBuffer_;
    bool fetchedForPaint_ = false;
    Rect bounds_;
    Rect paintRect_;
    bool doubleBuffered_ = true;
    float alpha_ = 1.0f;
    std::vector<float> alphaStack_;
    int32_t pathMode_ = 0;
    Color background_ = Color::white;
    Color pen_;
    Color brush_;
    Color text_;
    Color textBackground_ = Color::none;
    Font font_ = defaultFont();
};

} // namespace zevo

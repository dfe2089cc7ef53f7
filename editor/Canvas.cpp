/*
 * Carries out the editor's drawing on platform contexts: the window's, a back buffer or a memory
 * copy of another canvas. Drawing methods ask getContext for the current target and do nothing
 * when there is none. A paint runs between beginPaint and endPaint: the first finds the window's
 * context, prepares the buffer and clips to the paint rectangle, the second copies that rectangle
 * to the window and lets a fetched context go. Opacity is a stack on which beginPaint pushes and
 * endPaint pops, so the two must be called in pairs.
 */
#include "editor/Canvas.h"

#include "editor/Bitmap.h"
#include "editor/Window.h"
#include "foundation/Logger.h"
#include "platform/Fonts.h"
#include "platform/TextEncoding.h"

#include <algorithm>

namespace zevo
{

namespace
{

platform::NativeRect native(const Rect& rect)
{
    platform::NativeRect out;
    return rect.copyTo(out);
}

platform::NativePoint native(const Point& point)
{
    return {point.x, point.y};
}

Rect fromNative(const platform::NativeRect& rect)
{
    return Rect(Point(rect.left, rect.top), Point(rect.right, rect.bottom));
}

// Step 1 and any unknown step give the regular weight, 400.
int32_t platformWeight(int32_t step)
{
    switch (step)
    {
    case 0:
        return 300;
    case 2:
        return 600;
    case 3:
        return 700;
    case 4:
        return 900;
    default:
        return 400;
    }
}

// Alpha as the platform's constant opacity: times 255, cut to a whole number.
uint8_t opacityOf(float alpha)
{
    // The clamp comes first because converting a float outside the byte's range is undefined. An
    // alpha of 0.5 gives 127.
    return uint8_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
}

} // namespace

Font Canvas::defaultFont()
{
    return Font(defaultFontFace, 12, 0, 1, Font::alignLeft | Font::alignTop, 0);
}

Canvas::Canvas(const Rect& bounds) : bounds_(bounds)
{
}

Canvas::Canvas(Window* window, platform::DrawContext* context)
{
    // Set before attachWindow, which takes the window's own context only when there is none yet.
    context_ = context;
    attachWindow(window);
    textBackground_ = Color::none;
}

Canvas::Canvas(const Canvas& parent, const Rect& r) : bounds_(r), doubleBuffered_(false)
{
    const platform::DrawContext* parentContext = parent.getContext();
    // A parent without a context counts as having its origin at zero; drawCanvas then finds no
    // source and copies nothing.
    const platform::NativePoint origin = parentContext ? parentContext->origin() : platform::NativePoint{};
    // The memory canvas shows r's top-left at its first pixel, with the parent's coordinates.
    ownedContext_ = platform::DrawContext::createMemory(r.width(), r.height(),
                                                        {r.left + origin.x, r.top + origin.y}, origin);
    context_ = ownedContext_.get();
    // Must follow the assignment of the context, since drawCanvas draws into whatever getContext
    // answers.
    drawCanvas(parent, r, r);
}

Canvas::~Canvas() = default;

void Canvas::attachWindow(Window* window)
{
    window_ = window;
    windowHandle_ = window ? window->getHandle() : nullptr;
    bounds_ = window ? window->getBounds() : Rect();
    alpha_ = 1.0f;
    font_ = defaultFont();
    background_ = Color::white;
    bool obtained = false;
    if (!context_ && window && window->getDC())
    {
        context_ = window->getDC();
        obtained = true;
    }
    // Only a context taken from the window here is drawn on directly. Otherwise the canvas counts
    // as double-buffered, and with no buffer made yet getContext answers null until beginPaint.
    doubleBuffered_ = !obtained;
    backBuffer_.reset();
}

void Canvas::setContext(platform::DrawContext* context)
{
    // A context already held is not replaced.
    if (context_)
        return;
    context_ = context;
    doubleBuffered_ = context == nullptr;
    backBuffer_.reset();
}

platform::DrawContext* Canvas::getContext() const
{
    // While double-buffered, a missing buffer means no target at all; drawing does not fall back
    // to the window.
    return doubleBuffered_ ? backBuffer_.get() : context_;
}

Rect Canvas::getBounds() const
{
    // The canvas's own coordinates start at zero, wherever the bounds lie.
    return Rect(0, 0, bounds_.width(), bounds_.height());
}

void Canvas::beginPaint(const Rect& r, bool doubleBuffered)
{
    doubleBuffered_ = doubleBuffered;
    // Pushed before anything can fail, so endPaint must follow even when no context was found.
    alphaStack_.push_back(alpha_);
    alpha_ = 1.0f;
    paintRect_ = r;

    if (!context_)
    {
        // Without a context held, the window's is borrowed for this paint only; fetchedForPaint_
        // tells endPaint to let it go again.
        context_ = window_ ? window_->getDC() : nullptr;
        if (!context_)
        {
            if (Logger* logger = getLogger())
                logger->log(3, "Canvas failed to acquire drawing port");
            return;
        }
        fetchedForPaint_ = true;
        context_->selectHollowBrush();
    }
    context_->setBackgroundColor(background_.toPacked());

    if (doubleBuffered_)
    {
        // Made on the first double-buffered paint, the size of what it paints on; made again when that
        // changed size (the window grew for a skin with a larger background), so that all of it is
        // painted.
        const platform::NativeRect target = context_->extent();
        // A target that reports no extent leaves the canvas's own bounds as the size.
        const int32_t width = target.isEmpty() ? bounds_.width() : target.width();
        const int32_t height = target.isEmpty() ? bounds_.height() : target.height();
        if (!backBuffer_ || !backBuffer_->image() || backBuffer_->image()->width() != width ||
            backBuffer_->image()->height() != height)
            backBuffer_ = platform::DrawContext::createMemory(width, height);
        if (!backBuffer_)
            return;
        backBuffer_->setBackgroundOpaque(false);
        backBuffer_->setBackgroundColor(background_.toPacked());
    }

    platform::DrawContext* drawing = getContext();
    if (!drawing)
        return;
    // Outside this rectangle the buffer keeps what earlier paints left there, which does no harm
    // as endPaint copies only the paint rectangle.
    drawing->setClip(native(r));
    if (doubleBuffered_)
    {
        // The reused buffer still shows the previous paint, so the rectangle is filled with the
        // background first. The member follows the selected brush because fillRect reads the
        // member.
        brush_ = background_;
        drawing->selectBrush(brush_.toPacked());
        drawing->fillRect(native(r), brush_.toPacked());
    }
}

void Canvas::endPaint()
{
    if (doubleBuffered_ && backBuffer_ && context_)
    {
        // The paint rectangle reaches the window as it lies in the buffer, whatever origin and clip
        // the drawing left behind.
        backBuffer_->save();
        backBuffer_->setOrigin({});
        context_->save();
        context_->setOrigin({});
        context_->resetClip();
        // Source and destination use the same coordinates, so both origins have to be zero here.
        context_->copyFrom(*backBuffer_, native(paintRect_), native(paintRect_.topLeft()));
        context_->restore();
        backBuffer_->restore();
        backBuffer_->selectHollowBrush();
    }
    // Outside the condition, since beginPaint pushed whether or not there was anything to copy.
    popAlpha();
    if (fetchedForPaint_)
    {
        // The flag is set only after a successful fetch, so the context is not null here. It is
        // let go only now because the copy above needs it.
        context_->selectHollowBrush();
        context_ = nullptr;
        fetchedForPaint_ = false;
    }
}

// Flushes in the order the pixels travel: the drawing target, the window's context, then the
// native window.
void Canvas::flush()
{
    if (platform::DrawContext* drawing = getContext())
        drawing->flush();
    if (context_)
        context_->flush();
    if (window_ && window_->getNative())
        window_->getNative()->flush();
}

// Covers the platform context only; the colours, the font and the alpha kept in this class are not
// saved with it.
void Canvas::saveState()
{
    if (platform::DrawContext* drawing = getContext())
        drawing->save();
}

void Canvas::restoreState()
{
    if (platform::DrawContext* drawing = getContext())
        drawing->restore();
}

platform::FontRequest Canvas::fontRequest(int32_t flags) const
{
    platform::FontRequest request;
    request.face = font_.getFace();
    request.height = roundToInt32(font_.getSize());
    request.weight = platformWeight(font_.getWeight());
    request.italic = (font_.getStyle() & Font::styleItalic) != 0;
    request.antialias = (flags & textNoSmoothing) == 0;
    return request;
}

void Canvas::drawText(const std::string& text, const Rect& rect, int32_t flags)
{
    platform::DrawContext* drawing = getContext();
    if (!drawing)
        return;
    const std::shared_ptr<const platform::ResolvedFont> font = platform::resolveFont(fontRequest(flags));
    if (!font)
        return;

    // Each axis falls back to the font by itself: flags that give only a horizontal alignment
    // leave the vertical one to the font.
    const int32_t horizontal = (flags & 0x7) != 0 ? flags : font_.getAlignment();
    const int32_t vertical = (flags & 0x38) != 0 ? flags : font_.getAlignment();
    platform::TextAlign align = platform::TextAlign::Left;
    if (horizontal & Font::alignCentre)
        align = platform::TextAlign::Centre;
    else if (horizontal & Font::alignRight)
        align = platform::TextAlign::Right;

    // The gaps between the letters are painted only when a text background colour is set.
    drawing->setBackgroundOpaque(!textBackground_.isNone());
    const std::string utf8 = platform::ansiToUtf8(text);
    const int32_t h = platform::DrawContext::measureText(*font, utf8).height;

    Rect d = rect;
    // In a rectangle 30 high, text 12 high moves down by 9 for the middle and by 18 for the
    // bottom. Taller text gives a negative shift and sticks out above.
    if (vertical & Font::alignMiddle)
        d.top += (rect.height() - h) / 2;
    if (vertical & Font::alignBottom)
        d.top += rect.height() - h;
    drawing->drawText(*font, utf8, native(d), align);
}

// Needs no drawing context, so text can be measured outside a paint as well.
Rect Canvas::measureText(const std::string& text)
{
    const std::shared_ptr<const platform::ResolvedFont> font = platform::resolveFont(fontRequest(0));
    if (!font)
        return Rect();
    const platform::DrawContext::TextSize size =
        platform::DrawContext::measureText(*font, platform::ansiToUtf8(text));
    return Rect(Point(0, 0), Point(size.width, size.height + 1));
}

void Canvas::drawBitmapText(const std::string& text, const Rect& rect, const std::shared_ptr<Bitmap>& bitmap,
                            const std::string& alphabet)
{
    if (!bitmap)
        return;
    Rect cursor = rect;
    for (char c : text)
    {
        // The character's place in the alphabet is its frame number: with "0123456789", a 7 draws
        // frame 7. Characters not in the alphabet are skipped and take no width.
        const size_t index = alphabet.find(c);
        if (index == std::string::npos)
            continue;
        const Rect frame = bitmap->getFrame(uint32_t(index));
        if (frame.isEmpty())
            continue;
        cursor.setSize(frame.width(), frame.height());
        // A glyph wholly outside is not drawn but still moves the cursor; one partly inside is
        // drawn whole.
        if (cursor.intersects(rect))
        {
            // The flicker is drawn anew for each glyph, and its result replaces the canvas's alpha
            // for that glyph instead of multiplying it. The clamp is needed because the flickered
            // value may fall below 0.
            pushAlpha(std::clamp(bitmap->getFlickeredTransparency(), 0.0f, 1.0f));
            drawBitmap(*bitmap, frame, cursor);
            popAlpha();
        }
        cursor.offset(frame.width(), 0);
    }
}

void Canvas::drawBitmap(const Bitmap& bitmap, const Rect& src, const Rect& dst)
{
    platform::DrawContext* drawing = getContext();
    const platform::Image* image = bitmap.getHandle();
    if (!drawing || !image)
        return;
    // The bitmap's origin is the point that lands on the destination's corner: with an origin of
    // 8, a destination at 100 starts at 92.
    const Rect destination = dst - bitmap.getOrigin();
    drawing->drawImage(*image, native(destination), native(src), opacityOf(alpha_), bitmap.getUseAlpha());
}

void Canvas::frameRect(const Rect& rect)
{
    if (platform::DrawContext* drawing = getContext())
        drawing->frameRect(native(rect), pen_.toPacked());
}

void Canvas::drawCanvas(const Canvas& src, const Rect& srcRect, const Rect& dstRect)
{
    platform::DrawContext* drawing = getContext();
    const platform::DrawContext* source = src.getContext();
    if (!drawing || !source)
        return;
    // Near-opaque alpha counts as opaque, so 0.995 takes the plain copy. Equal sizes are copied,
    // and only different ones are stretched.
    if (alpha_ < 0.99f)
        drawing->blendFrom(*source, native(dstRect), native(srcRect), opacityOf(alpha_));
    else if (srcRect.width() == dstRect.width() && srcRect.height() == dstRect.height())
        drawing->copyFrom(*source, native(dstRect), native(srcRect.topLeft()));
    else
        drawing->stretchFrom(*source, native(dstRect), native(srcRect));
}

void Canvas::moveTo(const Point& point)
{
    if (platform::DrawContext* drawing = getContext())
        drawing->moveTo(native(point));
}

void Canvas::lineTo(const Point& point)
{
    if (platform::DrawContext* drawing = getContext())
        drawing->lineTo(native(point));
}

void Canvas::beginPath(int32_t mode)
{
    // Kept until endPath, which decides by it how the finished path is drawn.
    pathMode_ = mode;
    if (platform::DrawContext* drawing = getContext())
        drawing->beginPath();
}

void Canvas::endPath()
{
    platform::DrawContext* drawing = getContext();
    if (!drawing)
        return;
    drawing->endPath();
    // Modes 0 and 2 fill, mode 1 strokes, and mode 3 does both.
    if ((pathMode_ & 1) == 0)
        drawing->fillPath();
    else if ((pathMode_ & 2) == 0)
        drawing->strokePath();
    else
        drawing->strokeAndFillPath();
}

void Canvas::ellipse(const Rect& rect)
{
    if (platform::DrawContext* drawing = getContext())
        drawing->ellipse(native(rect));
}

void Canvas::arc(const Rect& rect, const Point& start, const Point& end)
{
    if (platform::DrawContext* drawing = getContext())
        drawing->arc(native(rect), native(start), native(end));
}

void Canvas::pie(const Rect& rect, const Point& start, const Point& end)
{
    if (platform::DrawContext* drawing = getContext())
        drawing->pie(native(rect), native(start), native(end));
}

void Canvas::fillRect(const Rect& rect)
{
    // Goes by the colour member, not by the brush selected in the context.
    if (brush_.isNone())
        return;
    if (platform::DrawContext* drawing = getContext())
        drawing->fillRect(native(rect), brush_.toPacked());
}

void Canvas::clear(const Rect& rect)
{
    // The brush colour stays the background's afterwards, so a later fillRect needs its own colour
    // set again.
    brush_ = background_;
    fillRect(rect);
}

void Canvas::setPenColor(const Color& color)
{
    // Remembered even without a context, since frameRect passes this member along on each call.
    pen_ = color;
    if (platform::DrawContext* drawing = getContext())
        drawing->selectPen(color.toPacked());
}

void Canvas::setBrushColor(const Color& color)
{
    brush_ = color;
    platform::DrawContext* drawing = getContext();
    if (!drawing)
        return;
    // No colour fills nothing, in shapes as in fillRect.
    if (color.isNone())
        drawing->selectHollowBrush();
    else
        drawing->selectBrush(color.toPacked());
}

void Canvas::setTextColor(const Color& color)
{
    text_ = color;
    if (platform::DrawContext* drawing = getContext())
        drawing->setTextColor(color.toPacked());
}

void Canvas::setTextBackgroundColor(const Color& color)
{
    textBackground_ = color;
    platform::DrawContext* drawing = getContext();
    // No colour leaves the context's background as it was; drawText then makes the background
    // transparent.
    if (drawing && !color.isNone())
        drawing->setBackgroundColor(color.toPacked());
}

void Canvas::setClipRect(const Rect& rect)
{
    if (platform::DrawContext* drawing = getContext())
        drawing->setClip(native(rect));
}

Rect Canvas::getClipRect() const
{
    const platform::DrawContext* drawing = getContext();
    return drawing ? fromNative(drawing->clipBox()) : Rect();
}

void Canvas::resetClip()
{
    if (platform::DrawContext* drawing = getContext())
        drawing->resetClip();
}

void Canvas::offsetOrigin(const Point& offset)
{
    platform::DrawContext* drawing = getContext();
    if (!drawing)
        return;
    const platform::NativePoint origin = drawing->origin();
    // Offsets add up: an origin of 10 moved by 5 is 15. Undo one with the opposite offset, as
    // resetOrigin goes back to zero and not to the previous origin.
    drawing->setOrigin({origin.x + offset.x, origin.y + offset.y});
}

Point Canvas::getOrigin() const
{
    const platform::DrawContext* drawing = getContext();
    return drawing ? Point(drawing->origin().x, drawing->origin().y) : Point();
}

void Canvas::resetOrigin()
{
    if (platform::DrawContext* drawing = getContext())
        drawing->setOrigin({});
}

void Canvas::pushAlpha(float alpha)
{
    alphaStack_.push_back(alpha_);
    // The new alpha replaces the current one and is not multiplied with it. Written as a test for
    // greater than 0, so that a value that is not a number becomes 0.
    alpha_ = alpha > 0.0f ? std::min(alpha, 1.0f) : 0.0f;
}

void Canvas::popAlpha()
{
    // A pop without a push is ignored and leaves the alpha as it is.
    if (alphaStack_.empty())
        return;
    alpha_ = alphaStack_.back();
    alphaStack_.pop_back();
}

} // namespace zevo

/*
 * Draws lines, shapes, text and images on a cairo surface with a selected pen, brush, clip and
 * origin. Those selections live in state_, which save() and restore() stack; apply() carries the
 * clip and the origin over to cairo, while colours are read when something is painted. Between
 * beginPath() and endPath() lines and figures are only stored, and paintPath() paints them later.
 * Pixels from images and other contexts all pass through paintSurface(). Without a usable surface
 * cr_ is null and the drawing calls paint nothing.
 */
#include "platform/DrawContext.h"

#include "platform/Fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace zevo::platform
{

namespace
{

// Cuts at each line feed and drops one carriage return at the end of a line. A text that ends in a
// line feed yields a last, empty line, so "a\n" gives two lines, while the empty text gives none.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    if (text.empty())
        return lines;
    size_t start = 0;
    while (true)
    {
        const size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// The centre and the two radii of the ellipse inscribed in a rectangle: through the pixels' edges for
// fills, through their centres for outlines.
struct Oval
{
    double cx;
    double cy;
    double rx;
    double ry;
};

Oval ovalOf(const NativeRect& r, bool forFill)
{
    // A box from 0 to 10 has its centre at 5 and a fill radius of 5. The outline radius is 4.5, so
    // a pen one pixel wide covers the radii 4 to 5 and stays within the box.
    const double inset = forFill ? 0.0 : 1.0;
    return {(r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0, (r.width() - inset) / 2.0,
            (r.height() - inset) / 2.0};
}

double rayAngle(const Oval& oval, NativePoint p)
{
    // Dividing by the radii maps the point to the unit circle that addArc() draws: with radii 20
    // and 10, a point 20 to the right of and 10 below the centre lies at pi/4. A radius that is
    // not positive counts as 1, to keep the division defined.
    const double rx = oval.rx > 0 ? oval.rx : 1.0;
    const double ry = oval.ry > 0 ? oval.ry : 1.0;
    return std::atan2((p.y - oval.cy) / ry, (p.x - oval.cx) / rx);
}

// Adds the arc from the start ray to the end ray, counter-clockwise on the screen (decreasing angles
// with y pointing down), as a path of the context.
void addArc(cairo_t* cr, const Oval& oval, NativePoint start, NativePoint end, bool fromCentre)
{
    if (oval.rx <= 0 || oval.ry <= 0)
        return;
    const double a1 = rayAngle(oval, start);
    double a2 = rayAngle(oval, end);
    // Equal rays mean the whole ellipse; without the extra turn the arc would have no length.
    if (a2 == a1)
        a2 = a1 - 2 * std::numbers::pi;
    cairo_save(cr);
    cairo_translate(cr, oval.cx, oval.cy);
    cairo_scale(cr, oval.rx, oval.ry);
    if (fromCentre)
        cairo_move_to(cr, 0, 0);
    else
        cairo_new_sub_path(cr);
    // Cairo lowers a2 by full turns until it is not above a1. From 0 to pi/2 the arc therefore
    // ends at -3pi/2 and covers three quarters of the ellipse.
    cairo_arc_negative(cr, 0, 0, 1, a1, a2);
    if (fromCentre)
        cairo_close_path(cr);
    // The points already added keep their places, but the scale must be gone before the caller
    // strokes, or the pen would be stretched by the radii.
    cairo_restore(cr);
}

void addOval(cairo_t* cr, const Oval& oval)
{
    if (oval.rx <= 0 || oval.ry <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, oval.cx, oval.cy);
    cairo_scale(cr, oval.rx, oval.ry);
    // Keeps cairo from joining an earlier current point to the oval with a line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

} // namespace

DrawContext::DrawContext(cairo_surface_t* target, int32_t width, int32_t height)
{
    retarget(target, width, height);
}

DrawContext::DrawContext(std::unique_ptr<Image> image, NativePoint windowOffset, NativePoint origin)
    : image_(std::move(image)), windowOffset_(windowOffset)
{
    // Set before retarget(), which ends in apply() and builds the matrix from the origin.
    state_.origin = origin;
    retarget(image_->surface(), image_->width(), image_->height());
}

std::unique_ptr<DrawContext> DrawContext::createMemory(int32_t width, int32_t height, NativePoint windowOffset,
                                                       NativePoint origin)
{
    // A null image ends here, so the constructor can use its image unchecked.
    std::unique_ptr<Image> image = Image::create(width, height, Image::Format::Opaque);
    if (!image)
        return nullptr;
    return std::unique_ptr<DrawContext>(new DrawContext(std::move(image), windowOffset, origin));
}

DrawContext& DrawContext::screen()
{
    // Made at the first call and kept for the rest of the process; its callers share one pixel and
    // one drawing state.
    static std::unique_ptr<DrawContext> screen = createMemory(1, 1);
    return *screen;
}

DrawContext::~DrawContext()
{
    if (cr_)
        cairo_destroy(cr_);
    if (target_)
        cairo_surface_destroy(target_);
}

// Changes the surface but keeps the colours, clip, origin and saved states. The context holds a
// reference of its own to the surface, so the caller may release his. After a null or failed
// surface cr_ stays null, which is what the drawing calls test.
void DrawContext::retarget(cairo_surface_t* target, int32_t width, int32_t height)
{
    if (cr_)
        cairo_destroy(cr_);
    if (target_)
        cairo_surface_destroy(target_);
    cr_ = nullptr;
    target_ = target ? cairo_surface_reference(target) : nullptr;
    width_ = width;
    height_ = height;
    if (!target_ || cairo_surface_status(target_) != CAIRO_STATUS_SUCCESS)
        return;
    cr_ = cairo_create(target_);
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS)
    {
        cairo_destroy(cr_);
        cr_ = nullptr;
        return;
    }
    // These settings belong to the cairo_t and are lost with it, so each new one gets them again.
    // Code that changes the line cap or the operator for one figure puts these values back
    // afterwards.
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr_, 1.0);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    apply();
}

NativeRect DrawContext::extent() const
{
    // In window coordinates: a surface of 100 by 50 with the window offset (10, 20) spans (10, 20)
    // to (110, 70).
    return NativeRect{0, 0, width_, height_}.offsetBy(windowOffset_.x, windowOffset_.y);
}

void DrawContext::selectPen(ColorRef color)
{
    state_.pen = color;
}

void DrawContext::selectBrush(ColorRef color)
{
    state_.brush = color;
    state_.hollowBrush = false;
}

void DrawContext::selectHollowBrush()
{
    // The colour stays in place but unused until selectBrush() clears the flag.
    state_.hollowBrush = true;
}

void DrawContext::save()
{
    saved_.push_back(state_);
}

bool DrawContext::restore()
{
    if (saved_.empty())
        return false;
    // The drawing position and the colours come back as well. A recorded path is not part of the
    // state and stays as it is.
    state_ = saved_.back();
    saved_.pop_back();
    apply();
    return true;
}

void DrawContext::setClip(const NativeRect& clip)
{
    // Replaces the former clip instead of narrowing it. The rectangle is in window coordinates, so
    // a later setOrigin() does not move it.
    state_.clip = clip;
    apply();
}

void DrawContext::resetClip()
{
    state_.clip.reset();
    apply();
}

NativeRect DrawContext::clipBox() const
{
    return state_.clip ? *state_.clip : extent();
}

void DrawContext::setOrigin(NativePoint origin)
{
    state_.origin = origin;
    apply();
}

// Rebuilds cairo's clip and matrix from state_. Cairo can only narrow a clip, so the old one is
// reset first, and the path is emptied lest leftovers join the clip. The clip is set under the
// identity matrix and the origin comes last, which keeps the clip independent of it. With window
// offset (10, 20) and origin (15, 25), the logical point (0, 0) falls on surface pixel (5, 5).
void DrawContext::apply()
{
    if (!cr_)
        return;
    cairo_new_path(cr_);
    cairo_reset_clip(cr_);
    cairo_identity_matrix(cr_);
    if (state_.clip)
    {
        const NativeRect device = state_.clip->offsetBy(-windowOffset_.x, -windowOffset_.y);
        // A clip with negative width or height becomes an empty one, which lets nothing through.
        cairo_rectangle(cr_, device.left, device.top, std::max(device.width(), 0), std::max(device.height(), 0));
        cairo_clip(cr_);
    }
    cairo_translate(cr_, state_.origin.x - windowOffset_.x, state_.origin.y - windowOffset_.y);
}

void DrawContext::setSource(ColorRef color)
{
    // Red sits in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue.
    cairo_set_source_rgb(cr_, (color & 0xFF) / 255.0, (color >> 8 & 0xFF) / 255.0, (color >> 16 & 0xFF) / 255.0);
}

void DrawContext::fillRect(const NativeRect& rect, ColorRef color)
{
    if (!cr_ || rect.isEmpty())
        return;
    cairo_rectangle(cr_, rect.left, rect.top, rect.width(), rect.height());
    setSource(color);
    // Overwrites the pixels instead of blending. OVER is put back because the shape and text calls
    // rely on it without setting it.
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_fill(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
}

void DrawContext::frameRect(const NativeRect& rect, ColorRef color)
{
    if (rect.isEmpty())
        return;
    fillRect({rect.left, rect.top, rect.right, rect.top + 1}, color);
    fillRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, color);
    // The sides leave out the corner rows painted above. In a rectangle two pixels high nothing
    // remains for them, and fillRect() drops the empty strips.
    fillRect({rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1}, color);
    fillRect({rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1}, color);
}

void DrawContext::moveTo(NativePoint point)
{
    if (recording_)
        path_.push_back({PathStep::Kind::Move, {}, point, {}});
    // The position moves while recording too, so a line drawn after endPath() starts where the
    // recorded moves and lines ended.
    state_.position = point;
}

void DrawContext::lineTo(NativePoint point)
{
    if (recording_)
        path_.push_back({PathStep::Kind::Line, {}, point, {}});
    else
        plotLine(state_.position, point);
    state_.position = point;
}

void DrawContext::plotLine(NativePoint from, NativePoint to)
{
    if (!cr_)
        return;
    // Bresenham's steps from the start up to, not including, the end point; runs along the major
    // axis become one rectangle each.
    const int32_t dx = std::abs(to.x - from.x);
    const int32_t dy = std::abs(to.y - from.y);
    const int32_t sx = to.x > from.x ? 1 : -1;
    const int32_t sy = to.y > from.y ? 1 : -1;
    const int32_t steps = std::max(dx, dy);
    // A line to its own start has no pixel, as the end point is left out.
    if (steps == 0)
        return;
    int32_t x = from.x, y = from.y;
    // The drift from the ideal line, scaled by twice the longer distance so that it stays an
    // integer; beyond half a pixel the minor axis steps. From (0, 0) to (4, 2) it goes 4, then 8,
    // which exceeds 4, so y steps and it returns to 0. The pixels are (0, 0), (1, 0), (2, 1) and
    // (3, 1), in two runs.
    int32_t error = 0;
    int32_t runStart = dx >= dy ? x : y;
    auto flush = [&](int32_t fixed, int32_t a, int32_t b)
    {
        // A line to the left or upwards hands in its run backwards. Both ends belong to the run,
        // hence the + 1.
        const int32_t lo = std::min(a, b), hi = std::max(a, b);
        if (dx >= dy)
            cairo_rectangle(cr_, lo, fixed, hi - lo + 1, 1);
        else
            cairo_rectangle(cr_, fixed, lo, 1, hi - lo + 1);
    };
    for (int32_t i = 0; i < steps; ++i)
    {
        const bool last = i + 1 == steps;
        int32_t nextX = x, nextY = y;
        bool minorStep = false;
        if (dx >= dy)
        {
            nextX += sx;
            error += 2 * dy;
            if (error > dx)
            {
                nextY += sy;
                error -= 2 * dx;
                minorStep = true;
            }
        }
        else
        {
            nextY += sy;
            error += 2 * dx;
            if (error > dy)
            {
                nextX += sx;
                error -= 2 * dy;
                minorStep = true;
            }
        }
        // The run is closed with x and y from before the step, since the next pixel already lies
        // on another row or column. The last pixel closes its run in any case.
        if (minorStep || last)
        {
            if (dx >= dy)
                flush(y, runStart, x);
            else
                flush(x, runStart, y);
            runStart = dx >= dy ? nextX : nextY;
        }
        x = nextX;
        y = nextY;
    }
    // The runs are filled as one path. They do not overlap, so the even-odd rule leaves no gaps.
    setSource(state_.pen);
    cairo_fill(cr_);
}

// Relies on ellipse() to have checked cr_ and the bounds.
void DrawContext::fillEllipse(const NativeRect& bounds)
{
    if (state_.hollowBrush)
        return;
    addOval(cr_, ovalOf(bounds, true));
    setSource(state_.brush);
    cairo_fill(cr_);
}

void DrawContext::strokeEllipse(const NativeRect& bounds)
{
    const Oval oval = ovalOf(bounds, false);
    if (oval.rx <= 0 || oval.ry <= 0)
    {
        fillRect(bounds, state_.pen); // one pixel wide or high: the outline is the whole area
        return;
    }
    addOval(cr_, oval);
    setSource(state_.pen);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr_);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
}

void DrawContext::ellipse(const NativeRect& bounds)
{
    // While recording, the figure is stored before the checks below, so it is kept even without a
    // surface.
    if (recording_)
    {
        path_.push_back({PathStep::Kind::Ellipse, bounds, {}, {}});
        return;
    }
    if (!cr_ || bounds.isEmpty())
        return;
    // The fill goes first, so that the outline lies on top of its rim.
    fillEllipse(bounds);
    strokeEllipse(bounds);
}

void DrawContext::arc(const NativeRect& bounds, NativePoint start, NativePoint end)
{
    if (recording_)
    {
        path_.push_back({PathStep::Kind::Arc, bounds, start, end});
        return;
    }
    if (!cr_ || bounds.isEmpty())
        return;
    addArc(cr_, ovalOf(bounds, false), start, end, false);
    setSource(state_.pen);
    // The square cap would lengthen the arc by half a pixel at either end.
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr_);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
}

void DrawContext::pie(const NativeRect& bounds, NativePoint start, NativePoint end)
{
    if (recording_)
    {
        path_.push_back({PathStep::Kind::Pie, bounds, start, end});
        return;
    }
    if (!cr_ || bounds.isEmpty())
        return;
    if (!state_.hollowBrush)
    {
        // Joined to the centre, the arc becomes a closed wedge. Fill and outline each build it
        // anew, with their own radii, because cairo_fill() uses the path up.
        addArc(cr_, ovalOf(bounds, true), start, end, true);
        setSource(state_.brush);
        cairo_fill(cr_);
    }
    addArc(cr_, ovalOf(bounds, false), start, end, true);
    setSource(state_.pen);
    cairo_stroke(cr_);
}

void DrawContext::beginPath()
{
    recording_ = true;
    // Drops the steps of an earlier path that was never painted.
    path_.clear();
}

void DrawContext::endPath()
{
    // The steps stay stored until one of the path painting calls uses them up.
    recording_ = false;
}

void DrawContext::addFigure(const PathStep& step, bool forFill)
{
    switch (step.kind)
    {
    case PathStep::Kind::Move:
        // Half a pixel moves the point to the pixel's centre: (3, 4) becomes (3.5, 4.5), and an
        // upright or level stroke one pixel wide then covers whole pixels instead of straddling
        // two.
        cairo_move_to(cr_, step.a.x + 0.5, step.a.y + 0.5);
        break;
    case PathStep::Kind::Line:
        if (!cairo_has_current_point(cr_))
            cairo_move_to(cr_, state_.position.x + 0.5, state_.position.y + 0.5);
        cairo_line_to(cr_, step.a.x + 0.5, step.a.y + 0.5);
        break;
    case PathStep::Kind::Ellipse:
        addOval(cr_, ovalOf(step.bounds, forFill));
        break;
    case PathStep::Kind::Arc:
        addArc(cr_, ovalOf(step.bounds, forFill), step.a, step.b, false);
        break;
    case PathStep::Kind::Pie:
        addArc(cr_, ovalOf(step.bounds, forFill), step.a, step.b, true);
        break;
    }
}

// Paints the stored steps and forgets them, so a second call draws nothing; while recording is
// still on it does nothing and keeps them. Filling with a hollow brush paints nothing but uses the
// path up all the same. The colours are those selected now, not those at the time of recording.
void DrawContext::paintPath(bool fill, bool stroke)
{
    if (!cr_ || recording_)
        return;
    if (fill && !state_.hollowBrush)
    {
        cairo_new_path(cr_);
        for (const PathStep& step : path_)
            addFigure(step, false);
        setSource(state_.brush);
        cairo_fill(cr_);
    }
    if (stroke)
    {
        // Built again because cairo_fill() has emptied cairo's path. The stroke comes second and
        // covers the edge of the fill.
        cairo_new_path(cr_);
        for (const PathStep& step : path_)
            addFigure(step, false);
        setSource(state_.pen);
        cairo_stroke(cr_);
    }
    cairo_new_path(cr_);
    path_.clear();
}

void DrawContext::fillPath()
{
    paintPath(true, false);
}

void DrawContext::strokePath()
{
    paintPath(false, true);
}

void DrawContext::strokeAndFillPath()
{
    paintPath(true, true);
}

NativeRect DrawContext::deviceArea(const DrawContext& source, const NativeRect& logical)
{
    // The same shift that apply() puts into the source's matrix. It is done by hand here because
    // reading from a surface does not go through the matrix of the context that drew on it.
    return logical.offsetBy(source.state_.origin.x - source.windowOffset_.x,
                            source.state_.origin.y - source.windowOffset_.y);
}

void DrawContext::paintSurface(cairo_surface_t* source, int32_t sourceWidth, int32_t sourceHeight,
                               const NativeRect& area, const NativeRect& destination, cairo_operator_t op,
                               uint8_t opacity, bool smooth)
{
    if (!cr_ || !source || destination.isEmpty() || area.isEmpty() || opacity == 0)
        return;
    // Only the source's pixels inside the area are used: a stretched film-strip frame takes nothing
    // from its neighbours, and nothing comes from beyond the source's edges.
    const NativeRect inside = area.intersection({0, 0, sourceWidth, sourceHeight});
    if (inside.isEmpty())
        return;
    // Source pixels per destination pixel: an area 20 wide shown 40 wide gives 0.5.
    const double scaleX = double(area.width()) / destination.width();
    const double scaleY = double(area.height()) / destination.height();
    // Everything set from here on, clips, source and operator, ends with the restore below.
    cairo_save(cr_);
    cairo_rectangle(cr_, destination.left, destination.top, destination.width(), destination.height());
    cairo_clip(cr_);
    // Where the area reaches beyond the source, the matching strip of the destination stays
    // untouched. For an area from -10 to 10 shown at 0 to 40 the scale is 0.5 and the inside
    // starts at 0, so painting starts at 0 + 10 / 0.5 = 20.
    cairo_rectangle(cr_, destination.left + (inside.left - area.left) / scaleX,
                    destination.top + (inside.top - area.top) / scaleY, inside.width() / scaleX,
                    inside.height() / scaleY);
    cairo_clip(cr_);

    // A surface of its own for the inside, with its corner at (0, 0), so that smoothing cannot
    // reach pixels around it.
    cairo_surface_t* part =
        cairo_surface_create_for_rectangle(source, inside.left, inside.top, inside.width(), inside.height());
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
    cairo_matrix_t matrix;
    // Maps destination points to points of the part. The call made last acts first: subtract the
    // destination's corner, scale, then shift from the area to the inside. In the example above, x
    // = 20 becomes 10 and then 10 - 10 = 0, the first column of the part.
    cairo_matrix_init_translate(&matrix, area.left - inside.left, area.top - inside.top);
    cairo_matrix_scale(&matrix, scaleX, scaleY);
    cairo_matrix_translate(&matrix, -destination.left, -destination.top);
    cairo_pattern_set_matrix(pattern, &matrix);
    const bool stretched = area.width() != destination.width() || area.height() != destination.height();
    // At equal size the pixels are copied exactly; smoothing is kept for real stretching.
    cairo_pattern_set_filter(pattern, smooth && stretched ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    // Beyond its edge the part repeats its border pixels, so smoothing does not mix transparency
    // into the rim.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr_, pattern);
    cairo_set_operator(cr_, op);
    if (opacity == 255)
        cairo_paint(cr_);
    else
        cairo_paint_with_alpha(cr_, opacity / 255.0);
    // Gives up only our own references; cr_ holds the pattern until the restore.
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(part);
    cairo_restore(cr_);
}

void DrawContext::copyFrom(const DrawContext& source, const NativeRect& destination, NativePoint sourceTopLeft)
{
    // The source area takes the destination's size, so the copy is never scaled.
    const NativeRect area = deviceArea(source, {sourceTopLeft.x, sourceTopLeft.y,
                                                sourceTopLeft.x + destination.width(),
                                                sourceTopLeft.y + destination.height()});
    paintSurface(source.target_, source.width_, source.height_, area, destination, CAIRO_OPERATOR_SOURCE, 255,
                 false);
}

void DrawContext::stretchFrom(const DrawContext& source, const NativeRect& destination, const NativeRect& sourceRect)
{
    paintSurface(source.target_, source.width_, source.height_, deviceArea(source, sourceRect), destination,
                 CAIRO_OPERATOR_SOURCE, 255, true);
}

void DrawContext::blendFrom(const DrawContext& source, const NativeRect& destination, const NativeRect& sourceRect,
                            uint8_t opacity)
{
    paintSurface(source.target_, source.width_, source.height_, deviceArea(source, sourceRect), destination,
                 CAIRO_OPERATOR_OVER, opacity, true);
}

// With per-pixel alpha the source rectangle is stretched to the destination and blended. Otherwise
// only its top left corner counts: the pixels are copied unscaled over the old ones, and neither
// its size nor the opacity has an effect.
void DrawContext::drawImage(const Image& image, const NativeRect& destination, const NativeRect& sourceRect,
                            uint8_t opacity, bool perPixelAlpha)
{
    if (perPixelAlpha)
        paintSurface(image.surface(), image.width(), image.height(), sourceRect, destination, CAIRO_OPERATOR_OVER,
                     opacity, true);
    else
        paintSurface(image.surface(), image.width(), image.height(),
                     {sourceRect.left, sourceRect.top, sourceRect.left + destination.width(),
                      sourceRect.top + destination.height()},
                     destination, CAIRO_OPERATOR_SOURCE, 255, false);
}

// The width of the widest line and the height of all lines together. Empty lines count for the
// height, but an empty text measures 0 by 0.
DrawContext::TextSize DrawContext::measureText(const ResolvedFont& font, const std::string& text)
{
    TextSize size;
    const std::vector<std::string> lines = splitLines(text);
    for (const std::string& line : lines)
        size.width = std::max(size.width, font.lineWidth(line));
    size.height = int32_t(lines.size()) * font.height();
    return size;
}

void DrawContext::drawText(const ResolvedFont& font, const std::string& text, const NativeRect& box,
                           TextAlign align)
{
    if (!cr_ || box.isEmpty())
        return;
    cairo_save(cr_);
    cairo_rectangle(cr_, box.left, box.top, box.width(), box.height());
    cairo_clip(cr_);
    cairo_set_scaled_font(cr_, font.scaledFont());
    int32_t top = box.top;
    for (const std::string& line : splitLines(text))
    {
        // Lines that would start below the box are skipped; one that starts inside is cut off by
        // the clip.
        if (top >= box.bottom)
            break;
        const int32_t width = font.lineWidth(line);
        // A line wider than the box may start left of it: centred, 120 pixels in a box of 100
        // start at left - 10 and lose 10 on either side.
        int32_t x = box.left;
        if (align == TextAlign::Right)
            x = box.right - width;
        else if (align == TextAlign::Centre)
            x = box.left + (box.width() - width) / 2;
        // The background covers just the line's own width, not the box.
        if (state_.opaqueBackground && width > 0)
        {
            cairo_rectangle(cr_, x, top, width, font.height());
            setSource(state_.background);
            cairo_fill(cr_);
        }
        if (!line.empty())
        {
            setSource(state_.text);
            // Cairo places text by its baseline, which lies the font's ascent below the top of the
            // line.
            cairo_move_to(cr_, x, top + font.ascent());
            cairo_show_text(cr_, line.c_str());
            // Showing text leaves a current point behind the last glyph, and cairo_restore() does
            // not take it away, so the path is emptied here.
            cairo_new_path(cr_);
        }
        top += font.height();
    }
    cairo_restore(cr_);
}

// Completes cairo's pending drawing, as is needed before the surface's pixels are read directly.
void DrawContext::flush()
{
    if (target_)
        cairo_surface_flush(target_);
}

} // namespace zevo::platform

/*
 * Shows a signal level as a bar, as two overlaid pictures, as a frame of a strip or as a chain of
 * LEDs. Values of the bound parameter go into the ballistics as they arrive, and ticks of one
 * timer shared by the meters let the level and peak fall and ask for the repaint. Drawing reads
 * the ballistics in decibels; the plain meter turns them into positions with the inherited curve,
 * while the LED meter compares the level with its thresholds. A meter gets its ticks after init()
 * has tuned it in to the timer.
 */
#include "controls/ControlVUMeter.h"

#include "controls/SkinImage.h"
#include "documents/Dictionary.h"
#include "editor/Bitmap.h"
#include "editor/Canvas.h"
#include "editor/Editor.h"
#include "foundation/Globals.h"
#include "foundation/Message.h"
#include "foundation/Timer.h"

#include <cmath>
#include <mutex>

namespace zevo
{

namespace
{

// Builds a rectangle from its four edges; the Rect constructor with four numbers, used for the
// drawing targets below, takes a corner and a size instead.
Rect corners(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return Rect(Point(left, top), Point(right, bottom));
}

int32_t roundToInt(float x)
{
    // In the default rounding mode a half goes to the even neighbour: 22.5 gives 22 and 23.5 gives
    // 24.
    return int32_t(std::nearbyint(x));
}

std::mutex& refreshTimerLock()
{
    // A local static is built on first use, so the lock is ready however early the first meter is
    // made.
    static std::mutex lock;
    return lock;
}

} // namespace

Timer* ControlVUMeter::refreshTimer()
{
    // Held over both the test and the creation, so that two meters made at the same time on
    // different threads cannot make two timers.
    std::lock_guard<std::mutex> guard(refreshTimerLock());
    if (!meterAnimationTimer)
    {
        // With no redraw rate nothing is stored, so a later call tries again.
        const int32_t period = Editor::getRedrawPeriod();
        if (period <= 0)
            return nullptr;
        // The tag travels in the tick and is what receive() compares, to tell this timer's ticks
        // from those of others.
        const TimerMessage tick(nullptr, TimerMessage::idTick, refreshTag);
        meterAnimationTimer = std::make_shared<Timer>(nullptr, tick, period, false, true);
    }
    // The shared pointer keeps the ownership; callers must not delete what they get.
    return meterAnimationTimer.get();
}

ControlVUMeter::ControlVUMeter(Editor* editor) : ControlValue(editor, Rect())
{
    // The result is not needed here: init() asks again and handles a null answer.
    refreshTimer();
}

// The copy shares the handle bitmap with the original through the shared pointer, but has
// ballistics of its own.
ControlVUMeter::ControlVUMeter(const ControlVUMeter& other) = default;

ControlVUMeter::~ControlVUMeter()
{
    // Ticks arrive on the timer's thread: none may reach a meter that is half gone.
    cutConnections();
}

ControlVUMeter* ControlVUMeter::clone() const
{
    return new ControlVUMeter(*this);
}

void ControlVUMeter::init()
{
    // Without flagEditable, ControlValue::press refuses the click, so the mouse cannot drag the
    // level.
    clearFlags(flagEditable | flagTextEntry);
    if (Timer* timer = refreshTimer())
        tuneIn(timer);
    ControlValue::init();
}

bool ControlVUMeter::read(const Dictionary& entry)
{
    // The base goes first because the size test below depends on the rectangle it takes from the
    // entry.
    ControlValue::read(entry);
    readSkinImage(entry, "handle", handle_);
    if (handle_ && !getLocalRect().isNotNull())
        setSize(handle_->getFrameRect());
    setNeedsRedraw(true);
    entry.get("attenuation", attenuation_);
    return true;
}

bool ControlVUMeter::receive(Message& message)
{
    if (const auto* change = message.as<ParameterMessage>())
    {
        // Only the bound parameter carries the level; the others (visibility, listened keys) are the
        // base's.
        if (change->getId() == ParameterMessage::idChanged && change->getName() == getParameterName())
        {
            // No repaint is asked for here. The next tick does that, so a burst of level changes
            // between two ticks costs one repaint at most.
            ballistics_.takeLevel(change->getValue().asFloat());
            return true;
        }
    }
    else if (const auto* tick = message.as<TimerMessage>())
    {
        if (tick->getId() == TimerMessage::idTick && tick->getTag() == refreshTag)
        {
            // Kept in a variable so that the ballistics advance on every refresh tick, whatever
            // the test below finds. A repaint follows when something fell or the peak still stands
            // above the bottom of the scale; a meter at rest below it stops repainting. With a
            // curve from -60 to 0 dB, a resting peak of -70 asks for nothing.
            const bool fell = ballistics_.elapse(tick->getSinceLast());
            if (fell || ballistics_.getPeak() > curveValueAt(0.0f))
                setNeedsRedraw(true);
            return true;
        }
    }
    return ControlValue::receive(message);
}

// --- Drawing -------------------------------------------------------------------------------------------

Point ControlVUMeter::frameOrigin() const
{
    Point origin = getLocalRect().topLeft();
    if (const std::shared_ptr<Bitmap>& background = getBackgroundImage())
        origin = origin + background->getThirdRect().topLeft();
    return origin;
}

void ControlVUMeter::draw(Canvas& canvas, const Rect&)
{
    // From decibels to a position on the scale: with a curve from -60 at 0 to 0 at 1, a level of
    // -15 becomes 45/60 = 0.75.
    const float level = curvePositionOf(ballistics_.getLevel());
    const float peak = curvePositionOf(ballistics_.getPeak());
    // An invalid image is treated like a missing one and falls back to the bar.
    if (!handle_ || !handle_->isValid())
        drawBar(canvas, level, peak);
    else if (handle_->getFrameCount() == 2)
        drawTwoFrames(canvas, level, peak);
    else
        drawStrip(canvas, level);
}

void ControlVUMeter::drawBar(Canvas& canvas, float level, float peak)
{
    const Rect local = getLocalRect();
    const int32_t height = local.height();
    // Pixel rows count downwards, hence 1 - level. A height of 100 and a level of 0.75 give
    // levelTop 25, so the bar fills rows 25 to 100; a peak of 0.9 gives peakTop 10 and a darker
    // part from 10 to 25.
    const int32_t levelTop = roundToInt(float(height) * (1.0f - level));
    const int32_t peakTop = roundToInt(float(height) * (1.0f - peak));
    canvas.setBrushColor(getForegroundColor());
    canvas.fillRect(corners(local.left, local.top + levelTop, local.right, local.bottom));
    if (peakTop < levelTop)
    {
        canvas.setBrushColor(getForegroundColor() * 0.75f);
        canvas.fillRect(corners(local.left, local.top + peakTop, local.right, local.top + levelTop));
    }
}

void ControlVUMeter::drawTwoFrames(Canvas& canvas, float level, float peak)
{
    const Bitmap& image = *handle_;
    const Rect first = image.getFrame(0);
    // The step from the unlit picture to the same spot in the lit one. Parts are measured in the
    // first frame and shifted by this for the source, while the target stays unshifted, so both
    // pictures land on one place.
    const Point second = image.getFrame(1).topLeft() - first.topLeft();
    const auto fromLit = [&](const Rect& part) {
        Rect source = part;
        source.offset(second.x, second.y);
        canvas.drawBitmap(image, source, part);
    };

    Rect lit;
    Rect unlit;
    Rect mark;
    if (image.getImageRect().width() > image.getImageRect().height())
    {
        const int32_t w = first.width();
        // For a width of 100 and a level of 0.75 the lit part is 0 to 75 and the unlit part 75 to
        // 100, counted from the frame's left edge. An attenuation meter moves them past each
        // other: lit to 25 to 100, unlit to 0 to 25.
        const int32_t lw = roundToInt(float(w) * level);
        lit = corners(first.left, first.top, first.left + lw, first.bottom);
        unlit = corners(first.left + lw, first.top, first.left + w, first.bottom);
        const int32_t pk = attenuation_ ? roundToInt(float(w) * (1.0f - peak) + 1.0f) : roundToInt(float(w) * peak);
        // Clearing the lowest bit moves the mark in steps of its own 2-pixel width: pk 90 and 91
        // both give a mark from 89 to 91.
        const int32_t x = first.left + (pk & ~1) - 1;
        mark = corners(x, first.top, x + 2, first.bottom);
        if (attenuation_)
        {
            lit.offset(w - lw, 0);
            unlit.offset(-lw, 0);
        }
    }
    else
    {
        const int32_t h = first.height();
        // The vertical counterpart: height 100 and level 0.75 give yl 25, with the unlit part
        // above it and the lit part below. For attenuation the lit part moves up to 0 to 75 and
        // the unlit part down to 75 to 100.
        const int32_t yl = roundToInt(float(h) * (1.0f - level));
        unlit = corners(first.left, first.top, first.right, first.top + yl);
        lit = corners(first.left, first.top + yl, first.right, first.top + h);
        const int32_t pk = attenuation_ ? roundToInt(float(h) * peak - 1.0f) : roundToInt(float(h) * (1.0f - peak));
        const int32_t y = first.top + (pk & ~1);
        mark = corners(first.left, y, first.right, y + 2);
        if (attenuation_)
        {
            lit.offset(0, -yl);
            unlit.offset(0, h - yl);
        }
    }
    // At the ends of the scale one of the two parts has no extent and is skipped. The peak mark
    // comes last, so that neither part paints over it.
    if (!unlit.isEmpty())
        canvas.drawBitmap(image, unlit, unlit);
    if (!lit.isEmpty())
        fromLit(lit);
    // No peak, no mark: a peak below the scale would leave one at the meter's end.
    if (peak > 0.0f)
        fromLit(mark);
}

void ControlVUMeter::drawStrip(Canvas& canvas, float level)
{
    const Bitmap& image = *handle_;
    const int32_t count = image.getFrameCount();
    if (count <= 0)
        return;
    const float shown = attenuation_ ? 1.0f - level : level;
    // Positions from 0 to 1 spread over frames 0 to count - 1. With 31 frames, 0.75 gives 22.5 and
    // so frame 22; as attenuation it is 0.25, 7.5 and so frame 8.
    const Rect frame = image.getFrame(uint32_t(roundToInt(float(count - 1) * shown)));
    const Point origin = frameOrigin();
    canvas.drawBitmap(image, frame, Rect(origin.x, origin.y, frame.width(), frame.height()));
}

// --- LEDs ------------------------------------------------------------------------------------------

ControlVUMeterLEDs::ControlVUMeterLEDs(Editor* editor) : ControlVUMeter(editor) {}

ControlVUMeterLEDs::ControlVUMeterLEDs(const ControlVUMeterLEDs& other) = default;

ControlVUMeterLEDs::~ControlVUMeterLEDs() = default;

ControlVUMeterLEDs* ControlVUMeterLEDs::clone() const
{
    return new ControlVUMeterLEDs(*this);
}

bool ControlVUMeterLEDs::read(const Dictionary& entry)
{
    ControlVUMeter::read(entry);
    const std::shared_ptr<Bitmap>& handle = getHandle();
    if (!handle)
        return true;
    // Every LED has two pictures, so 24 frames make 12 LEDs.
    ledCount_ = handle->getFrameCount() / 2;
    std::vector<float> values;
    // Without the key the list stays empty, and thresholds() is given that empty list along with
    // the LED count.
    entry.get("values", values);
    thresholds_ = meterLeds::thresholds(ledCount_, values);
    return true;
}

void ControlVUMeterLEDs::draw(Canvas& canvas, const Rect&)
{
    const std::shared_ptr<Bitmap>& handle = getHandle();
    if (!handle || !handle->isValid() || ledCount_ <= 0)
        return;
    const Bitmap& image = *handle;
    // Decibels are compared directly; the "scaling" curve plays no part in how many LEDs light.
    const int32_t count = meterLeds::litCount(getBallistics().getLevel(), thresholds_);
    const Rect first = image.getFrame(0);
    const Rect whole = image.getImageRect();
    Rect before;
    Rect after;
    // The grid of frames decides here, not the pixel size as in drawTwoFrames.
    bool horizontal = image.getColumns() > image.getRows();
    if (horizontal)
    {
        const Rect last = image.getFrame(uint32_t(image.getFrameCount() - 1));
        const int32_t w = last.width();
        // LEDs light from the left. With 8 LEDs of 10 pixels and 5 lit, this takes 0 to 50 of the
        // lit row and the next line takes 50 to 80 of the unlit row.
        before = corners(first.left, first.top, first.left + w * count, first.bottom); // lit, first row
        after = corners(w * count, last.top, whole.right, last.bottom);               // unlit, second row
    }
    else
    {
        const int32_t h = first.height();
        const int32_t w = first.width();
        // LEDs light from the bottom. With 8 LEDs of 10 pixels in an 80-pixel column and 5 lit,
        // rows 0 to 30 come from the unlit column and 30 to 80 from the lit one.
        before = corners(first.left, 0, first.left + w, whole.height() - h * count);           // unlit, first column
        after = corners(first.left + w, whole.height() - h * count, first.left + 2 * w, whole.height()); // lit
    }
    // The second piece starts where the first ends, so the two join into one chain. With no LED or
    // all of them lit, one piece is empty and is not drawn.
    Point at = frameOrigin();
    if (!before.isEmpty())
        canvas.drawBitmap(image, before, Rect(at.x, at.y, before.width(), before.height()));
    if (horizontal)
        at.x += before.width();
    else
        at.y += before.height();
    if (!after.isEmpty())
        canvas.drawBitmap(image, after, Rect(at.x, at.y, after.width(), after.height()));
}

} // namespace zevo

/*
 * Joins a load meter to a control so that the meter's own refresh ticks drive its repaints. init
 * starts the ticks, receive marks the control for repainting and passes each message to the meter,
 * and draw reads the peak, the average and the block history back from it. When the parent is a
 * ControlDebugInfo, draw also pauses that parent's editor gauge, so painting a meter does not
 * count as editor load.
 */
#include "controls/ControlCPUMeter.h"

#include "controls/ControlDebugInfo.h"
#include "editor/Canvas.h"
#include "editor/Color.h"
#include "editor/Font.h"
#include "foundation/Message.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace zevo
{

namespace
{
constexpr int32_t labelHeight = 12;
// The gauge its parent measures the editor's repaints with, paused while a meter draws itself.
constexpr int32_t editorGauge = 1;
} // namespace

ControlCPUMeter::ControlCPUMeter(int32_t windowLength, Editor* editor, const Rect& bounds)
    : Control(editor, bounds), CPUMeter(windowLength)
{
}

ControlCPUMeter::ControlCPUMeter(const ControlCPUMeter& other) : Control(other), CPUMeter(other)
{
}

ControlCPUMeter::~ControlCPUMeter()
{
    // The ticks reach this object's receive: none may run while its parts go.
    stopRefresh();
}

void ControlCPUMeter::init()
{
    CPUMeter::init();
}

bool ControlCPUMeter::receive(Message& message)
{
    if (const auto* timer = message.as<TimerMessage>();
        timer && timer->getId() == TimerMessage::idTick && hasRefreshTimer())
        invalidate(true);
    return CPUMeter::receive(message);
}

Control* ControlCPUMeter::clone() const
{
    return new ControlCPUMeter(*this);
}

std::string ControlCPUMeter::loadText(double average, double peak)
{
    std::ostringstream text;
    // The classic locale keeps the decimal point a dot whatever the global locale is. Loads are
    // fractions, so 0.0325 prints as 3.25%.
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(2) << "avg " << average * 100 << "% / peak " << peak * 100 << "%";
    return text.str();
}

void ControlCPUMeter::draw(Canvas& canvas, const Rect&)
{
    auto* gauges = dynamic_cast<ControlDebugInfo*>(getParentControl());
    if (gauges)
        gauges->pauseGauge(editorGauge);

    const Rect local = getLocalRect();
    canvas.setBrushColor(Color::white);
    canvas.fillRect(local);

    Rect strip = local;
    strip.bottom = labelHeight;
    canvas.setFont(Font("Arial", 12, 0, 1, Font::alignLeft | Font::alignTop, 0));
    canvas.setBrushColor(getLoadColor(float(getPeak())));
    canvas.fillRect(strip);
    canvas.setTextColor(Color::black);
    canvas.drawText(getLabel(), strip, Font::alignCentre | Font::alignTop);

    const int32_t h = getBounds().height() - 1;
    const int32_t w = getBounds().width() - 1;
    const SeriesStats& stats = getStats();
    for (int32_t i = 0; i < w; ++i)
    {
        // Multiplying first keeps the precision: with a window of 100 and w of 139, column 69
        // reads block 49 and the last column, 138, block 99. As i stays below w, k stays inside
        // the window, and a w of 0 never reaches the division.
        const uint32_t k = stats.getWindow() * uint32_t(i) / uint32_t(w);
        float v = float(stats.getBlockPeak(int32_t(k)));
        // Overload is capped so the column ends at row 0 and not above the control. With h of 59,
        // a load of 0.25 reaches up to row 44.
        if (v >= 1.0f)
            v = 1.0f;
        canvas.setPenColor(getLoadColor(v));
        canvas.moveTo(Point(i, h));
        // Halves to even, as the default rounding mode rounds.
        canvas.lineTo(Point(i, int32_t(std::nearbyint((1.0f - v) * float(h)))));
    }

    strip.offset(0, labelHeight);
    strip.inset(2, 0);
    canvas.setTextColor(Color::black);
    canvas.drawText(loadText(getAverage(), getPeak()), strip, Font::alignCentre | Font::alignMiddle);

    canvas.setPenColor(Color::black);
    canvas.frameRect(local);

    // Must be reached whenever the gauge was paused above; an early return in between would leave
    // it paused.
    if (gauges)
        gauges->resumeGauge(editorGauge);
}

} // namespace zevo

/*
 * Keeps a set of equaliser curves on common axes and draws the product of their responses. init
 * gathers the curves from the tree, and the range setters pass each accepted change on to them. A
 * curve that recomputes calls invalidateResponse on its parent section, which only sets a flag.
 * The work is done in drawBackground, which refreshes the combined values that draw then turns
 * into a line. The curve pointers are borrowed from the tree, so they are valid only between init
 * and exit.
 */
#include "controls/ControlEQSection.h"

#include "controls/ControlEQCurve.h"
#include "controls/FastLog2.h"
#include "documents/Dictionary.h"
#include "editor/Canvas.h"
#include "plugin/audio/EQBase.h"
#include "plugin/audio/SampleRateSource.h"

#include <algorithm>
#include <cmath>

namespace zevo
{

ControlEQSection::ControlEQSection(Editor* editor, const Rect& bounds) : Control(editor, bounds)
{
    clearFlags(flagTextEntry | flagFocusable);
}

ControlEQSection::ControlEQSection(const ControlEQSection& other)
    : Control(other), combined_(other.combined_), displayValues_(other.displayValues_),
      gainRange_(other.gainRange_), lowest_(other.lowest_), highest_(other.highest_), offset_(other.offset_),
      scale_(other.scale_), peakGain_(other.peakGain_)
{
    // The copy's curves are its own children's, collected at its init.
}

ControlEQSection::~ControlEQSection() = default;

// Without a plug-in that supplies a sample rate, 44100 is assumed, which gives an upper limit of
// 22050 Hz. An unusable pair of limits is refused by setFrequencyRange and the earlier range
// stays. The result is true whatever the base class returns.
bool ControlEQSection::read(const Dictionary& entry)
{
    Control::read(entry);
    float rate = 44100.0f;
    if (const auto* source = dynamic_cast<const SampleRateSource*>(getPlugin()))
        rate = float(source->getSampleRate());
    int32_t lowest = 10;
    auto highest = int32_t(std::nearbyint(rate * 0.5f));
    entry.get("minfreq", lowest);
    entry.get("maxfreq", highest);
    setFrequencyRange(float(lowest), float(highest));
    return true;
}

void ControlEQSection::init()
{
    Control::init();
    setFrequencyRange(lowest_, highest_);
    // Emptied first, so that a second init does not list a curve twice.
    curves_.clear();
    collectCurves(*this);
    // Curves that were given their ranges before they were found take them now.
    for (ControlEQCurve* curve : curves_)
    {
        curve->setFrequencyRange(lowest_, highest_);
        curve->setScale(offset_, scale_);
    }
}

void ControlEQSection::exit()
{
    Control::exit();
    curves_.clear();
}

// Searches the children of a curve as well, and adds each curve before those below it. This order
// is the order of curves_.
void ControlEQSection::collectCurves(const Control& control)
{
    for (Control* child : control.getChildren())
    {
        if (auto* curve = dynamic_cast<ControlEQCurve*>(child))
            curves_.push_back(curve);
        collectCurves(*child);
    }
}

void ControlEQSection::setFrequencyRange(float lowest, float highest)
{
    // The same test as in the curves, NaN included, so the section and its curves accept or refuse
    // a range together.
    if (!(lowest > 0.0f) || !(highest > lowest) || !std::isfinite(highest))
        return;
    for (ControlEQCurve* curve : curves_)
        curve->setFrequencyRange(lowest, highest);
    lowest_ = lowest;
    highest_ = highest;
    setNeedsRedraw(true);
}

void ControlEQSection::setGainRange(std::pair<float, float> range)
{
    if (range == gainRange_ || !(range.second > 0.0f) || !std::isfinite(range.second))
        return;
    gainRange_ = range;
    // A range of 12 dB gives g = 4 and a scale of 0.5. A combined factor of 4 has a log2 of 2, and
    // 1 - 2 * 0.5 = 0 puts it at the top edge.
    const float g = std::pow(2.0f, range.second / 6.0f);
    scale_ = 1.0f / std::log2(g);
    for (ControlEQCurve* curve : curves_)
    {
        curve->setScale(offset_, scale_);
        curve->setGainRange(-g, g);
    }
    setNeedsRedraw(true);
}

// Derived from the scale, not from the stored pair: a scale of 0.5 gives (-12, 12), and the
// initial scale of 1 gives (-6, 6) before a range has been set.
std::pair<int32_t, int32_t> ControlEQSection::getGainRange() const
{
    const auto n = int32_t(std::nearbyint(6.0f / scale_));
    return {-n, n};
}

float ControlEQSection::frequencyAt(int32_t x) const
{
    const int32_t w = getLocalRect().width();
    if (w <= 0)
        return lowest_;
    return lowest_ + std::pow(highest_ - lowest_, float(x) / float(w));
}

bool ControlEQSection::isEditableOnEveryAncestor() const
{
    return getEffectiveFlags(flagEditable, 0, flagsOnEveryAncestor) != 0;
}

// Works on copies of the curves' magnitudes, so a band may notify meanwhile without changing the
// vector being read.
void ControlEQSection::recomputeResponse()
{
    if (!responseDirty_)
        return;
    responseDirty_ = false;
    combined_.clear();
    float peak = 0.0f;
    bool counted = false;
    for (ControlEQCurve* curve : curves_)
    {
        const std::vector<float> magnitudes = curve->getMagnitudes();
        // The first curve with magnitudes sets the length, starting from the neutral factor 1. A
        // curve that never had a band delivers an empty vector and leaves this to the next one.
        if (combined_.empty())
            combined_.assign(magnitudes.size(), 1.0f);
        const EQBase* band = curve->getBand();
        const int32_t type = band ? band->getType() : -1;
        // Only these types enter the peak gain; the others still shape the combined line. A curve
        // without a band gets -1 and does not count.
        if (type == 0 || type == 4 || type == 5)
        {
            counted = true;
            for (float m : magnitudes)
            {
                // A cut counts by its depth, as the boost it takes back.
                const float boost = m < 1.0f ? 1.0f / m : m;
                peak = boost > peak ? boost : peak;
            }
        }
        // Curves may differ in width; columns beyond the shorter vector keep the product so far.
        const size_t n = std::min(combined_.size(), magnitudes.size());
        for (size_t i = 0; i < n; ++i)
            combined_[i] *= magnitudes[i];
    }
    // A largest factor of 2 gives about 6.02 dB, and so does a deepest cut of 0.5. The result is 0
    // when no band counted.
    peakGain_ = counted && peak > 0.0f ? 20.0f * std::log10(peak) : 0.0f;
    displayValues_.resize(combined_.size());
    for (size_t i = 0; i < combined_.size(); ++i)
        displayValues_[i] = fastLog2(combined_[i]);
}

void ControlEQSection::drawBackground(Canvas&, const Rect&)
{
    // draw only reads the display values, so they have to be refreshed before it runs.
    if (isEditableOnEveryAncestor())
        recomputeResponse();
}

void ControlEQSection::draw(Canvas& canvas, const Rect&)
{
    if (!isEditableOnEveryAncestor())
        return;
    const Rect local = getLocalRect();
    const int32_t mid = (local.height() - 1) / 2;
    // The line covers columns 1 to width - 2, leaving the outermost ones to the frame: at a width
    // of 100 it ends at 98. The inner max keeps a width of 0 from wrapping around in size_t.
    const auto end = int32_t(std::min<size_t>(displayValues_.size(), size_t(std::max(local.width() - 1, 0))));
    canvas.setPenColor(Color::white);
    for (int32_t i = 1; i < end; ++i)
    {
        // The same mapping as in the curves' outlines, so a single band's line follows the edge of
        // its shape: a display value of 1 at a scale of 0.5 and mid = 50 gives y = 25.
        const auto y = int32_t(std::nearbyint((1.0f - displayValues_[size_t(i)] * scale_) * float(mid)));
        if (i == 1)
            canvas.moveTo(Point(i, y));
        else
            canvas.lineTo(Point(i, y));
    }
    canvas.setPenColor(Color::black);
    canvas.setBrushColor(Color::black);
    canvas.frameRect(local);
}

} // namespace zevo

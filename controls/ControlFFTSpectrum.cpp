/*
 * Feeds an analyser's spectrum through a chain of bands and meters, driven by a timer that the
 * displays share. Attaching an analyser leads to init, which sizes the bands, makes their meters
 * and tunes in to the timer; each tick then refreshes the bands and marks the last drawn rectangle
 * dirty. Drawing works on copies of the meter readings, so the lock isn't held while it paints.
 * The band values and the meters are parallel lists and must be rebuilt together.
 */
#include "controls/ControlFFTSpectrum.h"

#include "controls/SpectrumBands.h"
#include "documents/Dictionary.h"
#include "editor/Canvas.h"
#include "editor/Editor.h"
#include "foundation/Globals.h"
#include "foundation/Message.h"
#include "foundation/Random.h"
#include "foundation/Timer.h"
#include "plugin/audio/SampleRateSource.h"
#include "plugin/audio/SpectrumAnalyzer.h"
#include "plugin/audio/VUMeter.h"

#include <algorithm>
#include <cmath>

namespace zevo
{

ControlFFTSpectrum::ControlFFTSpectrum(Editor* editor, const Rect& bounds) : Control(editor, bounds)
{
    setFlags(flagClickThrough, 0, true);
    clearFlags(flagEditable | flagTextEntry | flagFocusable);
    sharedTimer();
}

// The rectangle last drawn isn't copied, so a tick marks nothing dirty for the copy until it has
// been drawn itself.
ControlFFTSpectrum::ControlFFTSpectrum(const ControlFFTSpectrum& other) : Control(other)
{
    CriticalSection::Guard guard(other.bandsLock_);
    analyser_ = other.analyser_;
    spectrum_ = other.spectrum_;
    lowest_ = other.lowest_;
    highest_ = other.highest_;
    style_ = other.style_;
    bandCount_ = other.bandCount_;
    binCount_ = other.binCount_;
    sampleRate_ = other.sampleRate_;
    binMap_ = other.binMap_;
    bandMeters_ = other.bandMeters_;
    bandValues_ = other.bandValues_;
    normaliser_ = other.normaliser_;
}

ControlFFTSpectrum::~ControlFFTSpectrum()
{
    // No tick may run into the parts that go next.
    cutConnections();
}

Timer& ControlFFTSpectrum::sharedTimer()
{
    // The timer is made only once and then handed out by reference. It has no receiver of its own;
    // displays get its ticks by tuning in.
    if (!spectrumAnimationTimer)
        spectrumAnimationTimer = std::make_shared<Timer>(
            nullptr, TimerMessage(nullptr, TimerMessage::idTick, timerTag), Editor::getRedrawPeriod(), false,
            Editor::getRedrawPeriod() > 0);
    return *spectrumAnimationTimer;
}

void ControlFFTSpectrum::init()
{
    float rate = 44100.0f;
    // A plugin that doesn't report a sample rate leaves the default of 44100, and so does a rate
    // of zero or below.
    if (const auto* source = dynamic_cast<const SampleRateSource*>(getPlugin()))
        rate = float(source->getSampleRate());
    {
        CriticalSection::Guard guard(bandsLock_);
        sampleRate_ = rate > 0.0f ? rate : 44100.0f;
        // Values and meters get the same count under one lock, because refresh uses one index for
        // both.
        const auto n = size_t(SpectrumBands::limitBandCount(bandCount_));
        bandValues_.assign(n, 0.0f);
        bandMeters_.clear();
        for (size_t b = 0; b < n; ++b)
        {
            auto meter = std::make_shared<VUMeterPeak>(getParent());
            meter->setMode(5);
            meter->setHoldTime(5.0f);
            bandMeters_.push_back(std::move(meter));
        }
    }
    // Tuning in comes after the bands are complete and the lock is released, so the first tick
    // finds them ready.
    tuneIn(&sharedTimer());
    Control::init();
}

void ControlFFTSpectrum::setFrequencyRange(float lowest, float highest)
{
    if (!std::isfinite(lowest) || !std::isfinite(highest) || !(lowest > 0.0f) || !(highest > lowest))
        return;
    // Both limits change under one lock, so a refresh can't combine an old one with a new one.
    CriticalSection::Guard guard(bandsLock_);
    lowest_ = lowest;
    highest_ = highest;
}

void ControlFFTSpectrum::setAnalyser(std::shared_ptr<SpectrumAnalyzer> analyser)
{
    // Noted before the pointer is moved away, after which it would be null. The bin count is taken
    // early for the same reason.
    const bool attached = analyser != nullptr;
    {
        CriticalSection::Guard guard(bandsLock_);
        // An FFT size of 2048 gives 1024 bins.
        binCount_ = analyser ? analyser->getSize() / 2 : 0;
        analyser_ = std::move(analyser);
    }
    // Called outside the block above because init takes the same lock. Detaching skips it and
    // leaves the bands as they are; refresh and drawing then stop at the missing analyser.
    if (attached)
        init();
}

void ControlFFTSpectrum::setBandCount(int32_t count)
{
    // Only the number changes here. The bands keep their present size until the next init.
    bandCount_ = SpectrumBands::limitBandCount(count);
}

int32_t ControlFFTSpectrum::getBinCount() const
{
    CriticalSection::Guard guard(bandsLock_);
    return binCount_;
}

bool ControlFFTSpectrum::read(const Dictionary& entry)
{
    int32_t bands = 0;
    if (entry.get("nrbands", bands))
        setBandCount(bands);
    return Control::read(entry);
}

bool ControlFFTSpectrum::receive(Message& message)
{
    // The tag is compared as well, so ticks of other timers go on to the base control.
    if (const auto* tick = message.as<TimerMessage>();
        tick && tick->getId() == TimerMessage::idTick && tick->getTag() == timerTag)
    {
        if (refresh())
        {
            Rect shown;
            {
                // The rectangle is copied out so that the lock is free again before the editor is
                // called.
                CriticalSection::Guard guard(bandsLock_);
                shown = shownRect_;
            }
            setFlags(flagDirty, 0, true);
            if (Editor* editor = getOwningEditor(); editor && !shown.isEmpty())
                editor->addDirtyRect(shown);
        }
        return true;
    }
    return Control::receive(message);
}

bool ControlFFTSpectrum::refresh()
{
    CriticalSection::Guard guard(bandsLock_);
    // Empty bands must stop here, because the largest value below is read through an iterator that
    // would point past the end.
    if (!analyser_ || bandValues_.empty())
        return false;
    analyser_->getSpectrum(spectrum_);
    const auto n = int32_t(bandValues_.size());
    // The map is made anew at each refresh, so a changed range, band count or sample rate takes
    // effect without further notice.
    binMap_ = SpectrumBands::mapBins(lowest_, highest_, n, binCount_, sampleRate_);
    SpectrumBands::gather(spectrum_, binCount_, binMap_, bandValues_);
    SpectrumBands::smooth(bandValues_);
    const float largest = *std::max_element(bandValues_.begin(), bandValues_.end());
    // Written as a negation so that a largest value of NaN counts as quiet.
    const bool quiet = !(largest >= quietLevel);
    // Updated before the meters are fed, so the division below already uses the divisor for this
    // spectrum.
    normaliser_ = SpectrumBands::nextNormaliser(normaliser_, largest);
    for (size_t b = 0; b < bandValues_.size(); ++b)
        bandMeters_[b]->update(bandValues_[b] / normaliser_);
    // A silent display still repaints now and then, so its peaks fall.
    return !quiet || randomInt(0, 10) == 8;
}

std::vector<float> ControlFFTSpectrum::getBandValues() const
{
    CriticalSection::Guard guard(bandsLock_);
    return bandValues_;
}

float ControlFFTSpectrum::getNormaliser() const
{
    CriticalSection::Guard guard(bandsLock_);
    return normaliser_;
}

// Keeps the lock and the loop in one place for both readings. The result is a copy that stays
// valid after the lock is released.
template <class Reading>
std::vector<float> ControlFFTSpectrum::readMeters(Reading reading) const
{
    CriticalSection::Guard guard(bandsLock_);
    std::vector<float> values;
    for (const auto& meter : bandMeters_)
        values.push_back(reading(*meter));
    return values;
}

std::vector<float> ControlFFTSpectrum::getLevels() const
{
    return readMeters([](const VUMeterPeak& meter) { return meter.getLevel(); });
}

std::vector<float> ControlFFTSpectrum::getPeaks() const
{
    return readMeters([](const VUMeterPeak& meter) { return meter.getPeak(); });
}

void ControlFFTSpectrum::draw(Canvas& canvas, const Rect&)
{
    // Both calls take the bands' lock themselves and come before the block that takes it again.
    const std::vector<float> levels = getLevels();
    const std::vector<float> peaks = getPeaks();
    {
        CriticalSection::Guard guard(bandsLock_);
        // Recorded even without an analyser, so a tick knows where to repaint once one is
        // attached.
        shownRect_ = getAbsoluteRect();
        if (!analyser_)
            return;
    }
    const auto n = int32_t(levels.size());
    // With one band, the step below would divide by zero.
    if (n < 2)
        return;
    const Rect local = getLocalRect();
    const int32_t height = local.height();
    // A width of 401 with 256 bands gives a step of 400 / 255, about 1.57. The bar width is
    // rounded up to 2, so neighbouring bars meet or overlap and leave no gaps.
    const float step = float(local.width() - 1) / float(n - 1);
    const auto barWidth = int32_t(std::ceil(step));
    Color peakColor = getForegroundColor();
    peakColor.darken(0.5f);
    // The order matters: the darker peaks are painted first and the levels over them, so a peak
    // shows only where it rises above its level.
    const struct
    {
        const std::vector<float>& values;
        Color color;
    } passes[] = {{peaks, peakColor}, {levels, getForegroundColor()}};
    for (const auto& pass : passes)
    {
        if (style_ == styleLine)
            canvas.setPenColor(pass.color);
        else
            canvas.setBrushColor(pass.color);
        for (int32_t b = 0; b < n; ++b)
        {
            const float value = pass.values[size_t(b)];
            // The comparison also turns away NaN, and it keeps zero from reaching the logarithm.
            if (!(value > drawThreshold))
                continue;
            const auto x = int32_t(std::nearbyint(float(b) * step));
            // Decibels are mapped linearly to the height. At a height of 180, a value of 1 is 0 dB
            // and gives y 0, while 0.1 is -20 dB and gives 180 * (1 - 16 / 36) = 100.
            const auto y = int32_t(
                std::nearbyint(float(height) * (1.0f - (20.0f * std::log10(value) + 36.0f) / 36.0f)));
            if (style_ == styleLine)
            {
                // The line begins at the left edge at the first band's height, then runs through
                // the middle of each drawn band.
                if (b == 0)
                    canvas.moveTo(Point(0, y));
                canvas.lineTo(Point(x + barWidth / 2, y));
            }
            else
            {
                canvas.fillRect(Rect(x, y, barWidth, height - y));
            }
        }
    }
}

} // namespace zevo

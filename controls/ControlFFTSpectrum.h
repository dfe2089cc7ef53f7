#pragma once

#include "controls/Control.h"
#include "foundation/CriticalSection.h"
#include "foundation/FourCC.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace zevo
{

class SpectrumAnalyzer;
class Timer;
class VUMeterPeak;

// Draws a spectrum analyser's output as logarithmically spaced bands, each with a level and a held
// peak, from 0 dB at the top to -36 dB at the bottom: bars, or one connected line. Every spectrum
// display of the process is refreshed by one shared timer ('CFUt', at the editor's redraw rate), made
// by the first display and kept until the library goes. Without an analyser it shows nothing.
//
// Threads: the refresh runs on the timer's thread and drawing on the editor's; the bands are guarded by
// a lock that the refresh holds while it computes and drawing while it reads. A tick touches nothing of
// the control tree: it hands the rectangle last drawn to the editor's dirty list. The analyser's owner
// keeps its audio input from running while it is read.
class ControlFFTSpectrum : public Control
{
public:
    static constexpr uint32_t timerTag = fourCC("CFUt");
    static constexpr int32_t styleBars = 0;
    static constexpr int32_t styleLine = 1;
    // Levels at or below this are not drawn.
    static constexpr float drawThreshold = 0.00063095734f; // 10^-3.2
    // A refresh whose largest band is below this is quiet.
    static constexpr float quietLevel = 0.000015848932f; // 10^-4.8

    // Click-through, neither editable, text entry nor focusable; makes the shared timer when there is
    // none.
    ControlFFTSpectrum(Editor* editor, const Rect& bounds);
    ~ControlFFTSpectrum() override;

    // A new meter (ballistics 5, peaks held 5 s) and a value for every band; tunes in to the shared
    // timer; then the control's init.
    void init() override;
    // The shared timer's ticks refresh the bands.
    bool receive(Message& message) override;
    Control* clone() const override { return new ControlFFTSpectrum(*this); }
    // "nrbands" (from 2 to 1024), then the control's keys.
    bool read(const Dictionary& entry) override;

    // Refused unless both are finite, the lowest above 0 and the highest above it.
    void setFrequencyRange(float lowest, float highest);
    void setStyle(int32_t style) { style_ = style; }
    // The bins are half the analyser's FFT size; an analyser rebuilds the bands.
    void setAnalyser(std::shared_ptr<SpectrumAnalyzer> analyser);
    void setBandCount(int32_t count);
    int32_t getBandCount() const { return bandCount_; }
    int32_t getBinCount() const;

    // One refresh: the spectrum into the bands, smoothed and normalised, fed to the meters. True when
    // the display is to be repainted (always unless quiet, then about one refresh in ten).
    bool refresh();
    std::vector<float> getBandValues() const;
    float getNormaliser() const;
    // The bands' meters' levels and held peaks.
    std::vector<float> getLevels() const;
    std::vector<float> getPeaks() const;

protected:
    // The analyser and the meters are shared with the original.
    ControlFFTSpectrum(const ControlFFTSpectrum& other);

    void draw(Canvas& canvas, const Rect& r) override;

private:
    static Timer& sharedTimer();
    // What the reading answers of each band's meter, under the bands' lock.
    template <class Reading>
    std::vector<float> readMeters(Reading reading) const;

    mutable CriticalSection bandsLock_;
    std::shared_ptr<SpectrumAnalyzer> analyser_ ZEVO_GUARDED_BY(bandsLock_);
    std::vector<float> spectrum_ ZEVO_GUARDED_BY(bandsLock_);
    float lowest_ ZEVO_GUARDED_BY(bandsLock_) = 10.0f;
    float highest_ ZEVO_GUARDED_BY(bandsLock_) = 22050.0f;
    int32_t style_ = styleBars;
    int32_t bandCount_ = 256;
    int32_t binCount_ ZEVO_GUARDED_BY(bandsLock_) = 0;
    float sampleRate_ ZEVO_GUARDED_BY(bandsLock_) = 44100.0f;
    std::map<int32_t, int32_t> binMap_ ZEVO_GUARDED_BY(bandsLock_);
    std::vector<std::shared_ptr<VUMeterPeak>> bandMeters_ ZEVO_GUARDED_BY(bandsLock_);
    std::vector<float> bandValues_ ZEVO_GUARDED_BY(bandsLock_);
    float normaliser_ ZEVO_GUARDED_BY(bandsLock_) = 1.0f;
    // Where the display was last drawn, in window coordinates.
    Rect shownRect_ ZEVO_GUARDED_BY(bandsLock_);
};

} // namespace zevo

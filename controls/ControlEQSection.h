#pragma once

#include "controls/Control.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace zevo
{

class ControlEQCurve;

// The frame of an equaliser: finds every equaliser curve among its descendants, hands them one
// frequency range and one gain range, and draws the product of their responses as one white line,
// 6 dB per factor of two, with the largest boost of the bands that have a gain as its peak gain.
class ControlEQSection : public Control
{
public:
    // Not a text entry, not focusable.
    ControlEQSection(Editor* editor, const Rect& bounds);
    ~ControlEQSection() override;

    // The control's init, the frequency range to the curves, then the curves collected anew (depth
    // first).
    void init() override;
    // The control's exit; the curves forgotten.
    void exit() override;
    Control* clone() const override { return new ControlEQSection(*this); }
    // The control's keys, then "minfreq" (10) and "maxfreq" (half the sample rate), whole hertz.
    bool read(const Dictionary& entry) override;

    void setFrequencyRange(float lowest, float highest);
    std::pair<float, float> getFrequencyRange() const { return {lowest_, highest_}; }
    // The range in dB either way (the first value is kept, unused): the curves' gain range becomes
    // (-G, G) with G = 2^(range / 6) and their scale 6 / range. A range that is not above 0 is refused.
    void setGainRange(std::pair<float, float> range);
    // (-n, n), n = 6 / scale to the nearest.
    std::pair<int32_t, int32_t> getGainRange() const;
    // lowest + (highest - lowest)^(x / width).
    float frequencyAt(int32_t x) const;
    // In dB; 0 until a band with a gain counts.
    float getPeakGain() const { return peakGain_; }
    // The combined response is worked out again before the next drawing.
    virtual void invalidateResponse() { responseDirty_ = true; }

    const std::vector<ControlEQCurve*>& getCurves() const { return curves_; }
    const std::vector<float>& getCombinedResponse() const { return combined_; }
    const std::vector<float>& getDisplayValues() const { return displayValues_; }
    float getScale() const { return scale_; }
    // The combined response, the peak gain and the display values from the curves, when dirty.
    void recomputeResponse();

protected:
    ControlEQSection(const ControlEQSection& other);

    void drawBackground(Canvas& canvas, const Rect& r) override;
    void draw(Canvas& canvas, const Rect& r) override;

private:
    void collectCurves(const Control& control);
    bool isEditableOnEveryAncestor() const;

    std::vector<float> combined_;
    std::vector<float> displayValues_;
    std::vector<ControlEQCurve*> curves_; // not owned
    bool responseDirty_ = true;
    std::pair<float, float> gainRange_{0.0f, 0.0f};
    float lowest_ = 10.0f;
    float highest_ = 22050.0f;
    float offset_ = 1.0f;
    float scale_ = 1.0f;
    float peakGain_ = 0.0f;
};

} // namespace zevo

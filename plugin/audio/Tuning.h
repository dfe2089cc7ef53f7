#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zevo
{

class Dictionary;

// A repeating scale that turns a MIDI key and a detune into a frequency: step factors relative to an
// anchor key of known frequency, the last factor being the ratio of one period (2.0, the octave, in
// equal temperament). The factor list starts empty; reset() makes twelve-step equal temperament.
//
// The first factor already applies at the anchor key, so the default tuning (anchor key 0 at 6.875 Hz)
// puts key 71 at 440 Hz. Saved states rely on this formula; playback uses only ratios of two keys.
//
// Pure arithmetic, no allocation in getFrequency: any thread may ask a tuning that nobody changes.
class Tuning
{
public:
    static constexpr const char* defaultName = "Equal Temperament";
    static constexpr double defaultAnchorFrequency = 6.875;

    Tuning() = default;
    Tuning(const Tuning&) = default;
    Tuning& operator=(const Tuning&) = default;
    virtual ~Tuning() = default;

    // The factors become 2^(k/12) for k = 1 … 12 (the last exactly 2.0).
    virtual void reset();
    // Reads "description", "anchor", "frequency" and every "factor" (in clone order) from the entry;
    // absent values keep their fields. A scale that could give no usable frequency (no factor, a factor
    // or anchor frequency that is not a finite number above 0) falls back to equal temperament and the
    // default anchor frequency, logged. Always true.
    virtual bool load(const Dictionary& entry);
    // Writes the same keys, replacing entries of the same key and index. Save into a fresh entry: the
    // factors of an earlier, longer scale would otherwise stay behind and load back. Always true.
    virtual bool save(Dictionary& entry) const;

    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    // Exact, case included.
    bool hasName(const std::string& name) const { return name_ == name; }
    bool hasName(const Tuning& other) const { return name_ == other.name_; }

    void setAnchor(int32_t key, double frequency);
    int32_t getAnchorKey() const { return anchorKey_; }
    double getAnchorFrequency() const { return anchorFrequency_; }
    const std::vector<double>& getFactors() const { return factors_; }
    void setFactors(std::vector<double> factors) { factors_ = std::move(factors); }

    // anchor frequency × f[d mod n] × f[n − 1]^(d div n) × 2^(cents / 1200), d = key − anchor key with
    // division rounding down; 0 without factors.
    double getFrequency(int32_t key, double cents) const;

private:
    std::string name_ = defaultName;
    std::vector<double> factors_;
    int32_t anchorKey_ = 0;
    double anchorFrequency_ = defaultAnchorFrequency;
};

// The frequency ratio of a pitch offset: 2^((semitones + cents × 0.01) / 12), the products taken in
// single precision as the framework always did (so 12 semitones give exactly 2.0).
double getPitchRatio(int32_t semitones, int32_t cents);

} // namespace zevo

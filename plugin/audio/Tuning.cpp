/*
 * Keeps a scale as a list of step factors, loads and saves it through a dictionary, and turns a
 * key and a detune into a frequency. Loading checks the factors and the anchor frequency, so
 * getFrequency multiplies without checking them again.
 */
#include "plugin/audio/Tuning.h"

#include "documents/Dictionary.h"
#include "foundation/Logger.h"

#include <cmath>

namespace zevo
{

namespace
{

bool isUsableFactor(double value)
{
    return std::isfinite(value) && value > 0.0;
}

} // namespace

void Tuning::reset()
{
    factors_.clear();
    for (int k = 1; k <= 12; ++k)
        factors_.push_back(std::pow(2.0, k / 12.0));
}

bool Tuning::load(const Dictionary& entry)
{
    factors_.clear();
    entry.get("description", name_);
    entry.get("anchor", anchorKey_);
    entry.get("frequency", anchorFrequency_);
    const uint32_t count = entry.countChildren("factor");
    for (uint32_t i = 0; i < count; ++i)
    {
        double factor = 0.0;
        // An entry that cannot be read is skipped and the later factors move up one step.
        if (entry.get("factor", factor, i))
            factors_.push_back(factor);
    }

    bool usable = !factors_.empty();
    // One bad factor rejects the whole scale; reset then replaces the factors but keeps the name
    // and anchor key just read.
    for (const double factor : factors_)
        usable = usable && isUsableFactor(factor);
    if (!usable)
        reset();
    if (!isUsableFactor(anchorFrequency_))
    {
        anchorFrequency_ = defaultAnchorFrequency;
        usable = false;
    }
    if (!usable)
        if (Logger* logger = getLogger())
            logger->log(3, "tuning \"%s\" gives no usable frequencies; equal temperament instead", name_.c_str());
    return true;
}

bool Tuning::save(Dictionary& entry) const
{
    entry.set("description", name_, 0, true);
    entry.set("anchor", anchorKey_, 0, true);
    entry.set("frequency", anchorFrequency_, 0, true);
    for (size_t i = 0; i < factors_.size(); ++i)
        entry.set("factor", factors_[i], static_cast<uint32_t>(i), true);
    return true;
}

void Tuning::setAnchor(int32_t key, double frequency)
{
    anchorKey_ = key;
    anchorFrequency_ = frequency;
}

double Tuning::getFrequency(int32_t key, double cents) const
{
    if (factors_.empty())
        return 0.0;
    // Division rounding down in 64 bits: the same step and period as stepping d up by n while it is
    // negative, without a loop that a key from a file could make run for billions of rounds.
    const int64_t n = static_cast<int64_t>(factors_.size());
    // Widened before subtracting, since two 32-bit keys can lie further apart than 32 bits hold.
    const int64_t d = int64_t{key} - anchorKey_;
    int64_t periods = d / n;
    int64_t step = d % n;
    // C++ division rounds toward zero. With 12 factors and anchor key 0, key -1 gives step -1 and
    // period 0, corrected to step 11 and period -1: 6.875 × 2 × 2^-1 = 6.875 Hz.
    if (step < 0)
    {
        step += n;
        --periods;
    }
    return anchorFrequency_ * factors_[static_cast<size_t>(step)] *
           std::pow(factors_.back(), static_cast<double>(periods)) *
           std::pow(2.0, cents * 0.0008333333333333334);
}

double getPitchRatio(int32_t semitones, int32_t cents)
{
    // Cents join the semitones before the exponent is taken, so 1 semitone and -100 cents cancel
    // to a ratio of 1.
    const float exponent =
        (static_cast<float>(semitones) + static_cast<float>(cents) * 0.01f) * 0.083333336f;
    return std::exp2(static_cast<double>(exponent));
}

} // namespace zevo

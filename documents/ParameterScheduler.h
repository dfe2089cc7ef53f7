#pragma once

#include "foundation/Radio.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zevo
{

// Values that parameters take at positions inside the current audio block, kept per parameter name so
// that a consumer can later ask which value a parameter had at a sample offset. Positions count in steps
// of the granularity (samples per step), which is asked anew on every call.
//
// A name's list is cut to its step + 4 entries whenever a value is scheduled, so values of one name are
// to be scheduled in increasing offset order within a block; steps never scheduled hold 0.
//
// No lock: scheduling, reading and clearing belong to one thread (the one that delivers MIDI). Never
// schedule from the audio thread: a list may grow.
class ParameterScheduler : public Radio
{
public:
    using Granularity = std::function<int32_t()>;

    static constexpr int32_t defaultGranularity = 32;

    // Without a granularity source the steps are defaultGranularity samples long.
    explicit ParameterScheduler(Radio* parent, Granularity granularity = {});
    ~ParameterScheduler() override;

    // Records the value at the step of the offset. A negative offset counts as 0.
    virtual void schedule(std::string name, int32_t offset, float value);
    // True, with the value written to *value, when the name's list reaches the offset's step; false, *value
    // untouched, otherwise.
    virtual bool getScheduled(std::string name, int32_t offset, float* value);
    // Empties every list; the names stay known.
    virtual void clear();

private:
    // At least 1, so a granularity of 0 or below cannot divide by zero.
    int32_t getGranularity() const;

    Granularity granularity_;
    std::map<std::string, std::vector<float>> lists_;
};

} // namespace zevo

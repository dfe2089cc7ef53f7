#pragma once

#include <cstdint>

namespace zevo
{

class ActivityMeter;

// What the editor asks of the CPU gauges the control library puts around its panel: the meter of a
// gauge, which the editor hands to the plug-in or measures its own repaints with.
class CPUGauges
{
public:
    static constexpr int32_t engineGauge = 0;
    static constexpr int32_t editorGauge = 1;
    static constexpr int32_t midiGauge = 2;

    // Null for an id without a gauge.
    virtual ActivityMeter* getActivityMeter(int32_t id) const = 0;

protected:
    ~CPUGauges() = default;
};

} // namespace zevo

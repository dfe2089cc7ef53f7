#pragma once

#include <cstdint>

namespace zevo
{

// What notes and samples ask of the module above them: the frequency of a key, detuned by cents,
// through the plug-in's current tuning. The module implements it; a note or sample finds it by casting
// the module radio it was given.
class FrequencySource
{
public:
    virtual ~FrequencySource() = default;

    // 0 when there is no tuning to ask.
    virtual double getFrequency(int32_t key, double cents) const = 0;
};

} // namespace zevo

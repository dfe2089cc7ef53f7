/*
 * Files values in one list per parameter name, indexed by the sample offset divided by the
 * granularity. Writing and reading divide separately, so an offset leads back to its value only
 * while the granularity source gives the same answer.
 */
#include "documents/ParameterScheduler.h"

#include <algorithm>

namespace zevo
{

ParameterScheduler::ParameterScheduler(Radio* parent, Granularity granularity)
    : Radio(parent), granularity_(std::move(granularity))
{
}

ParameterScheduler::~ParameterScheduler() = default;

void ParameterScheduler::schedule(std::string name, int32_t offset, float value)
{
    // With 32 samples per step, offset 70 falls on step 2 and the list ends up 6 entries long.
    const auto step = size_t(std::max(offset, int32_t(0)) / getGranularity());
    std::vector<float>& list = lists_[std::move(name)];
    list.resize(step + 4, 0.0f);
    list[step] = value;
}

bool ParameterScheduler::getScheduled(std::string name, int32_t offset, float* value)
{
    const auto found = lists_.find(name);
    if (found == lists_.end())
        return false;
    // A negative step compares as a huge unsigned one and is never found.
    const auto step = size_t(uint32_t(offset / getGranularity()));
    if (step >= found->second.size())
        return false;
    if (value)
        *value = found->second[step];
    return true;
}

void ParameterScheduler::clear()
{
    // The vectors keep their capacity.
    for (auto& [name, list] : lists_)
        list.clear();
}

int32_t ParameterScheduler::getGranularity() const
{
    const int32_t samples = granularity_ ? granularity_() : defaultGranularity;
    return std::max(samples, int32_t(1));
}

} // namespace zevo

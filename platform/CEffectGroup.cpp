/*
 * Holds the group's effect types and makes them only when the host first asks for their count or
 * for one of them.
 */
#include "platform/CEffectGroup.h"

#include <algorithm>

namespace zevo::platform
{

CEffectGroup::CEffectGroup() = default;

CEffectGroup::~CEffectGroup() = default;

void CEffectGroup::setMaker(const std::string& name, uint32_t code)
{
    makerName_ = name;
    makerCode_ = code;
}

void CEffectGroup::addEffectType(std::unique_ptr<CEffectType> type)
{
    if (type)
        types_.push_back(std::move(type));
}

bool CEffectGroup::hasGroupOption(int32_t option) const
{
    return std::find(groupOptions_.begin(), groupOptions_.end(), option) != groupOptions_.end();
}

int32_t CEffectGroup::getEffectTypeCount()
{
    ensureEffectTypes();
    return int32_t(types_.size());
}

HostedEffectType* CEffectGroup::getEffectType(int32_t index)
{
    ensureEffectTypes();
    return index >= 0 && index < int32_t(types_.size()) ? types_[size_t(index)].get() : nullptr;
}

void CEffectGroup::ensureEffectTypes()
{
    if (typesCreated_)
        return;
    // Set before the call, so that createEffectTypes() may itself ask for the count or a type
    // without starting the creation again.
    typesCreated_ = true;
    createEffectTypes();
}

} // namespace zevo::platform

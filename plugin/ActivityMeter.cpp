#include "plugin/ActivityMeter.h"

#include <thread>

namespace zevo
{

bool ActivityMeterTable::set(int32_t id, ActivityMeter* meter)
{
    if (!isId(id))
        return false;
    Slot& slot = slots_[size_t(id)];
    // Sequentially consistent with measure(): a measurement that missed the new pointer has announced
    // itself before it read the old one, so the wait below sees it.
    slot.meter.store(meter);
    while (slot.users.load() != 0)
        std::this_thread::yield();
    return true;
}

ActivityMeter* ActivityMeterTable::get(int32_t id) const
{
    return isId(id) ? slots_[size_t(id)].meter.load() : nullptr;
}

void ActivityMeterTable::measure(int32_t id, void (ActivityMeter::*mark)())
{
    if (!isId(id))
        return;
    Slot& slot = slots_[size_t(id)];
    slot.users.fetch_add(1);
    if (ActivityMeter* meter = slot.meter.load())
        (meter->*mark)();
    slot.users.fetch_sub(1);
}

} // namespace zevo

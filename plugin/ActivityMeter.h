#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace zevo
{

// What the plug-in measures its audio blocks with: the marks of one measured activity, called on the
// measured thread. The CPU meters of the controls (zevo::CPUMeter) implement it; begin and end must
// neither lock nor allocate.
class ActivityMeter
{
public:
    virtual ~ActivityMeter() = default;

    virtual void begin() = 0;
    virtual void end() = 0;
};

// The plug-in's meters by measurement id, set and removed on the main thread while the audio thread
// measures: a fixed row of slots, so measuring never searches, inserts or frees. Removing a meter
// returns only once no measurement on another thread still uses it, so its owner may delete it then.
class ActivityMeterTable
{
public:
    // Ids 0 to slotCount - 1; others are refused.
    static constexpr int32_t slotCount = 8;

    ActivityMeterTable() = default;
    ActivityMeterTable(const ActivityMeterTable&) = delete;
    ActivityMeterTable& operator=(const ActivityMeterTable&) = delete;

    // Stores or replaces the meter under the id (null empties it); false for an id without a slot.
    bool set(int32_t id, ActivityMeter* meter);
    void remove(int32_t id) { set(id, nullptr); }
    ActivityMeter* get(int32_t id) const;

    // The meter's begin or end, when one is set under the id; audio thread.
    void begin(int32_t id) { measure(id, &ActivityMeter::begin); }
    void end(int32_t id) { measure(id, &ActivityMeter::end); }

private:
    struct Slot
    {
        std::atomic<ActivityMeter*> meter{nullptr};
        // Measurements running with this slot's meter; set() waits for them to finish.
        std::atomic<int32_t> users{0};
    };

    void measure(int32_t id, void (ActivityMeter::*mark)());
    static bool isId(int32_t id) { return id >= 0 && id < slotCount; }

    std::array<Slot, slotCount> slots_;
};

} // namespace zevo

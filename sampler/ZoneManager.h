#pragma once

#include "documents/Dictionary.h"
#include "foundation/CriticalSection.h"
#include "foundation/Radio.h"
#include "foundation/SharedObject.h"
#include "sampler/Zone.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace zevo
{

class File;
class Sample;

// A plug-in's zones in key order, the current one (whose values are in the parameters), which zone
// plays a key, and the whole list as a document. The plug-in description makes it
// (PluginInfo::createZoneManager).
//
// Every operation that hands out a zone hands out a reference of its own (SharedObjectPtr).
//
// Threads: every public operation takes the manager's lock (recursive), also across the file reads of
// a dropped or imported sample, so use it from the main thread and never from the audio thread.
class ZoneManager : public Radio
{
public:
    using KeyRange = Zone::KeyRange;
    using ZonePtr = SharedObjectPtr<Zone>;

    // Enabled, fill gaps off; tunes in to the process's resource cache when there is one.
    explicit ZoneManager(Radio* parent = nullptr);
    ZoneManager(const ZoneManager&) = delete;
    ZoneManager& operator=(const ZoneManager&) = delete;
    // Lets every zone go, as exit does.
    ~ZoneManager() override;

    void init() override {}
    // Every zone forgets the manager and is let go, without selecting another; tunes out of the cache.
    void exit() override;
    // A dropped file (3021, 3022) becomes a zone while the manager is enabled; the rest goes to the bus.
    bool receive(Message& message) override;

    virtual void selectNone();
    virtual void enable();
    virtual void disable();
    // Around every change of the list.
    virtual void willChange() {}
    virtual void didChange() {}
    // The list "zones" of the dictionary replaces the zones; the first is then selected.
    virtual void load(const Dictionary& dictionary);
    // Appends the list "zones", one entry "zone" per zone in list order.
    virtual void save(Dictionary& dictionary) const;
    // The zone at the index becomes current (none outside the list); answers it.
    virtual ZonePtr selectZone(int32_t index);
    // The current zone's sample, when it has one, as the zone becomes current and as it stops being it.
    virtual bool sampleSelected(Sample* sample);
    virtual bool sampleDeselected(Sample* sample);
    // A new zone; its caller owns the one reference.
    virtual Zone* createZone(ZoneManager* manager, Radio* parent, KeyRange keys, const std::string& sampleName);

    // {36, 96}: the keys the sampler plays.
    KeyRange getKeyRange() const { return {36, 96}; }
    int32_t getCount() const;
    // The zone that plays the key; -1 when none.
    int32_t findZoneIndex(int32_t key) const;
    ZonePtr getZone(int32_t index) const;
    ZonePtr getZoneForKey(int32_t key) const;
    ZonePtr getCurrentZone() const;
    // -1 when no zone is current.
    int32_t getCurrentIndex() const;
    int32_t indexOf(const Zone* zone) const;
    bool isCurrentZone(const Zone* zone) const;
    // {0, 0} outside the list.
    KeyRange getZoneKeyRange(int32_t index) const;
    KeyRange getCurrentKeyRange() const;
    void setZoneKeyRange(int32_t index, KeyRange keys);
    // Empty outside the list.
    std::string getZoneName(int32_t index) const;
    std::string getCurrentZoneName() const;

    // Adds a reference; the zone goes before the first zone whose low or high key is at or above its
    // own and becomes current. Answers its index.
    int32_t addZone(Zone* zone);
    // Zones wholly inside the keys go, zones overlapping them are trimmed, and a new zone of the keys
    // playing the sample takes their place and becomes current. Answers its index.
    int32_t insertZone(KeyRange keys, const std::string& sampleName);
    void removeZoneAt(int32_t index);
    void clear();
    // The zone becomes current, and is activated again when it already was.
    ZonePtr selectZone(Zone* zone);
    // The current zone plays the sample; with no zones a zone of the product's default keys is made.
    // False when there are zones but none is current.
    bool setCurrentSampleName(const std::string& name);
    // The file in place of the current zone, or as the first zone; false when it does not load.
    bool importSample(const File& file);

    bool isEnabled() const;
    bool getFillGaps() const;
    // A key between two zones goes to the zone above the gap.
    void setFillGaps(bool fill);

private:
    void select(Zone* zone, bool force) ZEVO_REQUIRES(lock_);
    void insertByKeys(Zone* zone) ZEVO_REQUIRES(lock_);
    void removeAt(size_t position) ZEVO_REQUIRES(lock_);
    void releaseAll() ZEVO_REQUIRES(lock_);
    Zone* zoneAt(int32_t index) const ZEVO_REQUIRES(lock_);
    int32_t positionOf(const Zone* zone) const ZEVO_REQUIRES(lock_);
    KeyRange defaultKeyRange() const;

    mutable CriticalSection lock_;
    std::vector<Zone*> zones_ ZEVO_GUARDED_BY(lock_); // one reference each
    // The zone itself, not its position, so a change of the list before it keeps it current.
    Zone* current_ ZEVO_GUARDED_BY(lock_) = nullptr;
    // Read without the lock by receive(), which the cache's notices reach under the cache's lock.
    std::atomic<bool> enabled_{true};
    bool fillGaps_ ZEVO_GUARDED_BY(lock_) = false;
    Radio* cache_ = nullptr;
};

} // namespace zevo

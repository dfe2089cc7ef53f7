/*
 * Keeps the list of zones behind a recursive lock, with one counted reference per listed zone, and
 * tracks which of them is current. Changes of the current zone go through select, except where
 * current_ is cleared directly so that the outgoing zone is not told. Keys are resolved by
 * scanning the list from the front, so list order decides which of two overlapping zones plays.
 * insertByKeys finds the place for a zone added one at a time, while load keeps the document's
 * order. Dropped files enter through receive and importSample, which replaces the current zone by
 * way of removeAt and insertZone.
 */
#include "sampler/ZoneManager.h"

#include "foundation/File.h"
#include "foundation/Message.h"
#include "foundation/ResourceCache.h"
#include "plugin/PluginInfo.h"
#include "sampler/SampleStore.h"

#include <algorithm>
#include <limits>

namespace zevo
{

namespace
{

// Adds the reference that the returned pointer then takes over, so the caller's zone outlives its
// removal from the list. Null gives an empty pointer. Call it with the lock held, or the zone
// could go before it is counted.
ZoneManager::ZonePtr held(Zone* zone)
{
    if (zone)
        zone->addRef();
    return ZoneManager::ZonePtr(zone);
}

bool rangeHolds(Zone::KeyRange keys, int32_t key)
{
    return key >= keys.low && key <= keys.high;
}

// Saturates instead of wrapping: trimming next to a key of 32767 computes 32768, which stays 32767
// here rather than turning into -32768.
int16_t toKey(int32_t key)
{
    return static_cast<int16_t>(std::clamp<int32_t>(key, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

} // namespace

ZoneManager::ZoneManager(Radio* parent) : Radio(parent), cache_(getResources())
{
    if (cache_)
        tuneIn(cache_);
}

ZoneManager::~ZoneManager()
{
    // Done before the lock is taken, in keeping with exit, which also leaves the cache with the
    // lock released.
    cutConnections();
    const CriticalSection::Guard guard(lock_);
    releaseAll();
}

void ZoneManager::releaseAll()
{
    // Nothing is selected or activated on the way: the values stay as they are.
    std::vector<Zone*> zones;
    // The list is emptied before any zone is told or released, so a call coming back from a zone
    // on this thread finds no zones and no current one.
    zones.swap(zones_);
    current_ = nullptr;
    for (Zone* zone : zones)
    {
        zone->setManager(nullptr);
        zone->release();
    }
}

void ZoneManager::exit()
{
    {
        const CriticalSection::Guard guard(lock_);
        releaseAll();
    }
    // Outside the lock's block on purpose, as the cache delivers notices under its own lock. With
    // cache_ null afterwards, a second exit finds nothing left to do.
    if (cache_ && hasStation(cache_))
        tuneOut(cache_);
    cache_ = nullptr;
}

bool ZoneManager::receive(Message& message)
{
    auto* window = message.as<WindowMessage>();
    const bool drop = window && (window->getId() == WindowMessage::idHostDrop || window->getId() == WindowMessage::idDrop);
    // A disabled manager answers false to every message, not just to drops, and passes none on to
    // Radio.
    if (!isEnabled())
        return false;
    // The cache's notices arrive under the cache's lock and go on without the manager's, which is
    // taken before the cache's everywhere else.
    if (!drop)
        return Radio::receive(message);
    const CriticalSection::Guard guard(lock_);
    // The two drops carry the file differently: a host drop as a pointer to a path, where null
    // becomes an empty path, the other as text.
    if (window->getId() == WindowMessage::idHostDrop)
    {
        const auto* path = static_cast<const char*>(window->getValue().getPointer());
        return importSample(File(path ? std::string(path) : std::string()));
    }
    return importSample(File(window->getDrop().text));
}

void ZoneManager::selectNone()
{
    const CriticalSection::Guard guard(lock_);
    // Cleared first, so select finds no outgoing zone: neither sampleDeselected nor deactivate is
    // called. The index -1 then selects nothing.
    current_ = nullptr;
    selectZone(-1);
}

void ZoneManager::enable()
{
    enabled_ = true;
}

void ZoneManager::disable()
{
    enabled_ = false;
}

bool ZoneManager::isEnabled() const
{
    return enabled_;
}

bool ZoneManager::getFillGaps() const
{
    const CriticalSection::Guard guard(lock_);
    return fillGaps_;
}

void ZoneManager::setFillGaps(bool fill)
{
    const CriticalSection::Guard guard(lock_);
    fillGaps_ = fill;
}

// A hook for subclasses; select ignores the answer.
bool ZoneManager::sampleSelected(Sample*)
{
    return true;
}

bool ZoneManager::sampleDeselected(Sample*)
{
    return true;
}

Zone* ZoneManager::createZone(ZoneManager* manager, Radio* parent, KeyRange keys, const std::string& sampleName)
{
    return new Zone(manager, parent, keys, sampleName);
}

// Null for a negative index or one past the end, so the -1 of a failed search can be passed
// straight in.
Zone* ZoneManager::zoneAt(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < zones_.size() ? zones_[static_cast<size_t>(index)] : nullptr;
}

int32_t ZoneManager::positionOf(const Zone* zone) const
{
    const auto found = std::find(zones_.begin(), zones_.end(), zone);
    return found == zones_.end() || zone == nullptr ? -1 : static_cast<int32_t>(found - zones_.begin());
}

// Starts from the sampler's {36, 96} and lets the product's description, when there is one, adjust
// it.
ZoneManager::KeyRange ZoneManager::defaultKeyRange() const
{
    KeyRange keys = getKeyRange();
    if (const PluginInfo* info = getPluginInfo())
        info->getDefaultKeyRange(keys, 0);
    return keys;
}

int32_t ZoneManager::getCount() const
{
    const CriticalSection::Guard guard(lock_);
    return static_cast<int32_t>(zones_.size());
}

int32_t ZoneManager::findZoneIndex(int32_t key) const
{
    const CriticalSection::Guard guard(lock_);
    const KeyRange own = getKeyRange();
    const int16_t key16 = static_cast<int16_t>(key);
    for (size_t i = 0; i < zones_.size(); ++i)
    {
        const KeyRange keys = zones_[i]->getKeyRange();
        // Keys outside the sampler's range also count as its nearest end: key 20 is played by the
        // first zone that holds 20 or 36, key 110 by the first that holds 110 or 96.
        if (rangeHolds(keys, key16) || (key16 < own.low && rangeHolds(keys, own.low)) ||
            (key16 > own.high && rangeHolds(keys, own.high)))
            return static_cast<int32_t>(i);
        // With zones {36, 47} and {60, 96}, key 50 answers index 1. The test compares neighbours
        // in the list, so it relies on key order; below the first zone and above the last there is
        // no gap to fill.
        if (fillGaps_ && i > 0 && key16 > zones_[i - 1]->getKeyRange().high && key16 < keys.low)
            return static_cast<int32_t>(i);
    }
    return -1;
}

ZoneManager::ZonePtr ZoneManager::getZone(int32_t index) const
{
    const CriticalSection::Guard guard(lock_);
    return held(zoneAt(index));
}

ZoneManager::ZonePtr ZoneManager::getZoneForKey(int32_t key) const
{
    // Held across both calls, which take it again, so the index found cannot go stale before the
    // zone is fetched.
    const CriticalSection::Guard guard(lock_);
    return getZone(findZoneIndex(key));
}

ZoneManager::ZonePtr ZoneManager::getCurrentZone() const
{
    const CriticalSection::Guard guard(lock_);
    return held(current_);
}

int32_t ZoneManager::getCurrentIndex() const
{
    const CriticalSection::Guard guard(lock_);
    return positionOf(current_);
}

int32_t ZoneManager::indexOf(const Zone* zone) const
{
    const CriticalSection::Guard guard(lock_);
    return positionOf(zone);
}

bool ZoneManager::isCurrentZone(const Zone* zone) const
{
    const CriticalSection::Guard guard(lock_);
    // Without the null test, asking about null would answer true while no zone is current.
    return zone != nullptr && zone == current_;
}

ZoneManager::KeyRange ZoneManager::getZoneKeyRange(int32_t index) const
{
    const CriticalSection::Guard guard(lock_);
    const Zone* zone = zoneAt(index);
    return zone ? zone->getKeyRange() : KeyRange();
}

ZoneManager::KeyRange ZoneManager::getCurrentKeyRange() const
{
    const CriticalSection::Guard guard(lock_);
    return current_ ? current_->getKeyRange() : KeyRange();
}

// The zone keeps its place in the list even if its new keys belong elsewhere, and willChange and
// didChange are not called. A caller that moves a zone past a neighbour breaks the order
// findZoneIndex relies on when filling gaps.
void ZoneManager::setZoneKeyRange(int32_t index, KeyRange keys)
{
    const CriticalSection::Guard guard(lock_);
    if (Zone* zone = zoneAt(index))
        zone->setKeyRange(keys);
}

std::string ZoneManager::getZoneName(int32_t index) const
{
    const CriticalSection::Guard guard(lock_);
    const Zone* zone = zoneAt(index);
    return zone ? zone->getName() : std::string();
}

std::string ZoneManager::getCurrentZoneName() const
{
    const CriticalSection::Guard guard(lock_);
    return current_ ? current_->getName() : std::string();
}

// Unforced, selecting the zone that is already current does nothing; forced, it is deactivated and
// activated again. The outgoing zone is told while current_ still names it and the incoming one
// once current_ names it, so a hook that asks for the current zone gets the one it is called for.
void ZoneManager::select(Zone* zone, bool force)
{
    if (zone && !force && zone == current_)
        return;
    if (current_)
    {
        if (Sample* sample = current_->getSample())
            sampleDeselected(sample);
        current_->deactivate();
    }
    current_ = zone;
    if (zone)
    {
        zone->selected();
        if (Sample* sample = zone->getSample())
            sampleSelected(sample);
        zone->activate();
    }
}

ZoneManager::ZonePtr ZoneManager::selectZone(int32_t index)
{
    const CriticalSection::Guard guard(lock_);
    Zone* zone = zoneAt(index);
    select(zone, false);
    return held(zone);
}

ZoneManager::ZonePtr ZoneManager::selectZone(Zone* zone)
{
    const CriticalSection::Guard guard(lock_);
    // Only a zone of the list can be current.
    if (positionOf(zone) < 0)
        return ZonePtr();
    select(zone, true);
    return held(zone);
}

// Takes no reference; the caller provides the one the list keeps. With {36, 47} and {60, 71}
// listed, {48, 59} goes to index 1. A zone with the same keys as a listed one goes before it.
void ZoneManager::insertByKeys(Zone* zone)
{
    const KeyRange keys = zone->getKeyRange();
    const auto at = std::find_if(zones_.begin(), zones_.end(),
                                 [&](const Zone* other)
                                 {
                                     const KeyRange range = other->getKeyRange();
                                     return range.low >= keys.low || range.high >= keys.high;
                                 });
    zones_.insert(at, zone);
}

int32_t ZoneManager::addZone(Zone* zone)
{
    if (!zone)
        return -1;
    const CriticalSection::Guard guard(lock_);
    // A zone already listed keeps its place and gets no second reference, since the list releases
    // each entry once. It is not made current either.
    if (positionOf(zone) >= 0)
        return positionOf(zone);
    willChange();
    zone->addRef();
    zone->setManager(this);
    insertByKeys(zone);
    select(zone, false);
    return positionOf(zone);
}

int32_t ZoneManager::insertZone(KeyRange keys, const std::string& sampleName)
{
    const CriticalSection::Guard guard(lock_);
    willChange();
    // Runs from the back, so removing a zone leaves the positions still to be visited unchanged.
    // The removals call willChange and didChange themselves, nested inside this method's own
    // calls.
    for (size_t i = zones_.size(); i-- > 0;)
    {
        Zone* zone = zones_[i];
        KeyRange range = zone->getKeyRange();
        if (range.low >= keys.low && range.high <= keys.high)
        {
            removeAt(i);
            continue;
        }
        if (range.high < keys.low || range.low > keys.high)
            continue;
        // For new keys {40, 50}, a zone {45, 60} becomes {51, 60} and {30, 45} becomes {30, 39}. A
        // zone reaching past both ends, such as {30, 60}, keeps its keys; insertByKeys puts the
        // new zone before it, so the new one is found first for 40 to 50.
        if (rangeHolds(keys, range.low))
            range.low = toKey(std::max<int32_t>(keys.high + 1, range.low));
        else if (range.high <= keys.high)
            range.high = toKey(std::min<int32_t>(keys.low - 1, range.high));
        zone->setKeyRange(range);
    }
    // The keys come first, so the zone takes its place in key order.
    Zone* zone = createZone(this, getParent(), keys, std::string());
    if (!zone)
        return -1;
    zone->setManager(this);
    insertByKeys(zone); // the list keeps the creation's reference
    select(zone, false);
    zone->activate();
    // Named only once the zone is listed and current, then activated again now that it has its
    // sample.
    zone->setSampleName(sampleName);
    zone->activate();
    didChange();
    return positionOf(zone);
}

// When the current zone goes, the one before it becomes current; at position 0 none does, even if
// others remain. The position must be valid, which callers check.
void ZoneManager::removeAt(size_t position)
{
    willChange();
    Zone* zone = zones_[position];
    if (zone != current_)
        zones_.erase(zones_.begin() + static_cast<std::ptrdiff_t>(position));
    else if (position > 0)
    {
        // Selected before the erase, while the outgoing zone is still listed and referenced for
        // its deselection.
        select(zones_[position - 1], false);
        zones_.erase(zones_.begin() + static_cast<std::ptrdiff_t>(position));
    }
    else
    {
        zones_.erase(zones_.begin());
        current_ = nullptr;
        select(nullptr, false);
    }
    // Last, so the zone is still there while it is deselected.
    zone->setManager(nullptr);
    zone->release();
    didChange();
}

void ZoneManager::removeZoneAt(int32_t index)
{
    const CriticalSection::Guard guard(lock_);
    if (zoneAt(index))
        removeAt(static_cast<size_t>(index));
}

void ZoneManager::clear()
{
    const CriticalSection::Guard guard(lock_);
    // Removing from the front means no other zone is activated on the way: the current zone stays
    // current until it reaches position 0, and then none is.
    while (!zones_.empty())
        removeAt(0);
}

bool ZoneManager::setCurrentSampleName(const std::string& name)
{
    const CriticalSection::Guard guard(lock_);
    if (zones_.empty())
    {
        insertZone(defaultKeyRange(), name);
        selectZone(0);
        return true;
    }
    if (!current_)
        return false;
    current_->setSampleName(name);
    current_->activate();
    return true;
}

bool ZoneManager::importSample(const File& file)
{
    const CriticalSection::Guard guard(lock_);
    SampleStore* store = sampleStore();
    const std::string id = store ? store->addFile(file) : std::string();
    if (id.empty())
        return false;
    // Read before the removal below, which changes or clears the current zone and with it the
    // range to reuse.
    const KeyRange keys = zones_.empty() ? defaultKeyRange() : getCurrentKeyRange();
    if (const int32_t current = positionOf(current_); current >= 0)
        removeAt(static_cast<size_t>(current));
    const int32_t index = insertZone(keys, id);
    selectZone(index);
    if (current_)
        current_->setSampleName(id);
    // Released last: dropping the store's use before the zone has taken the sample could leave it
    // with no user.
    store->releaseSample(id); // the zone holds its own use
    return true;
}

void ZoneManager::load(const Dictionary& dictionary)
{
    const CriticalSection::Guard guard(lock_);
    willChange();
    releaseAll();
    if (const Dictionary::View list = dictionary.getArray("zones"))
        for (uint32_t i = 0; i < list->countChildren("zone"); ++i)
            if (const Dictionary::View entry = list->getChild(i, "zone"))
                if (Zone* zone = createZone(this, getParent(), KeyRange(), std::string()))
                {
                    zone->setManager(this);
                    zone->read(*entry);
                    // Appended in document order without sorting, so a saved list returns with the
                    // same indices.
                    zones_.push_back(zone);
                }
    didChange();
    selectZone(0);
    // Clearing it makes the second selectZone take effect; otherwise select would see the same
    // zone and return. The first zone is thus activated twice, with no deactivation between.
    current_ = nullptr;
    selectZone(0);
}

void ZoneManager::save(Dictionary& dictionary) const
{
    const CriticalSection::Guard guard(lock_);
    const Dictionary::View list = dictionary.addArray("zones");
    if (!list)
        return;
    for (const Zone* zone : zones_)
        if (const Dictionary::View entry = list->addDict("zone"))
            zone->write(*entry);
}

} // namespace zevo

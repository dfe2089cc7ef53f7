/*
 * Finds the sample name that plays a note, from a map of names to key and velocity ranges. Entries
 * come in through add; the range setters change existing ones only and answer false for an unknown
 * name. findSample walks the map in name order and takes the first entry whose two ranges both
 * hold the note, so overlaps are decided by name, not by the order of adding.
 */
#include "sampler/SampleManager.h"

#include "plugin/audio/Note.h"

namespace zevo
{

namespace
{

bool holds(SampleManager::KeyRange range, int32_t value)
{
    return value >= range.low && value <= range.high;
}

} // namespace

const SampleManager::Entry& SampleManager::add(const std::string& name, int32_t value, KeyRange keys,
                                               KeyRange velocities)
{
    // Creates the entry if needed, then replaces it whole. The returned reference survives later
    // additions, since std::map does not move its elements.
    Entry& entry = entries_[name];
    entry = Entry{value, keys, velocities};
    return entry;
}

SampleManager::KeyRange SampleManager::getKeyRange(const std::string& name) const
{
    const auto found = entries_.find(name);
    // An unknown name looks the same as an entry stored with the range {0, 0}.
    return found == entries_.end() ? KeyRange() : found->second.keys;
}

SampleManager::KeyRange SampleManager::getVelocityRange(const std::string& name) const
{
    const auto found = entries_.find(name);
    return found == entries_.end() ? KeyRange() : found->second.velocities;
}

bool SampleManager::setKeyRange(const std::string& name, KeyRange keys)
{
    const auto found = entries_.find(name);
    if (found == entries_.end())
        return false;
    found->second.keys = keys;
    return true;
}

bool SampleManager::setVelocityRange(const std::string& name, KeyRange velocities)
{
    const auto found = entries_.find(name);
    if (found == entries_.end())
        return false;
    found->second.velocities = velocities;
    return true;
}

std::string SampleManager::findSample(const Note& note) const
{
    // The key as the note stores it (16 bits without a sign), so a key never matches by wrapping.
    const int32_t key = static_cast<uint16_t>(note.getKey());
    for (const auto& [name, entry] : entries_)
        if (holds(entry.keys, key) && holds(entry.velocities, note.getVelocity()))
            return name;
    return {};
}

} // namespace zevo

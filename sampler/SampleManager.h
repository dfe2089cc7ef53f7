#pragma once

#include "documents/Range.h"
#include "foundation/Radio.h"

#include <cstdint>
#include <map>
#include <string>

namespace zevo
{

class Note;

// Which sample plays a note: sample names mapped to the keys and velocities they play. The plug-in
// description makes it (PluginInfo::createSampleManager).
class SampleManager : public Radio
{
public:
    using KeyRange = Range<uint16_t>;

    struct Entry
    {
        int32_t value = 0;
        KeyRange keys;
        KeyRange velocities;
    };

    explicit SampleManager(Radio* parent = nullptr) : Radio(parent) {}

    void init() override {}
    // Creates or replaces the entry of that name.
    virtual const Entry& add(const std::string& name, int32_t value, KeyRange keys, KeyRange velocities);
    // {0, 0} for an unknown name.
    virtual KeyRange getKeyRange(const std::string& name) const;
    // False for an unknown name.
    virtual bool setVelocityRange(const std::string& name, KeyRange velocities);
    virtual KeyRange getVelocityRange(const std::string& name) const;
    virtual bool setKeyRange(const std::string& name, KeyRange keys);
    // The first name, in name order, whose keys hold the note's key and whose velocities its
    // velocity (bounds included); empty when none does.
    virtual std::string findSample(const Note& note) const;

    int32_t getCount() const { return static_cast<int32_t>(entries_.size()); }

private:
    std::map<std::string, Entry> entries_;
};

} // namespace zevo

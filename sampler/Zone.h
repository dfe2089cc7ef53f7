#pragma once

#include "documents/Dictionary.h"
#include "documents/Range.h"
#include "foundation/Radio.h"
#include "foundation/SharedObject.h"
#include "plugin/audio/SampleRegion.h"
#include "sampler/Sample.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zevo
{

class Settings;
class ZoneManager;

// A range of MIDI keys that plays one sample, with its own values of the zone-scope parameters, its
// loops and its slices. Its sample comes from the process's sample store (sampleStore()) by name: the
// zone holds one use of the sample it names for as long as it names it, and a private copy of its own
// while its edits change the data.
//
// The values live under the record's entry "parameters": a new zone takes the present values there,
// activate() gives them back to the parent module's tree, and a changed zone-scope value is written
// there (receive).
//
// Threads: a zone takes no lock; it is used with its manager's lock held or on the main thread.
class Zone : public Radio, public SharedObject
{
public:
    using KeyRange = Range<int16_t>;

    static constexpr int32_t loopOff = Sample::loopOff;
    static constexpr int32_t loopUntilRelease = Sample::loopUntilRelease;
    static constexpr int32_t loopInRelease = Sample::loopInRelease;

    // No keys, no sample; the prepared rate 44100.
    Zone(ZoneManager* manager, Radio* parent, bool flag);
    // The keys and the sample of that name; the prepared rate 0.
    Zone(ZoneManager* manager, Radio* parent, KeyRange keys, const std::string& sampleName);
    // The other zone's values, loops, slices, keys and names with a use of its sample of its own; a
    // private copy is shared until either zone edits it.
    Zone(const Zone& other);
    Zone& operator=(const Zone& other);
    ~Zone() override;

    // Gives the record's values to the parent module's tree (zone scope, realm 1, not forced).
    virtual void activate();
    virtual void deactivate() {}
    // The zone's document entry (see the source for the keys).
    virtual void read(const Dictionary& entry);
    virtual void write(Dictionary& entry) const;
    // Gives up the sample, then names and takes the store's sample of that name (when there is one).
    virtual void setSampleName(const std::string& name);
    // Gives up the private copy and the uses of the sample and source names; both names become empty.
    virtual void releaseSample();
    // The first loop becomes the record (appended when there is none); "CurrentSample" and
    // "SampleLoopOn" follow.
    virtual void setLoop(const SampleLoop& loop);
    // The first loop's mode, when there is a loop; "CurrentSample" and "SampleLoopOn" follow.
    virtual void setLoopMode(int32_t mode);
    // The manager made this zone current.
    virtual void selected() {}
    // A changed value of the parent's tree is written into "parameters"; a dropped file (3021, 3022)
    // becomes the zone's sample.
    bool receive(Message& message) override;

    KeyRange getKeyRange() const { return keys_; }
    void setKeyRange(KeyRange keys);
    bool holdsKey(int32_t key) const;
    // The sample the zone plays, or null; no reference is added.
    Sample* getSample() const { return sample_; }
    const std::string& getName() const { return sampleName_; }
    const std::string& getSourceName() const { return sourceName_; }
    bool isPrivateSample() const { return privateSample_; }
    ZoneManager* getManager() const { return manager_; }
    void setManager(ZoneManager* manager) { manager_ = manager; }
    bool isCurrent() const;
    int32_t getPreparedRate() const { return preparedRate_; }

    // The first loop; zeros when there is none.
    SampleLoop getLoop() const;
    int32_t getLoopMode() const { return getLoop().mode; }
    const std::vector<SampleLoop>& getLoops() const { return loops_; }
    int32_t getSliceCount() const { return static_cast<int32_t>(slices_.size()); }
    // A copy; an empty region outside the list.
    SampleRegion getSlice(int32_t index) const;
    // As Sample::setRegion; an index at or past the end appends the region.
    void setSlice(int32_t index, const SampleRegion& region);
    // The sample's root frequency for the parent module; 0 without a sample.
    float getRootFrequency();

    // The record; its entry "parameters" holds the values.
    const Dictionary& getRecord() const { return record_; }
    // The entry "parameters" of the record, or null.
    Dictionary::View getParameters() const;

    // A rate of 1 or more that differs from the prepared one makes the zone play the store's copy of
    // its source for that rate.
    void setPreparedRate(int32_t rate);
    // Brings the sample in line with the record: edits are made on a private copy, which goes again
    // when no edit is left; the manager then selects the zone again.
    void updateSample();

private:
    void startRecord();
    Settings* getTree() const;
    // "CurrentSample" := the sample name, "SampleLoopOn" := the first loop's mode is not off.
    void announceLoop();
    // The dropped file registered in the store becomes the zone's sample; false, the zone unchanged,
    // when it does not load.
    bool takeDroppedFile(const File& file);
    void copyFrom(const Zone& other);
    void applyLoopAndSlices(Sample& sample) const;

    ZoneManager* manager_;
    KeyRange keys_;
    Dictionary record_;
    std::string sampleName_;
    std::string sourceName_;
    Sample* sample_ = nullptr;
    bool privateSample_ = false;
    // The zone holds a use of the sample name, and of the source name when that differs.
    bool nameUse_ = false;
    bool sourceUse_ = false;
    int32_t preparedRate_;
    std::vector<SampleLoop> loops_;
    std::vector<SampleRegion> slices_;
};

} // namespace zevo

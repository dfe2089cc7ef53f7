/*
 * Ties a range of keys to a sample and keeps account of the zone's uses of the sample store. Uses
 * are taken and given back by name, and two flags tell which ones the zone has; a private copy is
 * counted by its own references instead. Changes pass through the record: receive() puts changed
 * values there, and updateSample() brings the sample in line with it, copying before it edits a
 * sample that others may play. The drop, rate and document paths all change the sample through
 * setSampleName(), which first gives up the old one with releaseSample().
 */
#include "sampler/Zone.h"

#include "documents/Parameter.h"
#include "documents/Settings.h"
#include "foundation/KeyNames.h"
#include "foundation/Logger.h"
#include "foundation/Message.h"
#include "sampler/SampleStore.h"
#include "sampler/ZoneManager.h"

#include <exception>
#include <utility>

namespace zevo
{

namespace
{

const char* loopModeName(int32_t mode)
{
    // These words are stored in documents, and loopModeOf turns them back, so both functions must
    // change together. A mode without a word of its own is written as "off", and an unknown word
    // is read as loopOff.
    switch (mode)
    {
    case Zone::loopUntilRelease:
        return "until-release";
    case Zone::loopInRelease:
        return "in-release";
    default:
        return "off";
    }
}

int32_t loopModeOf(const std::string& name)
{
    if (name == "until-release")
        return Zone::loopUntilRelease;
    if (name == "in-release")
        return Zone::loopInRelease;
    return Zone::loopOff;
}

void logLine(int32_t level, const std::string& text)
{
    // Without a logger the line is dropped.
    if (Logger* logger = getLogger())
        logger->logText(level, text);
}

} // namespace

Zone::Zone(ZoneManager* manager, Radio* parent, bool) : Radio(parent), manager_(manager), preparedRate_(44100)
{
    // One loop record is there from the start, so setLoopMode has something to change before any
    // setLoop.
    loops_.emplace_back();
    startRecord();
}

Zone::Zone(ZoneManager* manager, Radio* parent, KeyRange keys, const std::string& sampleName)
    : Radio(parent), manager_(manager), keys_(keys), preparedRate_(0)
{
    loops_.emplace_back();
    startRecord();
    // While the constructor runs, this reaches Zone's own setSampleName and not an override in a
    // derived class.
    setSampleName(sampleName);
}

// A copy counts its own references.
Zone::Zone(const Zone& other) : Radio(other), SharedObject(), manager_(other.manager_), preparedRate_(0)
{
    copyFrom(other);
}

Zone& Zone::operator=(const Zone& other)
{
    if (this != &other)
    {
        // copyFrom overwrites the names and the sample pointer without giving anything up, so the
        // old uses have to go first. The self test above matters for the same reason: releasing
        // would empty the very names to be copied.
        releaseSample();
        copyFrom(other);
    }
    return *this;
}

Zone::~Zone()
{
    cutConnections();
    // In the destructor this is Zone's own releaseSample; an override would no longer be reached.
    releaseSample();
}

void Zone::copyFrom(const Zone& other)
{
    record_.assign(other.record_);
    loops_ = other.loops_;
    manager_ = other.manager_;
    keys_ = other.keys_;
    preparedRate_ = other.preparedRate_;
    slices_ = other.slices_;
    sampleName_ = other.sampleName_;
    sourceName_ = other.sourceName_;
    SampleStore* store = sampleStore();
    if (store && !sampleName_.empty())
    {
        // The copy takes a use of its own by name. A name the store does not find leaves nameUse_
        // false, so none is given back later.
        sample_ = store->registerSample(sampleName_, File());
        nameUse_ = sample_ != nullptr;
    }
    if (store && other.sourceUse_)
        sourceUse_ = store->registerSample(sourceName_, File()) != nullptr;
    // The pointer from the store gives way to the private sample, but the use taken by name above
    // stays noted in nameUse_ and is given back with the name.
    if (other.privateSample_ && other.sample_)
    {
        // Shared until either zone edits it (updateSample copies a shared private sample first).
        other.sample_->addRef();
        sample_ = other.sample_;
        privateSample_ = true;
    }
}

void Zone::startRecord()
{
    record_.clear();
    // The entry is made even when there is no tree to take values from, so receive() and
    // updateSample() find a place for them.
    Dictionary::View parameters = record_.addDict("parameters");
    if (Settings* tree = getTree(); tree && parameters)
        tree->writeValues(*parameters, Parameter::scopeZone, false);
}

Settings* Zone::getTree() const
{
    // Null when there are no settings or they are of another type; callers test for it.
    return dynamic_cast<Settings*>(getSettings());
}

Dictionary::View Zone::getParameters() const
{
    return record_.getElement("parameters");
}

void Zone::activate()
{
    Settings* tree = getTree();
    const Dictionary::View parameters = getParameters();
    if (tree && parameters)
        tree->readValues(*parameters, Parameter::scopeZone, Parameter::realmDefault, false);
}

void Zone::setKeyRange(KeyRange keys)
{
    if (keys != keys_)
        keys_ = keys;
}

bool Zone::holdsKey(int32_t key) const
{
    const auto key16 = static_cast<int16_t>(key);
    // Both ends belong to the range: a zone from 60 to 62 holds 60, 61 and 62.
    return key16 >= keys_.low && key16 <= keys_.high;
}

bool Zone::isCurrent() const
{
    return manager_ && manager_->isCurrentZone(this);
}

SampleLoop Zone::getLoop() const
{
    return loops_.empty() ? SampleLoop() : loops_.front();
}

SampleRegion Zone::getSlice(int32_t index) const
{
    // The index is tested while still signed, as a negative one would turn into a huge size_t.
    return index >= 0 && index < getSliceCount() ? slices_[static_cast<size_t>(index)] : SampleRegion();
}

void Zone::setSlice(int32_t index, const SampleRegion& region)
{
    // With three slices, index 3 and index 9 both add a fourth; no gap is left in between.
    if (index >= getSliceCount())
        slices_.push_back(region);
    else
        replaceRegion(slices_, index, region);
}

float Zone::getRootFrequency()
{
    return sample_ ? sample_->getRootFrequency(getParent()) : 0.0f;
}

void Zone::setSampleName(const std::string& name)
{
    // This empties both names, so name must not be a reference to the zone's own sampleName_ or
    // sourceName_.
    releaseSample();
    // Source and sample are the same here, and one use covers both; setPreparedRate sets them
    // apart afterwards. The name is kept even when the store has no such sample.
    sourceName_ = sampleName_ = name;
    SampleStore* store = sampleStore();
    if (!store || name.empty())
        return;
    sample_ = store->registerSample(name, File());
    nameUse_ = sample_ != nullptr;
    if (sample_)
        sample_->setParent(getParent());
}

void Zone::releaseSample()
{
    // Only a private copy is given up by reference. The store's sample is given back by name
    // below, so calling release() on it here would count it twice.
    if (privateSample_ && sample_)
        sample_->release();
    privateSample_ = false;
    sample_ = nullptr;
    if (SampleStore* store = sampleStore())
    {
        // Only the uses the zone took: a name that found no sample holds none.
        if (sourceUse_ && sourceName_ != sampleName_)
            store->releaseSample(sourceName_);
        if (nameUse_)
            store->releaseSample(sampleName_);
    }
    nameUse_ = false;
    sourceUse_ = false;
    // The names are cleared last because the store needs them to give back the uses.
    sampleName_.clear();
    sourceName_.clear();
}

void Zone::setLoop(const SampleLoop& loop)
{
    if (loops_.empty())
        loops_.push_back(loop);
    else
        loops_.front() = loop;
    // Comes after the change, since announceLoop reads the mode from the first loop.
    announceLoop();
}

void Zone::setLoopMode(int32_t mode)
{
    // Without a loop there is no mode to hold, and nothing is announced.
    if (loops_.empty())
        return;
    loops_.front().mode = mode;
    announceLoop();
}

void Zone::announceLoop()
{
    Settings* tree = getTree();
    if (!tree)
        return;
    if (Parameter* current = tree->findParameter(keyCurrentSample, 0))
        current->setValueText(sampleName_, ParameterMessage::originFramework);
    if (Parameter* loopOn = tree->findParameter(keySampleLoopOn, 0))
        loopOn->setFloatValue(getLoopMode() != loopOff ? 1.0f : 0.0f, ParameterMessage::originFramework);
}

bool Zone::receive(Message& message)
{
    if (auto* change = message.as<ParameterMessage>())
    {
        if (change->getId() != ParameterMessage::idChanged)
            return Radio::receive(message);
        Settings* tree = getTree();
        const Parameter* parameter = tree ? tree->findParameter(change->getName(), change->getSectionIndex()) : nullptr;
        const Dictionary::View parameters = getParameters();
        // A parameter found in another section than the message names is not written to the
        // record.
        if (parameter && parameters && parameter->getSectionIndex() == change->getSectionIndex())
            parameter->write(*parameters);
        // The change counts as handled even when nothing was written.
        return true;
    }
    if (auto* window = message.as<WindowMessage>())
    {
        if (window->getId() == WindowMessage::idHostDrop)
        {
            // A null pointer becomes an empty path, which goes through takeDroppedFile like any
            // other.
            const auto* path = static_cast<const char*>(window->getValue().getPointer());
            return takeDroppedFile(File(path ? std::string(path) : std::string()));
        }
        if (window->getId() == WindowMessage::idDrop)
        {
            const WindowMessage::DropRecord& drop = window->getDrop();
            if (!takeDroppedFile(File(drop.text)))
                return false;
            // Start and end both 0 mean that the drop names no part of the sample, and the record
            // keeps the values it has. They are written only after the file was accepted, so a
            // refused drop changes nothing.
            if (drop.start != 0 || drop.end != 0)
                if (const Dictionary::View parameters = getParameters())
                {
                    parameters->set<int32_t>(keySampleStart, drop.start, 0, true);
                    parameters->set<int32_t>(keySampleEnd, drop.end, 0, true);
                }
            return true;
        }
    }
    return Radio::receive(message);
}

bool Zone::takeDroppedFile(const File& file)
{
    SampleStore* store = sampleStore();
    const std::string id = store ? store->addFile(file) : std::string();
    // Also taken without a store, so store is not null further down.
    if (id.empty())
    {
        // The zone keeps what it plays.
        logLine(3, "dropped file is no sample: " + file.path());
        return false;
    }
    // The use that came with addFile is held until the zone has its own. This order matters when
    // the dropped file is the sample the zone already plays: its old use is given up inside this
    // call.
    setSampleName(id);
    store->releaseSample(id); // the zone holds its own use now
    return true;
}

void Zone::applyLoopAndSlices(Sample& sample) const
{
    // Only the first loop reaches the sample; a zone without loops hands over a default one.
    const SampleLoop loop = getLoop();
    sample.setLoop(loop.mode, loop.start, loop.end);
    sample.setRegions(slices_);
}

void Zone::updateSample()
{
    if (!sample_)
        return;
    // Kept because read() and applyEdits() below work from the record; the key the sample came
    // with is set back after them.
    const int32_t rootKey = sample_->getRootKey();
    // Three cases: the store's sample is cloned, a private copy with more than one reference is
    // cloned and the zone's reference to it dropped, and a private copy with a single reference is
    // edited in place.
    if (!privateSample_ || sample_->getRefCount() > 1)
    {
        // Edits go to a copy of the zone's own: never to the cache's sample, nor to a private copy
        // another zone shares.
        Sample* copy = sample_->clone();
        applyLoopAndSlices(*copy);
        if (privateSample_)
            sample_->release();
        sample_ = copy;
        privateSample_ = true;
    }
    if (const Dictionary::View parameters = getParameters())
    {
        // A failed read is logged and the update goes on with what the sample then holds.
        try
        {
            sample_->read(*parameters);
        }
        catch (const std::exception& error)
        {
            logLine(3, std::string("caught exception: ") + error.what());
        }
        // Needed again for a private copy edited in place, which skipped the branch above, and
        // after read() has run.
        applyLoopAndSlices(*sample_);
        sample_->applyEdits(*parameters);
        sample_->writeSettings(*parameters);
        sample_->setRootKey(rootKey);
    }
    if (!sample_->hasEdits())
    {
        SampleStore* store = sampleStore();
        // Only a shared sample without edits of its own plays what the copy does.
        if (Sample* shared = store ? store->findSample(sampleName_) : nullptr; shared && !shared->hasEdits())
        {
            applyLoopAndSlices(*shared);
            // sample_ is a private copy by now, whichever way the first branch went, so this
            // reference is the zone's to drop. The shared sample takes its place without a new
            // use, as the zone still has the one taken by name.
            sample_->release();
            sample_ = shared;
            privateSample_ = false;
        }
    }
    if (manager_)
        manager_->selectZone(this);
}

void Zone::setPreparedRate(int32_t rate)
{
    SampleStore* store = sampleStore();
    // With nothing to convert, the rate is only remembered.
    if (!sample_ || rate < 1 || rate == preparedRate_ || !store)
    {
        preparedRate_ = rate;
        return;
    }
    preparedRate_ = rate;
    // A copy of the text, because releaseSample empties sourceName_. Starting from the source each
    // time avoids converting a conversion: after 44100 to 48000, a change to 96000 again begins
    // with the source.
    const std::string source = sourceName_;
    // A use of the source for as long as the zone names it, taken before the zone gives up its own.
    Sample* kept = store->registerSample(source, File());
    releaseSample();
    const std::string converted = store->getSampleForRate(source, rate);
    setSampleName(converted);
    if (!converted.empty())
        store->releaseSample(converted); // the zone holds its own use now
    // setSampleName has set both names to the converted sample, so the source name and its use are
    // put back after it.
    sourceName_ = source;
    sourceUse_ = kept != nullptr;
}

void Zone::read(const Dictionary& entry)
{
    releaseSample();
    record_.clear();
    int16_t low = 0;
    int16_t high = 0;
    std::string id;
    // The values go into locals first, so an entry that lacks one of the three leaves the key
    // range as it was.
    if (entry.get("min", low) && entry.get("max", high) && entry.get("id", id))
    {
        keys_ = {low, high};
        setSampleName(id);
    }
    // Without a sample the rest of the entry is not read, but the record still gets its
    // "parameters".
    if (!sample_)
    {
        record_.addDict("parameters");
        return;
    }
    if (const Dictionary::View parameters = entry.getElement("parameters"))
        record_.appendCopy(*parameters);
    else if (const Dictionary::View settings = entry.getElement("settings"))
    {
        // Values stored under "settings" are copied and renamed, since getParameters looks for
        // "parameters" alone.
        record_.appendCopy(*settings);
        if (Dictionary::View renamed = record_.getElement("settings"))
            renamed->setName("parameters");
    }
    else
        record_.addDict("parameters");

    // The loop made by the constructor goes too, so an entry without loops leaves the list empty.
    loops_.clear();
    if (const Dictionary::View loops = entry.getArray("loops"))
        for (uint32_t i = 0; i < loops->countChildren("loop"); ++i)
            if (const Dictionary::View loop = loops->getChild(i, "loop"))
            {
                SampleLoop record;
                loop->get("start", record.start);
                loop->get("end", record.end);
                record.mode = loopModeOf(loop->getString("mode"));
                loops_.push_back(record);
            }
    slices_.clear();
    if (const Dictionary::View slices = entry.getArray("slices"))
        for (uint32_t i = 0; i < slices->countChildren("slice"); ++i)
            if (const Dictionary::View slice = slices->getChild(i, "slice"))
            {
                SampleRegion region;
                region.load(*slice);
                slices_.push_back(region);
            }
    // Set to the sample's own rate, so that asking for that same rate later converts nothing.
    preparedRate_ = sample_->getSampleRate();
    // Last, because it works from the record, the loops and the slices filled in above.
    updateSample();
}

void Zone::write(Dictionary& entry) const
{
    // The name of the sample the zone plays, which after a rate change is the converted one and
    // not the source.
    entry.set("id", sampleName_);
    entry.set("min", keys_.low);
    entry.set("max", keys_.high);
    if (const Dictionary::View parameters = getParameters())
        entry.appendCopy(*parameters);
    // The array is added even when there are no loops.
    if (const Dictionary::View loops = entry.addArray("loops"))
        for (const SampleLoop& loop : loops_)
            if (const Dictionary::View item = loops->addDict("loop"))
            {
                item->set("start", loop.start);
                item->set("end", loop.end);
                item->set("mode", std::string(loopModeName(loop.mode)));
            }
    if (const Dictionary::View slices = entry.addArray("slices"))
        for (const SampleRegion& slice : slices_)
            if (const Dictionary::View item = slices->addDict("slice"))
                slice.write(*item);
}

} // namespace zevo

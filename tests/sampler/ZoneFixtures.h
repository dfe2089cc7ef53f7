#pragma once

// Zones need a sample store and a module with a parameter tree: a store in memory that counts the
// uses of its samples, and a module whose tree holds zone-scope parameters.

#include "documents/ParameterValue.h"
#include "documents/Settings.h"
#include "foundation/File.h"
#include "foundation/ResourceCache.h"
#include "sampler/Sample.h"
#include "sampler/SampleStore.h"
#include "sampler/ZoneManager.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zevo::test
{

// Samples under ids, each use one reference (as the resource cache counts them). Files "load" when
// their path was offered with offerFile.
class MemoryStore : public ResourceCache, public SampleStore
{
public:
    ~MemoryStore() override
    {
        cutConnections();
        for (auto& [id, sample] : samples_)
            sample->release();
    }

    Error load(const File&) override { return NoError(); }
    SkinCredits getSkinCredits() const override { return {}; }

    // A sample of frames values counting up from 0, held by the store alone.
    void put(const std::string& id, int32_t frames = 2048, int32_t rate = 44100)
    {
        std::vector<float> values(static_cast<size_t>(frames));
        for (int32_t i = 0; i < frames; ++i)
            values[static_cast<size_t>(i)] = static_cast<float>(i) / static_cast<float>(frames);
        SampleDescriptor descriptor;
        descriptor.channels = 1;
        descriptor.frames = frames;
        descriptor.sampleRate = rate;
        descriptor.data = values.data();
        descriptor.name = id;
        samples_[id] = new Sample(nullptr, descriptor);
    }
    void offerFile(const std::string& path) { files_.insert(path); }

    // Uses of the sample beyond the store's own; -1 for an unknown id.
    int32_t uses(const std::string& id) const
    {
        const auto found = samples_.find(id);
        return found == samples_.end() ? -1 : found->second->getRefCount() - 1;
    }
    int32_t count() const { return static_cast<int32_t>(samples_.size()); }

    Sample* findSample(const std::string& id) const override
    {
        const auto found = samples_.find(id);
        return found == samples_.end() ? nullptr : found->second;
    }
    Sample* registerSample(const std::string& id, const File&) override
    {
        Sample* sample = findSample(id);
        if (sample)
            sample->addRef();
        return sample;
    }
    // The store keeps its own reference, so a sample never goes here: uses() shows what is left.
    void releaseSample(const std::string& id) override
    {
        if (Sample* sample = findSample(id); sample && sample->getRefCount() > 1)
            sample->release();
        else
            ADD_FAILURE() << "a use given up that was not taken: " << id;
    }
    std::string addFile(const File& file) override
    {
        if (!files_.count(file.path()))
            return {};
        const std::string id = "file:" + file.path();
        if (!findSample(id))
            put(id);
        return registerSample(id, File()) ? id : std::string();
    }
    std::string getSampleForRate(const std::string& id, int32_t rate) override
    {
        Sample* source = findSample(id);
        if (!source || rate < 1)
            return {};
        const std::string rateId = id + "@" + std::to_string(rate);
        if (!findSample(rateId))
            samples_[rateId] = new Sample(*source, rate);
        registerSample(rateId, File());
        return rateId;
    }
    File getSampleFile(const std::string&) const override { return File(); }

private:
    std::map<std::string, Sample*> samples_;
    std::set<std::string> files_;
};

inline const char* zoneEntries()
{
    return R"(<Pitch class="ParameterValue" type="float" name="Pitch" minval="0" defval="0.5" maxval="1" scope="zone" />
<Gain class="ParameterValue" type="float" name="Gain" minval="0" defval="0.5" maxval="1" scope="module" />
<CurrentSample class="ParameterText" name="CurrentSample" />
<SampleLoopOn class="ParameterValue" type="bool" name="SampleLoopOn" />)";
}

// A module radio whose tree holds the zone entries.
class ZoneModule : public Radio
{
public:
    ZoneModule()
    {
        TestFolder folder;
        const std::string path = folder.str() + "/Settings.xml";
        std::ofstream(path) << "<dict><file-format value=\"0.7\" /><parameters>" << zoneEntries()
                            << "</parameters></dict>";
        tree_ = std::make_unique<Settings>(this);
        File file(path);
        tree_->load(file);
    }
    ~ZoneModule() override { cutConnections(); }

    ParameterLookup* getModuleSettings() const override { return tree_.get(); }
    Settings& tree() { return *tree_; }
    ParameterValue<float>& pitch() { return *dynamic_cast<ParameterValue<float>*>(tree_->findParameter("Pitch", 0)); }
    std::string text(const std::string& name) { return tree_->findParameter(name, 0)->getValueText(); }
    float number(const std::string& name) { return tree_->findParameter(name, 0)->getFloatValue(); }

private:
    std::unique_ptr<Settings> tree_;
};

// A store installed as the process's resource cache, a module and its zone manager.
class ZoneTest : public ::testing::Test
{
protected:
    ZoneTest() { previous_ = setResources(&store); }
    ~ZoneTest() override
    {
        manager.reset();
        setResources(previous_);
    }

    using Keys = Zone::KeyRange;

    std::vector<Keys> ranges() const
    {
        std::vector<Keys> list;
        for (int32_t i = 0; i < manager->getCount(); ++i)
            list.push_back(manager->getZoneKeyRange(i));
        return list;
    }
    void zones(std::initializer_list<Keys> list)
    {
        for (const Keys& keys : list)
            manager->insertZone(keys, "");
    }

    MemoryStore store;
    ZoneModule module;
    std::unique_ptr<ZoneManager> manager = std::make_unique<ZoneManager>(&module);

private:
    ResourceCache* previous_ = nullptr;
};

} // namespace zevo::test

namespace zevo
{

inline std::ostream& operator<<(std::ostream& out, const Range<int16_t>& keys)
{
    return out << "{" << keys.low << ".." << keys.high << "}";
}

} // namespace zevo

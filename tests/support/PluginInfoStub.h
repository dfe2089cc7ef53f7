#pragma once

// A product description that answers everything a product must supply with the plainest answer: an
// effect of category 2 with one module, no voices and stereo in and out, scheduled in slots of 32
// samples, with no features, default fonts and no plug-in or resources to make. Tests and benchmarks
// derive from it and override what their product answers otherwise; every operation with a body in
// PluginInfo keeps the base's, so tests of PluginInfo itself can stand on it.

#include "documents/Range.h"
#include "editor/Font.h"
#include "plugin/PluginInfo.h"
#include "plugin/audio/IOConfig.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zevo::test
{

class PluginInfoStub : public PluginInfo
{
public:
    std::string getAboutText() const override { return "about"; }
    int32_t getCategory() const override { return 2; }
    bool isInstrument() const override { return false; }
    int32_t getModuleCount() const override { return 1; }
    int32_t getMaxVoices() const override { return 0; }
    std::vector<IOConfig> getIOConfigs() const override { return {IOConfig(2, 2)}; }
    IOConfig getDefaultIOConfig(int32_t) const override { return IOConfig(2, 2); }
    using PluginInfo::getDefaultIOConfig;
    int32_t getSchedulerGranularity() const override { return 32; }
    bool hasFeature(int32_t) const override { return false; }
    Range<int16_t>& getDefaultKeyRange(Range<int16_t>& range, int32_t) const override { return range; }
    Font getFont(int32_t) const override { return Font(); }
    void setFont(int32_t, const Font&) override {}
    Plugin* createPlugin(HostInterface*, int32_t) override { return nullptr; }
    ResourceCache* createResources() const override { return nullptr; }
};

} // namespace zevo::test

#pragma once

#include "editor/Font.h"
#include "plugin/PluginInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vantrel::Limiter
{

// The product's description: the framework's constants and names, the limiter's channel
// configurations, category, module count, fonts and about text, and the factories of the product's
// objects. The one object of the process is built and installed when the library loads.
class PluginInfo : public zevo::PluginInfo
{
public:
    static constexpr int32_t fontCount = 7;

    PluginInfo();
    ~PluginInfo() override;

    // Three credit lines joined by three blanks, then three blanks and the skin's information text
    // when there is one.
    std::string getAboutText() const override;
    // The dynamics category.
    int32_t getCategory() const override { return 2; }
    bool isInstrument() const override { return false; }
    int32_t getModuleCount() const override { return 1; }
    int32_t getMaxVoices() const override { return 0; }
    // Stereo in, stereo out, one pin each, whatever the index.
    zevo::IOConfig getDefaultIOConfig() const override;
    zevo::IOConfig getDefaultIOConfig(int32_t index) const override;
    // Mono to mono, mono to stereo, stereo to stereo.
    std::vector<zevo::IOConfig> getIOConfigs() const override;
    int32_t getSchedulerGranularity() const override { return 32; }
    // Only feature 1.
    bool hasFeature(int32_t feature) const override { return feature == 1; }
    // 0 and 0.
    zevo::Range<int16_t>& getDefaultKeyRange(zevo::Range<int16_t>& range, int32_t zone) const override;
    // The product's font of an index 1 to 7, the default font for any other index.
    zevo::Font getFont(int32_t index) const override;
    void setFont(int32_t index, const zevo::Font& font) override;

    // The product's plug-in, editor (Editor), engine and control factory (Controls, which makes the
    // overload lamp); the module is the framework's plain one.
    zevo::Plugin* createPlugin(zevo::HostInterface* host, int32_t tag) override;
    zevo::Editor* createEditor(zevo::Plugin* plugin, zevo::Module* module) override;
    zevo::Engine* createEngine(zevo::Module* module) override;
    zevo::ControlManager* createControlManager(zevo::Editor* editor) override;
    zevo::ResourceCache* createResources() const override;

    // The product's own queries: its plug-in code again, and its largest channel counts.
    virtual uint32_t getProductCode() const { return getPluginCode(); }
    virtual int32_t getMaxInputChannels() const { return 2; }
    virtual int32_t getMaxOutputChannels() const { return 2; }
};

} // namespace Vantrel::Limiter

/*
 * Implements the defaults a product inherits: start-up, descriptive texts, channel-configuration
 * queries and object factories. init passes the product's names on to the message and alert texts
 * and registers a callback that looks the description up again through getPluginInfo. The channel
 * queries keep no state; each reads the product's getIOConfigs list and derives its answer from
 * it, so a change to that list reaches them without further work. Of the factories, those for the
 * module and the parameter manager create an object, while the others answer null.
 */
#include "plugin/PluginInfo.h"

#include "documents/Dictionary.h"
#include "documents/ParameterManager.h"
#include "foundation/Alert.h"
#include "foundation/ResourceCache.h"
#include "foundation/System.h"
#include "plugin/Module.h"
#include "platform/Machine.h"

#include <algorithm>
#include <new>

namespace zevo
{

// The cast also gives null when the installed description is not a PluginInfo, so callers test the
// result.
PluginInfo* getPluginInfo()
{
    return dynamic_cast<PluginInfo*>(getProductDescription());
}

PluginInfo::PluginInfo() = default;

PluginInfo::~PluginInfo() = default;

void PluginInfo::init()
{
    if (initialised_)
        return;
    initMessageTexts(getPluginName());
    initAlerts(getPluginName(), getSupportEmail());
    // Asks anew each time, so documents are refused once the description is gone.
    setDocumentOwner(
        []
        {
            const PluginInfo* info = getPluginInfo();
            return info ? DocumentOwner{info->getPluginName(), info->getFileFormatVersion().toString()}
                        : DocumentOwner{};
        });
    // Set last, so an init that leaves by an exception runs in full on the next call.
    initialised_ = true;
}

std::string PluginInfo::buildTypeName(int32_t buildType)
{
    switch (buildType)
    {
    case buildDevelopment:
        return "Development";
    case buildAlpha:
        return "Alpha";
    case buildBeta:
        return "Beta";
    case buildRelease:
        return "Release";
    default:
        return {};
    }
}

std::string PluginInfo::systemInfoText(int32_t buildType, const std::string& operatingSystem,
                                       const std::string& cpu, uint32_t processors)
{
    // An unknown build type leaves its name blank but keeps the line; four processors end the CPU
    // line with "(x4)".
    return "Build type: " + buildTypeName(buildType) + " (i386)\n" + "Operating system: " + operatingSystem +
           "\n" + "CPU: " + cpu + " (x" + std::to_string(processors) + ")\n";
}

std::string PluginInfo::getSystemInfoText() const
{
    // The system's own name for itself, not an entry of a version table.
    return systemInfoText(getBuildType(), platform::operatingSystemName(), System::getCPUDescription(),
                          System::getProcessorCount());
}

std::string PluginInfo::getSkinInfoText() const
{
    const ResourceCache* resources = getResources();
    if (!resources)
        return {};
    const ResourceCache::SkinCredits skin = resources->getSkinCredits();
    if (skin.author.empty())
        return {};
    std::string text = skin.name + " skin: " + skin.author;
    if (!skin.url.empty())
        text += " <" + skin.url + ">";
    return text + "\n";
}

std::string PluginInfo::getProductRegistryKey() const
{
    return "Software\\" + getMakerName() + "\\" + getProductName();
}

RegistryRoot PluginInfo::getRegistryRoot(bool user) const
{
    return user ? RegistryRoot::User : RegistryRoot::Machine;
}

std::string PluginInfo::getVersionText() const
{
    const int32_t major = 1;
    const int32_t minor = 0;
    // getVersion builds its Version from this text, so a change here moves getVersion and
    // getPluginVersion, but not getVersionNumber, which holds its own constant.
    return std::to_string(major) + "." + std::to_string(minor);
}

int32_t PluginInfo::getMaxInputs() const
{
    int32_t most = 0;
    for (const IOConfig& config : getIOConfigs())
        most = std::max(most, config.getInputs().getTypedPinCount());
    return most;
}

int32_t PluginInfo::getMaxOutputs() const
{
    int32_t most = 0;
    for (const IOConfig& config : getIOConfigs())
        most = std::max(most, config.getOutputs().getTypedPinCount());
    return most;
}

// One pass keeps a separate best entry for each side. With 1 in/4 out listed before 2 in/2 out the
// result is 2 in/4 out, a pair that need not be in the list, so supportsIOConfig may refuse it.
IOConfig PluginInfo::getDefaultIOConfig() const
{
    // Held in a local because inputs and outputs point into it until the return.
    const std::vector<IOConfig> configs = getIOConfigs();
    if (configs.empty())
        return IOConfig();
    const IOConfig* inputs = &configs.front();
    const IOConfig* outputs = &configs.front();
    for (const IOConfig& config : configs)
    {
        if (config.getInputChannelCount() > inputs->getInputChannelCount())
            inputs = &config;
        if (config.getOutputChannelCount() > outputs->getOutputChannelCount())
            outputs = &config;
    }
    return IOConfig(inputs->getInputs(), outputs->getOutputs());
}

bool PluginInfo::supportsIOConfig(const IOConfig& config) const
{
    const std::vector<IOConfig> configs = getIOConfigs();
    return std::find(configs.begin(), configs.end(), config) != configs.end();
}

Module* PluginInfo::createModule(Plugin* plugin, const Settings& specification)
{
    return new Module(plugin, specification);
}

Editor* PluginInfo::createEditor(Plugin*, Module*)
{
    return nullptr;
}

Engine* PluginInfo::createEngine(Module*)
{
    return nullptr;
}

Voice* PluginInfo::createVoice(Radio*, int32_t, const Note&)
{
    return nullptr;
}

ParameterManager* PluginInfo::createParameterManager(Radio* owner)
{
    // The nothrow form turns a failed allocation into null instead of an exception.
    return new (std::nothrow) ParameterManager(owner);
}

ControlManager* PluginInfo::createControlManager(Editor*)
{
    return nullptr;
}

SampleManager* PluginInfo::createSampleManager(Radio*)
{
    return nullptr;
}

ZoneManager* PluginInfo::createZoneManager(Radio*)
{
    return nullptr;
}

} // namespace zevo

/*
 * Describes the product to the host's library. The constructor starts the framework first and then
 * fills in the product's identity, because without a started framework or a description the group
 * stays blank. createEffectTypes turns each channel configuration into a real-time type and an
 * offline type, using hostCategory for the category and stemFormat to find out whether the host
 * has a format for both sides. Each type carries the create function of its process class, through
 * which the library makes instances.
 */
#include "plugin/host/RTASGroup.h"

#include "foundation/Mission.h"
#include "plugin/PluginInfo.h"
#include "plugin/audio/IOConfig.h"
#include "plugin/host/ASProcess.h"
#include "plugin/host/RTASProcess.h"

#include <initializer_list>

namespace zevo
{

using namespace platform;

std::unique_ptr<CEffectGroup> RTASGroup::create()
{
    // A failed allocation gives null here instead of throwing, and the caller gets an empty
    // pointer.
    return std::unique_ptr<CEffectGroup>(new (std::nothrow) RTASGroup);
}

RTASGroup::RTASGroup()
{
    Mission::get().start();
    const PluginInfo* info = getPluginInfo();
    if (!Mission::get().isStarted() || !info)
        return;
    setPluginName(info->getPluginName());
    setVersion(info->getVersion().toNumber());
    setMaker(info->getMakerName(), info->getMakerCode());
    addGroupOption(groupOption);
}

RTASGroup::~RTASGroup() = default;

int32_t RTASGroup::hostCategory(int32_t category)
{
    // Several categories share a value: 7 and 8 give 4, and 10 and 12 give 2048. Category 3 has no
    // case and falls to the default.
    switch (category)
    {
    case 0:
        return 16;
    case 1:
        return 256;
    case 2:
        return 2;
    case 4:
        return 1;
    case 5:
        return 32;
    case 6:
        return 128;
    case 7:
    case 8:
        return 4;
    case 9:
        return 8;
    case 10:
    case 12:
        return 2048;
    case 11:
        return 512;
    case 13:
        return 0;
    default:
        return 8192;
    }
}

EPlugIn_StemFormat RTASGroup::stemFormat(const IOPinConfig& side)
{
    switch (side.getChannelCount())
    {
    case 1:
        return stemFormatMono;
    case 2:
        return stemFormatStereo;
    default:
        // The enum value itself is thrown, so a handler must catch EPlugIn_StemFormat; one for
        // std::exception would miss it.
        throw stemFormatUnsupported;
    }
}

void RTASGroup::createEffectTypes()
{
    const PluginInfo* info = getPluginInfo();
    if (!info)
        return;
    const uint32_t product = info->getPluginCode();
    const std::vector<IOConfig> configs = info->getIOConfigs();
    const int32_t category = hostCategory(info->getCategory());
    const bool bypass = !info->getBypassName().empty();
    uint32_t code = info->getMakerCode();

    auto addTypes = [&](EffectFormat format) {
        for (const IOConfig& config : configs)
        {
            std::unique_ptr<CEffectType> type;
            std::string name = info->getPluginName();
            if (format == EffectFormat::realTime)
                type = std::make_unique<CEffectTypeRTAS>(code, product, category, 1);
            else
            {
                type = std::make_unique<CEffectTypeAS>(code, product, category, 1);
                name += " (" + config.toString() + ")";
            }
            // Counted before the stems are checked, so a skipped configuration still uses up its
            // code. With maker code M and three configurations, real-time types get M to M+2 and
            // offline types M+3 to M+5; if the second is skipped, M+1 and M+4 are left out. Adding
            // a configuration therefore shifts the offline codes.
            ++code;
            type->setName(name);
            type->setTypeValue(typeValue);
            if (bypass)
                type->addOption(bypassOption);
            // The two lists differ only in option 54, which offline types do not get.
            const std::initializer_list<int32_t> realTime = {48, 54, 53, 55, 45, 46};
            const std::initializer_list<int32_t> offline = {48, 53, 55, 45, 46};
            for (int32_t option : format == EffectFormat::realTime ? realTime : offline)
                type->addOption(option);
            type->setCreator(format == EffectFormat::realTime ? &RTASProcess::create : &ASProcess::create);
            try
            {
                type->setStemFormats(stemFormat(config.getInputs()), stemFormat(config.getOutputs()), 0);
            }
            catch (EPlugIn_StemFormat)
            {
                // No stems for this configuration: the type goes with its unique owner.
                continue;
            }
            addEffectType(std::move(type));
        }
    };
    addTypes(EffectFormat::realTime);
    addTypes(EffectFormat::offline);
}

} // namespace zevo

#pragma once

#include "platform/CEffectGroup.h"
#include "platform/PlugInHost.h"

#include <cstdint>
#include <memory>

namespace zevo
{

class IOPinConfig;

// The plug-in file's group as the host sees it: it starts the framework, carries the product's identity
// and makes one real-time and one offline effect type per channel configuration of the product.
class RTASGroup : public platform::CEffectGroupMIDI
{
public:
    static constexpr int32_t groupOption = 25;
    static constexpr int32_t typeValue = 6;
    static constexpr int32_t bypassOption = 8;

    // The group factory behind NewPlugIn; null when the group cannot be made.
    static std::unique_ptr<platform::CEffectGroup> create();

    // Starts the process controller; once it has started, gives the library the product's name,
    // version and maker and the group option.
    RTASGroup();
    ~RTASGroup() override;

    // The library's category value of the description's category; 8192 for one without its own.
    static int32_t hostCategory(int32_t category);
    // A side's stem format: mono for one channel, stereo for two; any other count throws
    // stemFormatUnsupported.
    static platform::EPlugIn_StemFormat stemFormat(const IOPinConfig& side);

protected:
    // Per configuration a real-time type, then per configuration an offline type, their codes counting
    // up from the maker's code, skipped configurations included.
    void createEffectTypes() override;
};

} // namespace zevo

#pragma once

#include "platform/CEffectType.h"
#include "platform/PlugInHost.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zevo::platform
{

// The group of the stand-in plug-in library: the one object of a plug-in file that carries the product's
// identity for the host and owns its effect types. The plug-in derives from it and makes its types in
// createEffectTypes, which runs when the host first asks for them.
class CEffectGroup : public HostedGroup
{
public:
    CEffectGroup();
    CEffectGroup(const CEffectGroup&) = delete;
    CEffectGroup& operator=(const CEffectGroup&) = delete;
    ~CEffectGroup() override;

    void setPluginName(const std::string& name) { pluginName_ = name; }
    void setVersion(uint32_t version) { version_ = version; }
    void setMaker(const std::string& name, uint32_t code);
    void addGroupOption(int32_t option) { groupOptions_.push_back(option); }
    void addEffectType(std::unique_ptr<CEffectType> type);

    std::string getPluginName() const override { return pluginName_; }
    uint32_t getVersion() const override { return version_; }
    std::string getMakerName() const override { return makerName_; }
    uint32_t getMakerCode() const override { return makerCode_; }
    bool hasGroupOption(int32_t option) const override;
    int32_t getEffectTypeCount() override;
    // Null outside the list.
    HostedEffectType* getEffectType(int32_t index) override;

protected:
    // The plug-in's types, added with addEffectType; none here.
    virtual void createEffectTypes() {}

private:
    void ensureEffectTypes();

    std::string pluginName_;
    uint32_t version_ = 0;
    std::string makerName_;
    uint32_t makerCode_ = 0;
    std::vector<int32_t> groupOptions_;
    std::vector<std::unique_ptr<CEffectType>> types_;
    bool typesCreated_ = false;
};

// The group of a plug-in that takes MIDI.
class CEffectGroupMIDI : public virtual CEffectGroup
{
};

} // namespace zevo::platform

#pragma once

#include "platform/PlugInHost.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zevo::platform
{

class CEffectProcess;

// An effect type of the stand-in plug-in library: one format and channel configuration that the host may
// instantiate. The plug-in's group builds its types with the setters, then hands them to the group,
// which owns them.
class CEffectType : public HostedEffectType
{
public:
    // Makes an unconnected process as the complete object and answers its library part; null when it
    // cannot be made. Ownership goes to the caller.
    using Creator = CEffectProcess* (*)();

    CEffectType(EffectFormat format, uint32_t typeCode, uint32_t productCode, int32_t category, int32_t value);
    CEffectType(const CEffectType&) = delete;
    CEffectType& operator=(const CEffectType&) = delete;
    ~CEffectType() override;

    void setName(const std::string& name) { name_ = name; }
    void setTypeValue(int32_t value) { typeValue_ = value; }
    void addOption(int32_t option) { options_.push_back(option); }
    void setCreator(Creator creator) { creator_ = creator; }
    void setStemFormats(EPlugIn_StemFormat input, EPlugIn_StemFormat output, int32_t extra);

    EffectFormat getFormat() const override { return format_; }
    std::string getName() const override { return name_; }
    uint32_t getTypeCode() const override { return typeCode_; }
    uint32_t getProductCode() const override { return productCode_; }
    int32_t getCategory() const override { return category_; }
    int32_t getInputStem() const override { return inputStem_; }
    int32_t getOutputStem() const override { return outputStem_; }
    bool hasOption(int32_t option) const override;
    int32_t getTypeValue() const { return typeValue_; }
    int32_t getValue() const { return value_; }
    const std::vector<int32_t>& getOptions() const { return options_; }

    // The creator's process, then the sample rate, then the library's initialisation with the plug-in's
    // connection; a process that does not connect is deleted and the answer is null.
    HostedProcess* createInstance(int32_t sampleRate) override;

private:
    EffectFormat format_;
    uint32_t typeCode_;
    uint32_t productCode_;
    int32_t category_;
    int32_t value_;
    std::string name_;
    int32_t typeValue_ = 0;
    std::vector<int32_t> options_;
    Creator creator_ = nullptr;
    int32_t inputStem_ = stemFormatMono;
    int32_t outputStem_ = stemFormatMono;
    int32_t extraStem_ = 0;
};

// The real-time type.
class CEffectTypeRTAS : public CEffectType
{
public:
    CEffectTypeRTAS(uint32_t typeCode, uint32_t productCode, int32_t category, int32_t value)
        : CEffectType(EffectFormat::realTime, typeCode, productCode, category, value)
    {
    }
};

// The offline type.
class CEffectTypeAS : public CEffectType
{
public:
    CEffectTypeAS(uint32_t typeCode, uint32_t productCode, int32_t category, int32_t value)
        : CEffectType(EffectFormat::offline, typeCode, productCode, category, value)
    {
    }
};

} // namespace zevo::platform

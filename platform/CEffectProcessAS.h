#pragma once

#include "platform/CProcess.h"

#include <cstdint>
#include <vector>

namespace zevo::platform
{

// The offline format: the host hands the samples over through one connector per channel and renders the
// instance pass by pass on its offline thread.
class CEffectProcessAS : public virtual CEffectProcess, public HostedOffline
{
public:
    HostedOffline* asOffline() override { return this; }
    Connector* getInputConnector(int32_t index) override;
    Connector* getOutputConnector(int32_t index) override;
    int32_t startPass(int32_t) override { return noError; }
    int32_t getOutputRange(int32_t, int32_t, int32_t&) override { return noError; }

protected:
    // One connector for every channel of the type's stems.
    void prepareFormat() override;

private:
    std::vector<Connector> inputs_;
    std::vector<Connector> outputs_;
};

} // namespace zevo::platform

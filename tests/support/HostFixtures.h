#pragma once

#include "plugin/HostInterface.h"
#include "plugin/audio/IOConfig.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zevo::test
{

// A host of the plug-in's tests: no latency of its own, a steady tempo and transport, and the
// latencies the plug-in tells it. Made with a channel configuration and rate, it starts with them.
class StandInHost : public HostInterface
{
public:
    StandInHost() = default;
    StandInHost(int32_t inputs, int32_t outputs, int32_t rate = 48000)
    {
        setIOConfig(IOConfig(inputs, outputs));
        setSampleRate(rate);
    }

    int32_t getInputLatency() override { return 0; }
    int32_t getOutputLatency() override { return 0; }
    void setLatency(int32_t samples) override { latencies.push_back(samples); }
    double getTempo() override { return 120.0; }
    double getSamplePosition() override { return 0.0; }
    int32_t getTransportState() override { return 0; }
    std::string getHostName() override { return "Test"; }

    std::vector<int32_t> latencies;
};

} // namespace zevo::test

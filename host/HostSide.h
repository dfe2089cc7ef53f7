#pragma once

#include "platform/PlugInHost.h"

#include <atomic>
#include <cstdint>

namespace Vantrel::Host
{

// The services this host gives the plug-in: its real-time block size as the quantum, MIDI, and a count
// of the changes the plug-in reports itself.
class HostSide : public zevo::platform::HostServices
{
public:
    explicit HostSide(int32_t quantum) : quantum_(quantum) {}

    int32_t getMaximumQuantum() override { return quantum_; }
    void controlValueSet(int32_t, int32_t) override { ++reportedChanges_; }
    int32_t getReportedChanges() const { return reportedChanges_; }

private:
    int32_t quantum_;
    std::atomic<int32_t> reportedChanges_{0};
};

} // namespace Vantrel::Host

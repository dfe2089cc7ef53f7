#pragma once

#include "platform/PlugInHost.h"

#include <cstdint>
#include <memory>

namespace zevo::platform
{

class CEffectGroup;

// The process-wide part of the stand-in plug-in library inside a plug-in file: what its entry points do
// (open, the group, close) and the host's services and libraries it reaches for the plug-in (the
// plug-in specification, the largest real-time block).
//
// The entry points, the group and the services belong to the host's main thread.
class PlugInLibrary
{
public:
    // The plug-in's group factory, which NewPlugIn asks; null when it cannot make the group.
    using GroupFactory = std::unique_ptr<CEffectGroup> (*)();

    static PlugInLibrary& instance();

    // WinPlugInOpen: the first open keeps the services and makes the group through the factory; every
    // open counts. errorNoGroup when the factory makes none (nothing is counted then).
    int32_t open(HostServices* services, GroupFactory factory);
    // NewPlugIn: the group of the open file; errorNotOpen before an open, errorNoGroup without a group.
    int32_t newPlugIn(HostedGroup** group);
    // WinPlugInClose: the last close deletes the group and forgets the services.
    int32_t close();
    int32_t getOpenCount() const { return openCount_; }

    // The host's services; a table of the defaults while no host has opened the file.
    HostServices& services();
    // Makes the table the services without opening the file (tests of the library's classes); null
    // puts the defaults back.
    void setServices(HostServices* services) { services_ = services; }

    // The host library's calls on behalf of a process.
    intptr_t createPlugInSpec(uint32_t maker, uint32_t product, uint32_t plugIn);
    int32_t getMaximumQuantum();

private:
    PlugInLibrary();
    ~PlugInLibrary();

    HostServices defaults_;
    HostServices* services_ = nullptr;
    std::unique_ptr<CEffectGroup> group_;
    int32_t openCount_ = 0;
};

} // namespace zevo::platform

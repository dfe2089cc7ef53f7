#pragma once

#include "platform/PlugInHost.h"

#include <string>

namespace Vantrel::Host
{

// A plug-in file loaded into the host: dlopen, the four entry points, the file opened with the host's
// services and its group. The destructor closes the file and unloads it.
class PlugInFile
{
public:
    // Throws HostError when the file does not load, lacks an entry point or makes no group.
    PlugInFile(const std::string& path, zevo::platform::HostServices& services);
    PlugInFile(const PlugInFile&) = delete;
    PlugInFile& operator=(const PlugInFile&) = delete;
    ~PlugInFile();

    zevo::platform::HostedGroup& getGroup() const { return *group_; }
    const std::string& getPath() const { return path_; }

private:
    std::string path_;
    void* handle_ = nullptr;
    zevo::platform::PlugInCloseFunction close_ = nullptr;
    zevo::platform::HostedGroup* group_ = nullptr;
};

} // namespace Vantrel::Host

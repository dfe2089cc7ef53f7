/*
 * Loads a plug-in library, finds its entry points, opens it with the host's services and asks it
 * for its group. The close function lives inside the library, so it has to be called before
 * dlclose unloads the code.
 */
#include "host/PlugInFile.h"

#include "host/HostError.h"

#include <dlfcn.h>

namespace Vantrel::Host
{

namespace
{

template <class Function>
Function find(void* handle, const char* name, const std::string& path)
{
    void* symbol = dlsym(handle, name);
    if (!symbol)
        throw HostError(path + ": not a plug-in file (no entry point " + name + ")");
    return reinterpret_cast<Function>(symbol);
}

} // namespace

PlugInFile::PlugInFile(const std::string& path, zevo::platform::HostServices& services) : path_(path)
{
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
    {
        const char* reason = dlerror();
        throw HostError("cannot load the plug-in: " + std::string(reason ? reason : path));
    }
    try
    {
        using namespace zevo::platform;
        const auto open = find<PlugInOpenFunction>(handle_, plugInOpenSymbol, path);
        const auto newPlugIn = find<NewPlugInFunction>(handle_, newPlugInSymbol, path);
        close_ = find<PlugInCloseFunction>(handle_, plugInCloseSymbol, path);
        // Only the presence of this entry point is checked; the pointer is not kept.
        find<RoutineDescriptorFunction>(handle_, routineDescriptorSymbol, path);
        if (const int32_t code = open(&services); code != noError)
        {
            // A plug-in that did not open is not closed: with close_ null, the handler below only
            // unloads the library.
            close_ = nullptr;
            throw HostError(path + ": the plug-in did not open (code " + std::to_string(code) + ")");
        }
        if (newPlugIn(&group_) != noError || !group_)
            throw HostError(path + ": the plug-in made no group");
    }
    catch (...)
    {
        // The destructor does not run when a constructor throws, so the library is released here.
        if (close_)
            close_();
        dlclose(handle_);
        throw;
    }
}

PlugInFile::~PlugInFile()
{
    if (close_)
        close_();
    dlclose(handle_);
}

} // namespace Vantrel::Host

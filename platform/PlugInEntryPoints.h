#pragma once

#include "platform/CEffectGroup.h"
#include "platform/PlugInHost.h"
#include "platform/PlugInLibrary.h"

// Defines the four entry points of a plug-in file, the only symbols the file exports: the library's
// open, NewPlugIn (the group that groupFactory, a PlugInLibrary::GroupFactory, makes at the first open),
// close and the routine descriptor (the address of NewPlugIn). Use it once, in the plug-in file's own
// source.
#define ZEVO_PLUGIN_ENTRY_POINTS(groupFactory)                                                                \
    extern "C" __attribute__((visibility("default"))) int32_t WinPlugInOpen(                                 \
        ::zevo::platform::HostServices* services)                                                            \
    {                                                                                                        \
        return ::zevo::platform::PlugInLibrary::instance().open(services, groupFactory);                     \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) int32_t NewPlugIn(::zevo::platform::HostedGroup** group) \
    {                                                                                                        \
        return ::zevo::platform::PlugInLibrary::instance().newPlugIn(group);                                 \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) int32_t WinPlugInClose()                               \
    {                                                                                                        \
        return ::zevo::platform::PlugInLibrary::instance().close();                                          \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) void* _PI_GetRoutineDescriptor()                       \
    {                                                                                                        \
        return reinterpret_cast<void*>(&NewPlugIn);                                                          \
    }

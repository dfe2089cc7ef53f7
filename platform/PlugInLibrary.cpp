#include "platform/PlugInLibrary.h"

#include "platform/CEffectGroup.h"

namespace zevo::platform
{

PlugInLibrary& PlugInLibrary::instance()
{
    static PlugInLibrary library;
    return library;
}

PlugInLibrary::PlugInLibrary() = default;

PlugInLibrary::~PlugInLibrary() = default;

int32_t PlugInLibrary::open(HostServices* services, GroupFactory factory)
{
    if (openCount_ == 0)
    {
        services_ = services;
        group_ = factory ? factory() : nullptr;
        if (!group_)
        {
            services_ = nullptr;
            return errorNoGroup;
        }
    }
    ++openCount_;
    return noError;
}

int32_t PlugInLibrary::newPlugIn(HostedGroup** group)
{
    if (group)
        *group = group_.get();
    if (openCount_ == 0)
        return errorNotOpen;
    return group_ ? noError : errorNoGroup;
}

int32_t PlugInLibrary::close()
{
    if (openCount_ == 0)
        return errorNotOpen;
    if (--openCount_ == 0)
    {
        group_.reset();
        services_ = nullptr;
    }
    return noError;
}

HostServices& PlugInLibrary::services()
{
    return services_ ? *services_ : defaults_;
}

intptr_t PlugInLibrary::createPlugInSpec(uint32_t maker, uint32_t product, uint32_t plugIn)
{
    return services().createPlugInSpec(maker, product, plugIn);
}

int32_t PlugInLibrary::getMaximumQuantum()
{
    return services().getMaximumQuantum();
}

} // namespace zevo::platform

// The plug-in file's own source: its four entry points, the only symbols it exports (exports.map).

#include "foundation/ProductDescription.h"
#include "platform/PlugInEntryPoints.h"
#include "plugin/host/RTASGroup.h"

#include <memory>

namespace
{

// The host's first open: the product's description, then the group, which starts the framework.
std::unique_ptr<zevo::platform::CEffectGroup> createGroup()
{
    zevo::installProductDescription();
    return zevo::RTASGroup::create();
}

} // namespace

ZEVO_PLUGIN_ENTRY_POINTS(&createGroup)

// The plug-in file's own source: its four entry points, the only symbols it exports (exports.map).

#include "platform/PlugInEntryPoints.h"
#include "plugin/host/RTASGroup.h"

ZEVO_PLUGIN_ENTRY_POINTS(&zevo::RTASGroup::create)

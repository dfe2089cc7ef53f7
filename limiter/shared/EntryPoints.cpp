// The plug-in file's own source: its four entry points, the only symbols it exports (exports.map).

#include "editor/RTASEditor.h"
#include "foundation/ProductDescription.h"
#include "platform/PlugInEntryPoints.h"
#include "plugin/host/PTProcess.h"
#include "plugin/host/RTASGroup.h"

#include <memory>

namespace
{

// The host's first open: the product's description and the editor view the binding makes when the
// host opens the plug-in's window, then the group, which starts the framework.
std::unique_ptr<zevo::platform::CEffectGroup> createGroup()
{
    zevo::installProductDescription();
    zevo::PTProcess::setViewFactory(&zevo::RTASEditor::create);
    return zevo::RTASGroup::create();
}

} // namespace

ZEVO_PLUGIN_ENTRY_POINTS(&createGroup)

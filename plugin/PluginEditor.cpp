/*
 * Finds the editor services behind a radio; null gives null.
 */
#include "plugin/PluginEditor.h"

#include "foundation/Radio.h"

namespace zevo
{

PluginEditor* pluginEditor(Radio* editor)
{
    return dynamic_cast<PluginEditor*>(editor);
}

} // namespace zevo

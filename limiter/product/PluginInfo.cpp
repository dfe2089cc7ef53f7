/*
 * Answers the framework's questions about the product and makes its objects, a new one per factory
 * call. The fonts live in one table outside the class, filled at load and shared by every reader;
 * getFont() and setFont() both reach it through fontSlot(), so no index can leave the table. The
 * about text is put together anew on each call, so it follows the current skin.
 */
#include "limiter/product/PluginInfo.h"

#include "editor/Resources.h"
#include "limiter/product/Controls.h"
#include "limiter/product/Editor.h"
#include "limiter/product/Engine.h"
#include "limiter/product/Plugin.h"

#include <array>

namespace Vantrel::Limiter
{

namespace
{

// Built when the library loads, in this order, and destroyed in the reverse order when it unloads.

// The fonts by index; entry 0 is the default font.
std::array<zevo::Font, PluginInfo::fontCount + 1> makeFonts()
{
    std::array<zevo::Font, PluginInfo::fontCount + 1> fonts;
    // Slot 6 comes first because slot 1 copies it, and slot 0 copies slot 1 at the end. These are
    // copies of the moment: a later setFont() on 6 changes neither 1 nor 0.
    fonts[6] = zevo::Font("Verdana", 10, 0, 1, 9, 0);
    fonts[1] = fonts[6];
    fonts[2] = zevo::Font("04b03", 8, 0, 1, 0x10000, 0);
    fonts[3] = zevo::Font("uni 05_53", 11, 0, 1, 0x10000, 9);
    fonts[4] = zevo::Font("Verdana", 12, 0, 1, 0x10000, 0);
    fonts[5] = zevo::Font("Verdana", 8, 0, 1, 9, 0);
    fonts[7] = zevo::Font("Verdana", 12, 0, 1, 9, 0);
    fonts[0] = fonts[1];
    return fonts;
}

std::array<zevo::Font, PluginInfo::fontCount + 1> fonts = makeFonts();

size_t fontSlot(int32_t index)
{
    // Index 7 gives slot 7, while 0, 8 and -1 all give slot 0.
    return index >= 1 && index <= PluginInfo::fontCount ? static_cast<size_t>(index) : 0;
}

const char* const creditLines[] = {
    "Vantrel Limiter: a vintage character limiter",
    "Concept, sound and code by Kelto",
    "Copyright (c) 2010 Kelto. All rights reserved.",
};

} // namespace

PluginInfo::PluginInfo() = default;

PluginInfo::~PluginInfo() = default;

std::string PluginInfo::getAboutText() const
{
    std::string text;
    // The separator depends on text being empty, so the first line gets none in front.
    for (const char* line : creditLines)
        text += (text.empty() ? "" : "   ") + std::string(line);
    const std::string skin = getSkinInfoText();
    if (!skin.empty())
        text += "   " + skin;
    return text;
}

zevo::IOConfig PluginInfo::getDefaultIOConfig() const
{
    return zevo::IOConfig(2, 2);
}

zevo::IOConfig PluginInfo::getDefaultIOConfig(int32_t) const
{
    return getDefaultIOConfig();
}

std::vector<zevo::IOConfig> PluginInfo::getIOConfigs() const
{
    return {zevo::IOConfig(1, 1), zevo::IOConfig(1, 2), zevo::IOConfig(2, 2)};
}

zevo::Range<int16_t>& PluginInfo::getDefaultKeyRange(zevo::Range<int16_t>& range, int32_t) const
{
    range.low = 0;
    range.high = 0;
    return range;
}

zevo::Font PluginInfo::getFont(int32_t index) const
{
    return fonts[fontSlot(index)];
}

void PluginInfo::setFont(int32_t index, const zevo::Font& font)
{
    // An index outside 1 to 7 replaces the default font, which getFont() then returns for all such
    // indices.
    fonts[fontSlot(index)] = font;
}

zevo::Plugin* PluginInfo::createPlugin(zevo::HostInterface* host, int32_t tag)
{
    return new Plugin(host, tag);
}

zevo::Editor* PluginInfo::createEditor(zevo::Plugin* plugin, zevo::Module* module)
{
    return new Editor(plugin, module);
}

zevo::Engine* PluginInfo::createEngine(zevo::Module* module)
{
    return new Engine(module);
}

zevo::ControlManager* PluginInfo::createControlManager(zevo::Editor* editor)
{
    return new Controls(editor);
}

zevo::ResourceCache* PluginInfo::createResources() const
{
    return new zevo::Resources(nullptr);
}

} // namespace Vantrel::Limiter

// The one description of the process, installed by the library's entry points
// (zevo::installProductDescription); the process controller deletes it at its end.
zevo::ProductDescription* zevo::createProductDescription()
{
    return new Vantrel::Limiter::PluginInfo;
}

#include "limiter/product/Plugin.h"

#include "documents/Settings.h"
#include "foundation/FourCC.h"
#include "foundation/Message.h"
#include "foundation/Mission.h"
#include "plugin/HostInterface.h"
#include "plugin/Module.h"
#include "plugin/audio/Engine.h"

#include <string>

namespace Vantrel::Limiter
{

namespace
{

constexpr const char* keyFavorite = "Favorite";
constexpr const char* keyNextPreset = "SelectNextPreset";
constexpr const char* keyPreviousPreset = "SelectPreviousPreset";

} // namespace

Plugin::Plugin(zevo::HostInterface* host, int32_t instanceTag) : zevo::Plugin(host, instanceTag) {}

Plugin::~Plugin()
{
    // Out of the commands' parameters before the tree goes, which would otherwise force the
    // connections apart with this plug-in half destroyed.
    for (const char* key : {keyFavorite, keyNextPreset, keyPreviousPreset})
        tuneOut(std::string(key));
    // Whether or not the controller has started: no signed-in pointer may outlive the plug-in.
    zevo::Mission::get().signOut(this);
}

void Plugin::init()
{
    zevo::Plugin::init();
    // The engine filled the slots with the core's programs before the presets were there; the factory
    // presets bring their own favourites, and a slot that names no preset is empty.
    for (int32_t slot = 0; slot < getFavoriteCount(); ++slot)
        if (getFavorite(slot) >= getCount())
            setFavorite(slot, -1);
    zevo::Mission::get().signIn(this);
    for (const char* key : {keyFavorite, keyNextPreset, keyPreviousPreset})
        tuneIn(std::string(key));
    setReady(true);
}

uint32_t Plugin::getPluginCode() const
{
    return zevo::fourCC("RQ47");
}

void Plugin::setupSpecification(zevo::Settings& specification)
{
    zevo::HostInterface* host = getHost();
    const int32_t inputs = host ? host->getIOConfig().getInputChannelCount() : 0;
    const int32_t outputs = host ? host->getIOConfig().getOutputChannelCount() : 0;
    if (inputs == 0 || outputs == 0)
        return;
    specification.replicateSection("Inputs", inputs - 1);
    specification.replicateSection("Metering", inputs - 1);
    specification.replicateSection("Outputs", outputs - 1);
}

bool Plugin::hasFavorites() const
{
    for (int32_t slot = 0; slot < getFavoriteCount(); ++slot)
        if (getFavorite(slot) >= 0)
            return true;
    return false;
}

bool Plugin::receive(zevo::Message& message)
{
    const auto* change = message.as<zevo::ParameterMessage>();
    if (!change || change->getId() != zevo::ParameterMessage::idChanged)
        return zevo::Plugin::receive(message);
    const std::string& name = change->getName();
    if (name == keyFavorite)
    {
        // An empty slot selects nothing.
        const int32_t favorite = change->getValue().getFirst();
        if (favorite > 0 && getFavorite(favorite - 1) >= 0)
            selectFavorite(favorite - 1);
        return true;
    }
    if (name == keyNextPreset || name == keyPreviousPreset)
    {
        // Without a favourite in use there is nothing to step to.
        if (change->getValue().asBool() && hasFavorites())
            programChanged(name == keyNextPreset ? getNextFavorite() : getPreviousFavorite());
        return true;
    }
    return zevo::Plugin::receive(message);
}

void Plugin::programChanged(int32_t position)
{
    // The parameters hold what the cores play before the old preset keeps them.
    for (int32_t i = 0; i < getModuleCount(); ++i)
        if (zevo::Engine* engine = getModule(i) ? getModule(i)->getEngine() : nullptr)
        {
            engine->reset();
            engine->prepare();
        }
    zevo::Plugin::programChanged(position);
    if (auto* tree = dynamic_cast<zevo::Settings*>(getSettings()))
        tree->setLong({keyFavorite, 0}, getCurrentFavorite() + 1, zevo::ParameterMessage::originFramework);
}

} // namespace Vantrel::Limiter

/*
 * Gives a module its life cycle and passes its work on. init fills the pool of scratch channels,
 * initialises the parameter tree and then makes the engine, in that order; preparing and rendering
 * go to that engine and do nothing while there is none. Tuning, program and module count come from
 * the plug-in, with a neutral answer when it is null. Scratch channels are borrowed with
 * getTempBuffer and must come back through releaseTempBuffer, or the pool keeps growing.
 */
#include "plugin/Module.h"

#include "documents/Settings.h"
#include "foundation/Logger.h"
#include "plugin/Plugin.h"
#include "plugin/PluginInfo.h"
#include "plugin/audio/Engine.h"

#include <algorithm>

namespace zevo
{

Module::TempBuffer::TempBuffer(int32_t samples) : channel_(new IOChannel<float>())
{
    channel_->allocate(samples);
}

Module::TempBuffer::~TempBuffer()
{
    // Runs before the base class gives up its share of the count, so a copy that still exists
    // shows as shared and keeps the channel alive.
    if (!isShared())
        delete channel_;
}

Module::Module(Plugin* plugin, const Settings& specification)
    : tree_(std::make_unique<Settings>(specification)), plugin_(plugin)
{
    Radio::setParent(this);
    tree_->setParent(this);
}

Module::~Module()
{
    // The engine may listen to the tree's parameters: it goes first.
    engine_.reset();
    // Parameters this tree shares with other modules' trees outlive this module: they must not keep it
    // as their parent.
    tree_->setParent(nullptr);
    tree_.reset();
    tempBuffers_.clear();
}

void Module::init()
{
    Radio::init();
    // Built in place inside the list, so no temporary handle ever shares the count.
    for (int32_t i = 0; i < initialTempBuffers; ++i)
        tempBuffers_.emplace_back(tempBufferSamples);
    tree_->init();
    // The tree is initialised by now, so an engine can look up its parameters while it is being
    // made. Without a product description the module simply has no engine.
    if (PluginInfo* info = getPluginInfo())
        engine_.reset(info->createEngine(this));
    if (engine_)
        engine_->init();
}

void Module::exit()
{
    tree_->exit();
    Radio::exit();
}

Radio* Module::getPlugin()
{
    return plugin_;
}

ParameterLookup* Module::getModuleSettings() const
{
    return tree_.get();
}

void Module::prepare()
{
    if (engine_)
        engine_->prepare();
}

void Module::process(IOPinConfig& inputs, IOPinConfig& outputs, int32_t frames)
{
    // A disabled module leaves the outputs as they are; it does not clear them.
    if (!enabled_.load())
        return;
    if (Engine* engine = engine_.get())
        engine->render(inputs, outputs, frames);
}

void Module::setEngine(Engine* engine)
{
    // Deletes the previous engine. The new one is not initialised here, unlike the one that init
    // makes.
    engine_.reset(engine);
}

int32_t Module::getLatency() const
{
    return engine_ ? engine_->getLatency() : 0;
}

double Module::getFrequency(int32_t key, double cents) const
{
    return plugin_ ? plugin_->getFrequency(key, cents) : 0.0;
}

void Module::attachSample(SampleSource* sample, const SampleRegion& region)
{
    if (engine_)
        engine_->attachSample(sample, region, 0);
}

Program* Module::getPresetEntry() const
{
    return plugin_ ? plugin_->getModuleProgram(index_) : nullptr;
}

ZoneManager* Module::getZoneManager() const
{
    return plugin_ ? plugin_->getModuleZoneManager(index_) : nullptr;
}

IOChannel<float>* Module::getTempBuffer() const
{
    const auto free = std::find_if(tempBuffers_.begin(), tempBuffers_.end(),
                                   [](const TempBuffer& buffer) { return buffer.isFree(); });
    if (free != tempBuffers_.end())
    {
        free->setFree(false);
        return free->getChannel();
    }
    // The size is read before the new entry is added: with 32 in use, 33 is logged.
    if (Logger* logger = getLogger())
        logger->log(1, "Module temporary buffers increased to %d", int(tempBuffers_.size() + 1));
    tempBuffers_.emplace_back(tempBufferSamples);
    tempBuffers_.back().setFree(false);
    return tempBuffers_.back().getChannel();
}

void Module::releaseTempBuffer(IOChannel<float>* channel) const
{
    const auto held = std::find_if(tempBuffers_.begin(), tempBuffers_.end(),
                                   [channel](const TempBuffer& buffer) { return buffer.getChannel() == channel; });
    // The entry stays in the list and keeps its memory, so the next getTempBuffer can hand it out
    // again without allocating.
    if (held != tempBuffers_.end())
    {
        held->setFree(true);
        return;
    }
    if (Logger* logger = getLogger())
        logger->log(2, "%s: failed to release temporary buffer", __PRETTY_FUNCTION__);
}

int32_t Module::getModuleCount() const
{
    return plugin_ ? plugin_->getModuleCount() : 1;
}

} // namespace zevo

#pragma once

#include "documents/ModuleIdentity.h"
#include "foundation/Radio.h"
#include "foundation/SharedObject.h"
#include "realtime/RelaxedAtomic.h"
#include "plugin/audio/FrequencySource.h"
#include "plugin/audio/IOChannel.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace zevo
{

class Engine;
class IOPinConfig;
class Plugin;
class Program;
class SampleSource;
class Settings;
class ZoneManager;
struct SampleRegion;

// One unit of a plug-in's processing: its own copy of the plug-in's parameter tree, one engine, and a
// pool of temporary sample channels. The plug-in creates its modules through the product's description,
// names them A, B, ... by position, renders them in position order and holds one reference on each; the
// last release deletes the module with its engine and tree.
//
// A module is its own parent, so the module and every radio whose parent it is find the module's tree
// (getSettings).
//
// Threads: process runs on the audio thread (it reads the enabled flag and calls the engine's render);
// everything else on the main thread. The pool is filled at init so that the audio side could take
// scratch channels without allocating; it is not safe between threads.
class Module : public Radio, public SharedObject, public ModuleIdentity, public FrequencySource
{
public:
    static constexpr int32_t initialTempBuffers = 32;
    static constexpr int32_t tempBufferSamples = 16384;

    // A counted handle on one temporary channel; copies share the count and the channel, the last one
    // deletes the channel.
    class TempBuffer : public SharedObject
    {
    public:
        explicit TempBuffer(int32_t samples);
        TempBuffer(const TempBuffer& other) = default;
        TempBuffer& operator=(const TempBuffer&) = delete;
        ~TempBuffer() override;

        IOChannel<float>* getChannel() const { return channel_; }
        bool isFree() const { return free_; }
        void setFree(bool free) { free_ = free; }

    private:
        // Raw: the handles share it, and the last one that shares the count deletes it.
        IOChannel<float>* channel_;
        bool free_ = true;
    };

    // A copy of the plug-in's parameter tree as its own (module and zone parameters copied, the others
    // shared), no engine yet, enabled, gain 1.
    Module(Plugin* plugin, const Settings& specification);
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    ~Module() override;

    // The temporary buffers, the tree's init, then the engine from the product's description and its
    // init.
    void init() override;
    // The tree's exit, then the bus node's; the engine is not told.
    void exit() override;
    Radio* getPlugin() override;
    ParameterLookup* getModuleSettings() const override;
    // The engine's prepare, when there is one.
    virtual void prepare();

    // The engine renders the block, when the module is enabled; audio thread.
    void process(IOPinConfig& inputs, IOPinConfig& outputs, int32_t frames);

    Plugin* getOwner() const { return plugin_; }
    void setPlugin(Plugin* plugin) { plugin_ = plugin; }
    bool isEnabled() const { return enabled_.load(); }
    void setEnabled(bool enabled) { enabled_.store(enabled); }
    Engine* getEngine() const { return engine_.get(); }
    // The module owns the engine it is given.
    void setEngine(Engine* engine);
    // The module's tree (the one that getSettings answers for the module's radios).
    Settings* getSettings() const { return tree_.get(); }
    int32_t getIndex() const { return index_; }
    void setIndex(int32_t index) { index_ = index; }
    std::string getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    float getGain() const { return gain_; }
    void setGain(float gain) { gain_ = gain; }
    // The engine's latency in samples; 0 without an engine.
    int32_t getLatency() const;
    // The frequency of the key through the plug-in's current tuning; 0 without a plug-in.
    double getFrequency(int32_t key, double cents) const override;
    void attachSample(SampleSource* sample, const SampleRegion& region);
    // This module's program in the plug-in's current preset, or null.
    Program* getPresetEntry() const;
    // That program's zone manager: null in this framework.
    ZoneManager* getZoneManager() const;

    // The first free temporary channel, marked in use; a new one (logged) when all are in use.
    IOChannel<float>* getTempBuffer() const;
    // Marks the channel free again; a channel that is not from the pool is logged and changes nothing.
    void releaseTempBuffer(IOChannel<float>* channel) const;

    // ModuleIdentity: how parameters name themselves when the product has several modules.
    std::string getModuleName() const override { return name_; }
    int32_t getModuleCount() const override;

private:
    std::unique_ptr<Settings> tree_;
    Plugin* plugin_;
    std::unique_ptr<Engine> engine_;
    int32_t index_ = 0;
    std::string name_;
    mutable std::list<TempBuffer> tempBuffers_;
    RelaxedAtomic<bool> enabled_{true};
    float gain_ = 1.0f;
};

} // namespace zevo

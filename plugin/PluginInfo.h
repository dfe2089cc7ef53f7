#pragma once

#include "documents/Range.h"
#include "foundation/FourCC.h"
#include "foundation/ProductDescription.h"
#include "foundation/Version.h"
#include "plugin/audio/IOConfig.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zevo
{

class ControlManager;
class Editor;
class Engine;
class Font;
class HostInterface;
class Module;
class Note;
class ParameterManager;
class Plugin;
class Radio;
class SampleManager;
class Settings;
class Voice;
class ZoneManager;

// The description of the product and the factory of its objects. One object exists per process: the
// product's subclass, made by createProductDescription, installed by the library's entry points
// (installProductDescription) and reached through getPluginInfo. The framework asks it for objects
// instead of constructing them, so a product replaces any of them by overriding one operation.
//
// Every answer but the stored channel configuration is a constant of the build or computed on each call,
// so any thread may ask; setIOConfig and init write, on the host's main thread.
class PluginInfo : public ProductDescription
{
public:
    static constexpr int32_t buildDevelopment = 0;
    static constexpr int32_t buildAlpha = 1;
    static constexpr int32_t buildBeta = 2;
    static constexpr int32_t buildRelease = 3;

    PluginInfo();
    ~PluginInfo() override;

    // Once per object: fills the message texts and alerts and names this product as the owner of the
    // process's state documents; later calls do nothing.
    void init() override;
    bool isInitialised() const { return initialised_; }
    // "Build type: …", "Operating system: …" and "CPU: …", each line ended by a line feed.
    std::string getSystemInfoText() const override;

    std::string getMakerName() const override { return "Kelto"; }
    virtual uint32_t getMakerCode() const { return fourCC("Kelt"); }
    virtual std::string getMakerURL() const { return "http://www.kelto.com"; }
    virtual std::string getBundleIdentifier() const { return "com.kelto.vantrel.limiter"; }
    virtual std::string getProductName() const { return "Vantrel Limiter"; }
    std::string getPluginName() const override { return "Vantrel Limiter"; }
    virtual std::string getProductURL() const { return getMakerURL() + "/vantrel-limiter"; }
    virtual std::string getLegalNotice() const { return "Copyright (c) 2010 Kelto. All rights reserved."; }
    virtual std::string getAboutText() const = 0;
    // "<skin> skin: <author> <<url>>" and a line feed for the current skin; empty when the skin names no
    // author (or there is no resource cache), the part in angle brackets only with an address.
    virtual std::string getSkinInfoText() const;
    virtual uint32_t getPluginCode() const { return fourCC("RQ47"); }
    virtual std::string getMakerRegistryKey() const { return "Software\\" + getMakerName(); }
    std::string getProductRegistryKey() const override;
    virtual std::string getSupportURL() const { return getMakerURL() + "/support"; }
    virtual std::string getSupportEmail() const { return "support@kelto.com"; }
    virtual std::string getForumURL() const { return getMakerURL() + "/forum"; }
    RegistryRoot getRegistryRoot(bool user) const override;

    virtual Version getVersion() const { return Version(getVersionText()); }
    // The same as getVersion; kept for products that version their plug-in apart from the product.
    virtual Version getPluginVersion() const { return getVersion(); }
    virtual int32_t getChunkVersion() const { return 1; }
    // Parts of a version that this build does not use.
    virtual int32_t getRevision() const { return 0; }
    virtual int32_t getBuildNumber() const { return 0; }
    virtual int32_t getPatchLevel() const { return 0; }
    // Major 1, minor 0.
    std::string getVersionText() const override;
    // The version as one number, thousands for the major part.
    virtual int32_t getVersionNumber() const { return 1000; }
    virtual Version getFileFormatVersion() const { return Version("0.7.0"); }
    virtual int32_t getBuildType() const { return buildRelease; }
    virtual std::string getPresetExtension() const { return "xml"; }

    // The host's category code.
    virtual int32_t getCategory() const = 0;
    virtual bool isInstrument() const = 0;
    // The number of modules a plug-in creates.
    virtual int32_t getModuleCount() const = 0;
    virtual int32_t getMaxVoices() const = 0;

    // The most pins of a known type on either side over getIOConfigs; 0 without configurations.
    virtual int32_t getMaxInputs() const;
    virtual int32_t getMaxOutputs() const;
    // Per side the one with the most channels over getIOConfigs (the earlier on a tie); the two sides
    // may come from different configurations. Both empty without configurations.
    virtual IOConfig getDefaultIOConfig() const;
    // Every channel configuration the product supports, in the order the host is offered them.
    virtual std::vector<IOConfig> getIOConfigs() const = 0;
    virtual IOConfig getDefaultIOConfig(int32_t index) const = 0;
    // True when getIOConfigs has one with the same input and output channel counts.
    virtual bool supportsIOConfig(const IOConfig& config) const;
    // The configuration of the instance being built; copies share its pins.
    virtual void setIOConfig(const IOConfig& config) { ioConfig_ = config; }
    virtual IOConfig getIOConfig() const { return ioConfig_; }
    virtual std::string getBypassName() const { return "Bypass"; }
    // Samples per slot of the parameter scheduler.
    virtual int32_t getSchedulerGranularity() const = 0;
    // Feature 1: MIDI input and the taller editor offset in the host binding.
    virtual bool hasFeature(int32_t feature) const = 0;
    // The key range a zone manager starts with; written into range and answered.
    virtual Range<int16_t>& getDefaultKeyRange(Range<int16_t>& range, int32_t zone) const = 0;
    virtual Font getFont(int32_t index) const = 0;
    virtual void setFont(int32_t index, const Font& font) = 0;

    // The factories: a new object owned by the caller, or null when it cannot be made (raw pointers: the
    // factories' form is fixed, so callers wrap the result at once). createModule makes a plain
    // zevo::Module; the classes of the editor, engine, voice, control, sample and zone managers come with
    // their own layers, and until then those answer null.
    virtual Plugin* createPlugin(HostInterface* host, int32_t tag) = 0;
    virtual Module* createModule(Plugin* plugin, const Settings& specification);
    virtual Editor* createEditor(Plugin* plugin, Module* module);
    virtual Engine* createEngine(Module* module);
    virtual Voice* createVoice(Radio* parent, int32_t voiceIndex, const Note& note);
    // A plain parameter factory whose parameters get owner as their parent.
    virtual ParameterManager* createParameterManager(Radio* owner);
    virtual ControlManager* createControlManager(Editor* editor);
    virtual SampleManager* createSampleManager(Radio* owner);
    virtual ZoneManager* createZoneManager(Radio* owner);

    // "Development", "Alpha", "Beta", "Release"; empty for any other number.
    static std::string buildTypeName(int32_t buildType);
    // The three lines of getSystemInfoText from their parts.
    static std::string systemInfoText(int32_t buildType, const std::string& operatingSystem,
                                      const std::string& cpu, uint32_t processors);

private:
    IOConfig ioConfig_;
    bool initialised_ = false;
};

// The product's description, or null when none is installed or after the process controller deleted it.
PluginInfo* getPluginInfo();

} // namespace zevo

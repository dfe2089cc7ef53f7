#pragma once

#include "documents/PresetsLibrary.h"
#include "foundation/CriticalSection.h"
#include "foundation/Mission.h"
#include "foundation/Radio.h"
#include "plugin/ActivityMeter.h"
#include "plugin/MidiMapper.h"
#include "plugin/Module.h"
#include "plugin/audio/SampleRateSource.h"
#include "plugin/audio/Tuning.h"
#include "realtime/RelaxedAtomic.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zevo
{

class Dictionary;
class File;
class HostInterface;
class IOPinConfig;
class Parameter;
class PluginEditor;
class Settings;
class Window;
class ZoneManager;

// A MIDI event as the host binding hands it to midiIn: the status byte, two data bytes, the event's
// offset within the current block and two extra words (the binding sets everything but the bytes to 0).
struct MidiEvent
{
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    int32_t sampleOffset = 0;
    int16_t word16 = 0;
    int32_t word32 = 0;
};

// The central object of one effect instance. The host binding creates it through the product's
// description (createInstance, which also runs init), hands it the block size and the sample rate,
// renders it (process), passes MIDI, automation and the state document (save, load), and deletes it.
//
// The plug-in owns its modules (each with a copy of the parameter tree and an engine), is the presets
// library of the instance, and owns the MIDI-learn mapper, the tunings and the table of CPU meters. Its
// parent is its first module, so its tree (getSettings) is the first module's.
//
// The product derives from it: it supplies getPluginCode and setupSpecification, finishes init (signs
// in with the process controller, tunes in to its own keys, then setReady) and signs out in its
// destructor.
//
// Threads: process, beginMeasure and endMeasure run on the audio (or offline) thread and take no lock,
// allocate nothing, send no message and log nothing; everything else runs on the host's main thread.
// The module list and the tunings change only on the main thread; the audio side reads the modules
// through a list of atomics.
class Plugin : public Radio, public PresetsLibrary, public MissionMember, public SampleRateSource
{
public:
    // The range of a learned controller's value: see handleController.
    static constexpr int32_t controllerPitchBend = 128;
    static constexpr int32_t controllerPressure = 129;
    static constexpr int32_t controllerProgramChange = 192;
    static constexpr int32_t controllerModulation = 1;

    // The plug-in's CPU meter ids: 0 is measured around every real-time block.
    static constexpr int32_t meterEngine = 0;
    static constexpr int32_t meterMidi = 1;

    Plugin(HostInterface* host, int32_t instanceTag);
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;
    // exit; the MIDI-learn assignments go to the user preferences; the modules are released; then the
    // members. The product's destructor runs first.
    ~Plugin() override;

    // The product's plug-in from the description, initialised, owned by the caller (the host binding's
    // process object; raw, as the description's factory makes it). Whatever creating or initialising
    // throws is caught here and logged, and the instance is not created: the answer is then null.
    static Plugin* createInstance(HostInterface* host, int32_t instanceTag);

    // --- Life --------------------------------------------------------------------------------------

    // Loads the plug-in specification, creates the modules and engines, the presets, the connections,
    // the MIDI-learn mapper and the tunings, and loads the default presets. Throws the error of a
    // specification that does not load (after logging it and showing the fatal message).
    void init() override;
    // Once only: every module's exit.
    void exit() override;
    using PresetsLibrary::init;

    bool isReady() const { return ready_; }
    // The product sets it at the end of its init; until then a program change sends no notices.
    void setReady(bool ready) { ready_ = ready; }
    bool isRunning() const { return running_; }
    int32_t getInstanceTag() const { return instanceTag_; }
    // A number of this instance that the process never gives again: what the host binding hands the
    // host's MIDI callbacks in place of the object.
    uint64_t getSerial() const { return serial_; }
    // midiIn of the instance of that number while it exists; false, and nothing done, once it is gone
    // (its destruction waits for a delivery in progress).
    static bool deliverMidi(uint64_t serial, const MidiEvent& event);

    // --- Hooks of the product (all do nothing here unless said) ------------------------------------

    virtual uint32_t getPluginCode() const = 0;
    virtual void willLoadSpecification();
    // The loaded specification, before the modules copy it: the product replicates its channel sections.
    virtual void setupSpecification(Settings& specification);
    virtual void willInitPresets();
    virtual void didInitPresets();
    virtual void willCreateModules();
    virtual void didInitModules();
    virtual void willConnectParameters();
    virtual void didConnectParameters();
    virtual void extensionHook1();
    virtual void extensionHook2();

    // --- Host, engines and audio --------------------------------------------------------------------

    HostInterface* getHost() const { return host_; }
    void setHost(HostInterface* host) { host_ = host; }
    // The host interface's editor, or null.
    Radio* getEditor() override;
    // The editor's window, or null.
    Window* getEditorWindow();
    // The host's rate; 44100 without a host.
    int32_t getSampleRate() const override;
    // The first module's engine's block size; 0 without one.
    int32_t getBlockSize() const;
    // The first module's latency; -1 without a module.
    int32_t getLatency() const;
    // The frames processed so far over the host's rate; 0 without a host.
    double getProcessedSeconds() const;
    // To the host interface (when there is one), then to every engine.
    virtual void setBlockSize(int32_t frames);
    // To every engine.
    virtual void setSampleRate(int32_t rate);
    // Every module's prepare.
    virtual void prepareModules();
    // Every engine's reset.
    virtual void resetEngines();
    // Every module renders the block, in position order; audio thread.
    virtual void process(IOPinConfig& inputs, IOPinConfig& outputs, int32_t frames);

    // --- Modules ------------------------------------------------------------------------------------

    int32_t getModuleCount() const override;
    // Null for a position that holds no module.
    Module* getModule(int32_t position) const override;
    Module* getFirstModule() const { return getModule(0); }
    using Radio::getModuleSettings;
    Settings* getModuleSettings(int32_t position) const;
    void setModulesEnabled(bool enabled);
    // Exchanges the two modules' positions (and indexes); nothing for a position outside the list.
    void swapModules(int32_t a, int32_t b);
    void resetModuleSettings(int32_t position);
    // The module-scope values of one module into another.
    void copyModuleSettings(int32_t from, int32_t to);
    // In that module's tree, when the module is one of the plug-in's; else null.
    Parameter* findParameter(Module* module, const std::string& name, int32_t sectionIndex) const;
    // That module's program in the current preset, or null.
    Program* getModuleProgram(int32_t position) const;
    // That program's zone manager, or null (always null in this framework).
    ZoneManager* getModuleZoneManager(int32_t position) const;

    // --- The host's list of parameters: every module's host-visible parameters, module after module ---

    int32_t getParameterCount() const;
    // Null outside the list.
    Parameter* getParameter(int32_t index, int32_t unused = 0) const;
    // The index of that module's parameter in the list; -1 when the module is not one of the plug-in's
    // or the parameter is not host-visible.
    int32_t getParameterIndex(Module* module, const std::string& name, int32_t sectionIndex) const;

    // --- Tunings -------------------------------------------------------------------------------------

    int32_t getTuningCount() const { return int32_t(tunings_.size()); }
    int32_t getCurrentTuning() const { return currentTuning_; }
    const Tuning& getTuning() const { return tunings_.at(size_t(currentTuning_)); }
    std::string getCurrentTuningName() const;
    // Empty for a position outside the list.
    std::string getTuningName(int32_t position) const;
    double getFrequency(int32_t key, double detune) const;
    // Makes it current (and tells the listeners) when the position is in the list.
    void selectTuning(int32_t position);
    // The tuning of that name becomes current, or a copy is appended and does; the listeners are told.
    // Answers the current position.
    int32_t addTuning(const Tuning& tuning);

    // --- CPU meters -----------------------------------------------------------------------------------

    // Ids 0 to ActivityMeterTable::slotCount - 1; others are refused (logged).
    void setCPUMeter(int32_t id, ActivityMeter* meter);
    // Returns once no measurement uses the meter any more, so its owner may delete it.
    void removeCPUMeter(int32_t id);
    // The meter's begin or end, when one is set under the id; audio thread.
    virtual void beginMeasure(int32_t id);
    virtual void endMeasure(int32_t id);

    // --- MIDI learn --------------------------------------------------------------------------------

    MidiMapper<Parameter*>* getMidiMapper() const { return mapper_.get(); }
    int32_t getController(Parameter* target) const;
    void assignController(int32_t controller, Parameter* target);
    void forgetController(Parameter* target);

    // --- Messages and MIDI input --------------------------------------------------------------------

    // Notes to the engines, program changes, user and learned changes to the current program, drags and
    // drops, the disconnect notice to the editor.
    bool receive(Message& message) override;
    // Notes (to every engine), control changes, channel pressure and pitch bend (as controllers).
    virtual void midiIn(const MidiEvent& event);
    // Drives the learned parameter of the controller by its range and invert modes, tells the mapper and
    // the editor, and the modulation of every engine for controller 1.
    void handleController(int32_t controller, float value, int32_t sampleOffset);
    // Schedules the value in every module's tree and sets the parameter there (origin 4).
    void applyController(const std::string& name, int32_t sectionIndex, float normalized, int32_t sampleOffset);
    // An "xml" file (case-sensitive) or a sample file.
    virtual bool acceptsFile(File& file);
    // Takes no file: false.
    virtual bool dropFile(File& file);

    // --- The presets library's operations -----------------------------------------------------------

    // Every module's prepare, then the library's.
    void createPrograms() override;
    // The library's, then the notice PluginMessage 1 (modified) or 2 (unmodified) to the listeners.
    void setModified(bool modified) override;
    // Selects the preset and, once ready, tells the listeners and the editor; then the parameter
    // "CurrentProgram" takes the position. Its value message comes back here once; deeper re-entry is
    // refused, whatever the parameter's broadcast mode.
    void programChanged(int32_t position) override;

    // --- State documents and files -------------------------------------------------------------------

    // The whole state: header, values of every scope, presets, resources, favourites, tunings. Always
    // true.
    virtual bool save(Dictionary& document, int32_t flag);
    // Refuses (false, with the reason shown and logged) a document of another product or format, and
    // then changes nothing. Otherwise replaces values, favourites, tunings and presets and makes the
    // current preset audible again. Should a step fail, the state from before the load is put back and
    // the answer is false.
    virtual bool load(Dictionary& document);
    // Reads the file as a document whose sample entries are references into it, then loads it. False
    // only when the file does not open or is not a document.
    virtual bool loadFile(File& file);
    void writeHeader(Dictionary& document) const;
    void writeResources(Dictionary& document, int32_t flag) const;
    void writePresetResources(const Preset& preset, Dictionary& document, int32_t flag) const;
    bool writeCurrentPreset(Dictionary& document);
    bool importPrograms(Dictionary& document, int32_t entry);
    void writeTunings(Dictionary& document) const;
    bool readTunings(const Dictionary& document);
    // Imports the sample of the id from the "resources" of the container document. The container must
    // be a document the plug-in loaded from a file, or a name within the folder of the document being
    // loaded; nested references go at most eight deep and never round in a circle.
    bool readSampleList(const File& container, const std::string& id);
    // Asks the user to locate a missing sample; false without an editor or when the answer is not Yes.
    bool askForMissingSample(File& sample);

    // MissionMember: the shared resource cache's parent is the first module, or none.
    void attachResources() override;
    void detachResources() override;

protected:
    // The editor's services, or null.
    PluginEditor* getPluginEditor();

private:
    // What the audio thread walks: the modules by position, published as a row of atomics.
    void publishModules();
    // The program that user and learned changes go to: that of the editor's module, else the first.
    Program* getTargetProgram();
    bool loadSteps(Dictionary& document);
    void loadDefaultPresets();

    // The instances by number, for deliverMidi.
    static void enlist(Plugin* plugin);
    static void discharge(Plugin* plugin);

    bool ready_ = false;
    bool running_ = true;
    uint64_t serial_ = 0;
    int32_t instanceTag_;
    HostInterface* host_;
    // One counted reference on each (SharedObject), given up at the end.
    std::vector<Module*> modules_;
    std::unique_ptr<std::atomic<Module*>[]> audioModules_;
    std::atomic<int32_t> audioModuleCount_{0};
    std::vector<Tuning> tunings_;
    int32_t currentTuning_ = 0;
    ActivityMeterTable meters_;
    std::unique_ptr<MidiMapper<Parameter*>> mapper_;
    RelaxedAtomic<uint32_t> processedSamples_{0}; // written by the audio thread alone
    int32_t programChangeDepth_ = 0;
    bool restoring_ = false;
    // Documents the plug-in read from files, which sample references may name; the folder of the one
    // being loaded; the references being followed.
    std::set<std::string> loadedDocuments_;
    std::string loadingFolder_;
    std::vector<std::pair<std::string, std::string>> sampleReferences_;
};

} // namespace zevo

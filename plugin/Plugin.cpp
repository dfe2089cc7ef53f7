/*
 * Brings up one plug-in instance, runs its modules and takes it down again. createInstance makes
 * the object and calls init, which loads the specification, gives every module a copy, and then
 * sets up presets, parameter connections, MIDI learn and tunings. The main thread works on
 * modules_, while process walks audioModules_, a row of atomics that publishModules fills from it,
 * so a change of order must be published to be heard. The host's flat parameter list is computed
 * from the modules' trees on demand, in module order. Destruction undoes the connections before it
 * releases the modules.
 */
#include "plugin/Plugin.h"

#include "documents/ParameterManager.h"
#include "documents/Settings.h"
#include "foundation/Alert.h"
#include "foundation/Error.h"
#include "foundation/KeyNames.h"
#include "foundation/Logger.h"
#include "foundation/Preferences.h"
#include "foundation/ResourceCache.h"
#include "foundation/System.h"
#include "plugin/HostInterface.h"
#include "plugin/PluginEditor.h"
#include "plugin/PluginInfo.h"
#include "plugin/audio/Engine.h"

#include <cinttypes>
#include <exception>

namespace zevo
{

namespace
{

// PRIxPTR formats an integer of pointer width, so the pointer is converted rather than passed as
// it is.
std::uintptr_t addressOf(const void* object)
{
    return reinterpret_cast<std::uintptr_t>(object);
}

void logCaught(const std::string& what)
{
    if (Logger* logger = getLogger())
        logger->logText(3, "caught exception: " + what);
}

// The tree's factory and scheduler granularity from the product's description, asked when they are used.
Settings::Description describeTrees()
{
    Settings::Description description;
    // Neither function captures anything, so the description can be kept and called after this
    // function has returned.
    description.createParameterManager = [](Radio* owner)
    {
        PluginInfo* info = getPluginInfo();
        return std::unique_ptr<ParameterManager>(info ? info->createParameterManager(owner) : nullptr);
    };
    description.schedulerGranularity = []
    {
        const PluginInfo* info = getPluginInfo();
        return info ? info->getSchedulerGranularity() : ParameterScheduler::defaultGranularity;
    };
    return description;
}

} // namespace

Plugin::Plugin(HostInterface* host, int32_t instanceTag) : instanceTag_(instanceTag), host_(host)
{
    enlist(this);
    if (Logger* logger = getLogger())
        logger->log(1, "plugin base address 0x%x:0x%" PRIxPTR, unsigned(instanceTag_), addressOf(this));
}

Plugin::~Plugin()
{
    // Comes first, so that deliverMidi can no longer reach the instance while the parts it needs
    // are taken down.
    discharge(this);
    // In a destructor this calls Plugin's own exit, not a product's override. It does nothing if
    // the plug-in has already been stopped.
    exit();
    if (mapper_)
    {
        // The mapper's targets are parameters in the modules' trees, so the assignments are saved
        // and the mapper deleted while those trees still exist.
        mapper_->saveControllers();
        mapper_.reset();
    }
    // process reads this count before each module, so from here on it starts no further one.
    audioModuleCount_.store(0);
    // Let go of the modules' parameters before they go, rather than have each of them force it.
    tuneOut(std::string(keyCurrentProgram));
    for (Module* module : modules_)
        for (int32_t i = 0; i < module->getSettings()->getHostParameterCount(); ++i)
            tuneOut(module->getSettings()->getHostParameter(i));
    // Gives up the plug-in's reference; a module is deleted here unless something else still holds
    // one.
    for (Module* module : modules_)
        module->release();
    modules_.clear();
    if (Logger* logger = getLogger())
        logger->log(2, "stopping plugin");
}

Plugin* Plugin::createInstance(HostInterface* host, int32_t instanceTag)
{
    PluginInfo* info = getPluginInfo();
    if (!info)
    {
        if (Logger* logger = getLogger())
            logger->log(3, "no product description: the plug-in cannot be created");
        return nullptr;
    }
    // Declared outside the try block so that the delete at the end can reach it. If createPlugin
    // itself throws, it is still null and the delete does nothing.
    Plugin* plugin = nullptr;
    try
    {
        plugin = info->createPlugin(host, instanceTag);
        if (!plugin)
        {
            if (Logger* logger = getLogger())
                logger->log(3, "the product's description made no plug-in");
            return nullptr;
        }
        plugin->init();
        return plugin;
    }
    catch (const std::exception& error)
    {
        // The handlers only log and then fall through to the delete, so a half-initialised plug-in
        // is not handed to the caller. There are three because a thrown object need not derive
        // from std::exception.
        logCaught(error.what());
    }
    catch (const std::string& text)
    {
        logCaught(text);
    }
    catch (...)
    {
        logCaught("of an unknown type");
    }
    delete plugin;
    return nullptr;
}

// The order of the steps matters: modules copy the specification, the library and the mapper need
// the first module, and loading presets needs all of these. Any exception leaves the object partly
// built, and createInstance then deletes it.
void Plugin::init()
{
    Radio::init();
    std::string fileName = "Settings.xml";
    if (const Preferences* machine = getSystemPreferences())
        machine->getString("SettingsXmlFile", fileName);
    File file = System::getFolderLocation(System::resourcesFolder) + File(fileName);
    if (Logger* logger = getLogger())
        logger->log(2, "loading plugin specification from %s", file.path().c_str());

    willLoadSpecification();
    // Lives only until init returns. It is a template for the modules' own trees and has no
    // parent.
    const auto specification = std::make_unique<Settings>(nullptr, describeTrees());
    const Error loaded = specification->load(file);
    if (!loaded.isSuccess())
    {
        if (Logger* logger = getLogger())
            logger->logError(3, loaded);
        // The user is told here because createInstance reports the failure to its caller only as
        // null.
        System::fatalError(msgSettingsLoadError);
        throw loaded;
    }
    // Must come before createModule, since changes made to the specification afterwards would miss
    // the modules' copies.
    setupSpecification(*specification);

    willCreateModules();
    // The module count is asked again on each pass, so the loop ends as soon as the description
    // answers a number no greater than i.
    for (int32_t i = 0;; ++i)
    {
        PluginInfo* info = getPluginInfo();
        if (!info || i >= info->getModuleCount())
            break;
        Module* module = info->createModule(this, *specification);
        if (!module)
            throw GeneralError(__PRETTY_FUNCTION__, "the product's description made no module");
        module->setIndex(i);
        // Position 0 becomes "A", position 2 becomes "C".
        module->setName(std::string(1, char('A' + i)));
        modules_.push_back(module);
    }
    // The code below calls modules_.front() without a check, which is undefined for an empty
    // vector.
    if (modules_.empty())
        throw GeneralError(__PRETTY_FUNCTION__, "the product's description gives no module");
    // Waits until the list is complete, because the first call fixes the size of the audio row.
    publishModules();
    // Makes the first module's tree the one that getSettings answers for the plug-in, before any
    // module's init runs.
    setParent(modules_.front());
    for (Module* module : modules_)
        module->init();

    didInitModules();
    willInitPresets();
    // The library keeps its argument: the first module's tree, which lives as long as the plug-in (the
    // specification itself goes at the end of init).
    PresetsLibrary::init(modules_.front()->getSettings());
    didInitPresets();

    willConnectParameters();
    // Two passes over the same host-visible parameters with different tests: this one takes the
    // automatable ones, the next those whose scope goes no further than the module.
    for (Module* module : modules_)
        for (int32_t i = 0; i < module->getSettings()->getHostParameterCount(); ++i)
            if (Parameter* parameter = module->getSettings()->getHostParameter(i);
                parameter->testFlags(Parameter::flagAutomatable))
                tuneIn(parameter);
    for (Module* module : modules_)
        for (int32_t i = 0; i < module->getSettings()->getHostParameterCount(); ++i)
            if (Parameter* parameter = module->getSettings()->getHostParameter(i);
                parameter->getScope() <= Parameter::scopeModule)
                tuneIn(parameter);
    // Connected by name, not through a parameter object; the destructor takes it back with the
    // same key.
    tuneIn(std::string(keyCurrentProgram));
    didConnectParameters();

    mapper_ = std::make_unique<MidiMapper<Parameter*>>(modules_.front());
    // The counterpart of saveControllers in the destructor, so learned assignments carry over from
    // one instance to the next.
    mapper_->loadControllers();

    // One default tuning makes position 0 valid, so getTuning, whose at() throws outside the list,
    // can be used from now on. It is set before the presets load because a document may replace
    // the tunings.
    tunings_.assign(1, Tuning());
    currentTuning_ = 0;
    tunings_.front().reset();

    // Programs are made first because loadDefaultPresets may find no file, and the plug-in then
    // starts with these.
    createPrograms();
    loadDefaultPresets();

    if (Logger* logger = getLogger())
        logger->log(2, "plugin 0x%x:0x%" PRIxPTR " constructed", unsigned(instanceTag_), addressOf(this));
}

void Plugin::loadDefaultPresets()
{
    std::string path;
    if (const Preferences* user = getUserPreferences())
        user->getString("DefaultPresets", path);
    // The user's choice wins if it names an existing file; an empty or outdated path falls back to
    // the factory presets. If those are absent too, nothing is loaded, and that is not an error.
    File file(path);
    if (path.empty() || !file.exists())
        file = getFactoryPresetsFile();
    if (!file.exists())
        return;
    if (Logger* logger = getLogger())
        logger->log(2, "loading presets from %s", file.path().c_str());
    // The result is not used: a preset file that is refused does not stop init.
    loadFile(file);
}

void Plugin::exit()
{
    // running_ starts out true and is cleared once, so the modules' exit runs a single time even
    // though the destructor calls this again.
    if (!running_)
        return;
    running_ = false;
    for (Module* module : modules_)
        module->exit();
}

// Empty bodies rather than pure virtuals, so a product overrides only the hooks it needs. init
// runs after construction has finished, so its calls do reach the product's overrides.
void Plugin::willLoadSpecification() {}
void Plugin::setupSpecification(Settings&) {}
void Plugin::willInitPresets() {}
void Plugin::didInitPresets() {}
void Plugin::willCreateModules() {}
void Plugin::didInitModules() {}
void Plugin::willConnectParameters() {}
void Plugin::didConnectParameters() {}
void Plugin::extensionHook1() {}
void Plugin::extensionHook2() {}

// --- Host, engines and audio -----------------------------------------------------------------------

Radio* Plugin::getEditor()
{
    return host_ ? host_->getEditor() : nullptr;
}

PluginEditor* Plugin::getPluginEditor()
{
    return pluginEditor(getEditor());
}

Window* Plugin::getEditorWindow()
{
    const PluginEditor* editor = getPluginEditor();
    return editor ? editor->getWindow() : nullptr;
}

int32_t Plugin::getSampleRate() const
{
    return host_ ? host_->getSampleRate() : HostInterface::defaultSampleRate;
}

int32_t Plugin::getBlockSize() const
{
    // The first module can answer for the rest because setBlockSize gives every engine the same
    // value.
    const Module* module = getFirstModule();
    return module && module->getEngine() ? module->getEngine()->getBlockSize() : 0;
}

int32_t Plugin::getLatency() const
{
    const Module* module = getFirstModule();
    // -1 means that there is no module, whereas 0 can also come from a module without an engine.
    return module ? module->getLatency() : -1;
}

double Plugin::getProcessedSeconds() const
{
    // Also keeps a rate of zero out of the division below.
    if (!host_ || host_->getSampleRate() <= 0)
        return 0.0;
    // 88200 frames at a rate of 44100 give 2.0 seconds. The count is read as signed, so it turns
    // negative after 2147483647 frames, about 13.5 hours at that rate.
    return double(int32_t(processedSamples_.load())) / double(host_->getSampleRate());
}

void Plugin::setBlockSize(int32_t frames)
{
    if (host_)
        host_->setBlockSize(frames);
    for (Module* module : modules_)
        if (Engine* engine = module->getEngine())
            engine->setBlockSize(frames);
}

void Plugin::setSampleRate(int32_t rate)
{
    // Unlike the block size, the rate is not passed to the host interface: getSampleRate reads it
    // from there.
    for (Module* module : modules_)
        if (Engine* engine = module->getEngine())
            engine->setSampleRate(rate);
}

void Plugin::prepareModules()
{
    for (Module* module : modules_)
        module->prepare();
}

void Plugin::resetEngines()
{
    for (Module* module : modules_)
        if (Engine* engine = module->getEngine())
            engine->reset();
}

void Plugin::process(IOPinConfig& inputs, IOPinConfig& outputs, int32_t frames)
{
    // The count is read again after every module, as the main thread may have changed the list.
    for (int32_t i = 0; i < audioModuleCount_.load(std::memory_order_acquire); ++i)
        if (Module* module = audioModules_[size_t(i)].load(std::memory_order_acquire))
            module->process(inputs, outputs, frames);
    // Wraps like a signed 32-bit counter.
    processedSamples_.store(processedSamples_.load() + uint32_t(frames));
}

void Plugin::publishModules()
{
    // Sized once, when the modules are made: the audio side never sees the row move.
    if (!audioModules_)
    {
        audioModules_ = std::make_unique<std::atomic<Module*>[]>(modules_.size());
        for (size_t i = 0; i < modules_.size(); ++i)
            audioModules_[i].store(modules_[i], std::memory_order_release);
        // Stored after the pointers and with release order, so a reader that acquires the new
        // count also sees every pointer below it.
        audioModuleCount_.store(int32_t(modules_.size()), std::memory_order_release);
        return;
    }
    // Later calls only overwrite pointers and leave the count alone, so modules_ must still have
    // the length it had at the first call.
    for (size_t i = 0; i < modules_.size(); ++i)
        audioModules_[i].store(modules_[i], std::memory_order_release);
}

// --- Modules ----------------------------------------------------------------------------------------

int32_t Plugin::getModuleCount() const
{
    return int32_t(modules_.size());
}

Module* Plugin::getModule(int32_t position) const
{
    return position >= 0 && size_t(position) < modules_.size() ? modules_[size_t(position)] : nullptr;
}

Settings* Plugin::getModuleSettings(int32_t position) const
{
    const Module* module = getModule(position);
    return module ? module->getSettings() : nullptr;
}

void Plugin::setModulesEnabled(bool enabled)
{
    for (Module* module : modules_)
        module->setEnabled(enabled);
}

void Plugin::swapModules(int32_t a, int32_t b)
{
    Module* first = getModule(a);
    Module* second = getModule(b);
    if (!first || !second)
        return;
    // The list and the modules' own indexes must change together, since a module finds its program
    // through its index. After swapModules(0, 2) the module that was first has index 2. Equal
    // positions leave everything as it was.
    std::swap(modules_[size_t(a)], modules_[size_t(b)]);
    first->setIndex(b);
    second->setIndex(a);
    publishModules();
}

void Plugin::resetModuleSettings(int32_t position)
{
    if (Settings* tree = getModuleSettings(position))
        tree->resetToDefaults();
}

void Plugin::copyModuleSettings(int32_t from, int32_t to)
{
    Settings* source = getModuleSettings(from);
    Settings* target = getModuleSettings(to);
    if (!source || !target)
        return;
    Dictionary values;
    // The values are taken before the target is reset, so copying a module onto itself does not
    // lose them. The reset gives defaults to whatever the dictionary does not carry.
    source->writeValues(values, Parameter::scopeModule, false);
    resetModuleSettings(to);
    target->readValues(values, Parameter::scopeModule, Parameter::realmDefault, false);
}

Parameter* Plugin::findParameter(Module* module, const std::string& name, int32_t sectionIndex) const
{
    // The pointer is only compared until it is found in the list, so null or a module of another
    // plug-in gives null without being dereferenced.
    if (std::find(modules_.begin(), modules_.end(), module) == modules_.end())
        return nullptr;
    return module->getSettings()->findParameter(name, sectionIndex);
}

Program* Plugin::getModuleProgram(int32_t position) const
{
    const Preset* preset = getCurrent();
    return preset ? preset->getProgram(position) : nullptr;
}

ZoneManager* Plugin::getModuleZoneManager(int32_t position) const
{
    const Program* program = getModuleProgram(position);
    return program ? program->getZoneManager() : nullptr;
}

// --- The host's list -----------------------------------------------------------------------------------

int32_t Plugin::getParameterCount() const
{
    // Host indexes follow the order of modules_, so swapModules also changes which module's
    // parameter an index reaches.
    int32_t count = 0;
    for (const Module* module : modules_)
        count += module->getSettings()->getHostParameterCount();
    return count;
}

Parameter* Plugin::getParameter(int32_t index, int32_t) const
{
    if (index < 0 || index >= getParameterCount())
        return nullptr;
    // Takes each module's count off the index until the rest fits. With 10 parameters in each of
    // two modules, index 13 fails 13 < 10, becomes 3 and picks the second module's parameter 3.
    for (const Module* module : modules_)
    {
        const int32_t count = module->getSettings()->getHostParameterCount();
        if (index < count)
            return module->getSettings()->getHostParameter(index);
        index -= count;
    }
    return nullptr;
}

int32_t Plugin::getParameterIndex(Module* module, const std::string& name, int32_t sectionIndex) const
{
    // The reverse of getParameter. The iterator is kept because it marks where the summing below
    // has to stop.
    const auto found = std::find(modules_.begin(), modules_.end(), module);
    if (found == modules_.end())
        return -1;
    const Settings* tree = module->getSettings();
    const int32_t position = tree->getHostParameterIndex(findParameter(module, name, sectionIndex));
    // A parameter that is not host-visible has no index, rather than the next module's first one.
    if (position >= tree->getHostParameterCount())
        return -1;
    // Adds the counts of the modules in front: position 3 in the second module, after one with 10
    // parameters, gives 13.
    int32_t index = position;
    for (auto before = modules_.begin(); before != found; ++before)
        index += (*before)->getSettings()->getHostParameterCount();
    return index;
}

// --- Tunings -----------------------------------------------------------------------------------------

std::string Plugin::getCurrentTuningName() const
{
    return getTuningName(currentTuning_);
}

std::string Plugin::getTuningName(int32_t position) const
{
    return position >= 0 && size_t(position) < tunings_.size() ? tunings_[size_t(position)].getName() : "";
}

double Plugin::getFrequency(int32_t key, double detune) const
{
    // The cast turns a negative position into a huge number, so the single comparison rejects both
    // ends of the range.
    return size_t(currentTuning_) < tunings_.size() ? tunings_[size_t(currentTuning_)].getFrequency(key, detune)
                                                    : 0.0;
}

// --- CPU meters ------------------------------------------------------------------------------------------

void Plugin::setCPUMeter(int32_t id, ActivityMeter* meter)
{
    // The table refuses ids outside its slots, and the caller learns of it only through the log.
    if (!meters_.set(id, meter))
        if (Logger* logger = getLogger())
            logger->log(3, "no CPU meter can be kept under the id %d", int(id));
}

void Plugin::removeCPUMeter(int32_t id)
{
    meters_.remove(id);
}

void Plugin::beginMeasure(int32_t id)
{
    meters_.begin(id);
}

void Plugin::endMeasure(int32_t id)
{
    meters_.end(id);
}

// --- MIDI learn ---------------------------------------------------------------------------------------

int32_t Plugin::getController(Parameter* target) const
{
    // The mapper exists only from the later part of init onwards; before that no parameter has a
    // controller, and assignments are dropped.
    return mapper_ ? mapper_->getController(target) : -1;
}

void Plugin::assignController(int32_t controller, Parameter* target)
{
    if (mapper_)
        mapper_->assign(controller, target);
}

void Plugin::forgetController(Parameter* target)
{
    // The mapper assigns by controller number, so the target's number is looked up first and that
    // controller is then given no target.
    if (mapper_)
        mapper_->assign(mapper_->getController(target), nullptr);
}

// --- Resources ------------------------------------------------------------------------------------------

void Plugin::attachResources()
{
    // The cache is shared and can outlast this plug-in, so it borrows the first module as parent
    // only while attached; detachResources clears the pointer before it can dangle.
    if (ResourceCache* resources = getResources())
        resources->setParent(getFirstModule());
}

void Plugin::detachResources()
{
    if (ResourceCache* resources = getResources())
        resources->setParent(nullptr);
}

} // namespace zevo

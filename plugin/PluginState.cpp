// The plug-in's state documents, preset files, tunings and the samples that documents name.

#include "plugin/Plugin.h"

#include "documents/Dictionary.h"
#include "documents/SampleCache.h"
#include "documents/Settings.h"
#include "foundation/File.h"
#include "foundation/Folder.h"
#include "foundation/KeyNames.h"
#include "foundation/Logger.h"
#include "foundation/System.h"
#include "plugin/PluginEditor.h"
#include "plugin/PluginInfo.h"

#include <algorithm>
#include <exception>

namespace zevo
{

namespace
{

constexpr int32_t allScopes = 0xFFFF;
constexpr int32_t allRealms = 0xFFFF;
// How deep sample references may lead from one document into the next.
constexpr size_t sampleReferenceDepth = 8;

// One use more of every cached sample while a document loads, so samples it no longer names leave the
// cache only at the end, whatever happens on the way.
class SampleUse
{
public:
    SampleUse() : cache_(sampleCache())
    {
        if (cache_)
            cache_->retainSamples();
    }
    ~SampleUse()
    {
        if (cache_)
            cache_->releaseSamples();
    }
    SampleUse(const SampleUse&) = delete;
    SampleUse& operator=(const SampleUse&) = delete;

    SampleCache* get() const { return cache_; }

private:
    SampleCache* cache_;
};

// Sets a text of a sample entry, whether the entry carries it as an attribute or as an entry of its own.
void setEntryText(Dictionary& entry, const std::string& key, const std::string& text)
{
    if (!entry.getAttribute(key).empty())
        entry.setAttribute("", key, text);
    else
        entry.set(key, text, 0, true);
}

// The entry "resources" with the samples of those names; its list "samples" is there, empty, without a
// cache.
void writeSampleList(Dictionary& document, const std::set<std::string>& names, int32_t flag)
{
    const Dictionary::View resources = document.addDict("resources");
    if (!resources)
        return;
    if (SampleCache* cache = sampleCache())
        cache->writeSamples(*resources, names, flag != 0);
    else
        resources->addArray("samples");
}

void logText(int32_t level, const std::string& text)
{
    if (Logger* logger = getLogger())
        logger->logText(level, text);
}

// Sets a value for the length of a scope and puts the old one back.
template <class T>
class Restore
{
public:
    Restore(T& field, T value) : field_(field), old_(std::move(field))
    {
        field_ = std::move(value);
    }
    ~Restore() { field_ = std::move(old_); }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& field_;
    T old_;
};

} // namespace

void Plugin::writeHeader(Dictionary& document) const
{
    const PluginInfo* info = getPluginInfo();
    if (!info)
        return;
    document.addInfo(info->getPluginName(), info->getVersionText());
    document.set("file-format", info->getFileFormatVersion().toString());
}

bool Plugin::save(Dictionary& document, int32_t flag)
{
    writeHeader(document);
    if (const auto* tree = dynamic_cast<const Settings*>(getSettings()))
        tree->writeValues(document, allScopes, false);
    writeAll(document);
    writeResources(document, flag);
    writeFavorites(document);
    writeTunings(document);
    return true;
}

bool Plugin::load(Dictionary& document)
{
    std::string reason;
    if (!document.checkCompatibility(reason))
    {
        logText(3, "state document refused: " + reason);
        System::showError(reason);
        return false;
    }
    if (restoring_)
        return loadSteps(document);
    // A step that fails would leave a state half old, half new: what was there goes back instead.
    Dictionary before;
    save(before, 0);
    try
    {
        return loadSteps(document);
    }
    catch (const std::exception& error)
    {
        logText(3, std::string("caught exception: ") + error.what());
    }
    catch (const std::string& text)
    {
        logText(3, "caught exception: " + text);
    }
    catch (...)
    {
        logText(3, "caught exception while loading a state");
    }
    logText(3, "the state document was not loaded; the state before it is back");
    const Restore<bool> restoring(restoring_, true);
    try
    {
        loadSteps(before);
    }
    catch (...)
    {
    }
    return false;
}

bool Plugin::loadSteps(Dictionary& document)
{
    auto* tree = dynamic_cast<Settings*>(getSettings());
    if (tree)
        tree->readValues(document, allScopes, allRealms, false);
    {
        const SampleUse samples;
        if (const Dictionary::View resources = document.findDict("resources"); resources && samples.get())
            samples.get()->readSamples(*resources);
        readFavorites(document);
        readTunings(document);
        readAll(document);
        selectFirstUsable();
    }
    if (Parameter* current = tree ? tree->findParameter(keyCurrentProgram, 0) : nullptr)
        current->transmitValue();
    if (PluginEditor* editor = getPluginEditor())
        editor->programChanged(getCurrentIndex());
    if (Preset* preset = getCurrent())
        preset->apply(Parameter::realmDefault);
    setModified(true);
    return true;
}

bool Plugin::loadFile(File& file)
{
    File reading = file;
    if (!reading.openRead())
        return false;
    reading.close();
    Dictionary document;
    if (!document.load(reading))
        return false;
    // Relative names of the document belong next to it; its own samples are references into it.
    const Restore<std::string> folder(loadingFolder_, reading.folder().path());
    loadedDocuments_.insert(reading.path());
    if (const Dictionary::View resources = document.findDict("resources"))
        if (const Dictionary::View samples = resources->getArray("samples"))
            for (uint32_t i = 0; i < samples->countChildren("sample"); ++i)
            {
                const Dictionary::View entry = samples->getChild(i, "sample");
                if (entry && entry->getString("filename").find('?') == std::string::npos)
                    setEntryText(*entry, "filename", reading.path() + "?" + entry->getString("id"));
            }
    load(document);
    return true;
}

void Plugin::writeResources(Dictionary& document, int32_t flag) const
{
    std::set<std::string> names;
    collectResources(names);
    writeSampleList(document, names, flag);
}

void Plugin::writePresetResources(const Preset& preset, Dictionary& document, int32_t flag) const
{
    writeSampleList(document, preset.collectResources(), flag);
}

bool Plugin::writeCurrentPreset(Dictionary& document)
{
    writeHeader(document);
    if (const auto* tree = dynamic_cast<const Settings*>(getSettings()))
        tree->writeValues(document, allScopes, false);
    writeCurrent(document);
    if (const Preset* preset = getCurrent())
        writePresetResources(*preset, document, 0);
    return true;
}

bool Plugin::importPrograms(Dictionary& document, int32_t entry)
{
    const SampleUse samples;
    if (auto* tree = dynamic_cast<Settings*>(getSettings()))
        tree->readValues(document, allScopes, Parameter::realmDefault, false);
    loadIntoCurrent(document, entry);
    setModified(true);
    return true;
}

void Plugin::writeTunings(Dictionary& document) const
{
    const Dictionary::View list = document.addArray("tunings");
    if (!list)
        return;
    list->set("current", uint32_t(currentTuning_), 0, true);
    for (const Tuning& tuning : tunings_)
        if (const Dictionary::View entry = list->addArray("tuning"))
            tuning.save(*entry);
}

bool Plugin::readTunings(const Dictionary& document)
{
    if (tunings_.empty())
        tunings_.emplace_back();
    tunings_.resize(1);
    if (currentTuning_ >= getTuningCount())
        currentTuning_ = 0;
    const uint32_t count = document.getArraySize("tunings");
    for (uint32_t i = 0; i < count; ++i)
    {
        const Dictionary::View entry = document.getArrayItem("tunings", i);
        // An entry without tuning values ("current") would only select the default tuning, which the
        // current position read below decides anyway; it is not loaded as a scale without factors.
        if (!entry || (!entry->hasValue("description") && entry->countChildren("factor") == 0))
            continue;
        Tuning tuning;
        tuning.load(*entry);
        addTuning(tuning);
    }
    uint32_t current = 0;
    if (const Dictionary::View list = document.getArray("tunings"); list && list->get("current", current))
        selectTuning(current > uint32_t(INT32_MAX) ? -1 : int32_t(current));
    return true;
}

bool Plugin::readSampleList(const File& container, const std::string& id)
{
    // Where the reference leads: a document the plug-in read from a file (its own samples point back
    // into it), or a name that stays inside the folder of the document that holds the reference.
    const std::string base = sampleReferences_.empty() ? loadingFolder_ : File(sampleReferences_.back().first).folder().path();
    std::string path = container.path();
    if (!loadedDocuments_.count(path))
    {
        if (base.empty() || !zevo::Folder::isContainedName(path))
        {
            logText(3, "a sample reference names a document outside its folder: " + path);
            return false;
        }
        path = (zevo::Folder(base) + File(path)).path();
    }
    const std::pair<std::string, std::string> reference{path, id};
    if (sampleReferences_.size() >= sampleReferenceDepth ||
        std::find(sampleReferences_.begin(), sampleReferences_.end(), reference) != sampleReferences_.end())
    {
        logText(3, "sample references lead round in a circle or too deep: " + path + "?" + id);
        return false;
    }
    sampleReferences_.push_back(reference);
    struct Pop
    {
        std::vector<std::pair<std::string, std::string>>& references;
        ~Pop() { references.pop_back(); }
    } pop{sampleReferences_};

    File file(path);
    Dictionary document;
    if (!document.load(file))
        return false;
    const Dictionary::View resources = document.findDict("resources");
    const Dictionary::View samples = resources ? resources->getArray("samples") : nullptr;
    if (!samples)
        return false;
    for (uint32_t i = 0; i < samples->countChildren("sample"); ++i)
    {
        const Dictionary::View entry = samples->getChild(i, "sample");
        if (!entry || entry->getString("id") != id)
            continue;
        const std::string name = entry->getString("filename");
        const bool leadsOn = name.find('?') != std::string::npos;
        if (!zevo::Folder::isContainedName(name.substr(0, name.find('?'))))
        {
            logText(3, "a sample entry names a file outside its document's folder: " + name);
            return false;
        }
        // A sample file lies next to its container, where its author put it; a further reference is
        // resolved against this container when the cache follows it, while this one is still open.
        if (!leadsOn)
            setEntryText(*entry, "filename", (file.folder() + File(name)).path());
        if (SampleCache* cache = sampleCache())
            cache->importSample(*entry);
        return true;
    }
    return false;
}

bool Plugin::askForMissingSample(File& sample)
{
    PluginEditor* editor = getPluginEditor();
    if (!editor)
        return false;
    Window* window = editor->getWindow();
    const std::string name = sample.name();
    if (System::askYesNoCancel("The sample '" + name +
                                   "' could not be found!\r\nDo you want to locate it yourself?\r\nChoose Cancel "
                                   "to skip the sample.",
                               window) != 0)
        return false;
    File located(name);
    located.openDialog("Missing sample", "Locate sample '" + name + "'.", {FileFilter(name, {sample.extension()})},
                       sample, window);
    sample = located;
    // True when the answer is not OK.
    if (!System::askOkCancel("Include this folder in future searches?"))
        if (SampleCache* cache = sampleCache())
            cache->addFolder(sample.folder());
    return true;
}

} // namespace zevo

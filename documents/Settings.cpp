/*
 * Builds a tree of parameter sections from a specification or from another tree, then finds, sets,
 * lists and stores its parameters. Most operations handle the tree's own parameters and then
 * recurse into sections_, each of which is a full Settings with its own factory and scheduler.
 * parameters_ holds raw pointers, some of them shared between copied trees, so the destructor
 * decides by scope and share count what to delete. Structural changes must end in
 * rebuildHostParameters, which refreshes the host list and also points each parameter at its tree.
 */
#include "documents/Settings.h"

#include "documents/Parameter.h"
#include "documents/ParameterCustom.h"
#include "documents/ParameterEnum.h"
#include "documents/ParameterManager.h"
#include "documents/ParameterText.h"
#include "documents/ParameterValue.h"
#include "foundation/File.h"
#include "foundation/Logger.h"
#include "foundation/Message.h"
#include "foundation/StringUtilities.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zevo
{

namespace
{

constexpr int lettersAndDigits = 2;

unsigned long address(const void* pointer)
{
    // The log format prints with %lx, which takes an unsigned long.
    return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(pointer));
}

std::unique_ptr<ParameterManager> makeManager(const Settings::Description& description, Radio* owner)
{
    // The factory function may be unset or may return null; both cases fall through to the plain
    // manager, so parameterManager_ is never null after construction.
    if (description.createParameterManager)
        if (auto manager = description.createParameterManager(owner))
            return manager;
    return std::make_unique<ParameterManager>(owner);
}

// Parameters of module or zone scope belong to one tree; the others are shared with its copies.
bool isCopied(const Parameter* parameter)
{
    // Relies on the numeric order of the scopes: zone and module lie at or below scopeModule, the
    // shared scopes above it. The destructor and copy must use the same test, or a shared
    // parameter would be deleted twice or a copied one leaked.
    return parameter->getScope() <= Parameter::scopeModule;
}

// A choice position from a float; positions that no enumeration has (non-finite, out of range) give -1,
// which every enumeration ignores.
int32_t toPosition(double position)
{
    // Checked before the cast because converting NaN or an out-of-range value to int32_t is
    // undefined. Negative zero is not below 0.0, so it passes and gives position 0.
    if (!std::isfinite(position) || position < 0.0 || position > double(std::numeric_limits<int32_t>::max()))
        return -1;
    return int32_t(position);
}

void logCaught(const std::exception& error)
{
    if (Logger* logger = getLogger())
        logger->logText(3, std::string("caught exception: ") + error.what());
}

} // namespace

// description_ is declared before the manager and the scheduler, so it is initialised first and
// both are built from the member, not from the argument that has been moved away.
Settings::Settings(Radio* owner, Description description)
    : Radio(owner), description_(std::move(description)), owner_(owner),
      parameterManager_(makeManager(this->description_, owner)),
      scheduler_(std::make_unique<ParameterScheduler>(owner, this->description_.schedulerGranularity))
{
}

Settings::Settings(const Settings& other) : Settings(other, other.owner_) {}

Settings::Settings(const Settings& other, Radio* owner)
    : Radio(other), SharedObject(other), description_(other.description_), owner_(owner),
      parameterManager_(makeManager(description_, owner)),
      scheduler_(std::make_unique<ParameterScheduler>(owner, description_.schedulerGranularity))
{
    // The qualified call is needed: owner_ already equals owner here, so Settings::setParent would
    // return early and leave the radio's parent as the base copy set it.
    Radio::setParent(owner);
    copy(other);
}

Settings::~Settings()
{
    cutConnections();
    // Read once, before anything is deleted. While another tree still shares the count, only the
    // module and zone parameters go; the last tree also deletes the shared ones.
    const bool shared = isShared();
    for (Parameter* parameter : parameters_)
    {
        // A shared parameter may already point to another tree, and that link must stay. A link to
        // this tree is cut, since the parameter can outlive it.
        if (parameter->getSettings() == static_cast<ParameterLookup*>(this))
            parameter->setSettings(nullptr);
        if (shared && !isCopied(parameter))
            continue;
        if (Logger* logger = getLogger())
            logger->log(0, "Settings::0x%lx : deleting Parameter 0x%lx (%s)", address(this),
                        address(parameter), parameter->getName().c_str());
        delete parameter;
    }
    parameters_.clear();
    hostParameters_.clear();
    sections_.clear();
    parameterManager_.reset();
    scheduler_.reset();
}

Error Settings::copy(const Settings& other)
{
    Error result = NoError();
    name_ = other.name_;
    index_ = other.index_;
    for (const Section& section : other.sections_)
    {
        // The copy's sections belong to the copy's owner, so a tree copied for a module hands the module
        // to every parameter below it as well.
        auto tree = std::make_unique<Settings>(*section.settings, owner_);
        // The copying constructor has already filled the new section and everything below it; only
        // the link upwards is missing, and getRoot and getPath climb by it.
        tree->parent_ = this;
        sections_.push_back({section.name, section.index, std::move(tree)});
    }
    for (Parameter* parameter : other.parameters_)
    {
        if (!isCopied(parameter))
        {
            // A shared parameter that already has a parent keeps it, because it serves the other
            // tree too.
            if (!parameter->getParent())
                parameter->setParent(owner_);
            parameters_.push_back(parameter);
            continue;
        }
        try
        {
            // The unique_ptr owns the copy until it enters parameters_, so an error thrown before
            // that frees it. The loop then goes on with the next parameter.
            std::unique_ptr<Parameter> copied = parameterManager_->createCopy(parameter);
            if (!copied)
                continue;
            copied->setParent(owner_);
            parameters_.push_back(copied.release());
        }
        catch (const Error& error)
        {
            logCaught(error);
            result.combineWith(error);
        }
    }
    stepped_ = other.stepped_;
    // Also gives the copied parameters this tree as their settings, through collect.
    rebuildHostParameters();
    return result;
}

Error Settings::load(File& file)
{
    if (!specification_.load(file))
        return ErrorImportFailed(__PRETTY_FUNCTION__, file);
    Error result = NoError();
    try
    {
        if (const Dictionary::View list = specification_.getArray("parameters"))
            loadParameters(*list);
    }
    catch (const Error& error)
    {
        // A broken specification is reported, not run with part of its parameters.
        logCaught(error);
        result = error;
    }
    // Runs after a failed load as well, so the host list matches the parameters that were read
    // before the error.
    rebuildHostParameters();
    return result;
}

void Settings::loadParameters(const Dictionary& list)
{
    const uint32_t sectionCount = list.countChildren("section");
    for (uint32_t i = 0; i < sectionCount; ++i)
    {
        const Dictionary::View element = list.getChild(i, "section");
        if (!element)
            continue;
        auto tree = std::make_unique<Settings>(owner_, description_);
        tree->name_ = element->getAttribute("name");
        tree->parent_ = this;
        // The reference is taken before the tree is moved into sections_. It stays valid because
        // the Settings lives on the heap and only its unique_ptr moves.
        Settings& section = *tree;
        // Braces evaluate from left to right, so the name is copied before the pointer is moved.
        // The section is attached before it loads, so it can reach its root meanwhile, and what it
        // has read stays in the tree if a later entry throws.
        sections_.push_back({tree->name_, 0, std::move(tree)});
        section.loadParameters(*element);
    }

    const uint32_t entryCount = list.countChildren();
    for (uint32_t i = 0; i < entryCount; ++i)
    {
        const Dictionary::View entry = list.getChild(i);
        if (!entry)
            continue;
        std::unique_ptr<Parameter> parameter = parameterManager_->createFromDictionary(*entry);
        if (!parameter || !Parameter::admitName(parameter->getName()))
            continue;
        // In its tree before it reads, so that a stepped value starts on its grid.
        parameter->setSettings(this);
        // If read or init throws, the parameter is still held by the unique_ptr and is deleted, so
        // parameters_ never holds a half-read one.
        parameter->read(*entry);
        parameter->init();
        parameters_.push_back(parameter.release());
    }
}

void Settings::replicateSection(const std::string& sectionName, int32_t count)
{
    Settings* section = findSection(sectionName, 0);
    if (!section)
        throw sectionName;
    Settings* parentTree = section->parent_;
    if (!parentTree)
        return;
    // Index 0 is the section itself: a count of 3 adds the indexes 1, 2 and 3 and gives four
    // sections of that name. A count of zero or less adds none. Calling this again appends further
    // copies with the same indexes.
    for (int32_t i = 1; i <= count; ++i)
    {
        auto tree = std::make_unique<Settings>(*section);
        tree->parent_ = parentTree;
        // The copy starts with the source's index 0. Sections nested inside it keep their own
        // indexes.
        tree->index_ = i;
        parentTree->sections_.push_back({sectionName, i, std::move(tree)});
    }
    // Only this tree's list is rebuilt; a call on a section leaves the lists of its ancestors as
    // they were, so call it on the tree whose host list is in use.
    rebuildHostParameters();
}

Settings* Settings::getRoot()
{
    Settings* tree = this;
    while (tree->parent_)
        tree = tree->parent_;
    return tree;
}

void Settings::setAddress(const ParameterAddress& address)
{
    // Changes what findParameter and getPath compare, but not the name and index in the parent's
    // Section entry, by which findSection and the documents find this tree.
    name_ = address.name;
    index_ = address.index;
}

std::string Settings::getPath() const
{
    std::vector<const Settings*> levels;
    // Collected from this tree upwards and read backwards below, because the path starts at the
    // root. The root itself is left out, having no siblings.
    for (const Settings* tree = this; tree->parent_; tree = tree->parent_)
        levels.push_back(tree);
    std::string path;
    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
    {
        const Settings* tree = *level;
        const auto& siblings = tree->parent_->sections_;
        const auto namesakes =
            std::count_if(siblings.begin(), siblings.end(),
                          [tree](const Section& section) { return section.name == tree->name_; });
        // The count includes the tree itself, so 1 means the name is unique and adds nothing. With
        // three sections of one name, the one with index 2 gives "3"; the second of two namesakes
        // inside it gives "3.2".
        if (namesakes < 2)
            continue;
        if (!path.empty())
            path += ".";
        path += std::to_string(tree->index_ + 1);
    }
    return path;
}

Settings* Settings::findSection(const std::string& sectionName, int32_t sectionIndex) const
{
    // All direct children are tried before any deeper level, so a direct child wins over a nested
    // section of the same name and index.
    for (const Section& section : sections_)
        if (section.name == sectionName && section.index == sectionIndex)
            return section.settings.get();
    for (const Section& section : sections_)
        if (Settings* found = section.settings->findSection(sectionName, sectionIndex))
            return found;
    return nullptr;
}

int32_t Settings::countParameters() const
{
    auto count = int32_t(parameters_.size());
    for (const Section& section : sections_)
        count += section.settings->countParameters();
    return count;
}

Parameter* Settings::findOwn(const std::string& parameterName) const
{
    for (Parameter* parameter : parameters_)
        if (parameter->getName() == parameterName)
            return parameter;
    return nullptr;
}

Parameter* Settings::findParameter(const std::string& parameterName, int32_t sectionIndex)
{
    // The index filters only this tree's own parameters; the search goes down regardless. Index 2
    // asked at a root with index 0 skips the root's parameters but still reaches copy 2 below it.
    if (sectionIndex == 0 || sectionIndex == index_)
        if (Parameter* parameter = findOwn(parameterName))
            return parameter;
    for (const Section& section : sections_)
        if (Parameter* parameter = section.settings->findParameter(parameterName, sectionIndex))
            return parameter;
    return nullptr;
}

int32_t Settings::getParameterScope(const Radio* parameter) const
{
    const auto* found = dynamic_cast<const Parameter*>(parameter);
    return found ? found->getScope() : 0;
}

Parameter* Settings::findParameterByFullName(const std::string& text, uint32_t maximumLength)
{
    for (Parameter* parameter : parameters_)
        if (parameter->getFittingName(maximumLength) == text)
            return parameter;
    for (const Section& section : sections_)
        if (Parameter* parameter = section.settings->findParameterByFullName(text, maximumLength))
            return parameter;
    return nullptr;
}

Settings* Settings::findSectionOf(const std::string& parameterName, int32_t sectionIndex)
{
    // Sections come first here, the reverse of findParameter: for a name held both by this tree
    // and by a section, this answers the section while findParameter answers the tree's own
    // parameter.
    for (const Section& section : sections_)
        if (section.settings->findParameter(parameterName, sectionIndex))
            return section.settings.get();
    if ((sectionIndex == 0 || sectionIndex == index_) && findOwn(parameterName))
        return this;
    return nullptr;
}

float Settings::getNormalizedValue(const std::string& parameterName)
{
    const Parameter* parameter = findParameter(parameterName, 0);
    return parameter ? parameter->getNormalized() : 0.0f;
}

void Settings::setBool(const ParameterAddress& address, bool value, int32_t origin)
{
    Parameter* parameter = findParameter(address.name, address.index);
    // A dynamic_cast of null gives null, so an address without a parameter falls through every
    // branch. The other setters rely on this as well.
    if (auto* flag = dynamic_cast<ParameterValue<bool>*>(parameter))
        flag->setValue(value, origin);
    else if (auto* texts = dynamic_cast<ParameterEnum<std::string>*>(parameter))
        texts->setIndex(value ? 1 : 0, origin);
}

void Settings::setLong(const ParameterAddress& address, int32_t value, int32_t origin)
{
    Parameter* parameter = findParameter(address.name, address.index);
    if (auto* number = dynamic_cast<ParameterValue<int32_t>*>(parameter))
        number->setValue(value, origin);
    else if (auto* numbers = dynamic_cast<ParameterEnum<int32_t>*>(parameter))
        numbers->setIndex(toPosition(std::nearbyint(float(value))), origin);
    else if (auto* texts = dynamic_cast<ParameterEnum<std::string>*>(parameter))
        texts->setIndex(value, origin);
}

void Settings::setFloat(const ParameterAddress& address, float value, int32_t origin)
{
    Parameter* parameter = findParameter(address.name, address.index);
    if (auto* number = dynamic_cast<ParameterValue<float>*>(parameter))
        number->setValue(value, origin);
    else if (auto* numbers = dynamic_cast<ParameterEnum<float>*>(parameter))
        numbers->setIndex(toPosition(std::nearbyint(value)), origin);
    else if (auto* texts = dynamic_cast<ParameterEnum<std::string>*>(parameter))
        texts->setIndex(toPosition(std::trunc(value)), origin);
}

void Settings::setText(const ParameterAddress& address, const std::string& text, int32_t origin)
{
    Parameter* parameter = findParameter(address.name, address.index);
    if (auto* free = dynamic_cast<ParameterText*>(parameter))
        free->setText(text, origin);
    else if (auto* custom = dynamic_cast<ParameterCustom*>(parameter))
        custom->set(text, origin);
}

void Settings::collect(std::vector<Parameter*>& list)
{
    for (Parameter* parameter : parameters_)
    {
        if (parameter->testFlags(Parameter::flagAutomatable | Parameter::flagExport))
            list.push_back(parameter);
        // Done for unlisted parameters too. A parameter shared by several sections ends up with
        // the tree visited last.
        parameter->setSettings(this);
    }
    for (const Section& section : sections_)
        section.settings->collect(list);
}

void Settings::collectHostParameters(std::vector<Parameter*>& list)
{
    collect(list);
    // Sorts the whole list, including entries the caller passed in. Stability keeps tree order
    // within a version: A, B and C with versions 1, 2 and 1 become A, C, B, so parameters of a
    // higher version come after the older ones without shifting them.
    std::stable_sort(list.begin(), list.end(),
                     [](const Parameter* a, const Parameter* b)
                     { return a->getVersion() < b->getVersion(); });
}

void Settings::rebuildHostParameters()
{
    // The collecting methods append, so old entries would otherwise remain.
    hostParameters_.clear();
    collectHostParameters(hostParameters_);
}

Parameter* Settings::getHostParameter(int32_t position) const
{
    // The sign is tested first because a negative position would become a huge size_t in the cast.
    if (position < 0 || size_t(position) >= hostParameters_.size())
        return nullptr;
    return hostParameters_[size_t(position)];
}

int32_t Settings::getHostParameterIndex(const Parameter* parameter) const
{
    const auto found = std::find(hostParameters_.begin(), hostParameters_.end(), parameter);
    return int32_t(found - hostParameters_.begin());
}

void Settings::readValues(const Dictionary& source, int32_t scopeMask, int32_t realmMask, bool force)
{
    for (Parameter* parameter : parameters_)
    {
        if (!parameter->matchesScope(scopeMask) || !parameter->matchesRealm(realmMask))
            continue;
        if (!force && !parameter->testFlags(Parameter::flagExport))
            continue;
        const Dictionary::View entry = findEntry(source, parameter);
        // A missing entry means the default, so no value from the preset loaded before survives.
        // The document origin keeps Program::receive from counting the reset as a user's change.
        if (entry)
            parameter->read(*entry);
        else
            parameter->resetToDefault(ParameterMessage::originDocument);
    }
    // A section without an entry is skipped whole and keeps its values; its parameters are not
    // reset.
    for (const Section& section : sections_)
        if (const Dictionary::View entry =
                source.findDict(filterCharacters(section.name, lettersAndDigits), uint32_t(section.index)))
            section.settings->readValues(*entry, scopeMask, realmMask, false);
}

Dictionary::View Settings::findEntry(const Dictionary& source, const Parameter* parameter)
{
    const std::string key = parameter->getEntryName();
    const auto sectionIndex = uint32_t(parameter->getSectionIndex());
    // For index 2 the entry with clone number 2 is preferred; failing that, an entry without a
    // clone attribute is accepted, but not one labelled with a clone number.
    if (Dictionary::View entry = source.findDict(key, sectionIndex))
        return entry;
    // Kinds that write one entry without a clone number (texts, arrays) are found in a copy's entry
    // by their name alone.
    if (sectionIndex != 0)
        if (Dictionary::View entry = source.findDict(key, 0); entry && entry->getAttribute("clone").empty())
            return entry;
    return nullptr;
}

bool Settings::holdsMatching(int32_t scopeMask, bool force) const
{
    for (const Parameter* parameter : parameters_)
        if (parameter->matchesScope(scopeMask) && (force || parameter->testFlags(Parameter::flagExport)))
            return true;
    return std::any_of(sections_.begin(), sections_.end(),
                       [&](const Section& section)
                       { return section.settings->holdsMatching(scopeMask, force); });
}

void Settings::writeValues(Dictionary& target, int32_t scopeMask, bool force) const
{
    for (const Parameter* parameter : parameters_)
        if (parameter->matchesScope(scopeMask) && (force || parameter->testFlags(Parameter::flagExport)))
            parameter->write(target);
    for (const Section& section : sections_)
    {
        // The section with index 0 gets an entry even if nothing is written into it; only empty
        // copies are skipped.
        if (section.index != 0 && !section.settings->holdsMatching(scopeMask, force))
            continue;
        const Dictionary::View entry = target.addDict(filterCharacters(section.name, lettersAndDigits));
        if (!entry)
            continue;
        if (section.index != 0)
            entry->setAttribute("clone", uint32_t(section.index));
        section.settings->writeValues(*entry, scopeMask, false);
    }
}

void Settings::copyValuesFrom(Settings& other)
{
    Dictionary values;
    // Values travel through a temporary document and are matched by entry name, so a parameter
    // that other does not write returns to its default. Force applies to the own parameters only,
    // since both transfers drop it for sections.
    other.writeValues(values, Parameter::scopeModule, true);
    readValues(values, Parameter::scopeModule, Parameter::realmDefault, true);
}

void Settings::scheduleValue(const std::string& parameterName, int32_t offset, float value)
{
    scheduler_->schedule(parameterName, offset, value);
}

bool Settings::getScheduledValue(const std::string& parameterName, int32_t offset, float* value)
{
    // Asks this tree's scheduler alone; values scheduled on a section are kept by that section's
    // scheduler.
    return scheduler_->getScheduled(parameterName, offset, value);
}

void Settings::clearScheduled()
{
    scheduler_->clear();
}

void Settings::init()
{
    Radio::init();
    for (Parameter* parameter : parameters_)
    {
        // Set before the parameter's init runs, and without the exception that adoptOwner makes
        // for a parameter that already has a parent.
        parameter->setParent(owner_);
        parameter->init();
    }
    for (const Section& section : sections_)
        section.settings->init();
}

void Settings::exit()
{
    for (Parameter* parameter : parameters_)
        parameter->exit();
    for (const Section& section : sections_)
        section.settings->exit();
    // The radio leaves last, mirroring init, where it comes first.
    Radio::exit();
}

void Settings::adoptOwner(Radio* newOwner)
{
    owner_ = newOwner;
    Radio::setParent(newOwner);
    for (Parameter* parameter : parameters_)
    {
        bool keepsParent = false;
        try
        {
            // If the scope or parent query throws ErrorInternal, keepsParent stays false and the
            // parameter follows the new owner.
            keepsParent = parameter->getScope() == Parameter::scopeModule && parameter->getParent();
        }
        catch (const ErrorInternal&)
        {
        }
        if (!keepsParent)
            parameter->setParent(newOwner);
    }
    for (const Section& section : sections_)
        section.settings->setParent(newOwner);
}

void Settings::setParent(Radio* newOwner)
{
    // An unchanged owner ends the call here, without visiting parameters or sections.
    if (newOwner != owner_)
        adoptOwner(newOwner);
}

bool Settings::receive(Message& message)
{
    const auto* change = message.as<ParameterMessage>();
    if (!change)
        return Radio::receive(message);
    if (Parameter* parameter = findParameter(change->getName(), change->getSectionIndex()))
        parameter->setNormalized(change->getNormalized(), ParameterMessage::originFramework);
    return true;
}

void Settings::resetToDefaults()
{
    for (Parameter* parameter : parameters_)
        if (parameter->getScope() <= Parameter::scopeModule)
            parameter->resetToDefault(ParameterMessage::originFramework);
}

void Settings::announceAll()
{
    // A shared parameter sends once for each tree that holds it.
    for (Parameter* parameter : parameters_)
        parameter->transmitValue();
    for (const Section& section : sections_)
        section.settings->announceAll();
}

} // namespace zevo

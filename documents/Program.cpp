/*
 * Holds a module's preset values as two documents, current_ and saved_, beside the live values in
 * the module's tree. storeFrom takes the tree's values into current_ and applyTo sends them back;
 * read and write exchange current_ with a preset entry. A parameter change only raises the
 * modified flag, so current_ lags behind the tree until storeFrom runs, and read and revert reach
 * the tree only through a later applyTo.
 */
#include "documents/Program.h"

#include "documents/Parameter.h"
#include "documents/PresetsLibrary.h"
#include "documents/Settings.h"
#include "foundation/Message.h"

namespace zevo
{

namespace
{

constexpr const char* parametersKey = "parameters";

} // namespace

Program::Program(Radio* module) : Radio(module) {}

Program::Program(const Program& other)
    : Radio(other), current_(other.current_), saved_(other.saved_), modified_(other.modified_)
{
}

Program::~Program() = default;

Settings* Program::getTree() const
{
    // Null when the parent answers no settings or settings of another type, so callers test the
    // result.
    return dynamic_cast<Settings*>(getSettings());
}

PresetsLibrary* Program::getLibrary()
{
    return dynamic_cast<PresetsLibrary*>(getPlugin());
}

void Program::init()
{
    Radio::init();
    // A new program takes the module's values under "parameters", where applyTo and write look, and
    // counts them as saved; a copy keeps the values it was copied with.
    if (current_.findDict(parametersKey))
        return;
    storeFrom();
    saved_.assign(current_);
}

void Program::exit() {}

bool Program::receive(Message& message)
{
    const auto* change = message.as<ParameterMessage>();
    if (!change)
        return Radio::receive(message);
    Settings* tree = getTree();
    const Parameter* parameter = tree ? tree->findParameter(change->getName(), change->getSectionIndex()) : nullptr;
    // Values that applyTo makes the tree read carry the document origin; without this test,
    // loading a preset would mark it modified at once.
    if (parameter && parameter->testFlags(Parameter::flagExport) &&
        parameter->matchesRealm(Parameter::realmDefault) &&
        change->getOrigin() != ParameterMessage::originDocument)
    {
        modified_ = true;
        if (PresetsLibrary* library = getLibrary())
            library->setModified(true);
    }
    return true;
}

void Program::applyTo(int32_t realmMask)
{
    Settings* tree = getTree();
    if (!tree)
        return;
    if (const Dictionary::View entries = current_.findDict(parametersKey))
        tree->readValues(*entries, Parameter::scopeModule, realmMask, false);
}

void Program::storeFrom()
{
    // Cleared first so that the document holds a single "parameters" dictionary; without a tree
    // that dictionary stays empty.
    current_.clear();
    const Dictionary::View entries = current_.addDict(parametersKey);
    if (const Settings* tree = getTree(); tree && entries)
        tree->writeValues(*entries, Parameter::scopeModule, false);
}

bool Program::read(const Dictionary& entry)
{
    // An entry without "parameters" leaves both documents empty, and applyTo and write then do
    // nothing.
    current_.clear();
    if (const Dictionary::View entries = entry.findDict(parametersKey))
        current_.appendCopy(*entries);
    saved_.assign(current_);
    return true;
}

bool Program::write(Dictionary& entry) const
{
    if (const Dictionary::View entries = current_.findDict(parametersKey))
        entries->copyInto(entry);
    return true;
}

void Program::setModified(bool modified)
{
    modified_ = modified;
    // The tree is not consulted: to save its present values, call storeFrom first.
    if (!modified)
        saved_.assign(current_);
}

void Program::revert()
{
    current_.assign(saved_);
    modified_ = false;
    saved_.assign(current_);
}

void Program::resetToDefaults()
{
    if (Settings* tree = getTree())
        tree->resetToDefaults();
    // Only the tree was reset; current_ keeps its values until storeFrom.
    modified_ = true;
}

bool Program::deliverToZone(Message&)
{
    return false;
}

} // namespace zevo

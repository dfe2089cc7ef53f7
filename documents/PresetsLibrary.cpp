/*
 * Manages the list of presets and moves values between it, the plug-in's modules and documents.
 * The presets' programs work on the same modules, so the present values belong to the current
 * preset alone: it has to store them before another preset applies its own, or before they are
 * written to a document. Presets are addressed by position, which means that removing one also has
 * to correct current_ and the favourite slots. The menu tree and its flat order are derived from
 * titles and positions, and operations here that change either finish with rebuildIndex.
 * Navigation only answers positions; selectFirstUsable and selectFavorite hand theirs to
 * programChanged, which a derived class overrides.
 */
#include "documents/PresetsLibrary.h"

#include "documents/Dictionary.h"
#include "documents/Parameter.h"
#include "documents/SampleCache.h"
#include "foundation/Logger.h"
#include "foundation/System.h"

#include <algorithm>

namespace zevo
{

namespace
{

// Sub-folders come before the folder's own entries, and the maps supply the order by name.
// Previous and next follow this same order.
void walk(const PresetsLibrary::Folder& folder, std::vector<int32_t>& order)
{
    for (const auto& [name, below] : folder.folders)
        walk(below, order);
    for (const auto& [name, position] : folder.entries)
        order.push_back(position);
}

} // namespace

PresetsLibrary::PresetsLibrary() = default;

PresetsLibrary::~PresetsLibrary()
{
    // Programs are shut down while the whole list still exists; only then are the presets
    // destroyed.
    for (const auto& preset : presets_)
        preset->exitPrograms();
    presets_.clear();
}

void PresetsLibrary::init(Settings* specification)
{
    if (Logger* logger = getLogger())
        logger->log(0, "initializing preset library");
    initArgument_ = specification;

    for (const auto& preset : presets_)
        preset->exitPrograms();
    presets_.clear();
    // No preset is current while the list is being rebuilt, so getCurrent answers null until
    // current_ is set to 0 below.
    current_ = -1;
    presets_.push_back(std::make_unique<Preset>(this));
    // getCount is virtual. The version here answers the list's size, which is 1 at this point, so
    // no copies are made; an override that answers 3 adds "init 2" and "init 3".
    for (int32_t counter = 1; counter < getCount();)
    {
        ++counter;
        presets_.push_back(std::make_unique<Preset>(*presets_.front()));
        presets_.back()->setName("init " + std::to_string(counter));
    }
    current_ = 0;
    presets_.front()->apply(Parameter::realmDefault);
    // The copies above were made while the first preset had no programs, so each preset gets its
    // own set here.
    for (const auto& preset : presets_)
        preset->createPrograms();
    rebuildIndex();
}

void PresetsLibrary::createPrograms()
{
    for (const auto& preset : presets_)
        preset->createPrograms();
    rebuildIndex();
}

void PresetsLibrary::exit() {}

void PresetsLibrary::setModified(bool modified)
{
    // Only clearing the mark is handled here. A call with true has no effect unless an override
    // acts on it.
    if (modified)
        return;
    for (const auto& preset : presets_)
        preset->setModified(false);
}

int32_t PresetsLibrary::getCount() const
{
    return int32_t(presets_.size());
}

void PresetsLibrary::programChanged(int32_t) {}

int32_t PresetsLibrary::getModuleCount() const
{
    return 0;
}

Radio* PresetsLibrary::getModule(int32_t) const
{
    return nullptr;
}

bool PresetsLibrary::isPosition(int32_t position) const
{
    return position >= 0 && size_t(position) < presets_.size();
}

Preset* PresetsLibrary::getPreset(int32_t position) const
{
    return isPosition(position) ? presets_[size_t(position)].get() : nullptr;
}

Preset* PresetsLibrary::getCurrent() const
{
    return getPreset(current_);
}

int32_t PresetsLibrary::getCurrentIndex() const
{
    // The answer is 0 even when there is no current preset, so callers that must tell the two
    // apart use getCurrent.
    return getCurrent() ? current_ : 0;
}

std::string PresetsLibrary::getCurrentTitle() const
{
    const Preset* preset = getCurrent();
    return preset ? preset->getTitle(Preset::titleName) : std::string();
}

std::string PresetsLibrary::getTitle(int32_t position) const
{
    const Preset* preset = getPreset(position);
    return preset ? preset->getTitle(Preset::titleName) : std::string();
}

bool PresetsLibrary::isModified() const
{
    return std::any_of(presets_.begin(), presets_.end(), [](const auto& preset) { return preset->isModified(); });
}

void PresetsLibrary::select(int32_t position)
{
    if (!isPosition(position))
        return;
    // Applying overwrites the module values, so the old preset must take them first or its latest
    // edits would be lost. Selecting the current position again stores and reapplies the same
    // preset.
    if (Preset* old = getCurrent())
        old->store();
    presets_[size_t(position)]->apply(Parameter::realmDefault);
    current_ = position;
}

int32_t PresetsLibrary::selectFirstUsable()
{
    const Preset* preset = getCurrent();
    if (preset && !preset->isEmpty())
        return current_;
    for (size_t i = 0; i < presets_.size(); ++i)
    {
        if (presets_[i]->isEmpty())
            continue;
        // current_ isn't changed here; making the preset current is left to the override of
        // programChanged.
        programChanged(int32_t(i));
        return int32_t(i);
    }
    return getCurrentIndex();
}

int32_t PresetsLibrary::duplicatePreset(int32_t position, const std::string& name)
{
    if (!isPosition(position))
        return -1;
    presets_.push_back(std::make_unique<Preset>(*presets_[size_t(position)]));
    // The copy already has the source's category, so a name without "/" puts it in the same menu
    // folder.
    presets_.back()->setName(name);
    rebuildIndex();
    return int32_t(presets_.size()) - 1;
}

void PresetsLibrary::copyPreset(int32_t from, int32_t to, const std::string& name)
{
    if (!isPosition(from) || !isPosition(to))
        return;
    try
    {
        // The contents pass through a document entry, so the target keeps its own Preset object
        // and pointers to it stay valid. read brings the source's title along, which is why the
        // new name is set afterwards; without a "/" it lands in the source's category.
        Dictionary contents;
        presets_[size_t(from)]->write(contents);
        Preset& target = *presets_[size_t(to)];
        target.read(contents);
        target.setName(name);
        if (to == current_)
            target.apply(Parameter::realmDefault);
    }
    catch (...)
    {
    }
    rebuildIndex();
}

void PresetsLibrary::renameCurrent(const std::string& name)
{
    Preset* preset = getCurrent();
    if (!preset)
        return;
    preset->setName(name);
    rebuildIndex();
}

void PresetsLibrary::renamePreset(int32_t position, const std::string& name)
{
    Preset* preset = getPreset(position);
    if (!preset)
        return;
    preset->setName(name);
    rebuildIndex();
}

void PresetsLibrary::erasePreset(int32_t position)
{
    if (!isPosition(position))
        return;
    // The programs are shut down before erase destroys them together with their preset.
    presets_[size_t(position)]->exitPrograms();
    presets_.erase(presets_.begin() + position);
    // Slots keep naming the presets they named: the ones behind move up, the erased one's go empty.
    for (auto& [slot, held] : favourites_)
        held = held == position ? -1 : (held > position ? held - 1 : held);

    // Erasing ahead of the current preset only shifts its number: with 3 current, erasing 1 makes
    // it 2, and nothing needs applying. Erasing behind it changes nothing.
    if (presets_.empty())
        makeFreshPreset();
    else if (position < current_)
        --current_;
    else if (position == current_)
    {
        // The next preset has already moved into the erased position. With three presets, erasing
        // current 1 keeps 1, the former 2; erasing current 2 leaves no position 2, so 0 is taken.
        current_ = isPosition(position) ? position : 0;
        presets_[size_t(current_)]->apply(Parameter::realmDefault);
    }
    rebuildIndex();
}

void PresetsLibrary::makeFreshPreset()
{
    presets_.push_back(std::make_unique<Preset>(this));
    presets_.back()->createPrograms();
    current_ = int32_t(presets_.size()) - 1;
}

void PresetsLibrary::writeAll(Dictionary& target)
{
    // Only the current preset can be behind the modules; the others stored their values when
    // select moved away from them.
    if (Preset* preset = getCurrent())
        preset->store();
    const Dictionary::View list = target.addArray("programs");
    if (!list)
        return;
    for (const auto& preset : presets_)
        if (const Dictionary::View entry = list->addDict("program"))
            preset->write(*entry);
}

bool PresetsLibrary::writeCurrent(Dictionary& target)
{
    // The list is added before the current preset is checked, so the document gets a "programs"
    // list even when there is nothing to put in it.
    const Dictionary::View list = target.addArray("programs");
    Preset* preset = getCurrent();
    if (!list || !preset)
        return true;
    if (const Dictionary::View entry = list->addDict("program"))
    {
        preset->store();
        preset->write(*entry);
    }
    return true;
}

void PresetsLibrary::readAll(const Dictionary& source)
{
    // Entries are read until the first missing index, so count ends as the number of entries and
    // is also the length the preset list must have.
    size_t count = 0;
    for (;; ++count)
    {
        const Dictionary::View entry = source.getArrayItem("programs", uint32_t(count));
        if (!entry)
            break;
        if (count >= presets_.size())
        {
            if (presets_.empty())
            {
                presets_.push_back(std::make_unique<Preset>(this));
                // An empty list has no first preset to copy, so the programs are made from the
                // modules. Later presets get theirs by copying the first, and read then replaces
                // the copied values.
                presets_.back()->createPrograms();
            }
            else
                presets_.push_back(std::make_unique<Preset>(*presets_.front()));
        }
        presets_[count]->read(*entry);
    }
    // Surplus presets are at the end, so removing them from the back leaves the positions just
    // read unchanged.
    while (presets_.size() > count)
    {
        presets_.back()->exitPrograms();
        presets_.pop_back();
    }
    if (presets_.empty())
    {
        // A document without presets leaves one fresh preset, as init does, so there is always a
        // current one to store into, apply and navigate from.
        makeFreshPreset();
        rebuildIndex();
        return;
    }
    current_ = 0;
    rebuildIndex();
    // Reading an entry that lacks a module resets that module to its defaults, so the first preset
    // is applied last to make the modules match it.
    presets_.front()->apply(Parameter::realmDefault);
}

bool PresetsLibrary::loadIntoCurrent(const Dictionary& source, int32_t entry)
{
    SampleCache* cache = sampleCache();
    if (cache)
        cache->retainSamples();
    // A negative entry loads nothing, but the calls after this block still run.
    if (const Dictionary::View item = entry >= 0 ? source.getArrayItem("programs", uint32_t(entry)) : nullptr)
    {
        // The samples are read before the preset that may use them is read and applied.
        if (const Dictionary::View resources = source.findDict("resources"); resources && cache)
            cache->readSamples(*resources);
        if (Preset* preset = getCurrent())
        {
            preset->read(*item);
            preset->apply(Parameter::realmDefault);
        }
    }
    if (cache)
        cache->releaseSamples();
    rebuildIndex();
    setModified(true);
    return true;
}

void PresetsLibrary::writeFavorites(Dictionary& target) const
{
    const Dictionary::View list = target.addArray("favorites");
    if (!list)
        return;
    const int32_t count = getFavoriteCount();
    // An empty slot's -1 is written as 4294967295, and the cast in readFavorites turns it back
    // into -1.
    for (int32_t slot = 0; slot < count; ++slot)
        list->set("index", uint32_t(getFavorite(slot)), uint32_t(slot), true);
}

bool PresetsLibrary::readFavorites(const Dictionary& source)
{
    const Dictionary::View list = source.getArray("favorites");
    if (!list)
        return false;
    // Only the slots the library has (the product makes them when it starts); the count grows when a
    // read makes a slot of a sparse map.
    for (int32_t slot = 0; slot < getFavoriteCount(); ++slot)
    {
        uint32_t position = 0;
        // A slot whose index can't be read keeps the position it had.
        if (list->getAt("index", position, uint32_t(slot)))
            favourites_[slot] = int32_t(position);
    }
    rebuildIndex();
    return true;
}

File PresetsLibrary::getFactoryPresetsFile() const
{
    return System::getFolderLocation(System::resourcesFolder) + File(factoryPresetsName);
}

void PresetsLibrary::collectResources(std::set<std::string>&) const {}

void PresetsLibrary::rebuildIndex()
{
    // The whole tree is replaced, so references to sub-folders taken from getMenu don't survive a
    // rebuild.
    menuRoot_ = Folder();
    for (size_t i = 0; i < presets_.size(); ++i)
    {
        const std::string category = presets_[i]->getTitle(Preset::titleCategory);
        // Categories contain no "/", so folders are one level deep. Presets "A/x", "y" and "A/b"
        // at positions 0, 1 and 2 give the order 2, 0, 1: folder A by name, then the root's "y".
        Folder& folder = category.empty() ? menuRoot_ : menuRoot_.folders[category];
        folder.entries[presets_[i]->getTitle(Preset::titleName)] = int32_t(i);
    }
    menuOrder_.clear();
    walk(menuRoot_, menuOrder_);
}

int32_t PresetsLibrary::getPreviousPosition() const
{
    if (menuOrder_.empty())
        return 0;
    // The current preset can be absent from the order when a later one has the same category and
    // name, since the folder keeps only one position per name.
    const auto found = std::find(menuOrder_.begin(), menuOrder_.end(), getCurrentIndex());
    if (found == menuOrder_.end() || found == menuOrder_.begin())
        return menuOrder_.back();
    return *(found - 1);
}

int32_t PresetsLibrary::getNextPosition() const
{
    if (menuOrder_.empty())
        return 0;
    const auto found = std::find(menuOrder_.begin(), menuOrder_.end(), getCurrentIndex());
    if (found == menuOrder_.end() || found + 1 == menuOrder_.end())
        return menuOrder_.front();
    return *(found + 1);
}

int32_t PresetsLibrary::getFavorite(int32_t slot) const
{
    const auto found = favourites_.find(slot);
    return found == favourites_.end() ? -1 : found->second;
}

int32_t PresetsLibrary::getFavoriteOf(int32_t position) const
{
    // The map is ordered by slot number, so the first match is the lowest slot.
    for (const auto& [slot, held] : favourites_)
        if (held == position)
            return slot;
    return -1;
}

int32_t PresetsLibrary::getCurrentFavorite() const
{
    return getFavoriteOf(getCurrentIndex());
}

void PresetsLibrary::setFavorite(int32_t slot, int32_t position)
{
    favourites_[slot] = position;
}

void PresetsLibrary::setCurrentAsFavorite(int32_t slot)
{
    favourites_[slot] = getCurrentIndex();
}

void PresetsLibrary::selectFavorite(int32_t slot)
{
    const auto found = favourites_.find(slot);
    if (found != favourites_.end())
        programChanged(found->second);
}

std::vector<int32_t> PresetsLibrary::getHeldSlots() const
{
    // Empty slots are left out, so stepping through the favourites passes over them.
    std::vector<int32_t> held;
    for (const auto& [slot, position] : favourites_)
        if (position >= 0)
            held.push_back(slot);
    return held;
}

int32_t PresetsLibrary::getNextFavorite() const
{
    return getFavoriteBeside(true);
}

int32_t PresetsLibrary::getPreviousFavorite() const
{
    return getFavoriteBeside(false);
}

int32_t PresetsLibrary::getFavoriteBeside(bool forward) const
{
    const std::vector<int32_t> held = getHeldSlots();
    if (held.empty())
        return getCurrentIndex();
    const size_t count = held.size();
    const auto found = std::find(held.begin(), held.end(), getCurrentFavorite());
    if (found == held.end())
        return getFavorite(forward ? held.front() : held.back());
    const size_t at = static_cast<size_t>(found - held.begin());
    // Adding count before subtracting 1 keeps the unsigned index from wrapping below zero: with
    // three held slots, going back from 0 gives (0 + 3 - 1) % 3 = 2, and going forward from 2
    // gives 0.
    return getFavorite(held[forward ? (at + 1) % count : (at + count - 1) % count]);
}

} // namespace zevo

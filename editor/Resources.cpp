/*
 * Caches the bitmaps and samples that a resource document describes and finds their files in the
 * skins, the samples folder and other known folders. Bitmaps are read when first asked for and
 * reloaded in place on a change of skin. Samples are shared by id and counted by uses: registering
 * adds a use, releasing gives one back, and the last one removes all ids of that sample. One lock,
 * entered again freely by nested calls, guards the sample map; it is let go only while the plug-in
 * is asked for a missing file.
 */
#include "editor/Resources.h"

#include "editor/Bitmap.h"
#include "foundation/Logger.h"
#include "foundation/Message.h"
#include "foundation/Preferences.h"
#include "foundation/Random.h"
#include "foundation/System.h"
#include "plugin/Plugin.h"
#include "sampler/Sample.h"
#include "sampler/SamplePack.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <filesystem>
#include <map>
#include <system_error>

namespace zevo
{

namespace
{

void logText(int32_t level, const std::string& text)
{
    if (Logger* logger = getLogger())
        logger->logText(level, text);
}

bool hasParentStep(const File& file)
{
    // The folder needs a name of its own, since parts may refer into it and must not outlive it.
    const Folder folder = file.folder();
    const std::vector<std::string>& parts = folder.getComponents();
    return file.name() == ".." || std::find(parts.begin(), parts.end(), "..") != parts.end();
}

// A regular file (links followed) of at most maxBytes: never a device, a pipe or a folder.
bool isReadableFile(const File& file, uint64_t maxBytes)
{
    // The error_code overloads report failure instead of throwing, so a missing or forbidden path
    // simply gives false.
    std::error_code error;
    const std::filesystem::path path(file.path());
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    const uintmax_t size = std::filesystem::file_size(path, error);
    return !error && size <= maxBytes;
}

bool holdsData(const Sample& sample)
{
    return sample.getData() != nullptr && sample.getFrameCount() > 0;
}

// "frames": a whole number of frames along one side, or columns and rows ("4x2", any one separator
// character); a number followed by anything else counts as columns and rows alike. Zero counts as absent.
struct FrameGrid
{
    int32_t frames = 0;
    int32_t columns = 0;
    int32_t rows = 0;
};

FrameGrid readFrameGrid(std::string text)
{
    // Only blanks and tabs at the two ends are cut. The reverse search gives an iterator whose
    // base() is just past the last character to keep.
    const auto notSpace = [](unsigned char c) { return c != ' ' && c != '\t'; };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());

    FrameGrid grid;
    const char* begin = text.data();
    const char* end = begin + text.size();
    int32_t first = 0;
    const auto [afterFirst, firstError] = std::from_chars(begin, end, first);
    // from_chars accepts a minus sign, so signs are refused by hand. The error test comes first:
    // for empty text it stops the condition before *begin is read.
    if (firstError != std::errc() || afterFirst == begin || *begin == '-' || *begin == '+' || first <= 0)
        return grid;
    if (afterFirst == end)
    {
        grid.frames = first;
        return grid;
    }
    int32_t second = 0;
    // Skips exactly one separator character. afterFirst is not the end here, so this is at most
    // the end.
    const char* secondBegin = afterFirst + 1;
    const auto [afterSecond, secondError] = std::from_chars(secondBegin, end, second);
    // The second number must fill the rest of the text. "4x2" gives 4 columns and 2 rows; "4x" or
    // "4x2b" is no pair and gives 4 by 4; "4x0" is a pair with no rows, so the grid is emptied
    // below.
    const bool pair = secondError == std::errc() && afterSecond == end && secondBegin != end &&
                      *secondBegin != '-' && *secondBegin != '+';
    grid.columns = first;
    grid.rows = pair ? second : first;
    if (grid.rows <= 0)
        grid = {};
    return grid;
}

} // namespace

std::string makeRandomId()
{
    std::string id;
    // 32 letters in groups of four need 7 dashes between them, 39 characters in all.
    id.reserve(39);
    for (int32_t i = 0; i < 32; ++i)
    {
        if (i > 0 && i % 4 == 0)
            id += '-';
        id += char('A' + randomInt(0, 25));
    }
    return id;
}

// Takes the samples lock and counts how deep, so SamplesUnlocked can let go of all of it.
class ZEVO_SCOPED_CAPABILITY Resources::SamplesGuard
{
public:
    // Const methods lock too, hence the const_cast. The depth is changed only while the lock is
    // held, which is why it goes up after enter and down before leave.
    explicit SamplesGuard(const Resources& resources) ZEVO_ACQUIRE(resources.lock_)
        : resources_(const_cast<Resources&>(resources))
    {
        resources_.lock_.enter();
        ++resources_.lockDepth_;
    }
    ~SamplesGuard() ZEVO_RELEASE()
    {
        --resources_.lockDepth_;
        resources_.lock_.leave();
    }
    SamplesGuard(const SamplesGuard&) = delete;
    SamplesGuard& operator=(const SamplesGuard&) = delete;

private:
    Resources& resources_;
};

// Leaves every level of the samples lock that this thread holds, and takes them back at the end: a
// dialog must not keep other threads out of the samples while the user thinks.
class Resources::SamplesUnlocked
{
public:
    // The calling thread must hold the lock. The depth is read and cleared before the first leave,
    // because another thread may count its own levels from then on. For a file missing in
    // registerSample the depth is 2: one guard there and one in loadSample.
    explicit SamplesUnlocked(Resources& resources) ZEVO_NO_THREAD_SAFETY_ANALYSIS : resources_(resources)
    {
        depth_ = resources_.lockDepth_;
        resources_.lockDepth_ = 0;
        for (int32_t i = 0; i < depth_; ++i)
            resources_.lock_.leave();
    }
    ~SamplesUnlocked() ZEVO_NO_THREAD_SAFETY_ANALYSIS
    {
        // All levels are taken back before the depth is written, so the guards further up the
        // stack can unwind as if nothing had happened. What they looked up in samples_ before may
        // have changed meanwhile.
        for (int32_t i = 0; i < depth_; ++i)
            resources_.lock_.enter();
        resources_.lockDepth_ = depth_;
    }
    SamplesUnlocked(const SamplesUnlocked&) = delete;
    SamplesUnlocked& operator=(const SamplesUnlocked&) = delete;

private:
    Resources& resources_;
    int32_t depth_ = 0;
};

Resources::Resources(Radio* parent) : ResourceCache(parent)
{
    std::string samples = "Samples";
    if (const Preferences* machine = getSystemPreferences())
        machine->getString("SamplesDir", samples);
    samplesFolder_ = System::getFolderLocation(System::resourcesFolder) + Folder(samples);
    if (Logger* logger = getLogger())
        logger->log(2, "Resources::samplesPath = %s", samplesFolder_.path().c_str());

    // The order matters: locateSampleFile tries these folders in the order they were added, after
    // the samples folder and the current one.
    addFolder(System::getFolderLocation(System::commonDataFolder));
    addFolder(System::getFolderLocation(System::documentsFolder));
    listSkins();

    // The stored name is not checked against the list, since findSkin falls back to the default
    // skin for a name it does not know.
    if (const Preferences* user = getUserPreferences())
        user->getString("DefaultSkin", skinName_);
}

Resources::~Resources()
{
    // Resident samples give up their extra use and every entry its own; samples that others still hold
    // live on without the cache.
    const SamplesGuard guard(*this);
    std::map<Sample*, int32_t> uses;
    for (const auto& [id, entry] : samples_)
        ++uses[entry.sample];
    // The extra use is the one loadSampleBanks took. A resident sample under two ids thus gives up
    // 3 uses here: one for each entry and one for being resident.
    for (auto& [sample, count] : uses)
        if (sample->testFlags(Sample::flagResident))
            ++count;
    giveUp(uses);
}

Error Resources::load(const File& file)
{
    File source(file);
    if (!document_.load(source))
        return ErrorImportFailed(__PRETTY_FUNCTION__, file);
    loadSampleBanks();
    return NoError();
}

ResourceCache::SkinCredits Resources::getSkinCredits() const
{
    const Skin* skin = findSkin(skinName_);
    if (!skin)
        return {};
    return {skin->getName(), skin->getAuthor(), skin->getUrl()};
}

void Resources::addFolder(const Folder& folder)
{
    // A folder that does not exist at this moment is left out for good, even if it appears later,
    // unless it is added again.
    if (!folder.exists())
        return;
    folders_.push_back(folder);
    if (Logger* logger = getLogger())
        logger->log(2, "adding %s to resources", folder.path().c_str());
}

// --- Images --------------------------------------------------------------------------------------

std::shared_ptr<Bitmap> Resources::getBitmap(const std::string& name)
{
    if (name.empty())
        return {};
    if (!imagesFolderLogged_)
    {
        imagesFolderLogged_ = true;
        std::string images = "Images";
        if (const Preferences* machine = getSystemPreferences())
            machine->getString("ImagesDir", images);
        logText(2, "Resources::bitmapsPath = " +
                       (System::getFolderLocation(System::resourcesFolder) + Folder(images)).path());
    }
    // Only successful loads are stored, so a name that failed before is looked up and tried again
    // on each request.
    if (const auto found = images_.find(name); found != images_.end())
        return found->second.bitmap;

    logText(0, "loading on demand: " + name);
    const Dictionary::View entry = document_.getArrayDict("bitmaps", name);
    if (!entry)
    {
        logText(1, "  bitmap not found " + name);
        return {};
    }
    const std::string fileName = entry->getString("filename");
    const File file = resolveImageFile(File(fileName), skinName_);
    logText(0, "  filename: " + file.path());

    auto bitmap = isReadableFile(file, maxImageFileBytes) ? std::make_shared<Bitmap>(file) : std::make_shared<Bitmap>();
    float flicker = 0.0f;
    entry->get("flicker", flicker);
    bitmap->setFlicker(flicker);
    // The frames are worked out from the image's size, so this has to follow the loading of the
    // file.
    describeFrames(*bitmap, *entry);
    if (!bitmap->isValid())
    {
        logText(1, "  failed to load bitmap " + name);
        return {};
    }
    bool useAlpha = false;
    if (entry->get("usealpha", useAlpha))
        bitmap->setUseAlpha(useAlpha);
    float transparency = 0.0f;
    if (entry->get("transparency", transparency))
        bitmap->setTransparency(transparency);
    // The file name is kept as the document gives it, beside the path it led to: setSkin resolves
    // that name again in the new skin.
    images_[name] = {fileName, file.path(), bitmap};
    return bitmap;
}

void Resources::describeFrames(Bitmap& bitmap, const Dictionary& entry) const
{
    const Rect image = bitmap.getImageRect();
    const int32_t width = image.width();
    const int32_t height = image.height();
    const FrameGrid grid = readFrameGrid(entry.getString("frames"));

    Rect strip;
    // A plain number cuts the image along one side, by default the height: "4" on a 64 by 400
    // image gives a strip of 64 by 100. readFrameGrid reports absent counts as 0, so the divisions
    // below never divide by zero.
    if (grid.frames > 0)
    {
        strip = Rect(0, 0, width, height);
        bool horizontal = false;
        entry.get("horizontal", horizontal);
        if (horizontal)
            strip.setWidth(width / grid.frames);
        else
            strip.setHeight(height / grid.frames);
    }

    int32_t left = 0;
    int32_t top = 0;
    entry.get("left", left);
    entry.get("top", top);
    Rect third(Point(left, top), Point(left + width, top + height));
    entry.get("right", third.right);
    entry.get("bottom", third.bottom);
    // The grid has the last word on the size, over "right" and "bottom", while "left" and "top"
    // still place the cell. "4x2" on a 400 by 100 image gives cells of 100 by 50.
    if (grid.columns > 0)
    {
        third.setWidth(width / grid.columns);
        third.setHeight(height / grid.rows);
    }
    bitmap.setThirdRect(third);

    int32_t count = 0;
    if (entry.get("nrframes", count))
        bitmap.setFrameCount(count);
    Point origin;
    entry.get("xorigin", origin.x);
    entry.get("yorigin", origin.y);
    bitmap.setOrigin(origin);

    if (strip.isNotNull())
    {
        bitmap.setFrameRect(strip);
        // The strip takes over the third rectangle only if the entry left that at the whole image;
        // a rectangle the entry set itself stays.
        if (third == image)
            bitmap.setThirdRect(strip);
    }
    else
    {
        bitmap.setFrameRect(third);
    }

    std::string alphabet;
    if (entry.get("alphabet", alphabet))
        bitmap.setAlphabet(alphabet);
}

File Resources::resolveImageFile(const File& file, const std::string& skinName) const
{
    // Names that the containment test refuses give an empty File, which callers then find
    // unreadable, so an entry cannot lead out of the skin's images folder by its name.
    if (!Folder::isContainedName(file.path()))
        return File();
    const Folder images("Images");
    if (const Skin* skin = findSkin(skinName))
    {
        const File inSkin = skin->getFolder() + images + file;
        if (inSkin.exists())
            return inSkin;
    }
    // The default skin's path is returned without a look at whether the file exists; getBitmap and
    // setSkin test that with isReadableFile.
    if (const Skin* fallback = findSkin("default"))
        return fallback->getFolder() + images + file;
    return File();
}

// --- Skins ---------------------------------------------------------------------------------------

const std::vector<Skin>& Resources::listSkins()
{
    const Folder resources = System::getFolderLocation(System::resourcesFolder);
    // The list is rebuilt from nothing, so a pointer that findSkin gave earlier must not be used
    // after this call. The default skin goes in first and comes from the resources folder itself.
    skins_.clear();
    skins_.emplace_back(resources, "default");
    std::vector<Folder> folders;
    (resources + Folder("Skins")).listFolders(folders);
    for (const Folder& folder : folders)
        skins_.emplace_back(folder);
    return skins_;
}

const Skin* Resources::findSkin(const std::string& uid) const
{
    // The whole list is searched for the wanted skin before the default is considered. Null comes
    // back only when neither is listed.
    for (const std::string& wanted : {uid, std::string("default")})
        for (const Skin& skin : skins_)
            if (skin.getUid() == wanted)
                return &skin;
    return nullptr;
}

void Resources::setSkin(const std::string& uid)
{
    if (uid == skinName_)
        return;
    try
    {
        // Bitmaps are reloaded in place, so whoever shares one sees the new image without asking
        // again. One whose file is missing or fails to load is passed over, and its entry keeps
        // the old path.
        for (auto& [name, entry] : images_)
        {
            const File file = resolveImageFile(File(entry.fileName), uid);
            if (!isReadableFile(file, maxImageFileBytes) || !entry.bitmap->loadFile(file).isSuccess())
                continue;
            entry.path = file.path();
            // The new image may be cut differently: its frames follow its size.
            if (const Dictionary::View description = document_.getArrayDict("bitmaps", name))
                describeFrames(*entry.bitmap, *description);
        }
        // The name changes only after the loop, because the listeners told next may ask for files
        // of the new skin. An exception while reloading skips the name, the message and the
        // preference.
        skinName_ = uid;
        ResourceMessage message(this, ResourceMessage::idSkinFolderSet, "");
        transmit(message);
        if (Preferences* user = getUserPreferences())
            user->setString("DefaultSkin", uid);
    }
    catch (...)
    {
    }
}

File Resources::getSkinFile(const File& file) const
{
    const Skin* skin = findSkin(skinName_);
    if (!skin)
        return File();
    const Folder relative = file.folder().tail(file.folder().getComponents().size());
    return skin->getFolder() + relative + File(file.name());
}

// --- Samples -------------------------------------------------------------------------------------

Sample* Resources::findSample(const std::string& id) const
{
    const SamplesGuard guard(*this);
    const auto found = samples_.find(id);
    return found == samples_.end() ? nullptr : found->second.sample;
}

// A successful call adds one use, to be given back with releaseSample; the first use is the
// entry's own, not one on top of it. A known id returns its sample whatever the file says. A new
// id for a file already held shares that sample, and only then is a file read. An empty File
// leaves it to loadSample to find the name in the document.
Sample* Resources::registerSample(const std::string& id, const File& file)
{
    if (id.empty())
        return nullptr;
    const SamplesGuard guard(*this);
    if (const auto found = samples_.find(id); found != samples_.end())
    {
        found->second.sample->addRef();
        return found->second.sample;
    }
    // Samples that a document holds have no file: two of them are never the same sample.
    const std::string path = file.path();
    if (!path.empty())
        for (const auto& [other, entry] : samples_)
            if (entry.fileName == path)
            {
                Sample* sample = entry.sample;
                storeSample(id, sample, path);
                return sample;
            }
    return loadSample(id, file, 1);
}

Sample* Resources::loadSample(const std::string& id, File file, int32_t mode)
{
    const SamplesGuard guard(*this);
    // Without a file name, the first document entry called id supplies one. If there is none, the
    // test below ends the call with null.
    if (file.name().empty())
        if (const Dictionary::View samples = document_.getArray("samples"))
            for (uint32_t i = 0; i < samples->countChildren(); ++i)
                if (const Dictionary::View entry = samples->getChild(i); entry && entry->getString("name") == id)
                {
                    file.setPath(entry->getString("filename"));
                    break;
                }
    if (file.name().empty() || !locateSampleFile(file) || !isReadableFile(file, maxSampleFileBytes))
        return nullptr;
    SharedObjectPtr<Sample> loaded = Sample::import(getSampleOwner(), file, mode != 0);
    if (!loaded)
        return nullptr;
    Sample* sample = loaded.get();
    sample->addRef(); // the entry's use; the importer's goes with `loaded`
    // The entry is looked up only now, because locateSampleFile may have let go of the lock and
    // other threads may have changed the map. A sample found under the id loses the use that its
    // entry had.
    SampleEntry& entry = samples_[id];
    Sample* replaced = std::exchange(entry.sample, sample);
    entry.fileName = file.path();
    if (replaced)
        replaced->release();
    return sample;
}

std::string Resources::storeSample(std::string id, Sample* sample, const std::string& fileName)
{
    if (id.empty())
        id = makeRandomId();
    const SamplesGuard guard(*this);
    // The new use comes before the old one goes. Storing a sample again under its own id then
    // takes its count from 1 to 2 and back to 1, instead of destroying it on the way.
    sample->addRef();
    SampleEntry& entry = samples_[id];
    Sample* replaced = std::exchange(entry.sample, sample);
    entry.fileName = fileName;
    if (replaced)
        replaced->release();
    notifySample(id);
    return id;
}

std::string Resources::addSample(std::string id, const File& file)
{
    if (id.empty())
        id = makeRandomId();
    const SamplesGuard guard(*this);
    // The id is returned and announced whether or not a sample could be loaded; findSample tells
    // the two cases apart.
    registerSample(id, file);
    notifySample(id);
    return id;
}

void Resources::releaseSample(const std::string& id)
{
    const SamplesGuard guard(*this);
    const auto found = samples_.find(id);
    if (found == samples_.end())
        return;
    Sample* sample = found->second.sample;
    // This is the last use, so the release below ends the sample. Its entries go first, under
    // whatever ids it has, or they would be left pointing at a destroyed object.
    if (sample->getRefCount() <= 1)
        dropEntriesOf(sample);
    sample->release();
}

void Resources::dropEntriesOf(Sample* sample)
{
    for (auto entry = samples_.begin(); entry != samples_.end();)
        entry = entry->second.sample == sample ? samples_.erase(entry) : std::next(entry);
}

std::string Resources::duplicateSample(const std::string& id)
{
    if (id.empty())
        return {};
    const SamplesGuard guard(*this);
    const auto found = samples_.find(id);
    if (found == samples_.end())
        return {};
    Sample* copy = found->second.sample->clone();
    const std::string fileName = found->second.fileName;
    const std::string copyId = storeSample(makeRandomId(), copy, fileName);
    registerSample(copyId, File());
    // The caller's use of the source sample is given up only after the copy is stored. This may
    // erase the source's entry, so found must not be used from here on.
    releaseSample(id);
    copy->release();
    return copyId;
}

File Resources::getSampleFile(const std::string& id) const
{
    const SamplesGuard guard(*this);
    const auto found = samples_.find(id);
    return found == samples_.end() ? File() : File(found->second.fileName);
}

std::string Resources::addFile(const File& file)
{
    if (!isReadableFile(file, maxSampleFileBytes))
    {
        logText(3, "Unable to read sample file " + file.path());
        return {};
    }
    const SamplesGuard guard(*this);
    // A file already held gives its existing id and one more use, so the same path is not imported
    // twice. Entries with an empty file name cannot match.
    for (const auto& [id, entry] : samples_)
        if (entry.fileName == file.path())
        {
            entry.sample->addRef();
            return id;
        }
    SharedObjectPtr<Sample> loaded = Sample::import(getSampleOwner(), file, true);
    if (!loaded)
    {
        logText(3, "Unable to read sample file " + file.path());
        return {};
    }
    // The entry's use goes to the caller; the importer's goes with `loaded`.
    return storeSample(std::string(), loaded.get(), file.path());
}

std::string Resources::getSampleForRate(const std::string& id, int32_t rate)
{
    if (id.empty() || rate < 1)
        return {};
    const SamplesGuard guard(*this);
    const auto found = samples_.find(id);
    if (found == samples_.end())
        return {};
    // The converted sample is cached under an id of its own: "kick" at 22050 becomes "kick@22050",
    // and a later request for that rate finds it and adds a use.
    const std::string rateId = id + "@" + std::to_string(rate);
    if (registerSample(rateId, File()))
        return rateId;
    auto* copy = new Sample(*found->second.sample, rate);
    storeSample(rateId, copy, found->second.fileName);
    // The entry's use stays with the caller; the one that making the copy gave goes.
    copy->release();
    return rateId;
}

void Resources::replaceSample(const std::string& id, Sample* sample)
{
    const SamplesGuard guard(*this);
    const auto found = samples_.find(id);
    // A known id keeps its file name although the sample is new, so registerSample will share the
    // new sample with other ids that ask for that file.
    storeSample(id, sample, found == samples_.end() ? std::string("?") : found->second.fileName);
}

void Resources::reloadSample(const std::string& id, const File& file)
{
    const SamplesGuard guard(*this);
    if (samples_.find(id) == samples_.end())
    {
        addSample(id, file);
        return;
    }
    // registerSample alone would return the sample already held, since it does not read a file for
    // a known id. loadSample is what forces the fresh read.
    loadSample(id, file, 1);
    registerSample(id, file);
}

bool Resources::isKnownPlace(const File& file) const
{
    const Folder folder = file.folder();
    // Relative paths count as known; the file system resolves them against the current folder.
    if (folder.isRelative())
        return true;
    if (folder.startsWith(samplesFolder_) || folder.startsWith(System::getFolderLocation(System::resourcesFolder)))
        return true;
    return std::any_of(folders_.begin(), folders_.end(), [&](const Folder& known) { return folder.startsWith(known); });
}

bool Resources::locateSampleFile(File& file)
{
    // Steps to a parent are refused first, because a path can begin with a known folder and still
    // leave it through "..".
    if (file.name().empty() || hasParentStep(file))
    {
        logText(3, "Unable to locate sample file " + file.path());
        return false;
    }
    // An absolute path outside the known folders is not opened as it stands. Only its name and
    // last folders are then tried below the bases.
    if (isKnownPlace(file) && isReadableFile(file, maxSampleFileBytes))
        return true;

    std::vector<Folder> bases{samplesFolder_, Folder::current()};
    bases.insert(bases.end(), folders_.begin(), folders_.end());
    std::set<std::string> tried;
    const Folder own = file.folder();
    for (const Folder& base : bases)
    {
        Folder level = base;
        // For "kits/drums/kick.wav" each base is tried with "kick.wav", "drums/kick.wav" and
        // "kits/drums/kick.wav", then the same from its parent and grandparent: up to 9 places for
        // a base. Bases can overlap, so tried skips folders already seen.
        for (int32_t up = 0; up < 3; ++up, level = level.parent())
            for (size_t kept = 0; kept < 3; ++kept)
            {
                const Folder candidate = level + own.tail(kept);
                if (!tried.insert(candidate.path()).second)
                    continue;
                const File found = candidate + File(file.name());
                logText(0, "candidate: " + found.path());
                if (isReadableFile(found, maxSampleFileBytes))
                {
                    file = found;
                    return true;
                }
            }
    }
    logText(3, "Unable to locate sample file " + file.path());
    // The plug-in comes last, since it may have to ask the user. Up to here the caller's file is
    // unchanged unless a candidate was found.
    return askPluginToLocate(file);
}

bool Resources::askPluginToLocate(File& file)
{
    auto* plugin = dynamic_cast<Plugin*>(getPlugin());
    if (!plugin)
        return false;
    // Lives until the return expression is done, so the answer is also checked without the lock.
    // Callers must look up their entries in samples_ again afterwards.
    const SamplesUnlocked unlocked(*this);
    return plugin->askForMissingSample(file) && isReadableFile(file, maxSampleFileBytes);
}

bool Resources::readOtherDocument(const File& document, const std::string& id)
{
    auto* plugin = dynamic_cast<Plugin*>(getPlugin());
    return plugin && plugin->readSampleList(document, id);
}

Radio* Resources::getSampleOwner()
{
    return getParent();
}

void Resources::notifySample(const std::string& id)
{
    // The callers hold the samples lock here, so listeners run under it: they can call back into
    // the samples on this thread, but must not wait for another thread that needs them.
    ResourceMessage message(this, ResourceMessage::idLoaded, id);
    transmit(message);
}

void Resources::retainAllSamples()
{
    const SamplesGuard guard(*this);
    // One use for each entry, so a sample with two ids gets two; releaseUnusedSamples takes back
    // the same. An unused sample goes from 1 to 2 here, to 1 when its user releases it, and to 0
    // there.
    for (const auto& [id, entry] : samples_)
        entry.sample->addRef();
}

void Resources::releaseUnusedSamples()
{
    const SamplesGuard guard(*this);
    // Entries that share a sample give up their uses together, so none is left on a destroyed one.
    std::map<Sample*, int32_t> uses;
    for (const auto& [id, entry] : samples_)
        ++uses[entry.sample];
    giveUp(uses);
}

void Resources::giveUp(const std::map<Sample*, int32_t>& uses)
{
    for (const auto& [sample, count] : uses)
    {
        // Never gives up more uses than the sample has. With 3 uses and 2 to give, 1 stays and so
        // do the entries; with 2 and 2, the entries are dropped before the last release destroys
        // the sample. Walking a separate map lets samples_ lose entries meanwhile.
        const int32_t held = std::min(count, sample->getRefCount());
        if (sample->getRefCount() <= held)
            dropEntriesOf(sample);
        for (int32_t i = 0; i < held; ++i)
            sample->release();
    }
}

void Resources::readSamples(const Dictionary& document)
{
    const SamplesGuard guard(*this);
    const Dictionary::View samples = document.getArray("samples");
    if (!samples)
        return;
    for (uint32_t i = 0; i < samples->countChildren("sample"); ++i)
        if (const Dictionary::View entry = samples->getChild(i, "sample"))
            importSample(*entry);
}

void Resources::writeSampleList(Dictionary& document)
{
    std::set<std::string> all;
    for (const std::string& id : getSampleIds())
        all.insert(id);
    // The lock is free between collecting the ids and writing. writeSamples walks the map itself,
    // so an id dropped in that gap is just not written.
    writeSamples(document, all, true);
}

std::vector<std::string> Resources::getSampleIds() const
{
    const SamplesGuard guard(*this);
    std::vector<std::string> ids;
    for (const auto& [id, entry] : samples_)
        ids.push_back(id);
    return ids;
}

std::string Resources::importSample(const Dictionary& entry)
{
    const std::string id = entry.getString("id");
    const std::string name = entry.getString("filename");
    const SamplesGuard guard(*this);

    const bool known = samples_.find(id) != samples_.end();
    // Either way this call holds one use of its own, which keeps the sample alive while it is
    // read. A known sample is read in place, so its other users see the change.
    Sample* sample = known ? registerSample(id, File()) : new Sample(getSampleOwner());
    try
    {
        sample->read(entry);
    }
    catch (const std::exception& error)
    {
        logText(3, std::string("caught exception: ") + error.what());
    }
    std::string stored = id;
    if (holdsData(*sample))
    {
        // An empty id gets a random one here, hence the separate variable. A new sample goes from
        // 1 use to 2 and back to 1 with the release; a known one ends with the count it had before
        // the call.
        stored = storeSample(id, sample, name);
        sample->release();
    }
    else
    {
        // Only a known sample has entries that may need to be dropped with its last use; a new one
        // was not stored and is simply let go.
        if (known)
            releaseSample(id);
        else
            sample->release();
        // A question mark splits the name into another document and an id within it: "song?kick"
        // asks for "kick" from "song".
        if (const size_t mark = name.find('?'); mark == std::string::npos)
        {
            File file(name);
            if (locateSampleFile(file))
                registerSample(id, file);
        }
        else
        {
            readOtherDocument(File(name.substr(0, mark)), name.substr(mark + 1));
        }
    }
    notifySample(stored);
    return stored;
}

void Resources::writeSamples(Dictionary& document, const std::set<std::string>& ids, bool withData)
{
    const SamplesGuard guard(*this);
    Dictionary::View section = document.getArray("samples");
    if (!section)
        section = document.addArray("samples");
    if (!section)
        return;
    // Data that one file gave goes into the document once; samples without a file are each their own.
    std::set<std::string> written;
    for (const auto& [id, entry] : samples_)
    {
        // Samples without the export flag are skipped even when their id was asked for.
        if (!ids.count(id) || !entry.sample->testFlags(Sample::flagExport))
            continue;
        const Dictionary::View item = section->addArray("sample");
        if (!item)
            continue;
        item->set("id", id);
        item->set("filename", entry.fileName);
        entry.sample->writeSettings(*item);
        entry.sample->writeFormat(*item);
        // insert reports true only for a name not yet written. If "a" and "b" come from one file,
        // "a" carries the data, as the map is walked in order of id, and "b" only its settings,
        // format and file name.
        const bool first = entry.fileName.empty() || written.insert(entry.fileName).second;
        if (withData && first && holdsData(*entry.sample))
            entry.sample->writeData(*item);
    }
}

void Resources::loadSampleBanks()
{
    const SamplesGuard guard(*this);
    const Dictionary::View samples = document_.getArray("samples");
    if (!samples)
        return;
    static const std::string packMark = ":pack";
    for (uint32_t i = 0; i < samples->countChildren(); ++i)
    {
        const Dictionary::View entry = samples->getChild(i);
        const std::string name = entry ? entry->getString("name") : std::string();
        if (name.empty())
            continue;
        // The name must be longer than the mark, so ":pack" alone is an ordinary sample.
        // "drums:pack" with an item "kick" is stored as "drums/kick".
        if (name.size() > packMark.size() && name.compare(name.size() - packMark.size(), packMark.size(), packMark) == 0)
        {
            File pack(entry->getString("filename"));
            if (!locateSampleFile(pack) || !isReadableFile(pack, maxSampleFileBytes))
                continue;
            const std::string bank = name.substr(0, name.size() - packMark.size());
            for (SamplePackEntry& item : readSamplePack(pack, getSampleOwner()))
            {
                // A pack is one file of many samples: each is its own, as if a document held it.
                storeSample(bank + "/" + item.name, item.sample.get(), "");
                // The entry has its own use by now, so the pack item gives up its share at once
                // rather than at the end of the loop.
                item.sample.reset();
            }
            continue;
        }
        // This finds a sample already held or loads the file that the document names for it. Null
        // leaves the entry's own data as the source, read into a new sample below.
        Sample* sample = registerSample(name, File());
        const bool fresh = sample == nullptr;
        if (fresh)
            sample = new Sample(getSampleOwner());
        try
        {
            // Samples that came from a file are read too, so the settings in the document apply to
            // them as well.
            sample->read(*entry);
        }
        catch (const std::exception& error)
        {
            logText(3, std::string("caught exception: ") + error.what());
        }
        if (fresh)
        {
            const bool stored = holdsData(*sample);
            if (stored)
                storeSample(name, sample, "");
            // Gives back the use from creation: a stored sample lives on by its entry's use, one
            // without data is destroyed here.
            sample->release();
            if (!stored)
                continue; // an entry without data loses only itself: the banks go on
        }
        // The extra use keeps the count above 1 when users release theirs, so the sample stays
        // loaded until the destructor gives it back.
        if (sample->testFlags(Sample::flagResident))
            sample->addRef();
    }
}

Resources* processResources()
{
    // Null when there is no resource cache or it is of another class, so callers have to test the
    // result.
    return dynamic_cast<Resources*>(getResources());
}

} // namespace zevo

#pragma once

#include "documents/Dictionary.h"
#include "documents/SampleCache.h"
#include "editor/Skin.h"
#include "foundation/CriticalSection.h"
#include "foundation/File.h"
#include "foundation/Folder.h"
#include "foundation/ResourceCache.h"
#include "sampler/SampleStore.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zevo
{

class Bitmap;
class Sample;

// A new sample id: 32 capital letters drawn with randomInt(0, 25), in eight groups of four joined by
// dashes (39 characters).
std::string makeRandomId();

// The process-wide cache of what plug-in instances and editors share: the images of the skins, the
// audio samples, the installed skins with the current one, and the folders searched for missing sample
// files. The process controller creates it without a parent and loads the resources description
// ("Resources.xml") into it; the current plug-in makes its first module the parent.
//
// It transmits a ResourceMessage when a sample is stored under an id (idLoaded, the id as its name) and
// when the skin changes (idSkinFolderSet, no name).
//
// Names that documents, chunks and drops carry stay inside the folders they are looked for in: an image
// or sample name with a ".." component, or an absolute one outside the known folders (the resources
// and samples folders and the search folders), is not opened; only regular files up to a size limit
// are read.
//
// Threads: the samples and their lock may be used from any thread; images, skins and the current skin
// name belong to the GUI thread.
class Resources : public ResourceCache, public SampleCache, public SampleStore
{
public:
    // The largest image and sample files read.
    static constexpr uint64_t maxImageFileBytes = uint64_t(256) << 20;
    static constexpr uint64_t maxSampleFileBytes = uint64_t(1) << 30;

    // Reads the samples folder (the resources folder + the installation value "SamplesDir", default
    // "Samples"), adds the product's shared data folder and the user's documents folder of the product
    // when they exist, lists the skins, and takes the current skin from the user value "DefaultSkin"
    // (default "default").
    explicit Resources(Radio* parent = nullptr);
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;
    // Resident samples give up their extra use, then the unused ones go.
    ~Resources() override;

    // Loads the file into the resources document and reads its sample banks: NoError, or
    // ErrorImportFailed for the file when it is missing or is not a well-formed document (the document
    // then stays as it was).
    Error load(const File& file) override;
    // The current skin's entries.
    SkinCredits getSkinCredits() const override;

    const Dictionary& getDocument() const { return document_; }
    // Appends the folder to the sample search folders when it exists (logged); otherwise nothing.
    void addFolder(const Folder& folder) override;
    std::vector<Folder> getFolders() const { return folders_; }
    const Folder& getSamplesFolder() const { return samplesFolder_; }

    // --- Images ---------------------------------------------------------------------------------

    // The image of that name, loaded on first demand from its entry in the document's "bitmaps" (file,
    // frames and how it is drawn) and kept until the process ends; empty when the name has no entry or
    // the file does not load.
    std::shared_ptr<Bitmap> getBitmap(const std::string& name);
    // Where the skin keeps the image file: its folder + "Images" + the file's folder and name, when that
    // file exists; otherwise the same place in the default skin, whether it exists or not. Empty for a
    // name that would lead outside the skin's folder.
    File resolveImageFile(const File& file, const std::string& skinName) const;

    // --- Skins ----------------------------------------------------------------------------------

    // Rebuilds the list: "default" (the resources folder itself), then each folder of the resources
    // folder's "Skins", sorted by name, so menu positions stay put.
    const std::vector<Skin>& listSkins();
    const std::vector<Skin>& getSkins() const { return skins_; }
    // The uid of the current skin.
    const std::string& getSkinName() const { return skinName_; }
    // The first skin with that uid, else the one with the uid "default", else null.
    const Skin* findSkin(const std::string& uid) const;
    // Nothing for the current uid. Otherwise every cached image is loaded again from the new skin's
    // file for its name, into the same bitmap, so whoever holds it sees the new pixels (an image whose
    // file does not load keeps its pixels); then the skin becomes current, the listeners hear of it and
    // the user value "DefaultSkin" keeps it.
    void setSkin(const std::string& uid);
    // The file's relative folder and name inside the current skin's folder.
    File getSkinFile(const File& file) const;

    // --- Samples --------------------------------------------------------------------------------

    // The sample under the id, or null; no use is added.
    Sample* findSample(const std::string& id) const override;
    // One use of the sample under the id: of its entry when there is one; else of the entry of the same
    // file (stored under this id too); else of a sample loaded from the file. Null for an empty id or a
    // file that does not load.
    Sample* registerSample(const std::string& id, const File& file) override;
    // Loads the file (without a name: the file the document's "samples" entry of the id names), after
    // finding it, and stores the new sample under the id with its one use. Null when it does not load.
    Sample* loadSample(const std::string& id, File file, int32_t mode);
    // Stores the sample under the id (a new random id for an empty one), replacing an entry of that id,
    // adds a use and tells the listeners. Answers the id.
    std::string storeSample(std::string id, Sample* sample, const std::string& fileName);
    // registerSample under the id (a new random one when empty) and tells the listeners. Answers the id.
    std::string addSample(std::string id, const File& file);
    // Gives up one use; the last use destroys the sample and removes every entry that holds it.
    void releaseSample(const std::string& id) override;
    // A copy of the sample under a new id, with the same file name, held by its entry and the caller;
    // the caller's use of the original is given up. Empty for an empty or unknown id.
    std::string duplicateSample(const std::string& id);
    // The stored file name; an empty file for an unknown id.
    File getSampleFile(const std::string& id) const override;
    // Logged when the file does not load.
    std::string addFile(const File& file) override;
    // The copy for the rate lives under the source's id, "@" and the rate, with the source's file name.
    std::string getSampleForRate(const std::string& id, int32_t rate) override;
    // Stores the sample under the id, keeping the file name of an existing entry ("?" for a new one).
    void replaceSample(const std::string& id, Sample* sample);
    // A new id is added as by addSample; a known one is loaded again from the file and registered.
    void reloadSample(const std::string& id, const File& file);
    // True when the file, or its name in one of the places a sample is looked for, exists; the file's
    // folder then says where. Otherwise the plug-in, when there is one, asks the user (without the
    // samples lock held).
    bool locateSampleFile(File& file);

    // One more use of every sample; before a document with a new list of samples is read.
    virtual void retainAllSamples();
    // Imports each entry of the document's "samples" list in order.
    void readSamples(const Dictionary& document) override;
    // One use less of every sample; those without a use leave. After the new list was read.
    virtual void releaseUnusedSamples();
    // writeSamples of every sample, with data.
    virtual void writeSampleList(Dictionary& document);

    // Loads the sample one entry of a "samples" list describes ("id", "filename", the sample's own
    // keys and maybe its data) and tells the listeners. Answers the id.
    std::string importSample(const Dictionary& entry) override;
    // One "sample" entry in the document's "samples" section for each id of the set whose sample is
    // exported, in id order: "id", "filename", the sample's settings and format; with data, the values
    // too, once per file name.
    void writeSamples(Dictionary& document, const std::set<std::string>& ids, bool withData) override;
    // The presets' and the plug-in's names for retainAllSamples and releaseUnusedSamples.
    void retainSamples() override { retainAllSamples(); }
    void releaseSamples() override { releaseUnusedSamples(); }
    // Every id, in order.
    std::vector<std::string> getSampleIds() const;

private:
    struct ImageEntry
    {
        std::string fileName; // as the document names it
        std::string path;     // the file it was loaded from
        std::shared_ptr<Bitmap> bitmap;
    };
    struct SampleEntry
    {
        std::string fileName;
        Sample* sample = nullptr; // one use per entry
    };

    // The lock of the samples map with its depth, so that a dialog can run with it fully released.
    class SamplesGuard;
    class SamplesUnlocked;

    void loadSampleBanks();
    void describeFrames(Bitmap& bitmap, const Dictionary& entry) const;
    // The skin's image files and the sample files that documents name stay inside these.
    bool isKnownPlace(const File& file) const;
    Radio* getSampleOwner();
    bool askPluginToLocate(File& file);
    bool readOtherDocument(const File& document, const std::string& id);
    void notifySample(const std::string& id);
    void dropEntriesOf(Sample* sample) ZEVO_REQUIRES(lock_);
    // Gives up that many uses of each sample (never more than it has); entries of the samples that
    // end are removed.
    void giveUp(const std::map<Sample*, int32_t>& uses) ZEVO_REQUIRES(lock_);

    Dictionary document_;
    std::vector<Folder> folders_;
    Folder samplesFolder_;
    mutable CriticalSection lock_;
    int32_t lockDepth_ ZEVO_GUARDED_BY(lock_) = 0;
    std::map<std::string, SampleEntry> samples_ ZEVO_GUARDED_BY(lock_);
    std::map<std::string, ImageEntry> images_;
    bool imagesFolderLogged_ = false;
    std::vector<Skin> skins_;
    std::string skinName_ = "default";
};

// The process's resource cache as this class, or null (see getResources).
Resources* processResources();

} // namespace zevo

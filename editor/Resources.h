#pragma once

#include "documents/Dictionary.h"
#include "foundation/Folder.h"
#include "foundation/ResourceCache.h"

#include <string>
#include <vector>

namespace zevo
{

// The process-wide cache of what plug-in instances and editors share, loaded from the resources
// description ("Resources.xml" in the resources folder). The process controller creates it without a
// parent; the current plug-in makes its first module the parent (attach) and sets it back to null
// (detach) through setParent.
//
// So far it holds the resources document, the folders searched for missing sample files, the samples
// folder and the name of the current skin; images, samples and skins follow.
class Resources : public ResourceCache
{
public:
    // Reads the samples folder (the resources folder + the installation value "SamplesDir", default
    // "Samples"), adds the product's shared data folder and the user's documents folder of the product
    // when they exist, and takes the current skin from the user value "DefaultSkin" (default "default").
    explicit Resources(Radio* parent = nullptr);
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;
    ~Resources() override;

    // Loads the file into the resources document: NoError, or ErrorImportFailed for the file when it is
    // missing or is not a well-formed document (the document then stays as it was).
    Error load(const File& file) override;
    // Empty until the skins are read.
    SkinCredits getSkinCredits() const override;

    const Dictionary& getDocument() const { return document_; }
    // Appends the folder to the sample search folders when it exists (logged); otherwise nothing.
    void addFolder(const Folder& folder);
    std::vector<Folder> getFolders() const { return folders_; }
    const Folder& getSamplesFolder() const { return samplesFolder_; }
    const std::string& getSkinName() const { return skinName_; }

private:
    Dictionary document_;
    std::vector<Folder> folders_;
    Folder samplesFolder_;
    std::string skinName_ = "default";
};

// The process's resource cache as this class, or null (see getResources).
Resources* processResources();

} // namespace zevo

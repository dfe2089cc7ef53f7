#include "editor/Resources.h"

#include "foundation/File.h"
#include "foundation/Logger.h"
#include "foundation/Preferences.h"
#include "foundation/System.h"

namespace zevo
{

Resources::Resources(Radio* parent) : ResourceCache(parent)
{
    std::string samples = "Samples";
    if (const Preferences* machine = getSystemPreferences())
        machine->getString("SamplesDir", samples);
    samplesFolder_ = System::getFolderLocation(System::resourcesFolder) + Folder(samples);
    if (Logger* logger = getLogger())
        logger->log(2, "Resources::samplesPath = %s", samplesFolder_.path().c_str());

    addFolder(System::getFolderLocation(System::commonDataFolder));
    addFolder(System::getFolderLocation(System::documentsFolder));

    if (const Preferences* user = getUserPreferences())
        user->getString("DefaultSkin", skinName_);
}

Resources::~Resources() = default;

Error Resources::load(const File& file)
{
    File source(file);
    if (!document_.load(source))
        return ErrorImportFailed(__PRETTY_FUNCTION__, file);
    return NoError();
}

ResourceCache::SkinCredits Resources::getSkinCredits() const
{
    return {};
}

void Resources::addFolder(const Folder& folder)
{
    if (!folder.exists())
        return;
    folders_.push_back(folder);
    if (Logger* logger = getLogger())
        logger->log(2, "adding %s to resources", folder.path().c_str());
}

Resources* processResources()
{
    return dynamic_cast<Resources*>(getResources());
}

} // namespace zevo

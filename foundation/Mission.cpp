#include "foundation/Mission.h"

#include "foundation/Alert.h"
#include "foundation/Error.h"
#include "foundation/File.h"
#include "foundation/Folder.h"
#include "foundation/Logger.h"
#include "foundation/Message.h"
#include "foundation/MiniDumper.h"
#include "foundation/Preferences.h"
#include "foundation/ProductDescription.h"
#include "foundation/Radio.h"
#include "foundation/Random.h"
#include "foundation/ResourceCache.h"
#include "foundation/System.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <string>

namespace zevo
{

namespace
{

constinit Mission processMission;

std::atomic<ProductDescription*> productDescription{nullptr};
std::atomic<ResourceCache*> processResources{nullptr};
// The crash handler lives beside the controller, in a global of its own.
std::atomic<MiniDumper*> processMiniDumper{nullptr};
// The random generators are seeded by the first start of the process only.
std::atomic<bool> randomSeeded{false};

// "hh:mm:ss Mon d yyyy" of this build, with the day unpadded as the log's dates are.
std::string buildStamp()
{
    std::string date = __DATE__;
    if (date.size() > 4 && date[4] == ' ')
        date.erase(4, 1);
    return std::string(__TIME__) + " " + date;
}

void deleteMiniDumper()
{
    delete processMiniDumper.exchange(nullptr);
}

// The plug-in object's own address, whichever of its bases the controller holds.
std::uintptr_t addressOf(MissionMember* plugin)
{
    return reinterpret_cast<std::uintptr_t>(dynamic_cast<void*>(plugin));
}

} // namespace

ProductDescription* getProductDescription()
{
    return productDescription.load();
}

ProductDescription* setProductDescription(ProductDescription* description)
{
    return productDescription.exchange(description);
}

ResourceCache* getResources()
{
    return processResources.load();
}

ResourceCache* setResources(ResourceCache* resources)
{
    return processResources.exchange(resources);
}

MiniDumper* getMiniDumper()
{
    return processMiniDumper.load();
}

Mission& Mission::get()
{
    return processMission;
}

Mission::~Mission()
{
    if (ready_)
    {
        ready_ = false;
        endServices();
        // Its one owner, through the process-wide pointer the description installs itself in; after
        // this nothing reaches it.
        delete setProductDescription(nullptr);
    }
    else if (entered_)
    {
        // The other services of a controller that never became ready stay where they are, installed
        // and never freed, but no handler of ours may outlive the library.
        deleteMiniDumper();
        (void)resources_.release();
        (void)userPreferences_.release();
        (void)machinePreferences_.release();
        (void)logger_.release();
    }
    plugins_.clear();
    current_ = nullptr;
}

void Mission::endServices()
{
    setResources(nullptr);
    resources_.reset();
    setSystemPreferences(nullptr);
    machinePreferences_.reset();
    setUserPreferences(nullptr);
    userPreferences_.reset();
    deleteMiniDumper();
    setLogger(nullptr);
    logger_.reset();
}

void Mission::start()
{
    if (entered_)
        return;
    entered_ = true;

    ProductDescription* description = getProductDescription();
    if (!description)
    {
        // Nothing to name the services, the log file among them, after: the library is broken.
        const char* const why = "Mission::start: no product description; nothing is started";
        if (Logger* logger = getLogger())
            logger->log(3, "%s", why);
        else
            std::fprintf(stderr, "%s\n", why);
        return;
    }
    const std::string pluginName = description->getPluginName();
    System::setProductNames(description->getMakerName(), pluginName);

    logger_ = std::make_unique<Logger>(2, Logger::Options{description->getMakerName(), pluginName, {}, {}});
    setLogger(logger_.get());
    logger_->log(4, "%s %s (built @ %s)", pluginName.c_str(), description->getVersionText().c_str(),
                 buildStamp().c_str());
    logger_->logText(4, description->getSystemInfoText());

    System::setUp();

    const std::string key = description->getProductRegistryKey();
    machinePreferences_ =
        std::make_unique<Preferences>(description->getRegistryRoot(false), key, Preferences::openRead);
    setSystemPreferences(machinePreferences_.get());
    System::setInstallationValueReader(
        [](const std::string& name) -> std::optional<std::string>
        {
            std::string value;
            const Preferences* machine = getSystemPreferences();
            if (machine && machine->getString(name, value))
                return value;
            return std::nullopt;
        });
    userPreferences_ = std::make_unique<Preferences>(description->getRegistryRoot(true), key,
                                                     Preferences::openRead | Preferences::openCreate);
    setUserPreferences(userPreferences_.get());
    setImportFilterMemory(preferencesFilterMemory([] { return getUserPreferences(); }));

    int32_t level = 0;
    if (userPreferences_->getInt("LogLevel", level))
        logger_->setLevel(level);

    description->init();

    if (!randomSeeded.exchange(true))
        seedRandomGenerators(static_cast<int32_t>(currentTime()));

    delete processMiniDumper.exchange(new MiniDumper);

    const Folder folder = System::getFolderLocation(System::resourcesFolder);
    if (!folder.exists())
    {
        logger_->logError(3, ErrorPrefsKeyNotFound(__PRETTY_FUNCTION__, "InstallPath"));
        System::fatalError(msgSupportFilesMissing);
        return;
    }

    std::string resourcesName = "Resources.xml";
    machinePreferences_->getString("ResourcesXmlFile", resourcesName);

    // The description's factory hands over a new object (a raw pointer by its interface).
    resources_.reset(description->createResources());
    setResources(resources_.get());
    const Error loaded = resources_ ? resources_->load(File(folder, File(resourcesName)))
                                    : Error(ErrorImportFailed(__PRETTY_FUNCTION__, resourcesName));
    if (!loaded.isSuccess())
    {
        System::fatalError(msgResourcesLoadError);
        return;
    }
    ready_ = true;
}

void Mission::signIn(MissionMember* plugin)
{
    if (!plugin)
        return;
    if (plugins_.empty())
    {
        plugin->attachResources();
        current_ = plugin;
    }
    plugins_.push_back(plugin);
    if (Logger* processLogger = getLogger())
        processLogger->log(2, "plugin 0x%" PRIxPTR " signed in", addressOf(plugin));
}

void Mission::signOut(MissionMember* plugin)
{
    if (plugin == current_)
    {
        plugin->detachResources();
        current_ = nullptr;
    }
    const auto found = std::find(plugins_.begin(), plugins_.end(), plugin);
    if (found != plugins_.end())
        plugins_.erase(found);
    if (Logger* processLogger = getLogger())
        processLogger->log(2, "plugin 0x%" PRIxPTR " signed out", addressOf(plugin));
    // The first of the list is always the current one.
    if (!plugins_.empty())
    {
        current_ = plugins_.front();
        current_->attachResources();
    }
}

void Mission::broadcast()
{
    const std::vector<MissionMember*> members = plugins_;
    for (MissionMember* member : members)
    {
        SystemMessage message(nullptr, SystemMessage::idDisconnect);
        if (Radio* radio = dynamic_cast<Radio*>(member))
            radio->receive(message);
    }
}

} // namespace zevo

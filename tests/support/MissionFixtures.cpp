/*
 * Lays out the folders and registry hives a product start reads, and turns a child process's test
 * results into its exit code. InstalledProduct redirects the platform's roots and hives into its
 * temporary folder, so it has to be constructed before the code under test looks them up. The
 * hives are filled separately through writeHive, and logTexts reads back what the start logged.
 */
#include "tests/support/MissionFixtures.h"

#include "foundation/System.h"

#include <cstdio>
#include <fstream>
#include <optional>

namespace zevo::test
{

int reportChildResults(const ::testing::TestPartResultArray& results)
{
    int failed = 0;
    for (int i = 0; i < results.size(); ++i)
    {
        const ::testing::TestPartResult& result = results.GetTestPartResult(i);
        if (!result.failed())
            continue;
        ++failed;
        std::fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "?",
                     result.line_number(), result.message());
    }
    std::fflush(nullptr);
    // Folded to 0 or 1 because an exit status keeps only the low 8 bits: 256 failures would read
    // as success.
    return failed ? 1 : 0;
}

std::string resourcesData()
{
    const char* root = std::getenv("ZEVO_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/resources";
}

std::string productResources()
{
    const char* folder = std::getenv("ZEVO_RESOURCES");
    return folder && *folder ? folder : ZEVO_PRODUCT_RESOURCES;
}

void readInstallationFrom(const std::string& folder)
{
    // The reader outlives this call, so it captures its own copy of folder.
    System::setInstallationValueReader([folder](const std::string& name) -> std::optional<std::string> {
        return name == "InstallPath" ? std::optional<std::string>(folder) : std::nullopt;
    });
}

InstalledProduct::InstalledProduct()
{
    platform::overrideRoot(platform::Root::LocalAppData, root_.str() + "/state");
    platform::overrideRoot(platform::Root::Documents, root_.str() + "/documents");
    platform::overrideRoot(platform::Root::CommonAppData, root_.str() + "/shared");
    platform::RegistryHive::setPath(platform::RegistryRoot::Machine, machineHive());
    platform::RegistryHive::setPath(platform::RegistryRoot::User, root_.str() + "/user.hive");
    platform::makeFolders(installFolder());
    platform::DialogService::instance().reset();
}

void InstalledProduct::writeInstallFile(const std::string& name, const std::string& text) const
{
    std::ofstream(installFolder() + "/" + name) << text;
}

std::vector<std::string> InstalledProduct::logTexts() const
{
    std::vector<std::string> texts;
    // The prefix is 12 characters and the separator 3, hence 15. A line without the separator
    // there is kept whole.
    for (const std::string& line : readLines(logFile()))
        texts.push_back(line.size() >= 15 && line.compare(12, 3, " | ") == 0 ? line.substr(15) : line);
    return texts;
}

std::vector<platform::DialogRequest> InstalledProduct::dialogs()
{
    return platform::DialogService::instance().requests();
}

void InstalledProduct::writeHive(const std::string& path, const Values& values)
{
    std::ofstream out(path);
    // Written even for an empty set, which leaves a file with this line and no key.
    out << "Zevo registry hive 1\n";
    if (values.empty())
        return;
    out << "[" << productKey << "]\n";
    for (const auto& [name, value] : values)
    {
        // The value dword:00000001 goes out bare, while 1.0 goes out in quotes.
        if (value.rfind("dword:", 0) == 0)
            out << '"' << name << "\"=" << value << "\n";
        else
            out << '"' << name << "\"=\"" << value << "\"\n";
    }
}

} // namespace zevo::test

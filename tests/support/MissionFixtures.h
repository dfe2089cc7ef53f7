#pragma once

// A process of its own for each start of the controller, and the installed state it starts from: fresh
// registry hives, log, data and documents folders, and an install folder for the resources.

#include "foundation/ProductDescription.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/RegistryHive.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace zevo::test
{

// Runs the statement in a process of its own (started afresh, so the controller there has never run)
// and passes when it gets through with every expectation met; the child's failures are shown.
#define ZEVO_IN_OWN_PROCESS(statement)                                                                       \
    do                                                                                                       \
    {                                                                                                        \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                                      \
        EXPECT_EXIT(                                                                                         \
            {                                                                                                \
                ::testing::TestPartResultArray zevoResults;                                                  \
                {                                                                                            \
                    ::testing::ScopedFakeTestPartResultReporter zevoReporter(                                \
                        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &zevoResults);   \
                    statement;                                                                               \
                }                                                                                            \
                std::exit(::zevo::test::reportChildResults(zevoResults));                                    \
            },                                                                                               \
            ::testing::ExitedWithCode(0), "");                                                               \
    } while (false)

// Prints the failures to standard error, where the parent shows them; answers the exit code.
int reportChildResults(const ::testing::TestPartResultArray& results);

inline constexpr const char* productKey = "Software\\Kelto\\Vantrel Limiter";

// A product's description with its names, version and registry key, and nothing else: no work at init,
// no resources.
class NamedProduct : public ProductDescription
{
public:
    void init() override {}
    std::string getSystemInfoText() const override { return "Build type: Test (i386)\nCPU: Test (x1)\n"; }
    std::string getMakerName() const override { return "Kelto"; }
    std::string getPluginName() const override { return "Vantrel Limiter"; }
    std::string getVersionText() const override { return "1.0"; }
    std::string getProductRegistryKey() const override { return productKey; }
    RegistryRoot getRegistryRoot(bool user) const override
    {
        return user ? RegistryRoot::User : RegistryRoot::Machine;
    }
    ResourceCache* createResources() const override { return nullptr; }
};

// The folder of the installed-resources fixtures.
std::string resourcesData();

// The product's own installed files (resources/ of the source tree, or $ZEVO_RESOURCES): point the
// installation value "InstallPath" at it to run with them.
std::string productResources();

// The installation values read as those of a product installed in folder: "InstallPath" is the
// folder, nothing else is set. Undo with System::setInstallationValueReader(nullptr).
void readInstallationFrom(const std::string& folder);

// A product installed in temporary folders and hives for one test, with the start's log file.
class InstalledProduct
{
public:
    using Values = std::map<std::string, std::string>;

    InstalledProduct();

    std::string installFolder() const { return root_.str() + "/install"; }
    std::string machineHive() const { return root_.str() + "/machine.hive"; }
    std::string logFile() const { return root_.str() + "/state/Kelto/Vantrel Limiter.log"; }

    // The installer's values under the product's key; an empty set leaves the key out.
    void install(const Values& values) const { writeHive(machineHive(), values); }
    void setUserValues(const Values& values) const { writeHive(root_.str() + "/user.hive", values); }
    void writeInstallFile(const std::string& name, const std::string& text) const;

    // The texts logged so far, without their time prefixes.
    std::vector<std::string> logTexts() const;

    static std::vector<platform::DialogRequest> dialogs();

    // "dword:" values are numbers, everything else a text.
    static void writeHive(const std::string& path, const Values& values);

private:
    TestFolder root_;
};

} // namespace zevo::test

#pragma once

// A process of its own for each start of the controller, and the installed state it starts from: fresh
// registry hives, log, data and documents folders, and an install folder for the resources.

#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/RegistryHive.h"
#include "tests/foundation/TestFolder.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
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
inline int reportChildResults(const ::testing::TestPartResultArray& results)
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
    return failed ? 1 : 0;
}

inline constexpr const char* productKey = "Software\\Kelto\\Vantrel Limiter";

// The folder of the installed-resources fixtures.
inline std::string resourcesData()
{
    const char* root = std::getenv("ZEVO_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/resources";
}

class InstalledProduct
{
public:
    using Values = std::map<std::string, std::string>;

    InstalledProduct()
    {
        platform::overrideRoot(platform::Root::LocalAppData, root_.str() + "/state");
        platform::overrideRoot(platform::Root::Documents, root_.str() + "/documents");
        platform::overrideRoot(platform::Root::CommonAppData, root_.str() + "/shared");
        platform::RegistryHive::setPath(platform::RegistryRoot::Machine, machineHive());
        platform::RegistryHive::setPath(platform::RegistryRoot::User, root_.str() + "/user.hive");
        platform::makeFolders(installFolder());
        platform::DialogService::instance().reset();
    }

    std::string installFolder() const { return root_.str() + "/install"; }
    std::string machineHive() const { return root_.str() + "/machine.hive"; }
    std::string logFile() const { return root_.str() + "/state/Kelto/Vantrel Limiter.log"; }

    // The installer's values under the product's key; an empty set leaves the key out.
    void install(const Values& values) const { writeHive(machineHive(), values); }
    void setUserValues(const Values& values) const { writeHive(root_.str() + "/user.hive", values); }
    void writeInstallFile(const std::string& name, const std::string& text) const
    {
        std::ofstream(installFolder() + "/" + name) << text;
    }

    // The texts logged so far, without their time prefixes.
    std::vector<std::string> logTexts() const
    {
        std::vector<std::string> texts;
        for (const std::string& line : readLines(logFile()))
            texts.push_back(line.size() >= 15 && line.compare(12, 3, " | ") == 0 ? line.substr(15) : line);
        return texts;
    }

    static std::vector<platform::DialogRequest> dialogs()
    {
        return platform::DialogService::instance().requests();
    }

    // "dword:" values are numbers, everything else a text.
    static void writeHive(const std::string& path, const Values& values)
    {
        std::ofstream out(path);
        out << "Zevo registry hive 1\n";
        if (values.empty())
            return;
        out << "[" << productKey << "]\n";
        for (const auto& [name, value] : values)
        {
            if (value.rfind("dword:", 0) == 0)
                out << '"' << name << "\"=" << value << "\n";
            else
                out << '"' << name << "\"=\"" << value << "\"\n";
        }
    }

private:
    TestFolder root_;
};

} // namespace zevo::test

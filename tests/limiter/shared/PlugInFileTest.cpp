/*
 * Loads the built plug-in file as a host does and checks what it exports and what remains in the
 * process after it is unloaded. The fixture first points the environment at temporary hives and
 * folders, since the plug-in file finds its installation there. A round then runs dlopen, symbol
 * lookup, open, group creation, one render, close and dlclose, in that order. Thread count, signal
 * handlers and memory maps are read from outside the plug-in, so they stay valid after it has
 * gone.
 */
#include "platform/PlugInHost.h"
#include "tests/support/MissionFixtures.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <dlfcn.h>

namespace
{

using namespace zevo;
using namespace zevo::platform;

const std::string plugInFile = VANTREL_PLUGIN_FILE;

// The installation and the user's folders the plug-in file finds through the environment, as a host
// process gives them.
class PlugInFileTest : public ::testing::Test
{
protected:
    // Must run before dlopen, because the plug-in file shares this process's environment. The last
    // argument of setenv replaces values already set, so the user's real folders are not used.
    PlugInFileTest()
    {
        const std::string root = folder_.str();
        test::InstalledProduct::writeHive(root + "/machine.hive", {{"InstallPath", test::resourcesData()}});
        setenv("ZEVO_MACHINE_HIVE", (root + "/machine.hive").c_str(), 1);
        setenv("ZEVO_USER_HIVE", (root + "/user.hive").c_str(), 1);
        setenv("HOME", root.c_str(), 1);
        setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root + "/data").c_str(), 1);
    }

    test::TestFolder folder_;
};

// Returns an empty set when nm cannot be started, which then fails the comparison with the
// expected names.
std::set<std::string> definedSymbols(const std::string& file)
{
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only '" + file + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe))
    {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // The name is the last field: "0000000000001139 T NewPlugIn" gives "NewPlugIn". Without a
        // space, find_last_of returns npos, and npos + 1 wraps to 0, so the whole line is kept.
        names.insert(text.substr(text.find_last_of(' ') + 1));
    }
    pclose(pipe);
    return names;
}

// Linux lists one directory per live thread here.
int threadCount()
{
    return int(std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
}

// Compares the file name alone, so the path may be spelled differently in the maps.
bool isMapped(const std::string& file)
{
    std::ifstream maps("/proc/self/maps");
    const std::string name = std::filesystem::path(file).filename();
    for (std::string line; std::getline(maps, line);)
        if (line.find(name) != std::string::npos)
            return true;
    return false;
}

// What each fatal signal is handled by.
std::vector<void*> signalHandlers()
{
    std::vector<void*> handlers;
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
    {
        struct sigaction action = {};
        // A null new action only queries, leaving the handler in place.
        sigaction(signal, nullptr, &action);
        handlers.push_back(reinterpret_cast<void*>(action.sa_sigaction));
    }
    return handlers;
}

TEST_F(PlugInFileTest, ItExportsItsFourEntryPointsAlone)
{
    // Comparing whole sets makes an extra export fail just as a missing one does.
    EXPECT_EQ(definedSymbols(plugInFile),
              (std::set<std::string>{"NewPlugIn", "WinPlugInClose", "WinPlugInOpen", "_PI_GetRoutineDescriptor"}));
}

TEST_F(PlugInFileTest, TenLoadsAndUnloadsLeaveNothingOfOurs)
{
    // Taken once before the first load, so every round is held to the state without the plug-in.
    const int threads = threadCount();
    const std::vector<void*> handlers = signalHandlers();
    for (int round = 0; round < 10; ++round)
    {
        void* file = dlopen(plugInFile.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(file, nullptr) << dlerror();
        const auto open = reinterpret_cast<PlugInOpenFunction>(dlsym(file, plugInOpenSymbol));
        const auto newPlugIn = reinterpret_cast<NewPlugInFunction>(dlsym(file, newPlugInSymbol));
        const auto close = reinterpret_cast<PlugInCloseFunction>(dlsym(file, plugInCloseSymbol));
        const auto descriptor = reinterpret_cast<RoutineDescriptorFunction>(dlsym(file, routineDescriptorSymbol));
        ASSERT_TRUE(open && newPlugIn && close && descriptor);
        EXPECT_EQ(descriptor(), reinterpret_cast<void*>(newPlugIn));

        HostServices services;
        ASSERT_EQ(open(&services), noError);
        HostedGroup* group = nullptr;
        ASSERT_EQ(newPlugIn(&group), noError);
        ASSERT_NE(group, nullptr);
        // The description and the controller are there: the group has its identity and its types.
        EXPECT_EQ(group->getPluginName(), "Vantrel Limiter");
        EXPECT_EQ(group->getEffectTypeCount(), 6);
        if (HostedEffectType* type = group->getEffectType(2))
        {
            // The instance lives in this inner scope so that it is destroyed before close and
            // dlclose; its destructor is code in the file being unloaded.
            std::unique_ptr<HostedProcess> instance(type->createInstance(48000));
            if (instance)
            {
                std::vector<float> left(512, 0.25f), right(512, -0.25f);
                // The same channels serve as input and output, so this renders in place.
                float* channels[] = {left.data(), right.data()};
                instance->asRealTime()->render(channels, channels, 512);
                int32_t size = 0;
                instance->getChunkSize(fourCharCode("totl"), size);
                EXPECT_GT(size, 56);
            }
        }
        EXPECT_EQ(close(), noError);
        ASSERT_EQ(dlclose(file), 0);

        // A zero from dlclose does not prove that the file was unmapped, so the maps are read as
        // well.
        EXPECT_FALSE(isMapped(plugInFile)) << "round " << round;
        EXPECT_EQ(threadCount(), threads) << "round " << round;
        EXPECT_EQ(signalHandlers(), handlers) << "round " << round;
    }
}

} // namespace

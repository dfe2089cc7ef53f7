/*
 * Checks how each root folder is resolved: an override first, then the environment, then a
 * default, which for several roots lies below the home folder. The fixture empties the relevant
 * variables and points HOME at a scratch folder, so expected paths can be built from home().
 * Overrides and environment are process-wide, and TearDown resets both. The last tests go on to
 * look up and create folders on disk, including from several threads at once.
 */
#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zevo::platform;
namespace fs = std::filesystem;

namespace
{

// SetUp and TearDown save, clear and restore exactly these names. A test that sets another
// variable would leak it into later tests unless the name is added here.
const char* const variables[] = {"HOME",          "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR",
                                 "XDG_DATA_DIRS", "TMPDIR"};

// Gives each test a clean environment of its own and puts the old one back afterwards.
class FoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : variables)
        {
            // The value is copied into a string before unsetenv, after which the pointer from
            // getenv may no longer be valid.
            if (const char* value = std::getenv(name))
                saved_[name] = value;
            unsetenv(name);
        }
        // Computed after TMPDIR is cleared, so a caller's TMPDIR does not move it. The process id
        // and test name keep parallel runs apart, and remove_all clears what a crashed run with
        // the same id left.
        scratch_ =
            fs::temp_directory_path() / ("zevo-folders-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
        setenv("HOME", scratch_.c_str(), 1);
    }

    void TearDown() override
    {
        // Overrides outlive the fixture object, so each root is released here. A new Root value
        // that tests override needs a place in this list.
        for (Root root : {Root::Home, Root::LocalAppData, Root::UserConfig, Root::Documents,
                          Root::CommonAppData, Root::Temp})
            overrideRoot(root, std::nullopt);
        for (const char* name : variables)
        {
            auto it = saved_.find(name);
            if (it == saved_.end())
                unsetenv(name);
            else
                setenv(name, it->second.c_str(), 1);
        }
        fs::remove_all(scratch_);
    }

    std::string home() const { return scratch_.string(); }

    // Holds just the variables that were set at the start. A missing name means unset, which
    // TearDown keeps distinct from set but empty.
    std::map<std::string, std::string> saved_;
    fs::path scratch_;
};

} // namespace

TEST_F(FoldersTest, RootsFollowTheEnvironmentAndFallBackBelowHome)
{
    struct Case
    {
        Root root;
        const char* variable;
        const char* value; // null: unset
        std::string expected;
    };
    // A trailing slash is dropped, and a relative or empty value counts as unset. In a list the
    // first absolute entry wins: "rel:/opt/share/:/usr/share" skips rel and gives /opt/share.
    const std::vector<Case> cases = {
        {Root::LocalAppData, "XDG_STATE_HOME", nullptr, home() + "/.local/state"},
        {Root::LocalAppData, "XDG_STATE_HOME", "/var/state/", "/var/state"},
        {Root::LocalAppData, "XDG_STATE_HOME", "relative/state", home() + "/.local/state"},
        {Root::LocalAppData, "XDG_STATE_HOME", "", home() + "/.local/state"},
        {Root::UserConfig, "XDG_CONFIG_HOME", nullptr, home() + "/.config"},
        {Root::UserConfig, "XDG_CONFIG_HOME", "/etc/user", "/etc/user"},
        {Root::Documents, "XDG_DOCUMENTS_DIR", nullptr, home() + "/Documents"},
        {Root::Documents, "XDG_DOCUMENTS_DIR", "/data/docs", "/data/docs"},
        {Root::CommonAppData, "XDG_DATA_DIRS", nullptr, "/usr/local/share"},
        {Root::CommonAppData, "XDG_DATA_DIRS", "rel:/opt/share/:/usr/share", "/opt/share"},
        {Root::Temp, "TMPDIR", nullptr, "/tmp"},
        {Root::Temp, "TMPDIR", "/scratch", "/scratch"},
    };
    for (const Case& c : cases)
    {
        if (c.value)
            setenv(c.variable, c.value, 1);
        else
            unsetenv(c.variable);
        EXPECT_EQ(rootPath(c.root), c.expected) << c.variable << "=" << (c.value ? c.value : "(unset)");
        // Keeps this value from influencing later cases that look at another root.
        unsetenv(c.variable);
    }
}

TEST_F(FoldersTest, DocumentsComeFromUserDirsFile)
{
    fs::create_directories(scratch_ / ".config");
    struct Case
    {
        const char* line;
        std::string expected;
    };
    // The file's own escapes are undone, so \" inside the quotes becomes a plain quote. A
    // commented line, a relative path or another key leaves the default, Documents below home.
    const std::vector<Case> cases = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"", home() + "/Dokumente"},
        {"  XDG_DOCUMENTS_DIR=\"/srv/My \\\"Docs\\\"\"", "/srv/My \"Docs\""},
        {"# XDG_DOCUMENTS_DIR=\"/commented\"", home() + "/Documents"},
        {"XDG_DOCUMENTS_DIR=\"relative\"", home() + "/Documents"},
        {"XDG_MUSIC_DIR=\"$HOME/Music\"", home() + "/Documents"},
    };
    for (const Case& c : cases)
    {
        // Opening truncates the file and the statement's end closes it, so each case is read back
        // complete and without the previous line.
        std::ofstream(scratch_ / ".config/user-dirs.dirs") << "# written by a test\n" << c.line << "\n";
        EXPECT_EQ(rootPath(Root::Documents), c.expected) << c.line;
    }
    setenv("XDG_DOCUMENTS_DIR", "/from/environment", 1);
    EXPECT_EQ(rootPath(Root::Documents), "/from/environment");
}

TEST_F(FoldersTest, OverridesWinOverTheEnvironment)
{
    setenv("XDG_STATE_HOME", "/env/state", 1);
    setenv("XDG_DATA_DIRS", "/a:/b", 1);
    overrideRoot(Root::LocalAppData, home() + "/state");
    overrideRoot(Root::CommonAppData, home() + "/common");
    overrideRoot(Root::Home, "/elsewhere");
    EXPECT_EQ(rootPath(Root::LocalAppData), home() + "/state");
    EXPECT_EQ(commonDataRoots(), std::vector<std::string>{home() + "/common"});
    EXPECT_EQ(rootPath(Root::Home), "/elsewhere");
    // UserConfig has no override of its own and follows the overridden home. home() still returns
    // the scratch folder, because it reads scratch_ and not the Home root.
    EXPECT_EQ(rootPath(Root::UserConfig), "/elsewhere/.config");
    overrideRoot(Root::LocalAppData, std::nullopt);
    EXPECT_EQ(rootPath(Root::LocalAppData), "/env/state");
}

TEST_F(FoldersTest, CommonDataIsTheFirstRootHoldingTheFolder)
{
    const std::string a = home() + "/a", b = home() + "/b";
    setenv("XDG_DATA_DIRS", (a + ":" + b).c_str(), 1);
    // Neither root holds the folder yet, so the path below the first root is the answer. Once it
    // exists below b alone, b wins.
    EXPECT_EQ(findCommonData("Kelto/Vantrel Limiter"), a + "/Kelto/Vantrel Limiter");
    fs::create_directories(b + "/Kelto/Vantrel Limiter");
    EXPECT_EQ(findCommonData("Kelto/Vantrel Limiter"), b + "/Kelto/Vantrel Limiter");
    setenv("XDG_DATA_DIRS", "only/relative", 1);
    // A list without an absolute entry offers no root, and the result is empty.
    EXPECT_EQ(findCommonData("x"), "");
}

TEST_F(FoldersTest, CreatedRootIsPrivateAndRacingCreatorsAllSucceed)
{
    setenv("XDG_STATE_HOME", (home() + "/deep/state").c_str(), 1);
    // Passing true asks for the folder to be created as well; two levels are missing here.
    const std::string path = rootPath(Root::LocalAppData, true);
    struct stat info
    {
    };
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Four levels are missing, so the threads can collide at each of them. Finding that another
    // thread has just made a folder must count as success.
    const std::string shared = home() + "/x/y/z/w";
    std::vector<std::thread> threads;
    // char rather than bool, because vector<bool> packs its elements and threads writing
    // neighbouring ones would race.
    std::vector<char> results(8, 0);
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = makeFolders(shared); });
    for (auto& t : threads)
        t.join();
    for (char made : results)
        EXPECT_TRUE(made);
    std::ofstream(home() + "/plain") << "x";
    // An existing plain file is not a folder, so it fails both as the path itself and as a parent.
    EXPECT_FALSE(makeFolders(home() + "/plain"));
    EXPECT_FALSE(makeFolders(home() + "/plain/below"));
}

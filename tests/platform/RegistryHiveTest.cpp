/*
 * Exercises RegistryHive against real files in a temporary folder: creation on first change,
 * permissions, refused writes, damaged or oversized files, reuse of parsed content, and concurrent
 * writers. The fixture gives each test its own folder and routes hive log lines into a shared
 * list, so a test can check both the file on disk and what was reported. Several tests open a
 * second hive on the same path, or read the file directly, so that what one hive holds in memory
 * cannot stand in for what was stored.
 */
#include "platform/RegistryHive.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zevo::platform;
namespace fs = std::filesystem;

namespace
{

const std::string product = "Software\\Kelto\\Vantrel Limiter";

// Builds the stored form of a 32-bit number, lowest byte first whatever the host's byte order: 4
// becomes 04 00 00 00 and 1000 (0x3E8) becomes E8 03 00 00. Tests that compare only the bytes pass
// an empty name and use the data member.
RegistryValue dword(const std::string& name, uint32_t number)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>(number >> (8 * i));
    return {name, RegistryType::Dword, bytes};
}

std::string readText(const fs::path& path)
{
    // Binary mode on both the read and the write side keeps the bytes exact, which the comparisons
    // of whole file contents depend on.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Filled by recordLog while the fixture has it installed as the sink. SetUp empties it, so counts
// such as one logged line refer to the current test alone.
std::vector<std::string> logged;
void recordLog(const std::string& line)
{
    logged.push_back(line);
}

class RegistryHiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in this buffer with the name it picked, so the
        // string must be modifiable, and folder_ can be taken from it only after the call
        // succeeded.
        std::string pattern = (fs::temp_directory_path() / "hive-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        logged.clear();
        RegistryHive::setLogSink(&recordLog);
    }
    void TearDown() override
    {
        // The sink is process-wide, so it is taken out again here; otherwise hives used after this
        // test would still append to the list.
        RegistryHive::setLogSink(nullptr);
        fs::remove_all(folder_);
    }

    fs::path folder_;
};

} // namespace

TEST_F(RegistryHiveTest, MissingHiveIsEmptyAndTheFirstChangeCreatesItPrivately)
{
    // Neither config nor zevo exists yet, so the first change has to create two levels of folders
    // as well as the file.
    const fs::path file = folder_ / "config" / "zevo" / "registry.hive";
    RegistryHive hive(file.string(), true);
    EXPECT_FALSE(hive.keyExists(product));
    EXPECT_FALSE(hive.value(product, "LogLevel"));
    EXPECT_FALSE(fs::exists(file)) << "reading creates nothing";

    ASSERT_EQ(hive.createKey(product), 0);
    ASSERT_EQ(hive.setValue(product, dword("LogLevel", 4)), 0);
    // Masking with perms::all leaves just the nine permission bits to compare. The file must come
    // out as 0600 and its folder as 0700, so other users can neither read the hive nor list what
    // lies beside it.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(file.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

    // Another object on the same file, as another process would be, sees the change at once.
    RegistryHive other(file.string(), false);
    // The lookup uses another case than the stored LogLevel. It is asserted first because the next
    // line dereferences the optional.
    ASSERT_TRUE(other.value(product, "loglevel"));
    EXPECT_EQ(other.value(product, "loglevel")->data, dword("", 4).data);
    EXPECT_TRUE(logged.empty());
}

TEST_F(RegistryHiveTest, UnchangedDataDoesNotRewriteTheHive)
{
    // A change puts a new file in the hive's place, so an unchanged inode number shows that no
    // write took place. Both repeated calls spell their names in another case, so they also show
    // that the comparison for "unchanged" ignores case, and that doing nothing still counts as
    // success (0).
    const fs::path file = folder_ / "registry.hive";
    RegistryHive hive(file.string(), true);
    ASSERT_EQ(hive.setValue(product, dword("KnobMode", 1)), 0);
    // The struct keyword is required because stat also names the function called below, and the
    // empty braces zero the fields.
    struct stat before
    {
    };
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    EXPECT_EQ(hive.createKey("software\\kelto\\vantrel limiter"), 0);
    EXPECT_EQ(hive.setValue(product, dword("knobmode", 1)), 0);
    struct stat after
    {
    };
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(RegistryHiveTest, ReadOnlyHiveRefusesEveryChangeAndNeverTouchesItsFile)
{
    const fs::path file = folder_ / "machine.hive";
    const std::string text = "Zevo registry hive 1\n[" + product + "]\n\"InstallPath\"=\"/opt/vantrel\"\n";
    writeText(file, text);
    // The second argument decides whether the hive may be changed; here it is false.
    RegistryHive hive(file.string(), false);

    EXPECT_EQ(hive.value(product, "InstallPath")->data, "/opt/vantrel");
    EXPECT_EQ(hive.createKey(product + "\\New"), EACCES);
    // The key is already in the file, so creating it would change nothing, yet the answer is still
    // EACCES: permission is decided before the question whether there is anything to do.
    EXPECT_EQ(hive.createKey(product), EACCES);
    EXPECT_EQ(hive.setValue(product, dword("LogLevel", 4)), EACCES);
    EXPECT_EQ(hive.deleteValue(product, "InstallPath"), EACCES);
    // On a writable hive an empty list would remove all the values of the key, so this is a change
    // like the others.
    EXPECT_EQ(hive.replaceValues(product, {}), EACCES);
    EXPECT_EQ(readText(file), text);
    // A writable hive keeps a lock file named after the hive plus ".lock". Its absence shows that
    // the refusals came before any locking.
    EXPECT_FALSE(fs::exists(folder_ / "machine.hive.lock"));
}

TEST_F(RegistryHiveTest, UnreadableHiveReadsEmptyIsLoggedOnceAndIsNeverOverwritten)
{
    const fs::path file = folder_ / "registry.hive";
    const std::string text = "Zevo registry hive 1\n[K]\n\"LogLevel\"=dword:zz\n";
    writeText(file, text);
    RegistryHive hive(file.string(), true);

    EXPECT_FALSE(hive.keyExists("K"));
    EXPECT_FALSE(hive.value("K", "LogLevel"));
    // Writing on top of an empty reading would throw away whatever the damaged file still holds,
    // so changes fail with EBADMSG and leave the text as it is.
    EXPECT_EQ(hive.setValue("K", dword("LogLevel", 2)), EBADMSG);
    EXPECT_EQ(hive.createKey("K"), EBADMSG);
    EXPECT_EQ(readText(file), text);
    // Two reads and two refused changes met the same bad file, but it is reported once.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(file.string()), std::string::npos);
    EXPECT_NE(logged[0].find("line 3"), std::string::npos);

    // A folder now takes the file's path. The error code is left open here; what matters is that
    // the change fails and the folder survives.
    fs::remove(file);
    fs::create_directory(file);
    EXPECT_FALSE(hive.keyExists("K"));
    EXPECT_NE(hive.setValue("K", dword("LogLevel", 2)), 0) << "a folder in the hive's place is not replaced";
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(RegistryHiveTest, TheParsedHiveServesWhileTheFileStaysTheSameOne)
{
    const fs::path file = folder_ / "registry.hive";
    // Each hive holds its own parsed tree, so the reader learns of the writer's changes only by
    // noticing that the file is a different one.
    RegistryHive writer(file.string(), true);
    RegistryHive reader(file.string(), false);
    ASSERT_EQ(writer.setValue(product, dword("KnobMode", 1)), 0);
    EXPECT_EQ(reader.value(product, "KnobMode")->data, dword("", 1).data);

    // Replaced by a change: a new file.
    ASSERT_EQ(writer.setValue(product, dword("KnobMode", 2)), 0);
    EXPECT_EQ(reader.value(product, "KnobMode")->data, dword("", 2).data);
    EXPECT_EQ(writer.value(product, "KnobMode")->data, dword("", 2).data);

    // Edited in place, as an editor may: another size.
    writeText(file, "Zevo registry hive 1\n[" + product + "]\n\"KnobMode\"=dword:00000003\n\"New\"=\"x\"\n");
    EXPECT_EQ(reader.value(product, "KnobMode")->data, dword("", 3).data);

    // The same inode, size and modification time: the file counts as the one parsed before.
    struct stat before
    {
    };
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    // Only the last digit differs, 3 against 4, so the length stays equal, and writing in place
    // keeps the inode. That leaves the modification time as the one difference, which the next
    // lines put back.
    writeText(file, "Zevo registry hive 1\n[" + product + "]\n\"KnobMode\"=dword:00000004\n\"New\"=\"x\"\n");
    const timespec times[2] = {before.st_atim, before.st_mtim};
    // With the old time restored to the nanosecond, the reader cannot tell the files apart and
    // still answers 3 although the text says 4. This pins down the limit of the check: inode, size
    // and modification time, not content.
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    EXPECT_EQ(reader.value(product, "KnobMode")->data, dword("", 3).data);
    EXPECT_TRUE(logged.empty());
}

TEST_F(RegistryHiveTest, AHiveLargerThanTheLimitReadsEmptyAndIsNeverWritten)
{
    const fs::path file = folder_ / "registry.hive";
    writeText(file, "Zevo registry hive 1\n[K]\n\"a\"=\"b\"\n");
    fs::resize_file(file, RegistryHive::sizeLimit + 1); // zeros after the text, stored sparse
    RegistryHive hive(file.string(), true);

    EXPECT_FALSE(hive.keyExists("K"));
    EXPECT_FALSE(hive.value("K", "a"));
    EXPECT_EQ(hive.setValue("K", dword("LogLevel", 2)), EBADMSG);
    // The size is still one byte over the limit, so the refused change neither shortened nor
    // replaced the file.
    EXPECT_EQ(fs::file_size(file), RegistryHive::sizeLimit + 1);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("is larger than"), std::string::npos) << logged[0];

    // The new size makes the hive look at the file again, which is why a second line is logged.
    // The limit itself is still allowed, so the complaint is now about the zero bytes after the
    // text.
    fs::resize_file(file, RegistryHive::sizeLimit); // at the limit it is read (and does not parse)
    EXPECT_FALSE(hive.keyExists("K"));
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[1].find("does not parse"), std::string::npos) << logged[1];
}

TEST_F(RegistryHiveTest, ReportsMissingValuesAndBadKeyNames)
{
    RegistryHive hive((folder_ / "registry.hive").string(), true);
    EXPECT_EQ(hive.deleteValue(product, "Nothing"), ENOENT);
    // The text form keeps a key on one line, so a name with a line break in it could not be read
    // back.
    EXPECT_EQ(hive.createKey("Soft\nware"), EINVAL);
    // No createKey came before this: setting a value creates its key as needed.
    EXPECT_EQ(hive.setValue(product, dword("A", 1)), 0);
    EXPECT_EQ(hive.deleteValue(product, "a"), 0);
    EXPECT_TRUE(hive.valueNames(product).empty());
}

TEST_F(RegistryHiveTest, ConcurrentThreadsLoseNoChange)
{
    const fs::path file = folder_ / "registry.hive";
    // Six threads with eight values each must leave 48 names. If two writers started from the same
    // old content and both stored it, the later one would drop the earlier one's value and the
    // count would fall short.
    constexpr int threads = 6, valuesEach = 8;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back(
            [&, t]
            {
                // Each thread opens its own hive, so the threads meet only at the file and its
                // lock, not in a shared object. The thread number is captured by value because the
                // loop goes on changing it.
                RegistryHive hive(file.string(), true);
                for (int i = 0; i < valuesEach; ++i)
                    EXPECT_EQ(hive.setValue(product, dword("t" + std::to_string(t) + "v" + std::to_string(i),
                                                           static_cast<uint32_t>(t * 100 + i))),
                              0);
            });
    for (std::thread& writer : writers)
        writer.join();

    // Parsing the file directly comes first, since a damaged hive would otherwise show up merely
    // as one with no values.
    ASSERT_TRUE(RegistryTree::parse(readText(file)));
    RegistryHive hive(file.string(), false);
    EXPECT_EQ(hive.valueNames(product).size(), static_cast<size_t>(threads * valuesEach));
}

TEST_F(RegistryHiveTest, ConcurrentProcessesLoseNoChange)
{
    // The user folder does not exist yet, so the processes also compete to create it.
    const fs::path file = folder_ / "user" / "registry.hive";
    constexpr int processes = 4, valuesEach = 12;
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p)
    {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            RegistryHive hive(file.string(), true);
            // Expectations that fail in a child are not seen by the parent, so the child counts
            // its failures and reports them through its exit status.
            int failures = 0;
            for (int i = 0; i < valuesEach; ++i)
                failures +=
                    hive.setValue(product + "\\p" + std::to_string(p),
                                  dword("v" + std::to_string(i), static_cast<uint32_t>(p * 1000 + i))) != 0;
            // _exit ends the child at once. Returning from the test would run TearDown in the
            // child and delete the folder the other processes are still using.
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children)
    {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child killed by a signal has no exit status, so WIFEXITED must hold before WEXITSTATUS
        // means anything.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::string problem;
    const std::optional<RegistryTree> tree = RegistryTree::parse(readText(file), &problem);
    ASSERT_TRUE(tree) << problem;
    for (int p = 0; p < processes; ++p)
        for (int i = 0; i < valuesEach; ++i)
        {
            const RegistryValue* value =
                tree->findValue(product + "\\p" + std::to_string(p), "v" + std::to_string(i));
            ASSERT_NE(value, nullptr) << p << " " << i;
            // Each number is distinct, for example 2005 for value 5 of process 2, so a value
            // stored under the wrong process or name is noticed.
            EXPECT_EQ(value->data, dword("", static_cast<uint32_t>(p * 1000 + i)).data);
        }
    // Only the hive and its lock file may remain; a temporary file left by one of the writers
    // fails here.
    for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path()))
        EXPECT_TRUE(entry.path() == file || entry.path().string() == file.string() + ".lock")
            << "left behind: " << entry.path();
}

TEST_F(RegistryHiveTest, ProcessWideHivesFollowEnvironmentAndOverrides)
{
    // A variable that was unset must become unset again rather than empty, so null stands for "was
    // not there".
    const auto restore = [](const char* name, const char* old)
    {
        if (old != nullptr)
            setenv(name, old, 1);
        else
            unsetenv(name);
    };
    const char* oldUser = std::getenv("ZEVO_USER_HIVE");
    const char* oldMachine = std::getenv("ZEVO_MACHINE_HIVE");
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    // setenv and unsetenv may invalidate the pointers getenv returned, so the texts are copied
    // before the first change. Afterwards the old pointers are only tested for null.
    const std::string savedUser = oldUser ? oldUser : "", savedMachine = oldMachine ? oldMachine : "",
                      savedConfig = oldConfig ? oldConfig : "";

    unsetenv("ZEVO_USER_HIVE");
    unsetenv("ZEVO_MACHINE_HIVE");
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(RegistryHive::defaultPath(RegistryRoot::User), "/cfg/zevo/registry.hive");
    EXPECT_EQ(RegistryHive::defaultPath(RegistryRoot::Machine), "/etc/zevo/registry.hive");
    setenv("XDG_CONFIG_HOME", "relative", 1);
    // A relative XDG_CONFIG_HOME is ignored. What is used instead depends on the machine, so the
    // test only checks that the relative path is not part of it.
    EXPECT_EQ(RegistryHive::defaultPath(RegistryRoot::User).find("relative"), std::string::npos);
    // The two hive variables name the file itself and win over XDG_CONFIG_HOME, which is still
    // set.
    setenv("ZEVO_USER_HIVE", "/u.hive", 1);
    setenv("ZEVO_MACHINE_HIVE", "/m.hive", 1);
    EXPECT_EQ(RegistryHive::defaultPath(RegistryRoot::User), "/u.hive");
    EXPECT_EQ(RegistryHive::defaultPath(RegistryRoot::Machine), "/m.hive");

    // A path set in code wins in turn over the environment variables set above.
    RegistryHive::setPath(RegistryRoot::User, (folder_ / "u.hive").string());
    RegistryHive::setPath(RegistryRoot::Machine, (folder_ / "m.hive").string());
    const std::shared_ptr<RegistryHive> user = RegistryHive::get(RegistryRoot::User);
    EXPECT_EQ(user->path(), (folder_ / "u.hive").string());
    EXPECT_TRUE(user->isWritable());
    EXPECT_FALSE(RegistryHive::get(RegistryRoot::Machine)->isWritable());
    // From here get() hands out a hive at the environment's path again, while the handle taken
    // earlier keeps its own file.
    RegistryHive::setPath(RegistryRoot::User, "");
    EXPECT_EQ(RegistryHive::get(RegistryRoot::User)->path(), "/u.hive");
    EXPECT_EQ(user->path(), (folder_ / "u.hive").string()) << "a handle stays on its file";
    RegistryHive::setPath(RegistryRoot::Machine, "");

    restore("ZEVO_USER_HIVE", oldUser ? savedUser.c_str() : nullptr);
    restore("ZEVO_MACHINE_HIVE", oldMachine ? savedMachine.c_str() : nullptr);
    restore("XDG_CONFIG_HOME", oldConfig ? savedConfig.c_str() : nullptr);
}

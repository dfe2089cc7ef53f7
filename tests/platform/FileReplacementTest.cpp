/*
 * Drives file replacement through real files in a scratch folder and checks three things after
 * each attempt: the returned errno value, the target's text or mode, and the names left in the
 * folder. The one-call replaceFile, the stepwise FileReplacement object and the bare
 * commitReplacement are each taken through success and through abandonment or failure. A leftover
 * temporary file shows up as an extra name in the listing.
 */
#include "platform/FileReplacement.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using namespace zevo::platform;
using zevo::test::readText;
using zevo::test::TestFolder;

// The temporary stream is closed at the end of the statement, so the text is in the file before
// the caller's next line. Earlier content is truncated.
void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Directory order is unspecified, so the names are sorted to compare with a fixed list. Dot files
// are included, which lets a hidden temporary file be noticed.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Drops the file type bits and keeps the permission, set-id and sticky bits. A failed stat is
// reported and yields 0, because info starts zeroed.
mode_t modeOf(const std::string& path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(FileReplacement, EveryFailureLeavesTheTargetAndNoTemporaryFile)
{
    TestFolder folder;
    const std::string target = folder.str() + "/target";
    const std::string taken = folder.str() + "/taken"; // a folder: nothing renames a file over it
    ASSERT_EQ(::mkdir(taken.c_str(), 0700), 0);
    // Writes some bytes before failing, so there is a partly filled temporary file to clean up.
    const auto failingWriter = [](int descriptor)
    {
        EXPECT_EQ(::write(descriptor, "part", 4), 4);
        return ENOSPC;
    };
    const auto throwingWriter = [](int descriptor) -> int
    {
        EXPECT_EQ(::write(descriptor, "part", 4), 4);
        throw std::runtime_error("the writer gave up");
    };
    const auto fine = [](int descriptor) { return ::write(descriptor, "new", 3) == 3 ? 0 : errno; };

    struct Case
    {
        const char* what;
        std::string path;
        std::function<int(int)> write;
        int error;
    };
    const Case cases[] = {
        {"the writer fails", target, failingWriter, ENOSPC},
        {"the rename fails", taken, fine, EISDIR},
        {"the folder is missing", folder.str() + "/missing/target", fine, ENOENT},
        {"no target", "", fine, ENOENT},
    };
    for (const Case& c : cases)
    {
        // Rewritten for each case, so that damage done by one case cannot carry over into the
        // next.
        writeText(target, "old");
        EXPECT_EQ(replaceFile(c.path, c.write), c.error) << c.what;
        EXPECT_EQ(readText(target), "old") << c.what;
        EXPECT_EQ(namesIn(folder.str()), (std::vector<std::string>{"taken", "target"})) << c.what;
    }

    // The writer's exception has to pass through replaceFile to the caller, with the same cleanup
    // as a returned error.
    EXPECT_THROW(replaceFile(target, throwingWriter), std::runtime_error);
    EXPECT_EQ(readText(target), "old");
    {
        // The inner block ends without a commit, so the destructor has to discard the four bytes
        // written.
        FileReplacement givenUp;
        ASSERT_EQ(givenUp.open(target), 0);
        ASSERT_EQ(givenUp.write("part", 4), 0);
    }
    EXPECT_EQ(readText(target), "old");
    EXPECT_EQ(namesIn(folder.str()), (std::vector<std::string>{"taken", "target"}))
        << "a thrown writer and a replacement destroyed before its commit leave nothing";
}

TEST(FileReplacement, TheNewFileTakesTheModeAskedFor)
{
    TestFolder folder;
    const std::string target = folder.str() + "/target";
    // The initializer sets the umask and the destructor restores it, even when a failed ASSERT
    // leaves the test early. With 022 masked out, 0666 becomes 0644.
    struct UmaskFixed
    {
        mode_t before = ::umask(022);
        ~UmaskFixed() { ::umask(before); }
    } umaskFixed;

    FileReplacementOptions defaults;
    ASSERT_EQ(replaceFile(target, "one", 3, defaults), 0);
    EXPECT_EQ(modeOf(target), 0644u) << "0666 less the umask";

    // 0640 differs from the 0644 that the defaults gave, so a kept mode can be told from a newly
    // chosen one.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    FileReplacementOptions keeping;
    keeping.keepTargetMode = true;
    ASSERT_EQ(replaceFile(target, "two", 3, keeping), 0);
    EXPECT_EQ(modeOf(target), 0640u);

    FileReplacementOptions fixed;
    fixed.mode = 0600;
    fixed.syncFolder = true;
    ASSERT_EQ(replaceFile(target, "three", 5, fixed), 0);
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_EQ(readText(target), "three");

    FileReplacementOptions hidden;
    // The prefix is a path, folder included. A dot sorts before the "t" of target, so the
    // temporary file is the front name in the listing.
    hidden.temporaryPrefix = folder.str() + "/.hidden-";
    FileReplacement replacement;
    ASSERT_EQ(replacement.open(target, hidden), 0);
    EXPECT_EQ(namesIn(folder.str()).front().rfind(".hidden-", 0), 0u)
        << "the temporary file goes where it is told";
    ASSERT_EQ(replacement.write("four", 4), 0);
    ASSERT_EQ(replacement.sync(), 0);
    ASSERT_EQ(replacement.commit(), 0);
    EXPECT_EQ(replacement.descriptor(), -1);
    EXPECT_EQ(readText(target), "four");
    EXPECT_EQ(namesIn(folder.str()), std::vector<std::string>{"target"});
}

TEST(FileReplacement, TheSignalSafeEndRemovesTheTemporaryFileWhenTheRenameFails)
{
    TestFolder folder;
    const std::string temporary = folder.str() + "/dump.tmp";
    const std::string taken = folder.str() + "/dump";
    ASSERT_EQ(::mkdir(taken.c_str(), 0700), 0);
    int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(descriptor, 0);
    // The target is a folder, so the rename fails with EISDIR. The listing then has to show the
    // folder alone, without dump.tmp.
    EXPECT_EQ(commitReplacement(descriptor, temporary.c_str(), taken.c_str()), EISDIR);
    EXPECT_EQ(namesIn(folder.str()), std::vector<std::string>{"dump"});

    const std::string target = folder.str() + "/done";
    descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(::write(descriptor, "dump", 4), 4);
    EXPECT_EQ(commitReplacement(descriptor, temporary.c_str(), target.c_str()), 0);
    EXPECT_EQ(readText(target), "dump");
    EXPECT_EQ(namesIn(folder.str()), (std::vector<std::string>{"done", "dump"}));
}

} // namespace

/*
 * Exercises Folder, and File where listings and URLs need it, from parsing text into components up
 * to the calls that touch the disk. The text tests need no real directories. The disk tests build
 * a small tree under their own TestFolder through std::filesystem and compare what Folder reports
 * with paths built from base.str(). Two tests change state that the whole process shares, the
 * current directory and the scripted DialogService, and put it back at their end.
 */
#include "foundation/Folder.h"
#include "foundation/File.h"
#include "platform/Dialogs.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using zevo::File;
using zevo::Folder;
namespace fs = std::filesystem;

namespace
{

// A separator that no test path contains makes component boundaries visible: {"a", "b"} gives
// "a|b", and a folder without components gives "".
std::string joined(const Folder& folder)
{
    std::string text;
    for (const std::string& component : folder.getComponents())
        text += (text.empty() ? "" : "|") + component;
    return text;
}

// Reducing files to strings lets one EXPECT_EQ check a whole listing, order included.
std::vector<std::string> paths(const std::vector<File>& files)
{
    std::vector<std::string> result;
    for (const File& file : files)
        result.push_back(file.path());
    return result;
}

} // namespace

// For "a//b\c\" both kinds of slash separate, and the doubled and trailing ones add no empty
// components, which leaves a, b and c.
TEST(Folder, ParsingAndPathText)
{
    struct Case
    {
        const char* text;
        const char* components;
        bool relative;
        // The path is rebuilt from the components and the relative flag, not kept as typed, so it
        // has forward slashes only.
        const char* path;
    };
    // A drive such as "C:" is an ordinary first component that makes the folder absolute without a
    // leading slash. The double slash of a share shrinks to one. "/" and "" both have no
    // components, so the flag alone tells them apart.
    const Case cases[] = {
        {"a//b\\c\\", "a|b|c", true, "a/b/c"},
        {"C:", "C:", false, "C:"},
        {"C:\\a\\b", "C:|a|b", false, "C:/a/b"},
        {"/usr/x", "usr|x", false, "/usr/x"},
        {"\\\\server\\share", "server|share", false, "/server/share"},
        {"/", "", false, "/"},
        {"", "", true, ""},
        {"name", "name", true, "name"},
    };
    for (const Case& c : cases)
    {
        const Folder folder(c.text);
        EXPECT_EQ(joined(folder), c.components) << c.text;
        EXPECT_EQ(folder.isRelative(), c.relative) << c.text;
        EXPECT_EQ(folder.path(), c.path) << c.text;
    }
}

TEST(Folder, ComponentOperations)
{
    const Folder folder("/a/b/c");
    EXPECT_EQ(folder.name(), "c");
    EXPECT_EQ(Folder().name(), "");
    EXPECT_EQ(folder.parent().path(), "/a/b");
    // Stepping up from an empty folder gives an empty path again, so a walk upwards needs no
    // special case at the top.
    EXPECT_EQ(Folder().parent().path(), "");
    // The count is taken from the end: of a, b and c, tail(2) keeps b and c and loses the root.
    // Asking for more components than there are gives an empty folder, not the whole one.
    EXPECT_EQ(folder.tail(2).path(), "b/c");
    EXPECT_TRUE(folder.tail(2).isRelative());
    EXPECT_EQ(folder.tail(4).path(), "");
    EXPECT_EQ((folder + Folder("d\\e")).path(), "/a/b/c/d/e");
    // An absolute right-hand side replaces the left one instead of being joined to it.
    EXPECT_EQ((folder + Folder("/x")).path(), "/x");
    Folder appended("rel");
    // append() changes the folder in place and takes over the flag as well: "rel" is relative
    // before the call and absolute after it.
    EXPECT_EQ(appended.append(Folder("C:\\y")).path(), "C:/y");
    EXPECT_FALSE(appended.isRelative());

    EXPECT_TRUE(folder == Folder("a/b/c")); // the flag is not compared
    EXPECT_FALSE(folder == Folder("/a/b"));
    EXPECT_TRUE(Folder("/a") < Folder("/b"));
    // A folder counts as its own prefix, and an empty folder is a prefix here too. A longer folder
    // can't be one, and a single differing component, x against b, is enough to fail.
    EXPECT_TRUE(folder.startsWith(Folder("/a/b")));
    EXPECT_TRUE(folder.startsWith(folder));
    EXPECT_TRUE(folder.startsWith(Folder()));
    EXPECT_FALSE(folder.startsWith(Folder("/a/b/c/d")));
    EXPECT_FALSE(folder.startsWith(Folder("/a/x")));
}

// Escapes work byte by byte with two uppercase hex digits: a space becomes %20, and the lone byte
// E9 becomes %E9 without any conversion to UTF-8.
TEST(Folder, URLEscapesUnsafeBytes)
{
    EXPECT_EQ(Folder("/tmp/My Presets").toURL(), "file://localhost/tmp/My%20Presets");
    EXPECT_EQ(File("/a/b#1 (x)\xE9.xml").toURL(), "file://localhost/a/b%231%20%28x%29%E9.xml");
    // These punctuation marks pass through unescaped, as do the slashes between components.
    EXPECT_EQ(File("/q/a-b_c+d@e?f&g:h.i").toURL(), "file://localhost/q/a-b_c+d@e?f&g:h.i");
}

TEST(Folder, CreateMakesMissingLevels)
{
    zevo::test::TestFolder base;
    // Only the first level exists beforehand, so create() has to make both b and c.
    fs::create_directories(base.str() + "/a");
    Folder target(base.str() + "/a/b/c");
    EXPECT_TRUE(target.create());
    EXPECT_TRUE(target.exists());
    EXPECT_TRUE(Folder(base.str() + "/a/b").exists());
    EXPECT_TRUE(target.create()); // already there

    // A plain file in the way makes create() fail, and exists() is false for it because it answers
    // for folders only.
    std::ofstream(base.str() + "/blocker") << "x";
    EXPECT_FALSE(Folder(base.str() + "/blocker/below").create());
    EXPECT_FALSE(Folder(base.str() + "/blocker").exists());
}

// Between a thread's check for a level and its attempt to make it, another thread may have made
// it. That has to count as success, or some of the eight callers would report a failure although
// the folder is there.
TEST(Folder, CreateSucceedsForEveryoneWhenManyCreateAtOnce)
{
    zevo::test::TestFolder base;
    const std::string path = base.str() + "/Kelto/Vantrel Limiter/deeper";
    // std::vector<bool> packs its elements into shared words, so threads writing neighbouring
    // results would race. With char each thread has its own memory location.
    std::vector<char> results(8, 0);
    std::vector<std::thread> threads;
    // The index is copied because the loop changes it while threads run. The rest is captured by
    // reference and outlives the threads because they are joined below.
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = Folder(path).create(); });
    for (auto& thread : threads)
        thread.join();
    for (char created : results)
        EXPECT_TRUE(created);
}

// Order follows byte values, so "C.txt" comes before "a.xml": 'C' is 67 and 'a' is 97. The files
// are created in another order to show that the listing sorts them.
TEST(Folder, ListingsAreSortedAndSkipDotEntries)
{
    zevo::test::TestFolder base;
    for (const char* name : {"b.xml", "a.xml", "C.txt"})
        std::ofstream(base.str() + "/" + name) << name;
    fs::create_directories(base.str() + "/zeta");
    fs::create_directories(base.str() + "/alpha");
    const Folder folder(base.str());

    std::vector<File> files;
    EXPECT_EQ(folder.listFiles(files), 3u);
    EXPECT_EQ(paths(files), (std::vector<std::string>{base.str() + "/C.txt", base.str() + "/a.xml",
                                                      base.str() + "/b.xml"}));
    // The vector starts with one entry to show that listFolders() appends. The result is the
    // vector's new size, 1 + 2 = 3, not the number of folders found.
    std::vector<Folder> folders{Folder("/already/there")};
    EXPECT_EQ(folder.listFolders(folders), 3u);
    EXPECT_EQ(folders[1].path(), base.str() + "/alpha");
    EXPECT_EQ(folders[2].path(), base.str() + "/zeta");

    // For a folder that can't be read the result is 0 even though the vector still holds its
    // entries, so the two differ here.
    EXPECT_EQ(Folder(base.str() + "/missing").listFolders(folders), 0u);
    EXPECT_EQ(folders.size(), 3u); // left as it was
    EXPECT_EQ(Folder(base.str() + "/missing").listFiles(files), 0u);
}

TEST(Folder, RecursiveListingGoesDepthFirstAndNeverFollowsDirectoryLinks)
{
    zevo::test::TestFolder base;
    fs::create_directories(base.str() + "/sub/inner");
    std::ofstream(base.str() + "/top.txt") << "x";
    std::ofstream(base.str() + "/sub/mid.txt") << "x";
    std::ofstream(base.str() + "/sub/inner/deep.txt") << "x";
    // This link leads back to the top of the tree, so following it would descend again and again.
    // A link to a file is listed like a file, which makes four with the three real ones.
    fs::create_directory_symlink(base.str(), base.str() + "/sub/loop");
    fs::create_symlink(base.str() + "/top.txt", base.str() + "/sub/linked.txt");

    std::vector<File> files;
    EXPECT_EQ(Folder(base.str()).listFilesRecursive(files), 4u);
    // In each folder the contents of subfolders come before its own files, and names are sorted
    // within each group.
    EXPECT_EQ(paths(files),
              (std::vector<std::string>{base.str() + "/sub/inner/deep.txt", base.str() + "/sub/linked.txt",
                                        base.str() + "/sub/mid.txt", base.str() + "/top.txt"}));

    std::vector<Folder> folders; // a plain listing shows the link as the folder it leads to
    EXPECT_EQ(Folder(base.str() + "/sub").listFolders(folders), 2u);
    EXPECT_EQ(folders[1].name(), "loop");
}

// A backslash is a legal character in a POSIX file name, but parsing text would split there. The
// listing must take the name as the directory gives it, or exists() would look for name.txt in a
// folder called odd.
TEST(Folder, NamesWithBackslashesStayWhole)
{
    zevo::test::TestFolder base;
    std::ofstream(base.str() + "/odd\\name.txt") << "x";
    std::vector<File> files;
    ASSERT_EQ(Folder(base.str()).listFiles(files), 1u);
    EXPECT_EQ(files[0].name(), "odd\\name.txt");
    EXPECT_TRUE(files[0].exists());
}

TEST(Folder, CurrentFolderCanBeChangedAndRestored)
{
    zevo::test::TestFolder base;
    // The current directory belongs to the process, so it is saved here and restored below before
    // other tests run.
    const Folder before = Folder::current();
    ASSERT_TRUE(Folder(base.str()).setCurrent());
    // The system reports the current directory with symbolic links resolved, while the test
    // folder's path may run through one. Both sides must be in canonical form to compare equal.
    EXPECT_EQ(Folder::current(), Folder(fs::canonical(base.str()).string()));
    EXPECT_TRUE(before.setCurrent());
    EXPECT_FALSE(Folder(base.str() + "/missing").setCurrent());
}

TEST(Folder, BrowseTakesThePickedFolder)
{
    using namespace zevo::platform;
    DialogService& service = DialogService::instance();
    // With nothing scripted after the reset, browse() gets no accepted answer, returns false and
    // must leave the folder as it was.
    service.reset();
    Folder folder("/start");
    EXPECT_FALSE(folder.browse("", "Pick a folder", 0, 0, 0, nullptr));
    EXPECT_EQ(folder.path(), "/start");
    service.script({DialogButton::Ok, "/picked/one", 0, 0});
    EXPECT_TRUE(folder.browse("", "Pick a folder", 0, 0, 0, nullptr));
    EXPECT_EQ(folder.path(), "/picked/one");
    // The unanswered call is recorded too, so the accepted one is at index 1.
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].kind, DialogKind::BrowseFolder);
    EXPECT_EQ(requests[1].title, "Pick a folder");
    EXPECT_EQ(requests[1].flags, 0x50u);
    service.reset();
}

// A name has to be relative, not empty and free of ".." components. "drums\..\kick.wav" would
// resolve to a place inside the folder but is refused as well: ".." is rejected wherever it
// stands, not worked out.
TEST(Folder, ContainedNamesStayInsideTheirFolder)
{
    struct Case
    {
        const char* name;
        bool contained;
    };
    for (const Case& c : {Case{"kick.wav", true}, Case{"drums/kick.wav", true}, Case{"drums\\kick.wav", true},
                          Case{"./kick.wav", true}, Case{"", false}, Case{"/etc/passwd", false},
                          Case{"\\\\server\\share", false}, Case{"C:\\x\\kick.wav", false}, Case{"../kick.wav", false},
                          Case{"drums/../../kick.wav", false}, Case{"drums\\..\\kick.wav", false}, Case{"/", false}})
        EXPECT_EQ(Folder::isContainedName(c.name), c.contained) << c.name;
}

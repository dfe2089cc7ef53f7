/*
 * Tests the File class, from taking path texts apart to shared streams on disk, and the open and
 * save dialogs built on it. The disk tests work in temporary folders, and leaks are found by
 * counting the process's open descriptors. The dialog tests show no window: they queue answers in
 * the DialogService, call the File method, and then inspect the requests it recorded. That service
 * and the memory of the last import filter are shared by the whole process, so the fixture resets
 * them around each test.
 */
#include "foundation/File.h"
#include "foundation/Preferences.h"
#include "foundation/System.h"
#include "platform/Dialogs.h"
#include "platform/RegistryHive.h"
#include "tests/support/ForeignLocale.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using zevo::File;
using zevo::FileFilter;
using zevo::Folder;
namespace fs = std::filesystem;
using namespace zevo::platform;

namespace
{

// Counting opens the folder /proc/self/fd itself, so that descriptor can be in the total. It is
// there in each call alike, so only differences between two counts mean anything.
size_t openDescriptors()
{
    return static_cast<size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Creates the file or replaces its content. The temporary stream closes at the end of the
// statement, so the data is in the file when the function returns.
void touch(const std::string& path, const std::string& content = "")
{
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace

TEST(File, NamesAndPaths)
{
    struct Case
    {
        const char* text;
        const char* folder;
        const char* name;
        const char* base;
        const char* extension;
        const char* path;
    };
    // The rules at the edges: backslashes become slashes, only the last dot starts the extension,
    // a leading dot counts as that dot and leaves the base name empty, and a file directly under
    // the root keeps "/" as its folder.
    const Case cases[] = {
        {"/home/u/name.tar.gz", "/home/u", "name.tar.gz", "name.tar", "gz", "/home/u/name.tar.gz"},
        {".profile", "", ".profile", "", "profile", ".profile"},
        {"C:\\Presets\\a.xml", "C:/Presets", "a.xml", "a", "xml", "C:/Presets/a.xml"},
        {"rel\\dir/readme", "rel/dir", "readme", "readme", "", "rel/dir/readme"},
        {"/top", "/", "top", "top", "", "/top"},
        {"trailing/", "trailing", "", "", "", "trailing/"},
        {"", "", "", "", "", ""},
    };
    for (const Case& c : cases)
    {
        const File file(c.text);
        EXPECT_EQ(file.folder().path(), c.folder) << c.text;
        EXPECT_EQ(file.name(), c.name) << c.text;
        EXPECT_EQ(file.baseName(), c.base) << c.text;
        EXPECT_EQ(file.extension(), c.extension) << c.text;
        EXPECT_EQ(file.path(), c.path) << c.text;
    }
}

TEST(File, ChangingNameParts)
{
    struct Case
    {
        const char* name;
        const char* extension;
        const char* withExtension;
    };
    // Only the part after the last dot is replaced, and a name that already ends in a dot does not
    // get a second one.
    const Case cases[] = {
        {"readme", "txt", "readme.txt"}, {"a.b.c", "txt", "a.b.txt"}, {"x.", "xml", "x.xml"}};
    for (const Case& c : cases)
    {
        File file(c.name);
        file.setExtension(c.extension);
        EXPECT_EQ(file.name(), c.withExtension);
    }
    File file("/p/old.xml");
    file.setBaseName("new");
    EXPECT_EQ(file.path(), "/p/new.xml");
    file.setName("other.txt");
    EXPECT_EQ(file.path(), "/p/other.txt");
    EXPECT_EQ(file.withoutFolder().path(), "other.txt");
}

TEST(File, ComparisonAndContainment)
{
    const File file("/a/b/c.xml");
    // Equal although the right side uses backslashes and lacks the leading slash.
    EXPECT_TRUE(file == File("a\\b\\c.xml"));
    EXPECT_FALSE(file == File("/a/b/d.xml"));
    // True when the given folder is the file's own folder or lies below it; a parent such as "/a"
    // gives false.
    EXPECT_TRUE(file.folderContains(Folder("/a/b")));
    EXPECT_TRUE(file.folderContains(Folder("/a/b/deeper")));
    EXPECT_FALSE(file.folderContains(Folder("/a")));
    EXPECT_EQ((Folder("/base") + File("sub/x.wav")).path(), "/base/sub/x.wav");
    // An absolute file path wins over the folder, whereas the relative one above is appended to
    // it.
    EXPECT_EQ(File(Folder("/base"), File("/abs/x.wav")).path(), "/abs/x.wav");
}

TEST(File, MakeUniqueFindsTheFirstFreeNameForEveryPattern)
{
    zevo::test::TestFolder folder;
    for (const char* name : {"Preset 1.xml", "Preset 2.xml", "v1.xml", "v1.1.xml", "1.xml", "take 1.xml"})
        touch(folder.str() + "/" + name);
    struct Case
    {
        const char* start;
        const char* pattern;
        const char* result;
    };
    // Numbers are tried from 1 in place of the '#', and the extension comes from the starting
    // file, so ".bak" in a pattern is dropped. With "Preset #" 1 and 2 are taken as .xml, which
    // gives 3, but as .wav 1 is still free. A pattern without a '#' acts like "#" alone.
    const Case cases[] = {
        {"x.xml", "Preset #", "Preset 3.xml"},
        {"x.xml", "v1.#", "v1.2.xml"}, // the number sits where the
                                       // extension would go
        {"x.xml", "take #.bak", "take 2.xml"},
        {"x.xml", "no mark", "2.xml"},
        {"x.xml", "#", "2.xml"},
        {"x.wav", "Preset #", "Preset 1.wav"},
    };
    for (const Case& c : cases)
    {
        File file(folder.str() + "/" + c.start);
        EXPECT_TRUE(file.makeUnique(c.pattern)) << c.pattern;
        EXPECT_EQ(file.name(), c.result) << c.pattern;
        EXPECT_EQ(file.folder(), Folder(folder.str()));
    }
}

TEST(File, QueriesOfMissingFilesAnswerNothing)
{
    const File missing("/nonexistent/zevo/file.bin");
    EXPECT_FALSE(missing.exists());
    EXPECT_EQ(missing.size(), 0u);
    EXPECT_EQ(missing.modificationTime(), 0);
    EXPECT_EQ(missing.sizeText(), "0.0 bytes");
    File reader(missing);
    EXPECT_FALSE(reader.openRead());
    // Opening with true does not create a missing file, unlike open(false), which a later test
    // uses to make one.
    EXPECT_FALSE(reader.open(true));
    uint8_t byte;
    EXPECT_FALSE(reader.read(&byte, 1, 1));
    EXPECT_EQ(reader.tell(), 0xFFFFFFFFu);
}

TEST(File, CreateOnlyMakesNewFiles)
{
    zevo::test::TestFolder folder;
    const File file(folder.str() + "/made.bin");
    EXPECT_TRUE(file.create());
    EXPECT_TRUE(file.exists());
    EXPECT_FALSE(file.create());
    // A missing parent folder is not created along the way.
    EXPECT_FALSE(File(folder.str() + "/missing/x.bin").create());
    touch(file.path(), "12345");
    EXPECT_EQ(file.size(), 5u);
    EXPECT_GT(file.modificationTime(), 1600000000);
}

TEST(File, SizeTextInBinaryUnitsWhateverTheLocale)
{
    zevo::test::TestFolder folder;
    // The expected texts need a point as decimal separator, so the formatting must not follow the
    // locale set here.
    zevo::test::ForeignLocale locale;
    struct Case
    {
        uint64_t size;
        const char* text;
    };
    // A unit changes only once the value exceeds 1024: 1024 stays in bytes, while 1025 / 1024 is
    // shown as 1.0 kB. GB is the largest unit, so 2^42 bytes read 4096.0 GB instead of moving on.
    const Case cases[] = {
        {0, "0.0 bytes"}, {1024, "1024.0 bytes"}, {1025, "1.0 kB"},
        {1536, "1.5 kB"}, {1048577, "1.0 MB"},    {uint64_t(1) << 42, "4096.0 GB"},
    };
    const std::string path = folder.str() + "/sparse.bin";
    for (const Case& c : cases)
    {
        touch(path);
        // Growing a file this way normally leaves a hole, so the 4 TiB case needs a file system
        // that allows the size but not the space.
        fs::resize_file(path, c.size);
        EXPECT_EQ(File(path).sizeText(), c.text);
    }
}

TEST(File, CopiesShareOneStreamAndClosingOneNeverFreesItUnderAnother)
{
    zevo::test::TestFolder folder;
    touch(folder.str() + "/data.bin", "ABCDEFGH");
    File original(folder.str() + "/data.bin");
    ASSERT_TRUE(original.openRead());
    File copy(original);
    uint16_t value = 0;
    EXPECT_TRUE(copy.readUInt16(value));
    EXPECT_EQ(original.tell(), 2u); // one stream, one position
    EXPECT_EQ(copy.stream(), original.stream());

    // Keeps the raw pointer to show that closing through original does not destroy the stream
    // while copy still holds it.
    std::fstream* seenByCopy = copy.stream();
    // Closing acts on the shared stream, so the copy counts as closed too: it hands out no stream
    // and its reads fail.
    EXPECT_TRUE(original.close());
    EXPECT_FALSE(copy.isOpen());
    EXPECT_EQ(copy.stream(), nullptr);
    EXPECT_FALSE(copy.readUInt16(value));
    EXPECT_FALSE(seenByCopy->is_open()); // still a live object, closed
    EXPECT_TRUE(copy.close());
}

TEST(File, ReopeningAndDroppingCopiesLeaksNoDescriptor)
{
    zevo::test::TestFolder folder;
    touch(folder.str() + "/data.bin", "ABCDEFGH");
    const size_t before = openDescriptors();
    {
        File file(folder.str() + "/data.bin");
        // Reopening 20 times, alternately through both ways of opening, must let go of the
        // previous stream each time and leave one descriptor in use.
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(i % 2 ? file.openRead() : file.open(true));
        EXPECT_EQ(openDescriptors(), before + 1);

        File keeper(file);
        // Only file moves to a new stream. The keeper's old one stays open at its start, so its
        // first byte is 'A' and two descriptors are in use.
        ASSERT_TRUE(file.openRead()); // the copy keeps the stream it had
        uint8_t byte = 0;
        EXPECT_TRUE(keeper.readUInt8(byte));
        EXPECT_EQ(byte, 'A');
        EXPECT_EQ(openDescriptors(), before + 2);
    } // nobody closed: the last holder of each stream frees it
    EXPECT_EQ(openDescriptors(), before);
}

TEST(File, SeekingBackAfterTheEndReadsAgain)
{
    zevo::test::TestFolder folder;
    touch(folder.str() + "/data.bin", "WXYZ");
    File file(folder.str() + "/data.bin");
    ASSERT_TRUE(file.openRead());
    uint32_t word = 0;
    EXPECT_TRUE(file.readUInt32(word));
    EXPECT_TRUE(file.readUInt32(word));
    EXPECT_FALSE(file.readUInt32(word));
    EXPECT_EQ(file.tell(), 0xFFFFFFFFu);
    // Seeking has to clear the end-of-file state as well as move the position, or the reads that
    // follow would keep failing.
    EXPECT_TRUE(file.seek(0));
    EXPECT_EQ(file.tell(), 0u);
    EXPECT_TRUE(file.readUInt32(word));
    // The first byte is the lowest: W, X, Y, Z are 0x57, 0x58, 0x59, 0x5A, which read backwards as
    // 0x5A595857.
    EXPECT_EQ(word, 0x5A595857u);
    EXPECT_TRUE(file.seek(2));
    uint8_t byte = 0;
    EXPECT_TRUE(file.readUInt8(byte));
    EXPECT_EQ(byte, 'Y');
    file.close();
    EXPECT_TRUE(file.seek(0));
}

TEST(File, OpenForWritingMakesTheFile)
{
    zevo::test::TestFolder folder;
    File file(folder.str() + "/new.bin");
    ASSERT_TRUE(file.open(false));
    ASSERT_NE(file.stream(), nullptr);
    zevo::writeUInt32(*file.stream(), 0x01020304u);
    // The bytes may still sit in the stream's buffer; flushing puts them in the file before its
    // size is asked for.
    file.stream()->flush();
    EXPECT_EQ(file.size(), 4u);
    file.close();
}

TEST(FileDialogs, FilterTexts)
{
    using namespace std::string_literals;
    using Filters = std::vector<FileFilter>;
    struct Case
    {
        Filters filters;
        std::string text;
    };
    // Each filter gives two zero-terminated strings, its label and its patterns, and one more zero
    // ends the list; without filters only that last zero is left. The s suffix is needed to keep
    // the zeros. Extensions may be given as a list or as one text split at semicolons.
    const Case cases[] = {
        {{{"Presets", {"xml", "txt"}}}, "Presets (*.xml;*.txt)\0*.xml;*.txt\0\0"s},
        {{{"Presets", "xml"}, {"Banks", "bank;fxb"}},
         "Presets (*.xml)\0*.xml\0Banks (*.bank;*.fxb)\0*.bank;*.fxb\0\0"s},
        {{}, "\0"s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zevo::dialogFilterText(c.filters), c.text);
    // Empty parts between semicolons are dropped.
    EXPECT_EQ(FileFilter("All", "a;;b").extensions, (std::vector<std::string>{"a", "b"}));
}

namespace
{

// Resets the dialog service before and after each test, so that neither unused answers nor
// recorded requests reach the next one.
class FileDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DialogService::instance().reset();
        zevo::System::setProductNames("Kelto", "Vantrel Limiter");
    }
    void TearDown() override
    {
        DialogService::instance().reset();
        // The tests install callbacks that refer to their own local variables, so these must be
        // gone before another test opens a dialog.
        zevo::setImportFilterMemory({});
    }

    // An answer as if the user had confirmed path. The filter index counts from 1 as in the
    // dialog, while openDialog and saveDialog return it counted from 0: an answer of 3 comes back
    // as 2.
    static DialogAnswer chose(const std::string& path, int32_t filterIndex)
    {
        return {DialogButton::Ok, path, filterIndex, 0};
    }

    const std::vector<FileFilter> filters_{{"Presets", "xml"}, {"Banks", "bank;fxb"}, {"Text", "txt"}};
};

} // namespace

TEST_F(FileDialogTest, OpenStartsOnTheRememberedFilterAndStoresTheChosenOne)
{
    int32_t stored = 1;
    std::vector<int32_t> writes;
    // The memory works with indexes counted from 0, so the stored 1 must reach the dialog as 2,
    // and the chosen filter 3 must be written back as 2.
    zevo::setImportFilterMemory({[&](int32_t& index)
                                 {
                                     index = stored;
                                     return true;
                                 },
                                 [&](int32_t index) { writes.push_back(index); }});
    DialogService::instance().script(chose("/presets/chosen.txt", 3));
    File file("/old/name.xml");
    // Only the address matters: it is passed as the owner window and compared with what the
    // request recorded.
    int owner = 0;
    EXPECT_EQ(file.openDialog("", "Import", filters_, File("/start/here.xml"),
                              reinterpret_cast<zevo::Window*>(&owner)),
              2);
    EXPECT_EQ(file.path(), "/presets/chosen.txt");
    EXPECT_EQ(writes, std::vector<int32_t>{2});

    const DialogRequest request = DialogService::instance().requests().at(0);
    EXPECT_EQ(request.kind, DialogKind::OpenFile);
    EXPECT_EQ(request.title, "Import");
    EXPECT_EQ(request.filterIndex, 2);
    EXPECT_EQ(request.flags, 0x1804u);
    EXPECT_EQ(request.initialPath, "/start/here.xml");
    EXPECT_EQ(request.filterText, zevo::dialogFilterText(filters_));
    EXPECT_EQ(request.owner, &owner);
}

TEST_F(FileDialogTest, CancelledOpenLeavesTheFileAndLogs)
{
    zevo::test::LogCapture log;
    File file("/old/name.xml");
    EXPECT_EQ(file.openDialog("", "Import", filters_, file, nullptr), -1);
    EXPECT_EQ(file.path(), "/old/name.xml");
    // The open above had no scripted answer, which acts as a cancel with code 0. This cancel
    // carries a code of its own, to show that the log reports the code it was given.
    DialogService::instance().script({DialogButton::Cancel, "", 0, 12290});
    EXPECT_EQ(file.openDialog("", "Import", filters_, file, nullptr), -1);
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{"GetOpenFileName() returned 0", "GetOpenFileName() returned 12290"}));
    EXPECT_EQ(DialogService::instance().requests().at(0).filterIndex, 1); // nothing remembered
}

TEST_F(FileDialogTest, SaveAddsTheFiltersExtensionAndRemembersTheFilter)
{
    zevo::test::TestFolder folder;
    File file;
    // The second filter has the extensions bank and fxb; a name without an extension gets the
    // first of them.
    DialogService::instance().script(chose(folder.str() + "/bank", 2));
    EXPECT_EQ(file.saveDialog("", "Export", filters_, File(), 0, nullptr), 1);
    EXPECT_EQ(file.path(), folder.str() + "/bank.bank");

    // A name that already has an extension keeps it, even if it does not belong to the chosen
    // filter.
    DialogService::instance().script(chose(folder.str() + "/keep.me", 1));
    EXPECT_EQ(file.saveDialog("", "Export", filters_, file, 0, nullptr), 0);
    EXPECT_EQ(file.path(), folder.str() + "/keep.me");
    // The first save returned filter 1, so the second dialog starts on 2, the same filter counted
    // from 1.
    EXPECT_EQ(DialogService::instance().requests().at(1).filterIndex, 2);
    EXPECT_EQ(DialogService::instance().requests().at(1).flags, 0x804u);

    EXPECT_EQ(file.saveDialog("", "Export", filters_, file, 0, nullptr), -1);
    EXPECT_EQ(file.path(), folder.str() + "/keep.me");
}

TEST_F(FileDialogTest, SaveOverAnExistingFileAsksFirst)
{
    zevo::test::TestFolder folder;
    touch(folder.str() + "/taken.xml");
    File file("/unchanged.xml");
    DialogService::instance().script(chose(folder.str() + "/taken", 1));
    // Only the file choice was scripted, so the overwrite question falls back to Cancel. The three
    // filters return 0 to 2, which sets this 3 apart from a chosen filter as well as from the -1
    // of a cancelled file dialog.
    EXPECT_EQ(file.saveDialog("", "Export", filters_, file, 2, nullptr), 3); // the question: Cancel
    EXPECT_EQ(file.path(), "/unchanged.xml");
    const DialogRequest question = DialogService::instance().requests().at(1);
    EXPECT_EQ(question.kind, DialogKind::OkCancel);
    EXPECT_EQ(question.title, "Vantrel Limiter");
    // The question shows the name as chosen, although the file found to exist is the one with the
    // extension added.
    EXPECT_EQ(question.text, "'" + folder.str() + "/taken' already exists.  Overwrite?");

    DialogService::instance().script(chose(folder.str() + "/taken", 1));
    // Answers are used up in the order they were scripted: first the file choice, then the
    // question.
    DialogService::instance().script({DialogButton::Ok, "", 0, 0});
    EXPECT_EQ(file.saveDialog("", "Export", filters_, file, 2, nullptr), 0);
    EXPECT_EQ(file.path(), folder.str() + "/taken.xml");

    DialogService::instance().script(chose(folder.str() + "/taken.xml", 1));
    EXPECT_EQ(file.saveDialog("", "Export", filters_, file, 0, nullptr), 0); // no question without flag 2
    // Two requests for each of the first two saves and one for the last, which asked nothing.
    EXPECT_EQ(DialogService::instance().requests().size(), 5u);
}

TEST_F(FileDialogTest, TheUserPreferencesRememberTheOpenFilter)
{
    zevo::test::TestFolder folder;
    // Has to come before the Preferences are opened, so that they work on a hive in the temporary
    // folder.
    RegistryHive::setPath(RegistryRoot::User, folder.str() + "/user.hive");
    zevo::Preferences user(RegistryRoot::User, "Software\\Kelto\\Vantrel Limiter",
                           zevo::Preferences::openCreate);
    zevo::setImportFilterMemory(zevo::preferencesFilterMemory([&] { return &user; }));

    File file;
    DialogService::instance().script(chose("/presets/a.bank", 2));
    EXPECT_EQ(file.openDialog("", "Import", filters_, file, nullptr), 1);
    // Nothing is scripted, so this open is cancelled. It still records a request that shows the
    // remembered filter, and the cancel must leave the stored 1 unchanged.
    EXPECT_EQ(file.openDialog("", "Import", filters_, file, nullptr), -1);
    const auto requests = DialogService::instance().requests();
    EXPECT_EQ(requests.at(0).filterIndex, 1);
    EXPECT_EQ(requests.at(1).filterIndex, 2);
    int32_t stored = -1;
    EXPECT_TRUE(
        user.openKey("Preferences", zevo::Preferences::openRead)->getInt("ImportFilterIndex", stored));
    EXPECT_EQ(stored, 1);

    // The source of the preferences may return null; the dialog then starts on the first filter,
    // as if nothing were remembered.
    zevo::setImportFilterMemory(zevo::preferencesFilterMemory([] { return nullptr; }));
    EXPECT_EQ(file.openDialog("", "Import", filters_, file, nullptr), -1);
    EXPECT_EQ(DialogService::instance().requests().at(2).filterIndex, 1);
    RegistryHive::setPath(RegistryRoot::User, "");
}

/*
 * Covers Dictionary as text and as files: which texts parse, what toString and save print, how
 * load and save treat the disk, and how the file-format and info entries decide the reading form
 * and whether settings are accepted. Where a call has to fail, the text is taken before it and
 * compared after it, since a refusal must leave the document as it was. everyKind supplies a
 * varied document for the round trips. Files live in a TestFolder made by the test that needs
 * them, and a LogCapture is created before the calls whose messages are checked. The last test
 * installs a process-wide document owner and removes it at the end.
 */
#include "documents/Dictionary.h"

#include "foundation/File.h"
#include "foundation/Version.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace
{

using namespace std::string_literals;
using zevo::Dictionary;
using zevo::File;
using zevo::Version;
using zevo::test::LogCapture;
using zevo::test::loggedText;
using zevo::test::readText;
using zevo::test::TestFolder;

// Binary mode keeps the line ends exactly as given, which the test with carriage returns depends
// on. The temporary stream closes at the end of the statement, so the file is complete on return.
void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// inner inside levels elements "a".
std::string nested(int levels, const std::string& inner)
{
    // The inner text adds its own depth: nested(2, "<b />") is three elements deep.
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "<a>";
    text += inner;
    for (int i = 0; i < levels; ++i)
        text += "</a>";
    return text;
}

// A document of every kind of entry the system writes.
Dictionary everyKind()
{
    // The file-format makes the text read back as plain; without it the entries written here could
    // not be found by name after parsing.
    Dictionary d;
    d.addInfo("Vantrel Limiter", "1.0.0");
    d.set("file-format", "0.7");
    d.set("Gain", 0.3f);
    d.set("Gain", 0.5f, 1);
    d.set("Bypass", true);
    d.set("Slot", uint32_t(-1), 2);
    // The text holds quotes, markup characters, a line break and a tab, which have to be escaped
    // to survive as an attribute.
    d.set("Name", "Drums/Kick & \"Snare\" <1>\nsecond line\ttab");
    const Dictionary::View programs = d.addArray("programs");
    programs->addDict("program")->set("name", "first");
    programs->addDict("program")->set("name", "second");
    // Zero and the high bytes could not stand in a document as they are, so they test the encoding
    // of binary data.
    const unsigned char bytes[] = {0, 1, 2, 250, 255};
    d.setData("Blob", bytes, sizeof bytes);
    return d;
}

// The compact form has no declaration and no white space between elements. The saved form adds the
// declaration, indents by four blanks per level and ends with a line break.
TEST(DictionaryText, CompactAndSavedFormsMatchTheLibrarysPrinting)
{
    Dictionary d;
    d.set("Gain", "1");
    d.addDict("Sub")->set("x", int32_t{2});
    EXPECT_EQ(d.toString(), "<dict><Gain value=\"1\" /><Sub><x value=\"2\" /></Sub></dict>");

    TestFolder folder;
    File file(folder.str() + "/saved.xml");
    ASSERT_TRUE(d.save(file));
    EXPECT_EQ(readText(file.path()), "<?xml version=\"1.0\" standalone=\"no\" ?>\n"
                                     "<dict>\n"
                                     "    <Gain value=\"1\" />\n"
                                     "    <Sub>\n"
                                     "        <x value=\"2\" />\n"
                                     "    </Sub>\n"
                                     "</dict>\n");
}

TEST(DictionaryText, WrittenDocumentsReadBackEqual)
{
    const Dictionary d = everyKind();
    Dictionary fromText;
    ASSERT_TRUE(fromText.parse(d.toString()));
    EXPECT_EQ(fromText, d);
    EXPECT_FALSE(fromText.readsTyped());
    EXPECT_EQ(fromText.getString("Name"), "Drums/Kick & \"Snare\" <1>\nsecond line\ttab");

    TestFolder folder;
    File file(folder.str() + "/every.xml");
    ASSERT_TRUE(d.save(file));
    const Dictionary fromFile(file);
    EXPECT_EQ(fromFile, d);
    EXPECT_EQ(fromFile.getString("Name"), "Drums/Kick & \"Snare\" <1>\nsecond line\ttab");
    // Saving what was loaded gives the same file again.
    File again(folder.str() + "/again.xml");
    ASSERT_TRUE(fromFile.save(again));
    // The indentation read from the first file must not count as content, or the second save would
    // print it again on top of its own.
    EXPECT_EQ(readText(again.path()), readText(file.path()));
}

TEST(DictionaryText, TextsThatAreNotOneWellFormedDocumentChangeNothing)
{
    // The s suffix keeps the zero byte and what follows it. Without it that case would shrink to
    // "<dict />", which is well formed. The two nested cases must be refused for their depth: 257
    // levels plus the inner dict make 258, while the next test accepts 256.
    const std::string cases[] = {
        "",
        "hello",
        "<dict>",
        "<dict><Gain value=\"1\" />",
        "<dict><Gain value=\"1",
        "<dict></dikt>",
        "<dict><Look Ahead value=\"1\" /></dict>",
        "<dict />trailing text",
        "<dict />\0<x />"s,
        "<?xml version=\"1.0\" ?>",
        "<!-- only a comment -->",
        nested(257, "<dict />"),
        nested(200000, ""),
        // Not one document.
        "<a><b/></a><dict/>",
        "<dict />\n<dict />",
        "<dict></dict></dict>",
        "</x><dict />",
        "<dict /><![CDATA[text at the top]]>",
        "<![CDATA[text at the top]]><dict />",
        "<?pi at the top?><dict />",
        "<dict /><!DOCTYPE dict>",
        "<dict><!x></dict>",
        "<dict><a><?xml version=\"1.0\"?></a></dict>",
        "<!-- first --><?xml version=\"1.0\"?><dict />",
        "<?xml version='1\"0'?><dict />",
        // Characters that no document holds.
        "<dict><a value=\"&#0;\" /></dict>",
        "<dict>&#x0;</dict>",
        "<dict><a value=\"x&#;\" /></dict>",
        "<dict><a value=\"&#xD800;\" /></dict>",
        "<dict><a>&#x110000;</a></dict>",
        // Bytes that are not UTF-8: cut short at the end, a lone continuation, a longer form than needed,
        // a surrogate half, Windows-1252.
        "<?xml version=\"1.0\" ?><dict><a value=\"\xc3",
        "\xef\xbb\xbf<dict><a>\xe2\x82",
        "<dict><a value=\"\x80\" /></dict>",
        "<dict><a value=\"\xc0\xaf\" /></dict>",
        "<dict><a value=\"\xed\xa0\x80\" /></dict>",
        "<dict><a value=\"caf\xe9\" /></dict>",
    };
    // One document serves all the cases, so damage done by any of them would also show in those
    // that follow.
    Dictionary d = everyKind();
    const std::string before = d.toString();
    for (const std::string& text : cases)
    {
        // The capture is new for each text, so a message logged for an earlier case cannot satisfy
        // the check. Only the first 60 characters are reported, as one text has 200000 levels.
        LogCapture log;
        EXPECT_FALSE(d.parse(text)) << text.substr(0, 60);
        EXPECT_EQ(d.toString(), before) << text.substr(0, 60);
        EXPECT_NE(loggedText(log).find("is not a well-formed document"), std::string::npos)
            << text.substr(0, 60);
    }

    // The parser's own description goes to the log.
    LogCapture log;
    // After the blank the parser takes Ahead for an attribute without a value, which explains the
    // wording. The column number is left out of the comparison.
    EXPECT_FALSE(d.parse("<dict><Look Ahead value=\"1\" /></dict>"));
    EXPECT_NE(loggedText(log).find("Error reading Attributes. (line 1, column"), std::string::npos)
        << loggedText(log);
}

TEST(DictionaryText, WellFormedTextsAreTakenAsTheyCome)
{
    // toString prints only the dict element, so the declaration and the comments around it are
    // missing from the expected texts. White space between elements is dropped, but inside a text
    // it is kept, with line breaks printed as references. A single zero byte at the end is
    // tolerated, and references become UTF-8 whatever encoding the declaration names.
    const struct
    {
        std::string text;
        std::string element;
    } cases[] = {
        {"  <dict><a value=\"1\" /></dict>\n\n", "<dict><a value=\"1\" /></dict>"},
        {"<dict />\0"s, "<dict />"},
        {"\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\" ?><!-- c --><dict><b /></dict>",
         "<dict><b /></dict>"},
        {"<dict>\n    <a value=\"1\" />\n    <b>kept  spaces\n</b>\n</dict>",
         "<dict><a value=\"1\" /><b>kept  spaces&#x0A;</b></dict>"},
        {"<!-- before --><!DOCTYPE dict><dict><!-- inside --></dict><!-- after -->",
         "<dict><!-- inside --></dict>"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?><dict><a value=\"&#xE9;\" /></dict>",
         "<dict><a value=\"\xc3\xa9\" /></dict>"},
        {"<dict><a value=\"&#x1F600;&#9;\" /></dict>", "<dict><a value=\"\xf0\x9f\x98\x80&#x09;\" /></dict>"},
        {nested(255, "<dict />"), ""},
    };
    for (const auto& c : cases)
    {
        Dictionary d;
        EXPECT_TRUE(d.parse(c.text)) << c.text.substr(0, 60);
        // The last row has no expected text and only checks that 256 levels are accepted.
        if (!c.element.empty())
        {
            EXPECT_EQ(d.toString(), c.element) << c.text.substr(0, 60);
        }
    }
}

// A text without a declaration gets the default one when saved, and a text that has one keeps it.
// In neither case may there be two.
TEST(DictionaryText, AParsedTextKeepsOneDeclaration)
{
    const struct
    {
        std::string text;
        std::string saved;
    } cases[] = {
        {"<dict><a value=\"1\" /></dict>", "<?xml version=\"1.0\" standalone=\"no\" ?>\n<dict>\n"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" ?><dict><a value=\"1\" /></dict>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<dict>\n"},
    };
    for (const auto& c : cases)
    {
        Dictionary d;
        ASSERT_TRUE(d.parse(c.text)) << c.text;
        TestFolder folder;
        File file(folder.str() + "/parsed.xml");
        ASSERT_TRUE(d.save(file));
        const std::string saved = readText(file.path());
        EXPECT_EQ(saved.substr(0, c.saved.size()), c.saved) << saved;
        // The search starts at 1 to pass over the declaration at the very start, so any hit would
        // be a second one.
        EXPECT_EQ(saved.find("<?xml", 1), std::string::npos) << saved;
    }
}

// If the root is not a dict, the view stands on the document node above it. That node has no name,
// its text includes the declaration, and the root element is reached like a child.
TEST(DictionaryText, AFileWithoutADictRootIsViewedFromTheDocument)
{
    TestFolder folder;
    const std::string path = folder.str() + "/Controls.xml";
    writeFile(path, "<?xml version=\"1.0\" ?>\r\n<controls>\r\n  <knob "
                    "name=\"Gain\">two\r\nlines</knob>\r\n</controls>\r\n");
    File file(path);
    Dictionary d(file);
    EXPECT_FALSE(d.readsTyped());
    EXPECT_EQ(d.getName(), "");
    const Dictionary::View controls = d.getElement("controls");
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(controls->getString("knob"), "two\nlines") << "line ends as the library loads files";
    EXPECT_EQ(d.toString(),
              "<?xml version=\"1.0\" ?><controls><knob name=\"Gain\">two&#x0A;lines</knob></controls>");

    // Saving keeps the file's own declaration.
    ASSERT_TRUE(d.save(file));
    // The 23 characters are the declaration and a plain line feed, so the carriage return of the
    // original file is gone after saving.
    EXPECT_EQ(readText(path).substr(0, 23), "<?xml version=\"1.0\" ?>\n");
}

TEST(DictionaryText, LoadingAMissingOrBrokenFileChangesNothing)
{
    TestFolder folder;
    Dictionary d = everyKind();
    const std::string before = d.toString();

    File missing(folder.str() + "/missing.xml");
    EXPECT_FALSE(d.load(missing));
    EXPECT_EQ(d.toString(), before);

    const std::string broken = folder.str() + "/broken.xml";
    // The first 100 characters end before the root is closed, which makes the file malformed.
    writeFile(broken, d.toString().substr(0, 100));
    File brokenFile(broken);
    LogCapture log;
    EXPECT_FALSE(d.load(brokenFile));
    EXPECT_EQ(d.toString(), before);
    EXPECT_NE(loggedText(log).find(broken + " is not a well-formed document"), std::string::npos)
        << loggedText(log);

    // The constructor cannot return a failure, so a file that does not load leaves the default
    // document. Callers who need to know must use load.
    const Dictionary fresh(brokenFile);
    EXPECT_EQ(fresh.toString(), "<dict />");
}

TEST(DictionaryText, SavingReplacesTheFileWhole)
{
    TestFolder folder;
    const std::string path = folder.str() + "/preset.xml";
    writeFile(path, "old contents");
    // The mode is set explicitly so that the check after saving does not depend on the process's
    // default for new files.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    File file(path);
    const Dictionary d = everyKind();
    ASSERT_TRUE(d.save(file));

    Dictionary back;
    ASSERT_TRUE(back.load(file));
    EXPECT_EQ(back, d);
    struct stat info
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the file keeps its mode";
    size_t entries = 0;
    // Counts whatever is in the folder. Only the preset itself may remain after the save.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.str()))
        ++entries;
    EXPECT_EQ(entries, 1u) << "no temporary file is left";

    // save does not create missing folders. It returns false and logs the failure, and a File
    // without a path is refused too.
    File nowhere(folder.str() + "/no/such/folder/preset.xml");
    LogCapture log;
    EXPECT_FALSE(d.save(nowhere));
    EXPECT_NE(loggedText(log).find("cannot write"), std::string::npos);
    File unnamed;
    EXPECT_FALSE(d.save(unnamed));
}

TEST(DictionaryText, TheFormFollowsTheFileFormat)
{
    // Only a dict root can be typed, and it is when file-format is absent, empty or 0.5. A further
    // number counts, so 0.5.0 is typed but 0.5.9 is plain. A typed string entry named file-format
    // is not consulted, and a root of another name is plain even without the entry.
    const struct
    {
        std::string document;
        bool typed;
    } cases[] = {
        {"<dict />", true},
        {"<dict><file-format value=\"0.5\" /></dict>", true},
        {"<dict><file-format value=\"0.5.0\" /></dict>", true},
        {"<dict><file-format value=\"\" /></dict>", true},
        {"<dict><file-format value=\"0.6\" /></dict>", false},
        {"<dict><file-format value=\"0.7\" /></dict>", false},
        {"<dict><file-format value=\"0.5.9\" /></dict>", false},
        {"<dict><file-format value=\"1.0\" /></dict>", false},
        {"<dict file-format=\"0.7\" />", false},
        {"<dict><string name=\"file-format\" value=\"0.7\" /></dict>", true},
        {"<settings />", false},
    };
    for (const auto& c : cases)
    {
        Dictionary d;
        ASSERT_TRUE(d.parse(c.document));
        EXPECT_EQ(d.readsTyped(), c.typed) << c.document;
        EXPECT_FALSE(d.writesTyped());
        EXPECT_EQ(Dictionary(d).readsTyped(), c.typed) << "copies keep the form";
    }
}

TEST(DictionaryText, TheHeaderNamesTheCreator)
{
    Dictionary d;
    d.addInfo("Vantrel Limiter", "1.0.0");
    EXPECT_EQ(d.toString(), "<dict><info creator=\"Vantrel Limiter\" version=\"1.0.0\" /></dict>");
    std::string creator, version;
    EXPECT_TRUE(d.getInfo(creator, version));
    EXPECT_EQ(creator, "Vantrel Limiter");
    EXPECT_EQ(version, "1.0.0");

    Dictionary partial;
    ASSERT_TRUE(partial.parse("<dict><info creator=\"Other\" /></dict>"));
    // getInfo fills what it finds even when it returns false: here the creator is overwritten and
    // the version is kept. The result has to be checked before either string is used.
    creator = version = "kept";
    EXPECT_FALSE(partial.getInfo(creator, version));
    EXPECT_EQ(creator, "Other");
    EXPECT_EQ(version, "kept");
    creator = "kept";
    EXPECT_FALSE(Dictionary().getInfo(creator, version));
    EXPECT_EQ(creator, "kept");
}

TEST(DictionaryText, CompatibilityRefusesOtherCreatorsAndOlderFormats)
{
    const std::string info = "<info creator=\"Vantrel Limiter\" version=\"1.0.0\" />";
    const std::string noInfo = "<dict><file-format value=\"0.7\" /><Gain value=\"1\" /></dict>";
    // The creator must match exactly, including case. Of the format only the first number decides:
    // with 0.7.0 required, 0.0.1 passes, while 0.7 is refused once 1.0 is required. A missing
    // format is treated like a first number of 0, so it passes for 0.7.0 and fails for 1.0.
    const struct
    {
        std::string document;
        std::string plugin;
        std::string format;
        bool accepted;
        std::string message;
    } cases[] = {
        {"<dict>" + info + "<file-format value=\"0.7\" /></dict>", "Vantrel Limiter", "0.7.0", true, ""},
        {"<dict>" + info + "</dict>", "Vantrel Limiter", "0.7.0", true, ""},
        {"<dict>" + info + "<file-format value=\"0.0.1\" /></dict>", "Vantrel Limiter", "0.7.0", true, ""},
        {"<dict>" + info + "<file-format value=\"0.9\" /></dict>", "Vantrel Limiter", "0.7.0", true, ""},
        // A later first number is no reason to refuse.
        {"<dict>" + info + "<file-format value=\"1.0\" /></dict>", "Vantrel Limiter", "0.7.0", true, ""},
        {"<dict>" + info + "<file-format value=\"7.2\" /></dict>", "Vantrel Limiter", "1.0", true, ""},
        {noInfo, "Vantrel Limiter", "0.7.0", false,
         "These settings were created by an unknown plugin and cannot be loaded.\n\n" + noInfo},
        {"<dict><info creator=\"vantrel limiter\" version=\"1\" /></dict>", "Vantrel Limiter", "0.7.0", false,
         "These settings were created by vantrel limiter and cannot be loaded.\n\n"
         "<dict><info creator=\"vantrel limiter\" version=\"1\" /></dict>"},
        {"<dict>" + info + "<file-format value=\"0.7\" /></dict>", "Vantrel Limiter", "1.0", false,
         "These settings were created by an older version of Vantrel Limiter and cannot be loaded.\n"
         "(Format is 0.7, this plugin requires 1.0 or newer.)"},
        {"<dict>" + info + "</dict>", "Vantrel Limiter", "1.0.0", false,
         "These settings were created by an older version of Vantrel Limiter and cannot be loaded.\n"
         "(Format is unspecified, this plugin requires 1.0 or newer.)"},
    };
    for (const auto& c : cases)
    {
        Dictionary d;
        ASSERT_TRUE(d.parse(c.document));
        const std::string before = d.toString();
        // The preset text shows that the message is written only on refusal.
        std::string message = "untouched";
        EXPECT_EQ(d.checkCompatibility(message, c.plugin, Version(c.format)), c.accepted) << c.document;
        EXPECT_EQ(message, c.accepted ? "untouched" : c.message) << c.document;
        EXPECT_EQ(d.toString(), before);
    }

    // The excerpt is the first 160 characters of the compact text.
    Dictionary big;
    // Twenty entries of at least 19 characters each make the text far longer than 160, so the
    // excerpt is really cut.
    for (int i = 0; i < 20; ++i)
        big.set("Entry", int32_t{i});
    std::string message;
    EXPECT_FALSE(big.checkCompatibility(message, "Vantrel Limiter", Version(0, 7)));
    EXPECT_EQ(message, "These settings were created by an unknown plugin and cannot be loaded.\n\n" +
                           big.toString().substr(0, 160));
}

TEST(DictionaryText, CompatibilityAsksTheProcessesPlugin)
{
    Dictionary d;
    ASSERT_TRUE(d.parse("<dict><info creator=\"Vantrel Limiter\" version=\"1.0.0\" /></dict>"));
    std::string message;
    // Without a registered owner the check refuses even a document that names its creator, so this
    // part needs a process in which none is set.
    EXPECT_FALSE(d.checkCompatibility(message)) << "no plug-in, no loading";
    // The 70 characters cover the sentence and the two line breaks. The excerpt of the document
    // after them is not compared.
    EXPECT_EQ(message.substr(0, 70),
              "These settings were created by Vantrel Limiter and cannot be loaded.\n\n");

    zevo::setDocumentOwner([] { return zevo::DocumentOwner{"Vantrel Limiter", "0.7.0"}; });
    message.clear();
    EXPECT_TRUE(d.checkCompatibility(message));
    EXPECT_EQ(message, "");
    // The owner belongs to the whole process, so it is removed for the tests that run later. The
    // checks after its installation are EXPECTs, so this line is reached even if one fails.
    zevo::setDocumentOwner(nullptr);
}

} // namespace

// Whatever a document holds comes back from its printed forms: texts are stored as UTF-8, and every text
// that parse takes reads back from toString and from its saved file as the same document.

#include "documents/Dictionary.h"
#include "documents/XmlDocument.h"

#include "foundation/File.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace
{

using namespace std::string_literals;
using zevo::Dictionary;
using zevo::File;
using zevo::test::LogCapture;
using zevo::test::readText;
using zevo::test::TestFolder;

// Sends each text through an info entry, a value and a display attribute, then compares what loads
// from the file with the expected UTF-8. Bytes that do not form valid UTF-8 are taken as
// Windows-1252 one by one; a text ends at its first zero byte. Text that looks like markup or a
// character reference must come back literally, which needs escaping on the way out.
TEST(DictionaryRoundTrip, TextsAreStoredAsUtf8SoEverySavedDocumentLoads)
{
    const struct
    {
        std::string given;
        std::string stored;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb9", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb9"}, // UTF-8 as it is
        {"caf\xe9", "caf\xc3\xa9"},                                // Windows-1252 é
        {"\x80 \x9f \x81 \xff", "\xe2\x82\xac \xc5\xb8 \xc2\x81 \xc3\xbf"}, // €, Ÿ, unassigned, ÿ
        {"cut \xe2\x82", "cut \xc3\xa2\xe2\x80\x9a"},              // a sequence cut short: â‚
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac"},          // a surrogate half, byte by byte
        {"\xc0\xaf", "\xc3\x80\xc2\xaf"},                          // a longer form than needed
        {"up to\0the zero"s, "up to"},
        {"&#x41; &amp; <tag> \"quoted\" 'single' \t\r\n\x01", "&#x41; &amp; <tag> \"quoted\" 'single' \t\r\n\x01"},
    };
    TestFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        Dictionary d;
        d.set("file-format", "0.7");
        d.addInfo(c.given, c.given);
        d.set("Name", c.given);
        d.setAttribute("Name", "display", c.given);
        // A plain neighbour: were the saved text to break the XML, this value would be lost with
        // it.
        d.set("Other", int32_t{7});

        File file(folder.str() + "/texts.xml");
        ASSERT_TRUE(d.save(file));
        Dictionary back;
        ASSERT_TRUE(back.load(file)) << "the other values are not lost";
        EXPECT_EQ(back.getString("Name"), c.stored);
        EXPECT_EQ(back.getInt("Other"), 7);
        std::string creator, version, display;
        EXPECT_TRUE(back.getInfo(creator, version));
        EXPECT_EQ(creator, c.stored);
        EXPECT_EQ(version, c.stored);
        EXPECT_TRUE(back.getDisplayText(display, "Name"));
        EXPECT_EQ(display, c.stored);
        // The conversion happens when the value is set, not when it is saved, so the dictionary in
        // memory already equals the one read back.
        EXPECT_EQ(d.getString("Name"), c.stored) << "stored so from the start";

        Dictionary fromText;
        ASSERT_TRUE(fromText.parse(d.toString()));
        EXPECT_EQ(fromText, d);
    }

    // A name that is not UTF-8 would not read back: refused.
    LogCapture log;
    // Values are converted, names are not: a name in other bytes gives a null result, while the
    // same name in UTF-8 is accepted.
    Dictionary d;
    EXPECT_EQ(d.set("Caf\xe9", int32_t{1}), nullptr);
    EXPECT_EQ(d.addDict("\xc3"), nullptr);
    EXPECT_NE(d.set("Caf\xc3\xa9", int32_t{1}), nullptr);
}

// --- parse, print, parse ----------------------------------------------------------------------------

// What the library itself would save: the printing that the saved form follows for every element that
// does not hold text beside other nodes.
std::string libraryPrint(const TiXmlDocument& document)
{
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    document.Print(out, 0);
    // Closing the stream comes first, because the text pointer and the size are only settled after
    // a flush or close. The buffer is then the caller's to free.
    std::fclose(out);
    std::string printed(text, size);
    std::free(text);
    return printed;
}

// True when the node or an element below it has plain text among several children. "<b>two</b>"
// does not count, as the text is its only child, while "<p>one<b>two</b></p>" does. CDATA counts
// as a child but not as text, and the document node itself is never the mixed one, since it is no
// element.
bool holdsTextBesideOthers(const TiXmlNode& node)
{
    bool text = false;
    int children = 0;
    for (const TiXmlNode* child = node.FirstChild(); child != nullptr; child = child->NextSibling())
    {
        ++children;
        if (child->ToText() != nullptr && !child->ToText()->CDATA())
            text = true;
        if (child->ToElement() != nullptr && holdsTextBesideOthers(*child))
            return true;
    }
    return node.ToElement() != nullptr && text && children > 1;
}

// Starting points for the mutations, chosen in turn. Between them they have declarations,
// comments, CDATA, a doctype, a byte order mark, both kinds of quotes, character references, typed
// elements and text mixed with elements.
const char* const seeds[] = {
    ("<?xml version=\"1.0\" standalone=\"no\" ?>\n<dict>\n    <info creator=\"Vantrel Limiter\" version=\"1.0.0\" />\n"
     "    <file-format value=\"0.7\" />\n    <Gain value=\"0.5000000000000000\" clone=\"1\" display=\"-6 dB\" />\n"
     "    <programs>\n        <program name=\"first\" />\n    </programs>\n</dict>\n"),
    "<dict><a value=\"1\" /><b>text &amp; more&#x0A;</b><!-- c --><c><![CDATA[raw <x>]]></c></dict>",
    ("<dict><integer name=\"x\" value=\"1\"/><string name=\"s\">h\xc3\xa9llo</string><array name=\"l\">"
     "<float value=\"0.5\"/></array></dict>"),
    "<dict><p>one<b>two</b> three <i/></p><q>  spaced  </q></dict>",
    "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE dict><dict a='x &quot; y' b=\"&#x263A;\"/>",
    "<controls><knob name=\"Gain\" x=\"1\">two\nlines</knob><!-- end --></controls>",
};

// Pieces inserted whole, so that mutations hit the syntax far more often than random bytes would.
// Some are broken on purpose, such as references to zero or to a surrogate, unknown entities,
// openings without an end, and single bytes of longer UTF-8 sequences.
const char* const tokens[] = {
    "<", ">", "/", "</", "/>", "\"", "'", "=", "&", "&amp;", "&lt;", "&#0;", "&#x41;", "&#xD800;", "&#;",
    "&#x1F600;", "&bogus;", "<![CDATA[", "]]>", "<!--", "-->", "<?xml version=\"1.0\"?>", "<!DOCTYPE x>",
    "<?pi?>", "<dict>", "</dict>", "<a b=\"c\">", "</a>", " ", "\n", "\t", "\r", "a", "value", "\xc3",
    "\xa9", "\xc3\xa9", "\xe2\x82\xac", "\xef\xbb\xbf", "\xf0\x9f\x98\x80", "\x80", "\xff", "\x01",
};

// Applies one to four random edits to its own copy of the text: inserting a token, erasing up to 8
// bytes, overwriting one byte, copying up to 24 bytes to another place, or cutting off the end.
// The cut is kept to one in four of its turns, as it would otherwise leave mostly short texts.
std::string mutate(std::string text, std::mt19937& random)
{
    // The zero check is for a text that earlier edits have emptied, where the modulo would divide
    // by zero.
    const auto below = [&](size_t n) { return n == 0 ? size_t(0) : size_t(random() % n); };
    const int steps = 1 + int(random() % 4);
    for (int i = 0; i < steps; ++i)
    {
        // The position may equal the length, which lets insertions append. That is why overwriting
        // checks the bound first, while erasing there does nothing.
        const size_t at = below(text.size() + 1);
        switch (random() % 5)
        {
        case 0:
            text.insert(at, tokens[below(std::size(tokens))]);
            break;
        case 1:
            text.erase(at, 1 + below(8));
            break;
        case 2:
            if (at < text.size())
                text[at] = static_cast<char>(random());
            break;
        case 3:
            text.insert(at, text.substr(below(text.size()), 1 + below(24)));
            break;
        default:
            if (random() % 4 == 0)
                text.resize(at);
        }
    }
    return text;
}

TEST(DictionaryRoundTrip, EveryTakenTextReadsBackFromItsPrintedForms)
{
    // ZEVO_FUZZ_ITERATIONS runs longer.
    long iterations = 3000;
    if (const char* given = std::getenv("ZEVO_FUZZ_ITERATIONS"))
        iterations = std::max(1L, std::atol(given));
    // A fixed seed gives the same sequence on each run, so a failing text can be met again; the
    // trace below prints it in escaped form.
    std::mt19937 random(20270101);
    TestFolder folder;
    File file(folder.str() + "/round.xml");
    LogCapture log(4); // the refusals go unrecorded
    long taken = 0;
    for (long i = 0; i < iterations; ++i)
    {
        const std::string text = mutate(seeds[i % std::size(seeds)], random);
        SCOPED_TRACE(::testing::PrintToString(text));
        Dictionary d;
        // Gives the document something to lose, so that a refused parse which had already cleared
        // or changed it would be noticed.
        d.set("Before", int32_t{1});
        const std::string before = d.toString();
        if (!d.parse(text))
        {
            ASSERT_EQ(d.toString(), before) << "a refused text changes nothing";
            continue;
        }
        ++taken;
        // The printed form is the reference from here on, not the input, whose spacing and quoting
        // may differ. Printing, parsing and printing again must change nothing.
        const std::string compact = d.toString();
        Dictionary fromCompact;
        ASSERT_TRUE(fromCompact.parse(compact));
        ASSERT_EQ(fromCompact.toString(), compact);

        ASSERT_TRUE(d.save(file));
        const std::string saved = readText(file.path());
        Dictionary fromFile;
        ASSERT_TRUE(fromFile.load(file));
        ASSERT_EQ(fromFile.toString(), compact);
        // Saving what was loaded must give the same bytes, so repeated saves do not make a file
        // drift.
        ASSERT_TRUE(fromFile.save(file));
        ASSERT_EQ(readText(file.path()), saved);

        // The text is read once more into a bare document, where an empty result means no error,
        // to compare the writer with the library's own printing.
        zevo::XmlDocument document;
        ASSERT_EQ(document.read(text), "");
        // Elements with text beside other nodes are left out, because there the saved form departs
        // from the library's.
        if (!holdsTextBesideOthers(document))
        {
            char* written = nullptr;
            size_t size = 0;
            std::FILE* out = open_memstream(&written, &size);
            document.write(out);
            std::fclose(out);
            const std::string ours(written, size);
            std::free(written);
            // A leading byte order mark of three bytes is skipped before comparing, as the
            // library's Print does not write one.
            ASSERT_EQ(ours.substr(ours.starts_with("\xef\xbb\xbf") ? 3 : 0), libraryPrint(document));
        }
    }
    // Without this the test could pass with every text refused and nothing compared. With 3000
    // iterations, more than 150 must have been taken.
    EXPECT_GT(taken, iterations / 20) << "the mutations still leave documents to check";
}

} // namespace

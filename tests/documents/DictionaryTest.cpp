/*
 * Pins how a Dictionary behaves in memory: how values turn into text and back, how key, index and
 * clone number choose an entry, and how views share a document with the object that handed them
 * out. Tests build a document with set and addDict, or from a literal through parsed and plain,
 * then read it back or compare the compact text of toString. The helper matters, because a parsed
 * dict root without a file-format is read in the typed form, where the element name is the kind
 * and the name attribute is the key. The two locale tests share one set of expectations and differ
 * in the locale they put in force first.
 */
#include "documents/Dictionary.h"

#include "tests/support/ForeignLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

namespace
{

using zevo::Dictionary;

// Uses EXPECT because an ASSERT cannot stand in a function that returns a value. After a failed
// parse the caller therefore goes on with the default document, and the failing text is in the
// report.
Dictionary parsed(const std::string& text)
{
    Dictionary d;
    EXPECT_TRUE(d.parse(text)) << text;
    return d;
}

// A document with a "file-format" of the plain form and the given entries after it.
Dictionary plain(const std::string& entries)
{
    // The value 0.7 lies above 0.5, which still counts as typed, so lookups in these documents go
    // by element name. The entry is also the root's first child and takes part in the text of the
    // whole document.
    return parsed("<dict><file-format value=\"0.7\" />" + entries + "</dict>");
}

// A default object reads in the plain form although its text is "<dict />", while parsing that
// same text gives a typed one. The form is thus decided by parsing and not by what the document
// holds. Misses answer with an empty string, zero or null.
TEST(Dictionary, DefaultDocumentIsAnEmptyDict)
{
    Dictionary d;
    EXPECT_TRUE(d.isValid());
    EXPECT_FALSE(d.readsTyped());
    EXPECT_FALSE(d.writesTyped());
    EXPECT_EQ(d.toString(), "<dict />");
    EXPECT_EQ(d.getName(), "dict");
    EXPECT_EQ(d.getArraySize("anything"), 0u);
    EXPECT_EQ(d.getString("absent"), "");
    EXPECT_EQ(d.getInt("absent"), 0);
    EXPECT_EQ(d.findDict("absent"), nullptr);
}

TEST(Dictionary, NumbersPrintInFixedNotationWithSixteenDecimals)
{
    EXPECT_EQ(Dictionary::toText(0.5), "0.5000000000000000");
    // 0.3f is widened to double before printing, so the sixteen decimals show the float's own
    // rounding error. Those digits are enough to get the identical float back, as the reading test
    // below checks.
    EXPECT_EQ(Dictionary::toText(0.3f), "0.3000000119209290");
    EXPECT_EQ(Dictionary::toText(-1.25f), "-1.2500000000000000");
    // The cast wraps to the highest unsigned value. Printing through a signed type would give "-1"
    // instead.
    EXPECT_EQ(Dictionary::toText(uint32_t(-1)), "4294967295");
    EXPECT_EQ(Dictionary::toText(int32_t{-2147483647 - 1}), "-2147483648");
    EXPECT_EQ(Dictionary::toText(int16_t{-32768}), "-32768");
    EXPECT_EQ(Dictionary::toText(true), "true");
    EXPECT_EQ(Dictionary::toText(false), "false");
    EXPECT_EQ(Dictionary::toText(std::string(" a b ")), " a b ");
}

// Numbers skip leading blanks and stop at the first character that cannot continue them, so
// "-12abc" gives -12 and a value saved with decimals still reads as an integer. Strings are taken
// whole, blanks and line ends included.
TEST(Dictionary, TextsReadUpToTheFirstForeignCharacter)
{
    int32_t i = 99;
    EXPECT_TRUE(Dictionary::fromText("  3.0000000000000000", i));
    EXPECT_EQ(i, 3);
    EXPECT_TRUE(Dictionary::fromText("-12abc", i));
    EXPECT_EQ(i, -12);
    uint32_t u = 0;
    EXPECT_TRUE(Dictionary::fromText("4294967295", u));
    EXPECT_EQ(u, 4294967295u);
    float f = 0;
    EXPECT_TRUE(Dictionary::fromText("0.3000000119209290", f));
    EXPECT_EQ(f, 0.3f);
    double d = 0;
    EXPECT_TRUE(Dictionary::fromText(" -0.5000000000000000", d));
    EXPECT_EQ(d, -0.5);
    bool b = false;
    EXPECT_TRUE(Dictionary::fromText("true", b));
    EXPECT_TRUE(b);
    std::string s;
    EXPECT_TRUE(Dictionary::fromText(" two  words\n", s));
    EXPECT_EQ(s, " two  words\n");

    // No value of the type: the output keeps what it had.
    i = 7;
    // A number out of range fails just as text without digits does, and i stays 7. This is
    // stricter than getInteger, which clamps the same 99999999999 and reports success.
    EXPECT_FALSE(Dictionary::fromText("x1", i));
    EXPECT_FALSE(Dictionary::fromText("99999999999", i));
    EXPECT_EQ(i, 7);
    b = true;
    // b is set to true first, so a reader that failed but still cleared the output would be
    // noticed.
    EXPECT_FALSE(Dictionary::fromText("1", b));
    EXPECT_TRUE(b);
}

// Decimal comma and point grouping, as German locales write numbers.
struct CommaNumbers : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The string is a single character with the value 3, meaning groups of three digits. With it
    // 1234.5 prints as "1.234,5".
    std::string do_grouping() const override { return "\3"; }
};

// Expects the caller to have put the foreign locale in force. It writes and then reads the same
// document, so printing and parsing are both covered: a reader that wanted a comma would stop at
// the point and turn 1234.5 into 1234. The fractions are exact in binary, which allows comparing
// with equality.
void expectNumbersInTheCLocale()
{
    Dictionary d;
    d.set("Gain", 1234.5);
    d.set("Trim", -0.25f);
    d.set("Count", int32_t{1234567});
    EXPECT_EQ(d.toString(),
              "<dict><Gain value=\"1234.5000000000000000\" /><Trim value=\"-0.2500000000000000\" />"
              "<Count value=\"1234567\" /></dict>");
    double gain = 0;
    float trim = 0;
    int32_t count = 0;
    EXPECT_TRUE(d.get("Gain", gain));
    EXPECT_TRUE(d.get("Trim", trim));
    EXPECT_TRUE(d.get("Count", count));
    EXPECT_EQ(gain, 1234.5);
    EXPECT_EQ(trim, -0.25f);
    EXPECT_EQ(count, 1234567);
}

TEST(Dictionary, NumberTextIgnoresTheGlobalStreamLocale)
{
    // The locale object takes ownership of the facet, so nothing deletes it here. A locale built
    // this way has no name and need not reach the C functions, which is why the process locale has
    // a test of its own.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
    // The stream must be created after the global locale is changed, since a stream picks up its
    // locale when it is constructed.
    std::ostringstream native;
    native << 1234.5;
    EXPECT_EQ(native.str(), "1.234,5"); // the locale is really in force
    // The checks in between are EXPECTs, which do not leave the function, so the line that
    // restores the previous locale is reached even when one fails.
    expectNumbersInTheCLocale();
    std::locale::global(previous);
}

TEST(Dictionary, NumberTextIgnoresTheProcessLocale)
{
    // The object stays in scope until the test ends, so the locale covers the shared checks too.
    // Where it could not be made active the test is skipped, because passing would prove nothing.
    zevo::test::ForeignLocale locale;
    if (!locale.active())
        GTEST_SKIP() << "no locale compiler";
    char native[32];
    std::snprintf(native, sizeof native, "%.1f", 0.5);
    EXPECT_STREQ(native, "0,5"); // the locale is really in force
    expectNumbersInTheCLocale();
}

// Without the fourth argument set adds an entry even if the key exists. With it, the entry at the
// index is overwritten, and one is added when there is none yet, as the first call on r shows.
TEST(Dictionary, RepeatedKeysAppendUnlessReplaced)
{
    Dictionary d;
    d.set("Gain", 0.5f);
    d.set("Gain", 0.25f);
    EXPECT_EQ(d.toString(),
              "<dict><Gain value=\"0.5000000000000000\" /><Gain value=\"0.2500000000000000\" /></dict>");
    float out = 0;
    // Neither entry carries a clone number, so index 1 falls back to the position and finds the
    // second one.
    EXPECT_TRUE(d.get("Gain", out, 1));
    EXPECT_EQ(out, 0.25f);
    EXPECT_FALSE(d.get("Gain", out, 2)) << "past the last entry";

    Dictionary r;
    r.set("Gain", 0.5f, 0, true);
    r.set("Gain", 0.25f, 0, true);
    EXPECT_EQ(r.toString(), "<dict><Gain value=\"0.2500000000000000\" /></dict>");
}

// A lookup with an index above 0 first seeks an entry whose clone attribute has that number and
// takes the position only if none has. Here index 2 gives 3, the first entry, while index 1
// matches no clone and gives 4, the second entry.
TEST(Dictionary, CloneNumbersFindRepeatsWhereverTheyStand)
{
    Dictionary d;
    // An index other than 0 is written as a clone attribute even when the document holds no
    // earlier entries. Index 0 writes none.
    d.set("Mode", int32_t{3}, 2);
    d.set("Mode", int32_t{4});
    d.set("Mode", int32_t{5});
    EXPECT_EQ(d.toString(),
              "<dict><Mode clone=\"2\" value=\"3\" /><Mode value=\"4\" /><Mode value=\"5\" /></dict>");

    int32_t out = 0;
    EXPECT_TRUE(d.get("Mode", out, 2));
    EXPECT_EQ(out, 3) << "clone 2 though it comes first";
    EXPECT_TRUE(d.get("Mode", out, 0));
    EXPECT_EQ(out, 3) << "index 0 is always the first entry";
    EXPECT_TRUE(d.get("Mode", out, 1));
    EXPECT_EQ(out, 4);
    float at = 0;
    EXPECT_TRUE(d.getAt("Mode", at, 2));
    EXPECT_EQ(at, 5.0f) << "by position, clone ignored";

    // Replacing goes by the same rule.
    d.set("Mode", int32_t{9}, 2, true);
    // Had the replacement gone by position, it would have overwritten the 5, and this read would
    // still find 3 in the entry marked clone 2.
    EXPECT_TRUE(d.get("Mode", out, 2));
    EXPECT_EQ(out, 9);
    EXPECT_EQ(d.countChildren("Mode"), 3u);
}

TEST(Dictionary, AnAttributeOfTheElementComesBeforeEveryEntry)
{
    // The file-format stands as an attribute of the root here, which selects the plain form just
    // as an entry would.
    Dictionary d =
        parsed("<dict Gain=\"-3\" file-format=\"0.7\"><Gain value=\"5\" /><Gain value=\"6\" /></dict>");
    // With get, the root's attribute wins for both indexes, so index 1 gives -3 although a second
    // entry holds 6. With getAt the attribute is passed over and the index counts entries only.
    const struct
    {
        uint32_t index;
        bool byPosition;
        int32_t expected;
    } cases[] = {{0, false, -3}, {1, false, -3}, {0, true, 5}, {1, true, 6}};
    for (const auto& c : cases)
    {
        int32_t out = 0;
        EXPECT_TRUE(c.byPosition ? d.getAt("Gain", out, c.index) : d.get("Gain", out, c.index));
        EXPECT_EQ(out, c.expected) << c.index << " " << c.byPosition;
    }
    // A set never writes the element's attribute, so reads keep seeing it.
    d.set("Gain", int32_t{8}, 0, true);
    EXPECT_EQ(d.getInt("Gain"), -3);
}

// The sources are tried in order: the attribute asked for, the element's own text, then its first
// child. An empty value on the child counts as nothing found, as D shows, and C still yields its
// child's value when asked for "label", which the child lacks.
TEST(Dictionary, AnEntryTakesItsTextFromTheAttributeTheTextOrTheFirstChild)
{
    Dictionary d = plain("<A value=\"attr\">text</A>"
                         "<B>text</B>"
                         "<C><x value=\"child\" /></C>"
                         "<D><x value=\"\" /></D>"
                         "<E />"
                         "<F label=\"other\" value=\"v\" />"
                         "<G>  two\nlines </G>");
    const struct
    {
        const char* key;
        const char* attribute;
        bool found;
        const char* text;
    } cases[] = {
        {"A", "value", true, "attr"},
        {"B", "value", true, "text"},
        {"C", "value", true, "child"},
        {"D", "value", false, ""},
        {"E", "value", false, ""},
        {"F", "label", true, "other"},
        {"G", "value", true, "  two\nlines "},
        {"C", "label", true, "child"},
    };
    for (const auto& c : cases)
    {
        // A new string for each row lets the rows without a value be compared with the empty text.
        std::string out;
        EXPECT_EQ(d.get(c.key, out, 0, c.attribute), c.found) << c.key;
        EXPECT_EQ(out, c.text) << c.key;
        // hasValue takes no attribute name and goes by "value" alone. The two rows that ask for
        // "label" name entries that do have a value, so true is expected for them.
        EXPECT_EQ(d.hasValue(c.key), std::string(c.attribute) == "value" ? c.found : true) << c.key;
    }
}

// The result of getInteger tells whether the entry exists, not whether it holds a number: "abc"
// gives true and 0, and 99999999999 is clamped to the highest int32. Only the absent key returns
// false.
TEST(Dictionary, IntegerAndMultilineHelpersReadThePlainRuleInBothForms)
{
    const std::string entries =
        "<Count value=\"  -42xyz\" /><Big value=\"99999999999\" /><None value=\"abc\" />"
        "<Text value=\"one\\\\ntwo\" /><integer name=\"steps\" mode=\"always\\\\n\" />";
    // The second document has no file-format and is typed, yet the same entries are found by
    // element name. getIntegerText works the other way round, finding an integer element by its
    // name attribute even in the plain document.
    for (const Dictionary& d : {plain(entries), parsed("<dict>" + entries + "</dict>")})
    {
        int32_t n = 5;
        EXPECT_TRUE(d.getInteger("Count", &n));
        EXPECT_EQ(n, -42);
        EXPECT_TRUE(d.getInteger("Big", &n));
        EXPECT_EQ(n, 2147483647);
        EXPECT_TRUE(d.getInteger("None", &n));
        EXPECT_EQ(n, 0);
        EXPECT_FALSE(d.getInteger("Absent", &n));
        std::string text;
        // After C++ unescaping the document holds two backslashes and an n, and the helper turns
        // these three characters into one line break.
        EXPECT_TRUE(d.getMultilineString("Text", text));
        EXPECT_EQ(text, "one\ntwo");
        EXPECT_TRUE(d.getIntegerText("steps", "mode", text));
        EXPECT_EQ(text, "always\n");
        EXPECT_FALSE(d.getIntegerText("steps", "other", text));
    }
}

// The first argument of getWithDisplay works in both directions: it goes in as the key and comes
// out as the display text. It has to be set again before each call, or "Ten" would be looked up as
// a key.
TEST(Dictionary, DisplayTextsComeWithTheValue)
{
    Dictionary d = plain("<values><v value=\"10\" display=\"Ten\" /><v value=\"20\" /><v value=\"1.5\" "
                         "display=\"One and a half\" /><v value=\"a\\\\nb\" display=\"Shown\" /></values>");
    const Dictionary::View list = d.getArray("values");
    ASSERT_NE(list, nullptr);

    std::string display = "v";
    int32_t value = 0;
    EXPECT_TRUE(list->getWithDisplay(display, value, 0));
    EXPECT_EQ(value, 10);
    EXPECT_EQ(display, "Ten");
    display = "v";
    EXPECT_TRUE(list->getWithDisplay(display, value, 1));
    EXPECT_EQ(value, 20);
    EXPECT_EQ(display, "v") << "no display attribute: left as it was";
    float f = 0;
    display = "";
    EXPECT_TRUE(list->getWithDisplay(display, f, 2)) << "an empty key stands for any entry";
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(display, "One and a half");

    // The display text comes from the entry that the index alone chooses.
    std::string text;
    display = "v";
    EXPECT_TRUE(list->getMultilineWithDisplay(display, text, 3));
    EXPECT_EQ(text, "a\nb");
    EXPECT_EQ(display, "Shown");
    display = "v";
    EXPECT_TRUE(list->getWithDisplayAt(display, text, 0));
    EXPECT_EQ(text, "10");
    EXPECT_EQ(display, "Ten");
    // This variant takes the key as a separate argument, so the output string needs no
    // preparation. It returns false when the chosen entry has no display attribute.
    EXPECT_TRUE(list->getDisplayText(display, "v", 2));
    EXPECT_EQ(display, "One and a half");
    EXPECT_TRUE(list->getDisplayTextAt(display, "", 0));
    EXPECT_EQ(display, "Ten");
    EXPECT_FALSE(list->getDisplayTextAt(display, "v", 1));
}

// The type of the output variable selects the kind of element to look for: int32_t finds integer,
// uint32_t finds index. That is why Mode cannot be read into a float here, although in a plain
// document the same text would convert.
TEST(Dictionary, TypedDocumentsAreReadByKindAndName)
{
    Dictionary d =
        parsed("<dict><integer name=\"Mode\" value=\"2\" /><float name=\"Gain\" value=\"0.5\" />"
               "<string name=\"Title\">Hello there</string><bool name=\"On\" value=\"true\" />"
               "<index name=\"Slot\" value=\"4294967295\" />"
               "<array name=\"list\"><dict name=\"one\" /><dict name=\"two\"><integer name=\"x\" "
               "value=\"7\" /></dict></array>"
               "<dict name=\"a\"><dict name=\"b\"><integer name=\"x\" value=\"8\" /></dict></dict></dict>");
    ASSERT_TRUE(d.readsTyped());
    EXPECT_FALSE(d.writesTyped());
    EXPECT_EQ(d.getInt("Mode"), 2);
    float gain = 0;
    EXPECT_TRUE(d.get("Gain", gain));
    EXPECT_EQ(gain, 0.5f);
    EXPECT_EQ(d.getString("Title"), "Hello there");
    bool on = false;
    EXPECT_TRUE(d.get("On", on));
    EXPECT_TRUE(on);
    uint32_t slot = 0;
    EXPECT_TRUE(d.get("Slot", slot));
    EXPECT_EQ(slot, 4294967295u);
    EXPECT_FALSE(d.get("Mode", gain)) << "the kind is part of the key";
    EXPECT_FALSE(d.hasValue("Mode")) << "typed documents answer false";

    EXPECT_EQ(d.getArraySize("list"), 2u);
    const Dictionary::View two = d.getArrayDict("list", "two");
    ASSERT_NE(two, nullptr);
    EXPECT_TRUE(two->readsTyped());
    EXPECT_EQ(two->getName(), "two");
    EXPECT_EQ(two->getInt("x"), 7);
    // In the typed form each part of a path is matched against the name attribute of a dict
    // element, not against its tag.
    const Dictionary::View b = d.findDict("a/b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getInt("x"), 8);

    // Writes are always plain.
    d.set("Mode", int32_t{5}, 0, true);
    // The replace flag did not touch the typed integer. The set added a plain Mode element beside
    // it, which typed reads pass over, so it shows up only in the text.
    EXPECT_EQ(d.getInt("Mode"), 2);
    EXPECT_NE(d.toString().find("<Mode value=\"5\" />"), std::string::npos);
    two->setName("renamed");
    EXPECT_EQ(two->getName(), "two") << "the tag changes, the typed name stays";
}

TEST(Dictionary, PathsDescendOneEntryPerPart)
{
    Dictionary d =
        plain("<a><b><c><leaf value=\"1\" /></c></b><b clone=\"1\"><c><leaf value=\"2\" /></c></b></a>");
    // Both slash and backslash separate the parts of a path, and they may be mixed.
    const Dictionary::View c = d.findDict("a/b\\c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getName(), "c");
    EXPECT_EQ(c->getInt("leaf"), 1);
    EXPECT_EQ(d.findDict("a/b/x"), nullptr);
    // Index 1 is already applied to the first part, and there is only one a, so the search ends
    // there although a second b exists.
    EXPECT_EQ(d.findDict("a/b/c", 1), nullptr) << "the index applies at every level";

    // An empty path stands for the element itself and gives a view on it.
    const Dictionary::View self = d.findDict("");
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(*self, d);

    const Dictionary::View added = d.findOrAddDict("z");
    ASSERT_NE(added, nullptr);
    added->set("k", int32_t{1});
    // The second call finds the element added by the first, which the value written through the
    // earlier view and the count of one confirm.
    const Dictionary::View found = d.findOrAddDict("z");
    EXPECT_EQ(found->getInt("k"), 1);
    EXPECT_EQ(d.countChildren("z"), 1u);
}

// Comments and loose text are nodes too, so the list has four children, two of them programs. Code
// that walks a list by index must expect nodes that are not elements.
TEST(Dictionary, ListsAndChildrenCountEveryNode)
{
    Dictionary d = plain("<programs><program n=\"1\" /><!-- a comment --><program n=\"2\" />text</programs>");
    EXPECT_EQ(d.getArraySize("programs"), 4u);
    const Dictionary::View list = d.getArray("programs");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->countChildren(), 4u);
    EXPECT_EQ(list->countChildren("program"), 2u);
    // With an empty name the index counts every node, so the second program is number 2. With a
    // name it counts only matching elements, so the same program is number 1.
    EXPECT_EQ(list->getChild(2, "")->getAttribute("n"), "2");
    EXPECT_EQ(list->getChild(1, "program")->getAttribute("n"), "2");
    EXPECT_EQ(list->getChild(2, "program"), nullptr);
    EXPECT_EQ(d.getArrayItem("programs", 1)->toString(), "<!-- a comment -->");
    EXPECT_EQ(d.getArrayItem("programs", 4), nullptr);
    EXPECT_EQ(d.getArrayDict("programs", "program")->getAttribute("n"), "1");
    EXPECT_EQ(d.getElement("programs")->getName(), "programs");

    // The 9 shows both outcomes: a missing list leaves the vector alone, while a list that is
    // found replaces its contents.
    std::vector<float> values = {9};
    EXPECT_FALSE(d.get("absent", values));
    EXPECT_EQ(values, std::vector<float>{9});
    // The comment and the x without a value add nothing to the result, so the vector can be
    // shorter than the list's node count.
    const Dictionary thresholds =
        plain("<values><float value=\"0\" /><!-- c --><float>-3.5</float><x /></values>");
    EXPECT_TRUE(thresholds.get("values", values));
    EXPECT_EQ(values, (std::vector<float>{0, -3.5f}));

    Dictionary e;
    const Dictionary::View items = e.addArray("items");
    items->set("item", "a");
    items->set("item", "b");
    EXPECT_EQ(e.toString(), "<dict><items><item value=\"a\" /><item value=\"b\" /></items></dict>");
}

TEST(Dictionary, CopiesAreDeepAndCompareByTheirText)
{
    Dictionary d;
    d.set("Gain", 0.5f);
    const Dictionary::View sub = d.addDict("Sub");
    sub->set("x", int32_t{1});

    Dictionary copy(d);
    EXPECT_EQ(copy, d);
    copy.set("More", true);
    EXPECT_NE(copy, d);
    EXPECT_EQ(d.toString(), "<dict><Gain value=\"0.5000000000000000\" /><Sub><x value=\"1\" /></Sub></dict>");

    // Copying from a view makes the viewed element the root of a new document.
    Dictionary fromChild(*sub);
    EXPECT_EQ(fromChild.toString(), "<Sub><x value=\"1\" /></Sub>");
    Dictionary assigned;
    assigned = d;
    EXPECT_EQ(assigned, d);
    assigned.assign(assigned);
    EXPECT_EQ(assigned, d) << "assigning a view to itself keeps it";
    assigned.clear();
    EXPECT_EQ(assigned.toString(), "<dict />");

    EXPECT_NE(parsed("<dict a=\"1\" b=\"2\" />"), parsed("<dict b=\"2\" a=\"1\" />"))
        << "attribute order counts";
    // Comparison works on the printed text, so the quote style and a separate closing tag make no
    // difference, whereas the order of attributes does.
    EXPECT_EQ(parsed("<dict a=\"1\" />"), parsed("<dict a='1'></dict>"));
}

TEST(Dictionary, ElementsAreCopiedUnderOthers)
{
    Dictionary program;
    program.addDict("parameters")->set("Gain", 0.5f);
    const Dictionary::View parameters = program.getElement("parameters");

    Dictionary entry;
    // appendCopy and copyInto do the same work from opposite ends. Both append without looking for
    // an existing element of that name, which leaves two.
    EXPECT_TRUE(entry.appendCopy(*parameters));
    parameters->copyInto(entry);
    EXPECT_EQ(entry.countChildren("parameters"), 2u);

    // The source is a temporary that is gone after this statement, so the returned view has to
    // belong to entry. A dict root is unpacked and only its children are copied, without the
    // comment before it, while a root of another name is copied whole.
    const Dictionary::View appended =
        entry.appendDocument(parsed("<!-- c --><dict><first /><second /></dict>"));
    ASSERT_NE(appended, nullptr);
    EXPECT_EQ(appended->getName(), "first") << "the first child of a dict root";
    const Dictionary::View other = entry.appendDocument(parsed("<other><x /></other>"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->toString(), "<other><x /></other>");
    EXPECT_EQ(entry.toString(),
              "<dict><parameters><Gain value=\"0.5000000000000000\" /></parameters><parameters>"
              "<Gain value=\"0.5000000000000000\" /></parameters><first /><other><x /></other></dict>");
}

// The parent is held by pointer so that it can be destroyed halfway through. Clearing, parsing and
// assigning give the parent a new document and leave the old one to its views.
TEST(Dictionary, ViewsKeepTheirDocumentAlive)
{
    auto parent = std::make_unique<Dictionary>();
    parent->addDict("Sub")->set("x", int32_t{1});
    Dictionary::View child = parent->getElement("Sub");
    // An empty path gives a second view on the same node, so the value written through child later
    // shows here as well.
    Dictionary::View grandChild = child->findDict("");

    // The parent starts a new document; the views stay on the old one.
    parent->clear();
    EXPECT_EQ(child->getInt("x"), 1);
    EXPECT_TRUE(parent->parse("<dict><y value=\"2\" /></dict>"));
    Dictionary other;
    parent->assign(other);
    parent.reset();
    EXPECT_EQ(child->getInt("x"), 1);
    child->set("x", int32_t{3}, 0, true);
    child.reset();
    EXPECT_EQ(grandChild->getInt("x"), 3) << "the last view still owns the document";
    EXPECT_EQ(grandChild->toString(), "<Sub><x value=\"3\" /></Sub>");
}

TEST(Dictionary, NamesThatWouldNotParseBackAreRefused)
{
    Dictionary d;
    // set and addDict report a refused name with null, but setAttribute and setName report
    // nothing. Only the unchanged text after the loop shows that those two refused as well.
    for (const std::string name : {"Look Ahead", "1st", "", "a/b", "a<b", "-x", "a\"b"})
    {
        EXPECT_EQ(d.set(name, 1.0f), nullptr) << name;
        EXPECT_EQ(d.addDict(name), nullptr) << name;
        d.setAttribute("", name, "v");
        d.setName(name);
    }
    EXPECT_EQ(d.toString(), "<dict />");
    EXPECT_EQ(d.findOrAddDict("a/b"), nullptr) << "a path is no name";
    // Hyphen, point, colon and digits are accepted after the first character, and letters outside
    // ASCII are accepted as UTF-8 bytes.
    for (const std::string name : {"LookAhead", "_x", "a-b.c:d", "x1", "\xc3\xa9t\xc3\xa9"})
        EXPECT_NE(d.set(name, 1.0f), nullptr) << name;
    Dictionary back;
    EXPECT_TRUE(back.parse(d.toString()));
    EXPECT_EQ(back, d);
}

TEST(Dictionary, AttributesAndNames)
{
    Dictionary d = plain("<Gain value=\"1\" /><Gain value=\"2\" />");
    // Only the first Gain gets the attribute, as the failed read at index 1 shows below. An empty
    // key, or the form without a key, addresses the element itself.
    d.setAttribute("Gain", "display", "one");
    d.setAttribute("", "version", "3");
    d.setAttribute("count", 4294967295u);
    d.setAttribute("Missing", "display", "x");
    EXPECT_EQ(d.getAttribute("version"), "3");
    EXPECT_EQ(d.getAttribute("count"), "4294967295");
    EXPECT_EQ(d.getAttribute("absent"), "");
    std::string display;
    EXPECT_TRUE(d.getDisplayText(display, "Gain", 0));
    EXPECT_EQ(display, "one");
    EXPECT_FALSE(d.getDisplayText(display, "Gain", 1));

    d.setName("root");
    EXPECT_EQ(d.getName(), "root");
    EXPECT_EQ(d.toString().substr(0, 36), "<root version=\"3\" count=\"4294967295\"");

    // Views on other nodes than elements.
    const Dictionary::View text = parsed("<dict>words</dict>").getChild(0);
    // The document came from a temporary, so this view alone keeps it alive. A text node has
    // neither name nor attributes and cannot take children, so set returns null.
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getName(), "");
    EXPECT_EQ(text->getAttribute("x"), "");
    EXPECT_EQ(text->set("k", 1.0f), nullptr);
}

TEST(Dictionary, EveryValueTypeRoundTrips)
{
    Dictionary d;
    d.set("s", std::string("a \"quoted\" <b> & 'c'\nline"));
    d.set("i", int32_t{-2147483647 - 1});
    d.set("h", int16_t{-5});
    d.set("u", uint32_t{4294967295u});
    d.set("f", std::numeric_limits<float>::max());
    d.set("d", 1.0 / 3.0);
    d.set("b", false);
    d.set("c", "text");

    Dictionary back;
    ASSERT_TRUE(back.parse(d.toString()));
    EXPECT_EQ(back, d);
    // Entries written by set are plain, but without a file-format the parsed copy expects typed
    // ones. The values can therefore be read only after file-format is added and the text parsed
    // again; it may stand last.
    ASSERT_TRUE(back.readsTyped()) << "no file-format: the older form";
    d.set("file-format", "0.7");
    ASSERT_TRUE(back.parse(d.toString()));
    ASSERT_FALSE(back.readsTyped());
    std::string s;
    int32_t i = 0, h = 0;
    uint32_t u = 0;
    float f = 0;
    double x = 0;
    bool b = true;
    EXPECT_TRUE(back.get("s", s) && back.get("i", i) && back.get("h", h) && back.get("u", u) &&
                back.get("f", f) && back.get("d", x) && back.get("b", b));
    EXPECT_EQ(s, "a \"quoted\" <b> & 'c'\nline");
    EXPECT_EQ(i, -2147483647 - 1);
    EXPECT_EQ(h, -5);
    EXPECT_EQ(u, 4294967295u);
    EXPECT_EQ(f, std::numeric_limits<float>::max());
    // Sixteen decimals cut off the digits of one third, so the double is compared with a
    // tolerance.
    EXPECT_NEAR(x, 1.0 / 3.0, 1e-16);
    EXPECT_FALSE(b);
    // A string literal converts to bool more readily than to std::string, so this checks that it
    // was stored as text and not as "true".
    EXPECT_EQ(back.getString("c"), "text");

    // An empty text writes no value, so it reads as absent.
    Dictionary e;
    e.set("empty", std::string());
    EXPECT_EQ(e.toString(), "<dict><empty /></dict>");
    EXPECT_FALSE(e.get("empty", s));
}

} // namespace

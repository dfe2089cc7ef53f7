/*
 * Checks the in-memory registry tree and its text form without touching a file. Trees are built
 * through setValue and createKey or parsed from literal texts, then inspected through lookups and
 * name lists. The tests fix three things: that formatting and parsing lose no byte or type, which
 * texts are accepted or refused, and how names are matched and kept. The boolean results of the
 * changing calls tell whether anything really changed.
 */
#include "platform/RegistryTree.h"

#include <gtest/gtest.h>

using namespace zevo::platform;
using namespace std::string_literals;

namespace
{

std::optional<RegistryTree> parse(const std::string& text)
{
    return RegistryTree::parse(text);
}

} // namespace

TEST(RegistryTree, KeepsExactTypeAndBytesOfEveryValueThroughItsTextForm)
{
    // The values are picked to break a careless text form: quotes, backslashes and line breaks in
    // names and data, zero bytes, empty data, an unknown type number and an empty name. ShortDword
    // holds a single byte, so it cannot be written as an eight-digit dword and must still come
    // back as one byte of the same type. The s suffix keeps embedded zeros: "abc\0"s has four
    // bytes, where a plain literal would stop at three.
    const std::vector<RegistryValue> values = {
        {"Text", RegistryType::String, "default"},
        {"WithTerminator", RegistryType::String, "abc\0"s},
        {"Empty", RegistryType::String, ""},
        {"Awkward \"name\" \\ with\nbreak", RegistryType::String,
         "quote \" backslash \\ tab\t cr\r \x7f \xc3\xa9"},
        {"Expand", RegistryType::ExpandString, "%HOME%/x"},
        {"Binary", RegistryType::Binary, "\x00\x01\xff"s},
        {"EmptyBinary", RegistryType::Binary, ""},
        {"Dword", RegistryType::Dword, "\x0c\x00\x00\x80"s},
        {"ShortDword", RegistryType::Dword, "4"},
        {"BigEndian", RegistryType::DwordBigEndian, "\x00\x00\x00\x0c"s},
        {"Qword", RegistryType::Qword, "\x01\x02\x03\x04\x05\x06\x07\x08"},
        {"OddType", 0x12345678, "z"},
        {"", RegistryType::String, "unnamed"},
    };
    RegistryTree tree;
    for (const RegistryValue& value : values)
        tree.setValue("Software\\Kelto\\Vantrel Limiter", value);
    // A key without values has nothing but its own line to keep it alive through the text form.
    tree.createKey("Software\\Kelto\\Vantrel Limiter\\Empty Key");

    const std::string text = tree.format();
    std::string problem;
    const std::optional<RegistryTree> back = RegistryTree::parse(text, &problem);
    ASSERT_TRUE(back) << problem << "\n" << text;
    // Formatting the parsed tree gives the same text again, so repeated loading and saving does
    // not drift.
    EXPECT_EQ(back->format(), text);
    EXPECT_TRUE(back->hasKey("Software\\Kelto\\Vantrel Limiter\\Empty Key"));
    for (const RegistryValue& value : values)
    {
        SCOPED_TRACE(value.name);
        const RegistryValue* read = back->findValue("Software\\Kelto\\Vantrel Limiter", value.name);
        // The pointer is null when the name is not found, so this must stop the test before the
        // members are read.
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->type, value.type);
        EXPECT_EQ(read->data, value.data);
    }
}

TEST(RegistryTree, ReadsHandWrittenHives)
{
    // Covers the freedom a person editing by hand may take: CRLF line ends, both comment signs,
    // blank lines, and spaces around keys, equals signs and bytes, with hex digits in either case.
    // The type in hex(...) is itself hexadecimal, so hex(b) is type 11, Qword. LogLevel appears
    // twice in different case to test duplicates.
    const std::optional<RegistryTree> tree = parse("Zevo registry hive 1\r\n"
                                                   "; written by the installer\r\n"
                                                   "\r\n"
                                                   "  [Software\\Kelto\\Vantrel Limiter]  \r\n"
                                                   "\"InstallPath\" = \"/opt/kelto/vantrel\"\r\n"
                                                   "\"LogLevel\"=dword:0000000C\r\n"
                                                   "# another comment\r\n"
                                                   "\"Blob\"=hex: 0a, 0B ,ff\r\n"
                                                   "\"Big\"=hex(b):01,00,00,00,00,00,00,00\r\n"
                                                   "\"None\"=hex(0):\r\n"
                                                   "\"Escaped\"=\"a\\x00b\\\\\"\r\n"
                                                   "\"loglevel\"=dword:00000003\r\n");
    ASSERT_TRUE(tree);
    const std::string key = "Software\\Kelto\\Vantrel Limiter";
    struct Expected
    {
        const char* name;
        uint32_t type;
        std::string data;
    };
    // A dword is written highest digit first but stored lowest byte first, so dword:00000003
    // becomes 03 00 00 00. The bytes of hex forms are kept in the order written. In Escaped, \x00
    // gives one zero byte and the doubled backslash one backslash, four bytes in all.
    const Expected expected[] = {
        {"InstallPath", RegistryType::String, "/opt/kelto/vantrel"},
        {"LogLevel", RegistryType::Dword, "\x03\x00\x00\x00"s}, // the later line wins
        {"Blob", RegistryType::Binary, "\x0a\x0b\xff"},
        {"Big", RegistryType::Qword, "\x01\x00\x00\x00\x00\x00\x00\x00"s},
        {"None", RegistryType::None, ""},
        {"Escaped", RegistryType::String, "a\0b\\"s},
    };
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.name);
        const RegistryValue* value = tree->findValue(key, e.name);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->type, e.type);
        EXPECT_EQ(value->data, e.data);
    }
    // The text names only the deepest key; its parents come into being with it.
    EXPECT_TRUE(tree->hasKey("Software"));
    EXPECT_EQ(tree->keyNames("Software\\Kelto"), std::vector<std::string>{"Vantrel Limiter"});
    // Names are listed in the order of the file. Sorted by name, Big would have come first.
    EXPECT_EQ(tree->valueNames(key).front(), "InstallPath");
}

TEST(RegistryTree, RefusesTextsThatAreNotHives)
{
    // Apart from the first two, each text starts with a valid header and has one defect, so a
    // refusal can be traced to one rule. A dword needs exactly eight digits: one, four and nine
    // are all refused, which keeps a line cut short from being read as a smaller number. Each hex
    // byte needs two digits, and a trailing comma promises a byte that is not there.
    const char* texts[] = {
        "[Software]\n",                                       // no header
        "Zevo registry hive 2\n",                             // another version
        "Zevo registry hive 1\n\"a\"=\"b\"\n",                // value outside any key
        "Zevo registry hive 1\n[Software\n",                  // unterminated key
        "Zevo registry hive 1\n[Soft\x01ware]\n",             // control byte in a key name
        "Zevo registry hive 1\n[K]\n\"a\"=\"b\n",             // unterminated text
        "Zevo registry hive 1\n[K]\n\"a\"=\"\\q\"\n",         // unknown escape
        "Zevo registry hive 1\n[K]\n\"a\"=\"\\x4\"\n",        // short byte escape
        "Zevo registry hive 1\n[K]\n\"a\"=dword:123456789\n", // nine digits
        "Zevo registry hive 1\n[K]\n\"a\"=dword:\n",
        "Zevo registry hive 1\n[K]\n\"a\"=dword:0000\n", // a line cut short
        "Zevo registry hive 1\n[K]\n\"a\"=dword:C\n",
        "Zevo registry hive 1\n[K]\n\"a\"=hex:0,1\n", // one-digit bytes
        "Zevo registry hive 1\n[K]\n\"a\"=hex:01,\n",
        "Zevo registry hive 1\n[K]\n\"a\"=hex(zz):01\n",
        "Zevo registry hive 1\n[K]\n\"a\"=\"b\" x\n", // text after the value
        "Zevo registry hive 1\n[K]\n\"a\"\n",         // no data
        "Zevo registry hive 1\n[K]\na=\"b\"\n",       // unquoted name
        "Zevo registry hive 1\n[K]\n\"a\"=4\n",
    };
    for (const char* text : texts)
    {
        // A fresh string for each text, so a message left from the one before cannot satisfy the
        // second check.
        std::string problem;
        EXPECT_FALSE(RegistryTree::parse(text, &problem)) << text;
        EXPECT_FALSE(problem.empty()) << text;
    }
    EXPECT_TRUE(parse("")) << "an empty file is an empty hive";
}

TEST(RegistryTree, NamesAreCaseInsensitiveAndKeepTheirFirstCase)
{
    RegistryTree tree;
    EXPECT_TRUE(tree.setValue("Software\\Kelto", {"LogLevel", RegistryType::Dword, "\x01\0\0\0"s}));
    // Doubled and trailing backslashes in a path are ignored, and case does not matter, so this
    // reaches the value set above. It returns true because the data goes from 1 to 2.
    EXPECT_TRUE(tree.setValue("SOFTWARE\\\\kelto\\", {"LOGLEVEL", RegistryType::Dword, "\x02\0\0\0"s}));
    EXPECT_FALSE(tree.setValue("software\\KELTO", {"loglevel", RegistryType::Dword, "\x02\0\0\0"s}))
        << "the same data again is no change";

    // The names still have the spelling of the first call although two later calls wrote them
    // differently. Later spellings reach the same entry without renaming it.
    EXPECT_EQ(tree.keyNames(""), std::vector<std::string>{"Software"});
    EXPECT_EQ(tree.keyNames("software"), std::vector<std::string>{"Kelto"});
    EXPECT_EQ(tree.valueNames("Software\\Kelto"), std::vector<std::string>{"LogLevel"});
    EXPECT_EQ(tree.findValue("Software\\Kelto", "logLEVEL")->data, "\x02\0\0\0"s);

    EXPECT_FALSE(tree.createKey("software\\kelto"));
    EXPECT_TRUE(tree.deleteValue("Software\\Kelto", "Loglevel"));
    // The first deletion found the value in another case; with it gone, the second has nothing to
    // change and returns false.
    EXPECT_FALSE(tree.deleteValue("Software\\Kelto", "Loglevel"));
    EXPECT_TRUE(tree.hasKey("Software\\Kelto")) << "a key outlives its last value";
}

TEST(RegistryTree, ReplacesAllValuesOfAKeyAtOnce)
{
    RegistryTree tree;
    tree.setValue("K", {"a", RegistryType::Dword, "\x01\0\0\0"s});
    tree.setValue("K", {"b", RegistryType::Dword, "\x02\0\0\0"s});
    // The names differ only in case, so they are one value: the first spelling "c" stays and the
    // later data "y" wins, as with duplicate lines in a text.
    const std::vector<RegistryValue> values = {{"c", RegistryType::String, "x"},
                                               {"C", RegistryType::String, "y"}};
    // Neither a nor b is in the new list, so both disappear; the list is the complete new content
    // and is not merged with the old.
    EXPECT_TRUE(tree.replaceValues("K", values));
    EXPECT_EQ(tree.valueNames("K"), std::vector<std::string>{"c"});
    EXPECT_EQ(tree.findValue("K", "c")->data, "y");
    // The list equals what the key already holds after duplicates were merged, so it is no change.
    // The empty list after it does remove a value and is one.
    EXPECT_FALSE(tree.replaceValues("K", {{"c", RegistryType::String, "y"}}));
    EXPECT_TRUE(tree.replaceValues("K", {}));
    EXPECT_TRUE(tree.valueNames("K").empty());
}

/*
 * Pins down the string helpers mostly by tables of input and expected output: replacing, wrapping,
 * filtering, number and hex texts, Pascal strings and case mapping. The odd-looking rows matter as
 * much as the plain ones, since they fix what happens on empty, oversized or unknown input. The
 * tests share no state except the process locale, which the last one changes and puts back.
 */
#include "foundation/StringUtilities.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

using namespace zevo;
using namespace std::string_literals;

TEST(StringUtilities, ReplaceAllNeverSearchesItsReplacements)
{
    // The search goes on behind each replacement: "aba" with "a" to "aa" gives "aabaa", and "aaaa"
    // with "aa" to "a" gives "aa", two separate matches. In the last row only the two backslashes
    // with an n become a newline; the single backslash with an n stays.
    const struct
    {
        const char *text, *pattern, *replacement, *expected;
    } cases[] = {
        {"a-b-c", "-", "+", "a+b+c"}, {"aba", "a", "aa", "aabaa"},
        {"aaaa", "aa", "a", "aa"},    {"abc", "", "x", "abc"}, // an empty pattern replaces nothing
        {"abc", "", "", "abc"},       {"", "a", "b", ""},
        {"abcabc", "abc", "", ""},    {"x\\\\ny\\nz", "\\\\n", "\n", "x\ny\\nz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replaceAll(c.text, c.pattern, c.replacement), c.expected) << c.text << " " << c.pattern;
    EXPECT_EQ(unescapeNewlines("one\\\\ntwo\\nthree"), "one\ntwo\\nthree") << "only the three-character form";
}

TEST(StringUtilities, ConvertLineEndingsWrapsAtBlanksAndNewlines)
{
    // A piece ends at the last blank or newline within the width. For "aaa bbb ccc" and 5 the
    // window is "aaa b", so the cut falls at index 3 and "bbb ccc" is wrapped in the same way. If
    // the window holds no such place, the next blank behind it is used, which is why width 0 still
    // gives whole words. A newline cuts even where the text would fit.
    const struct
    {
        const char* text;
        size_t width;
        const char* expected;
    } cases[] = {
        {"aaa bbb ccc", 5, "aaa\r\nbbb\r\nccc"},
        {"aaa bbb ccc", 7, "aaa\r\nbbb ccc"}, // the blank right after the window is not looked at
        {"aaa bbb ccc", 11, "aaa bbb ccc"},
        {"abcdefgh ij", 4, "abcdefgh\r\nij"}, // a long word keeps its own line
        {"abcdefgh", 4, "abcdefgh"},
        {"ab\ncd", 10, "ab\r\ncd"},
        {"ab\r\ncd", 10, "ab\r\r\ncd"}, // the carriage return stays with its piece
        {"a\nb\nc", 10, "a\nb\r\nc"},   // the last newline within the width is the cut
        {"\nabc", 10, "abc"},           // empty pieces at the start add nothing
        {"", 5, ""},
        {"abc def", 0, "abc\r\ndef"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convertLineEndings(c.text, c.width), c.expected) << c.text << " / " << c.width;
}

TEST(StringUtilities, FilterAndMapCharacters)
{
    // Kind 1 drops the blank but keeps the slash, kind 0 does the reverse, and kind 2 leaves
    // letters and digits alone. Unknown kinds give an empty text.
    EXPECT_EQ(filterCharacters("a b/c", 1), "ab/c");
    EXPECT_EQ(filterCharacters("a b/c", 0), "a bc");
    EXPECT_EQ(filterCharacters("Gain (dB)_2!", 2), "GaindB2");
    EXPECT_EQ(filterCharacters("x?y&z=1", 1), "x?y&z=1");
    EXPECT_EQ(filterCharacters("a+b", 3), "");
    EXPECT_EQ(filterCharacters("a+b", -1), "");
    // The s suffix keeps the zero byte inside the string, so the b behind it shows that filtering
    // does not stop there.
    EXPECT_EQ(filterCharacters("a\0b\xe9"s, 2), "ab");

    // Characters pair up by position, and c, which has no partner in "xy", takes the last one, y.
    // An empty replacement set leaves the text as it is.
    EXPECT_EQ(mapCharacters("abcabc", "abc", "xy"), "xyyxyy");
    EXPECT_EQ(mapCharacters("abc", "b", "b"), "abc");
    EXPECT_EQ(mapCharacters("abc", "abc", ""), "abc");
}

TEST(StringUtilities, HexAndIntegerTexts)
{
    // Parsing ends at the first character that is no hex digit, so "1x2" gives 1 and "g1" gives 0.
    const struct
    {
        const char* text;
        uint64_t value;
    } hex[] = {
        {"1F", 31}, {"1x2", 1}, {"", 0}, {"ffffffffffffffff", UINT64_MAX}, {"DeadBeef", 0xdeadbeef},
        {"g1", 0},
    };
    for (const auto& c : hex)
        EXPECT_EQ(parseHex(c.text), c.value) << c.text;
    // The second argument is the exact number of digits: higher ones are cut off, missing ones are
    // filled with zeros.
    EXPECT_EQ(toHex(0x1234abcd, 4), "abcd");
    EXPECT_EQ(toHex(0xff, 4), "00ff");
    EXPECT_EQ(toHex(UINT64_MAX, 18), "00ffffffffffffffff");
    EXPECT_EQ(toHex(5, 0), "");
    EXPECT_EQ(toHexBytes(std::string("\x00\xab\x7f", 3)), "00ab7f");
    EXPECT_EQ(toHexBytes(""), "");
    EXPECT_EQ(percentEncode("Az09-._~"), "Az09-._~");
    EXPECT_EQ(percentEncode("a b&c=d\r\n%\xe9"), "a%20b%26c%3Dd%0D%0A%25%E9");

    // Digits are made by adding to '0' even above 9: in radix 16, 15 gives '?', and in radix 11,
    // 10 gives ':'. Negative numbers give "0", and radixes 0, 1 and 37 give an empty text.
    const struct
    {
        int32_t number;
        int radix;
        const char* text;
    } ints[] = {
        {123, 10, "123"}, {0, 10, "0"},  {-5, 10, "0"},
        {255, 16, "??"},  {10, 11, ":"}, {INT32_MAX, 2, "1111111111111111111111111111111"},
        {7, 1, ""},       {7, 0, ""},    {7, 37, ""},
    };
    for (const auto& c : ints)
    {
        char buffer[40];
        // Filling the buffer first makes a missing terminator show up as trailing x characters.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_STREQ(intToString(c.number, buffer, sizeof buffer, c.radix), c.text)
            << c.number << " " << c.radix;
    }
    // Three bytes hold two digits and the terminator, so 12 fits and 123 does not.
    char small[3];
    EXPECT_STREQ(intToString(123, small, sizeof small, 10), "") << "digits that do not fit are not written";
    EXPECT_STREQ(intToString(12, small, sizeof small, 10), "12");
}

TEST(StringUtilities, PascalStringsHoldAtMost255Characters)
{
    unsigned char out[300];
    // The filler shows which bytes the call left alone.
    std::memset(out, 0xee, sizeof out);
    toPascalString(out, "abc");
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(std::memcmp(out + 1, "abc", 3), 0);
    EXPECT_EQ(out[4], 0xee) << "no terminator";

    toPascalString(out, "abcdef", 2);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(std::memcmp(out + 1, "ab", 2), 0);

    const std::string longText(400, 'q');
    std::memset(out, 0xee, sizeof out);
    toPascalString(out, longText.c_str());
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[255], 'q');
    EXPECT_EQ(out[256], 0xee);
    // A limit above 255 is cut to 255 as well, because the length has to fit in the first byte.
    toPascalString(out, longText.c_str(), 1000);
    EXPECT_EQ(out[0], 255);
}

TEST(StringUtilities, CaseMappingIgnoresTheProcessLocale)
{
    const std::string text = "MiXed \xc4\xe9 123 Z";
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied because later setlocale calls may overwrite the text that the pointer refers to.
    const std::string saved = previous != nullptr ? previous : "C";
    for (const char* locale : {"C", "C.UTF-8", "tr_TR.ISO-8859-9", "de_DE.ISO-8859-1"})
    {
        std::setlocale(LC_ALL, locale); // a missing locale leaves the current one
        // The bytes c4 and e9 are letters in the ISO-8859 locales, yet they must pass through
        // unchanged.
        EXPECT_EQ(toLower(text), "mixed \xc4\xe9 123 z") << locale;
        EXPECT_EQ(toUpper(text), "MIXED \xc4\xe9 123 Z") << locale;
        EXPECT_EQ(toUpper("i"), "I") << locale;
    }
    std::setlocale(LC_ALL, saved.c_str());
}

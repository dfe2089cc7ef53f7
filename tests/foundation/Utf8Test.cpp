#include "foundation/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace std::string_literals;

TEST(Utf8, WellFormedMeansShortestFormsOfScalarValues)
{
    const struct
    {
        std::string text;
        bool wellFormed;
    } cases[] = {
        {"", true},
        {"plain ASCII \x01\x7f"s + '\0', true},
        {"\xc2\x80 \xdf\xbf \xe0\xa0\x80 \xed\x9f\xbf \xee\x80\x80 \xef\xbf\xbf", true},
        {"\xf0\x90\x80\x80 \xf4\x8f\xbf\xbf", true},
        {"\x80", false},             // a continuation alone
        {"\xc0\x80", false},         // U+0000 in two bytes
        {"\xc1\xbf", false},         // U+007F in two bytes
        {"\xe0\x9f\xbf", false},     // U+07FF in three bytes
        {"\xf0\x8f\xbf\xbf", false}, // U+FFFF in four bytes
        {"\xed\xa0\x80", false},     // a surrogate half
        {"\xf4\x90\x80\x80", false}, // beyond U+10FFFF
        {"\xf5\x80\x80\x80", false},
        {"\xff", false},
        {"\xc3", false},             // cut short at the end
        {"\xe2\x82", false},
        {"\xe2\x82x", false},        // cut short before another character
        {"caf\xe9", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zevo::isUtf8(c.text), c.wellFormed) << ::testing::PrintToString(c.text);
}

TEST(Utf8, OtherBytesAreReadAsWindows1252)
{
    const struct
    {
        std::string given;
        std::string utf8;
    } cases[] = {
        {"caf\xc3\xa9 \xf0\x9f\x8e\xb9", "caf\xc3\xa9 \xf0\x9f\x8e\xb9"},
        {"caf\xe9", "caf\xc3\xa9"},
        {"\x80\x8a\x9c\x9f", "\xe2\x82\xac\xc5\xa0\xc5\x93\xc5\xb8"},                  // € Š œ Ÿ
        {"\x81\x8d\x8f\x90\x9d", "\xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d"},          // unassigned
        {"\xa0\xb5\xff", "\xc2\xa0\xc2\xb5\xc3\xbf"},                                  // NBSP µ ÿ
        {"\xe2\x82\xac\xe2\x82", "\xe2\x82\xac\xc3\xa2\xe2\x80\x9a"},                  // € then â‚
        {"\xc0\x80", "\xc3\x80\xe2\x82\xac"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(zevo::toUtf8(c.given), c.utf8) << ::testing::PrintToString(c.given);
        EXPECT_TRUE(zevo::isUtf8(zevo::toUtf8(c.given)));
        EXPECT_EQ(zevo::toUtf8(c.utf8), c.utf8) << "UTF-8 comes back unchanged";
    }
}

} // namespace

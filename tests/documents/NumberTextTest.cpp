/*
 * Checks the conversions between numbers and text, and from double to int32_t. checkTexts holds
 * the tables for writing and reading and runs twice, the second time while a ForeignLocale object
 * is in scope, so both runs must give the same results. That second run is skipped when no such
 * locale is active.
 */
#include "documents/NumberText.h"

#include "tests/support/ForeignLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

using namespace zevo;

constexpr int32_t int32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t int32Max = std::numeric_limits<int32_t>::max();

void checkTexts()
{
    struct Written
    {
        double value;
        int32_t decimals;
        std::string text;
    };
    // Ties go to the even digit: 2.5 gives "2" and 0.125 gives "0.12". The number of decimals is
    // kept within 0 to 100, so -3 writes none and 1000 writes a hundred zeros.
    for (const Written& c :
         {Written{0.25, 2, "0.25"}, Written{1234567.5, 1, "1234567.5"}, Written{-6.0206, 1, "-6.0"},
          Written{2.5, 0, "2"}, Written{0.125, 2, "0.12"}, Written{1.0, -3, "1"},
          Written{1.0, 1000, "1." + std::string(100, '0')}, Written{-INFINITY, 2, "-inf"}})
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(formatFixed(c.value, c.decimals), c.text);
    }

    struct Read
    {
        const char* text;
        bool read;
        double decimal;
        int32_t integer;
    };
    // The integer reader stops at the first character that is no digit, so "+2e1" is 20 as a
    // decimal but 2 as an integer. Integers out of range take the nearer int32_t limit.
    const Read cases[] = {
        {"0.25", true, 0.25, 0},
        {"  -3.75 dB", true, -3.75, -3},
        {"+2e1", true, 20.0, 2},
        {"7.9", true, 7.9, 7},
        {"1,5", true, 1.0, 1},
        {"99999999999", true, 99999999999.0, int32Max},
        {"-99999999999999999999", true, -1e20, int32Min},
        {"abc", false, 0.0, 0},
        {"", false, 0.0, 0},
        {".5", true, 0.5, 0},
    };
    for (const Read& c : cases)
    {
        SCOPED_TRACE(c.text);
        // 123 marks an output that a failed read must leave untouched.
        double decimal = 123.0;
        int32_t integer = 123;
        EXPECT_EQ(readDecimal(c.text, decimal), c.read);
        EXPECT_DOUBLE_EQ(decimal, c.read ? c.decimal : 123.0);
        const bool integerRead = readInteger(c.text, integer);
        // ".5" has no digit before the point, so it reads as a decimal but not as an integer.
        if (c.text == std::string(".5"))
            EXPECT_FALSE(integerRead);
        else
        {
            EXPECT_EQ(integerRead, c.read);
            EXPECT_EQ(integer, c.read ? c.integer : 123);
        }
    }
}

TEST(NumberText, WritesAndReadsInTheCLocale)
{
    checkTexts();
}

TEST(NumberText, IgnoresTheProcessLocale)
{
    test::ForeignLocale locale;
    if (!locale.active())
        GTEST_SKIP() << "no locale compiler";
    checkTexts();
}

TEST(NumberText, ReadsTheBoolWords)
{
    bool value = false;
    EXPECT_TRUE(readBoolWord(" true", value));
    EXPECT_TRUE(value);
    EXPECT_TRUE(readBoolWord("false", value));
    EXPECT_FALSE(value);
    value = true;
    EXPECT_FALSE(readBoolWord("1", value));
    EXPECT_FALSE(readBoolWord("True", value));
    EXPECT_TRUE(value);
}

TEST(NumberText, WholeNumbersHaveDefinedResultsEverywhere)
{
    struct Case
    {
        double value;
        int32_t truncated;
        int32_t rounded;
    };
    // NaN gives 0, values out of range the nearer limit. Ties round to even, so -2.5 gives -2 and
    // 3.5 gives 4.
    for (const Case& c : {Case{6.99999988, 6, 7}, Case{-2.5, -2, -2}, Case{3.5, 3, 4}, Case{NAN, 0, 0},
                          Case{INFINITY, int32Max, int32Max}, Case{-1e300, int32Min, int32Min},
                          Case{2147483647.6, int32Max, int32Max}, Case{-2147483648.4, int32Min, int32Min}})
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(truncateToInt32(c.value), c.truncated);
        EXPECT_EQ(roundToInt32(c.value), c.rounded);
    }
}

} // namespace

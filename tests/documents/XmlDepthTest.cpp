/*
 * Holds zevo::xmlNestingDepth to the deepest element nesting of well-formed and broken texts, and
 * to giving up once it passes the limit it is handed.
 */
#include "documents/XmlDepth.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(XmlDepth, CountsElementsAsTheParserNestsThem)
{
    const struct
    {
        std::string text;
        size_t depth;
    } cases[] = {
        {"", 0},
        {"text only", 0},
        {"<a/>", 1},
        {"<a><b/><c></c></a>", 2},
        {"<a><b><c/></b></a><d/>", 3},
        {"<a x='<b><c>' y=\"<d>\" z=plain><e/></a>", 2},
        {"<a><!-- <b><c> --><![CDATA[<d><e>]]><? <f> ?><!DOCTYPE <g>></a>", 1},
        {"<?xml version=\"1.0\" encoding='<a>' ?><a/>", 1},
        {"<a>1 < 2 and 3 > 2</a>", 1},
        {"</a></a><b><c/>", 2},
        {"<a><b", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zevo::xmlNestingDepth(c.text, 100), c.depth) << c.text;
}

TEST(XmlDepth, StopsCountingPastTheLimit)
{
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    // 100000 open elements under a limit of 10 give 11: one past the limit is enough to say "too
    // deep".
    EXPECT_EQ(zevo::xmlNestingDepth(deep, 10), 11u);
}

} // namespace

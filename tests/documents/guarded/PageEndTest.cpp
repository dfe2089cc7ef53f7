// Texts that end exactly where readable memory ends: parsing them must never read past their end.

#include "documents/Dictionary.h"
#include "foundation/File.h"
#include "tests/documents/guarded/GuardedHeap.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{

using zevo::Dictionary;
using zevo::test::GuardedHeap;

const struct
{
    const char* text;
    bool taken;
} cases[] = {
    // A declaration or a byte-order mark puts the parser into UTF-8; the text then ends on a byte that
    // begins a longer character, inside an attribute value, an element's text or a comment.
    {"<?xml version=\"1.0\" ?><dict><a value=\"\xc3", false},
    {"<?xml version=\"1.0\" ?><dict><a value=\"\xe2\x82", false},
    {"<?xml version=\"1.0\" ?><dict><a value=\"x\xf0\x9f\x98", false},
    {"\xef\xbb\xbf<dict><a>\xf0", false},
    {"\xef\xbb\xbf<dict><a>text\xe2", false},
    {"<?xml version=\"1.0\" ?><dict><!-- \xc3", false},
    {"<?xml version=\"1.0\" ?><dict><a value=\"&#x41", false},
    {"\xef\xbb", false},
    // Whole documents end where memory ends too.
    {"<?xml version=\"1.0\" ?><dict><a value=\"\xc3\xa9\" /></dict>", true},
    {"\xef\xbb\xbf<dict><a>\xf0\x9f\x98\x80</a></dict>", true},
};

TEST(PageEnd, ParsedTextsAreReadUpToTheirEndOnly)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        Dictionary d;
        bool taken;
        {
            GuardedHeap guard;
            const std::string text(c.text);
            taken = d.parse(text);
        }
        EXPECT_EQ(taken, c.taken);
    }
}

TEST(PageEnd, LoadedFilesAreReadUpToTheirEndOnly)
{
    zevo::test::TestFolder folder;
    const std::string path = folder.str() + "/truncated.xml";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::ofstream(path, std::ios::binary) << c.text;
        zevo::File file(path);
        Dictionary d;
        bool taken;
        {
            GuardedHeap guard;
            taken = d.load(file);
        }
        EXPECT_EQ(taken, c.taken);
    }
}

} // namespace

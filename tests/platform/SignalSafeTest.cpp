/*
 * Exercises fixed-size text building, file writing and the per-thread alternate signal stack. The
 * text and file tests compare exact results, including truncated text and writes to a file that is
 * closed or never opened. The stack test changes the state of the thread it runs in, so it first
 * saves the current stack, switches it off, and puts it back at the end.
 */
#include "platform/AppendFile.h"
#include "platform/FixedText.h"
#include "platform/SignalStack.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdint>
#include <string>

namespace
{

using namespace zevo::platform;

TEST(FixedText, NumbersAndTextsWithoutAllocating)
{
    FixedText<64> text;
    text.append("pid ").appendDecimal(42).append(" ").appendDecimal(7, 3).append(" ").appendDecimal(-15);
    EXPECT_STREQ(text.c_str(), "pid 42 007 -15");
    text.clear();
    text.appendDecimal(INT64_MIN).append(" ").appendHex(0xab, 4).append(" ").append("xyz", 2);
    EXPECT_STREQ(text.c_str(), "-9223372036854775808 00ab xy");

    // Six places hold five characters and the terminator: "abc" leaves room for "de", and the
    // number then adds nothing.
    FixedText<6> cut;
    cut.append("abc").append("defgh").appendDecimal(123);
    EXPECT_STREQ(cut.c_str(), "abcde");
    EXPECT_EQ(cut.size(), 5u);
}

TEST(AppendFile, WritesWholeBuffersAfterWhatIsThere)
{
    zevo::test::TestFolder folder;
    const std::string path = folder.str() + "/log";
    {
        AppendFile file;
        ASSERT_TRUE(file.open(path));
        EXPECT_TRUE(file.write("old\n", 4));
    }
    AppendFile file;
    ASSERT_TRUE(file.open(path)); // emptied
    EXPECT_TRUE(file.write("one\n", 4));
    EXPECT_TRUE(file.write("two\n", 4));
    file.close();
    EXPECT_FALSE(file.write("gone\n", 5));
    EXPECT_EQ(zevo::test::readLines(path), (std::vector<std::string>{"one", "two"}));

    AppendFile nowhere;
    EXPECT_FALSE(nowhere.open(folder.str() + "/missing/log"));
    EXPECT_FALSE(nowhere.write("x", 1));
}

stack_t currentStack()
{
    stack_t current{};
    // A null first argument makes sigaltstack only report the current setting, so reading it
    // changes nothing.
    sigaltstack(nullptr, &current);
    return current;
}

TEST(SignalStack, AThreadWithoutOneGetsOneUntilItEnds)
{
    // The sanitizers give threads stacks of their own: put that aside for the test.
    const stack_t sanitizers = currentStack();
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ASSERT_EQ(sigaltstack(&off, nullptr), 0);
    {
        const SignalStack stack;
        EXPECT_TRUE(stack.isInstalled());
        const stack_t now = currentStack();
        EXPECT_FALSE(now.ss_flags & SS_DISABLE);
        EXPECT_EQ(now.ss_size, SignalStack::size);
        // A thread that has one keeps it.
        const SignalStack second;
        EXPECT_FALSE(second.isInstalled());
        EXPECT_EQ(currentStack().ss_sp, now.ss_sp);
    }
    // Leaving the block destroys second before stack; after both, the thread must again be without
    // an alternate stack.
    EXPECT_TRUE(currentStack().ss_flags & SS_DISABLE);
    if (!(sanitizers.ss_flags & SS_DISABLE))
        sigaltstack(&sanitizers, nullptr);
}

} // namespace

/*
 * Writes, reads and adds short runs of samples in a ring buffer and compares what it then holds,
 * oldest first. contents() looks without taking anything out, so it can be called between steps.
 * The buffer may own its memory or work in an array of the caller's.
 */
#include "plugin/audio/CyclicBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace zevo;

// What a read of everything gives, without taking it out.
std::vector<float> contents(const CyclicBuffer<float>& buffer)
{
    std::vector<float> out(static_cast<size_t>(buffer.getCount()));
    buffer.peek(out.data(), buffer.getCount());
    return out;
}

TEST(CyclicBuffer, WritingPastTheCapacityLosesTheOldest)
{
    CyclicBuffer<float> buffer(8);
    const float first[] = {1, 2, 3, 4, 5, 6};
    const float second[] = {7, 8, 9, 10};
    EXPECT_EQ(buffer.write(first, 6), 6);
    // Six and four make ten for a ring of eight, so 1 and 2 are lost; the answer still counts all
    // four as written.
    EXPECT_EQ(buffer.write(second, 4), 4);
    EXPECT_EQ(buffer.getCount(), 8);
    EXPECT_EQ(contents(buffer), (std::vector<float>{3, 4, 5, 6, 7, 8, 9, 10}));

    // More than the ring holds at once keeps the last samples.
    const float many[] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    buffer.write(many, 10);
    EXPECT_EQ(contents(buffer), (std::vector<float>{13, 14, 15, 16, 17, 18, 19, 20}));
}

TEST(CyclicBuffer, ReadPeekSkipAndDiscardAcrossTheWrap)
{
    CyclicBuffer<float> buffer(4);
    const float samples[] = {1, 2, 3};
    buffer.write(samples, 3);
    float out[4] = {};
    EXPECT_EQ(buffer.read(out, 2), 2);
    // Just the 3 is left, in the third place, so 1 fills the last place and 2 and 3 go to the
    // front.
    buffer.write(samples, 3); // wraps
    EXPECT_EQ(contents(buffer), (std::vector<float>{3, 1, 2, 3}));
    // Asks for more than out can take; the count of four held samples is what limits the copy.
    EXPECT_EQ(buffer.peek(out, 9), 4);
    EXPECT_EQ(buffer.getCount(), 4);
    buffer.skip(-2);
    EXPECT_EQ(buffer.getCount(), 4);
    buffer.skip(1);
    EXPECT_EQ(contents(buffer), (std::vector<float>{1, 2, 3}));
    buffer.skip(10);
    EXPECT_EQ(buffer.getCount(), 0);

    buffer.write(samples, 2);
    EXPECT_EQ(buffer.discard(3, 0.0f), 2);
    EXPECT_EQ(buffer.getCount(), 0);
    buffer.writeZeros(3);
    EXPECT_EQ(contents(buffer), (std::vector<float>{0, 0, 0}));
}

TEST(CyclicBuffer, OverlapAddEndsWhereTheLastWriteEnded)
{
    const float frame[] = {10, 20, 30};
    struct Case
    {
        std::vector<float> held;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, {1, 12, 23, 34}}, // onto the last three written
        {{}, {10, 20, 30}},              // an empty ring takes them as they are
        {{5}, {10, 20, 35}},             // fewer held: the first go in front
    };
    for (const Case& c : cases)
    {
        CyclicBuffer<float> buffer(6);
        buffer.write(c.held.data(), static_cast<int32_t>(c.held.size()));
        // The frame is lined up by its end: 30 lands on the newest sample, giving 30 + 5 = 35 when
        // just 5 is held, and 10 and 20 come before it.
        EXPECT_EQ(buffer.overlapAdd(frame, 3), 3);
        EXPECT_EQ(contents(buffer), c.expected) << c.held.size() << " held";
    }
}

TEST(CyclicBuffer, OverOutsideMemoryWithoutFreeingIt)
{
    float memory[3] = {};
    {
        CyclicBuffer<float> buffer(memory, 3);
        const float samples[] = {4, 5};
        buffer.write(samples, 2);
    }
    EXPECT_EQ(memory[0], 4.0f);
    EXPECT_EQ(memory[1], 5.0f);
    CyclicBuffer<float> empty(0);
    // Without room the samples are dropped, yet the answer is still two.
    EXPECT_EQ(empty.write(memory, 2), 2);
    EXPECT_EQ(empty.getCount(), 0);
}

} // namespace

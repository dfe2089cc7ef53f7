/*
 * Checks the sample channel, which is either the owner of a buffer or a view of samples held
 * elsewhere. Capacity is what the buffer can take, size is the part in use and length is the count
 * of valid samples, and the tests follow how each operation moves the three. Views share an owned
 * buffer through a reference count, so it outlives the channel that allocated it. Copying may
 * replace a channel's buffer when it is too small, while mixing, appending and shifting work
 * within what is there.
 */
#include "plugin/audio/IOChannel.h"
#include "tests/support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace
{

using zevo::test::Channel;
using zevo::test::holding;
using zevo::test::valid;

// Values start at 1, so sample i holds i + 1 and a real sample can't be mistaken for a cleared
// one.
std::vector<float> ramp(int32_t n)
{
    std::vector<float> values(n);
    std::iota(values.begin(), values.end(), 1.0f);
    return values;
}

TEST(IOChannel, AllocateRoundsUpToSixteenAndLeavesNothingValid)
{
    struct Case
    {
        int32_t n;
        int32_t capacity;
    };
    for (const Case& c : {Case{1, 16}, Case{16, 16}, Case{17, 32}, Case{0, 0}, Case{-5, 0}})
    {
        Channel channel;
        // Starts from a channel in use, so the checks also show that a new allocation replaces the
        // old capacity and drops the old length. Zero or a negative count leaves no buffer at all.
        channel.allocate(40);
        channel.setLength(8);
        channel.allocate(c.n);
        EXPECT_EQ(channel.getCapacity(), c.capacity) << c.n;
        EXPECT_EQ(channel.getSize(), c.capacity) << c.n;
        EXPECT_EQ(channel.getLength(), 0) << c.n;
        EXPECT_EQ(channel.isOwner(), c.capacity > 0) << c.n;
        EXPECT_EQ(channel.getData() == nullptr, c.capacity == 0) << c.n;
    }
}

TEST(IOChannel, ConstructionFromLengthAndData)
{
    float outside[8] = {};
    // Given outside data, the channel treats the whole range as valid. Given null it allocates
    // instead, and since nothing has been written the length is 0.
    const Channel view(8, outside);
    EXPECT_EQ(view.getData(), outside);
    EXPECT_FALSE(view.isOwner());
    EXPECT_EQ(view.getSize(), 8);
    EXPECT_EQ(view.getLength(), 8);

    const Channel owner(20, nullptr);
    EXPECT_TRUE(owner.isOwner());
    EXPECT_EQ(owner.getCapacity(), 32);
    EXPECT_EQ(owner.getLength(), 0);

    const Channel empty(-3, nullptr);
    EXPECT_EQ(empty.getData(), nullptr);
    EXPECT_EQ(empty.getSize(), 0);
    EXPECT_EQ(empty.getScale(), 1.0f);
    EXPECT_EQ(empty.getOffset(), 0.0f);
}

TEST(IOChannel, CopyFromGrowsWithinTheCapacityOrReallocates)
{
    const Channel source = holding(ramp(100));

    Channel tight;
    tight.allocate(64);
    const float* before = tight.getData();
    // 100 samples don't fit into 64, so the copy allocates, and the size becomes the rounded 112.
    // The roomy channel below has the capacity already: it keeps its buffer and its size grows to
    // exactly 100.
    tight.copyFrom(source);
    EXPECT_NE(tight.getData(), before);
    EXPECT_EQ(tight.getCapacity(), 112);
    EXPECT_EQ(tight.getSize(), 112);
    EXPECT_EQ(valid(tight), ramp(100));

    Channel roomy;
    roomy.allocate(128);
    roomy.setSize(64);
    before = roomy.getData();
    roomy.copyFrom(source);
    EXPECT_EQ(roomy.getData(), before);
    EXPECT_EQ(roomy.getCapacity(), 128);
    EXPECT_EQ(roomy.getSize(), 100);
    EXPECT_EQ(valid(roomy), ramp(100));

    Channel same(source);
    same.setLength(3);
    // Both already point at the same samples, so the copy does nothing, and even the shorter
    // length stays.
    same.copyFrom(source);
    EXPECT_EQ(same.getLength(), 3);
}

TEST(IOChannel, CopySamplesNeverGrows)
{
    Channel small;
    small.allocate(16);
    const float* before = small.getData();
    small.copySamples(holding(ramp(40)));
    EXPECT_EQ(small.getData(), before);
    EXPECT_EQ(small.getSize(), 16);
    EXPECT_EQ(valid(small), ramp(16));
}

TEST(IOChannel, MixFromAddsOrSoftSumsOverTheSmallerSize)
{
    Channel target = holding(std::vector<float>(64, 0.5f));
    const Channel source = holding(std::vector<float>(32, 0.25f));
    target.mixFrom(source, true);
    // The length drops to the 32 samples mixed, but the rest of the target's buffer is not
    // touched: sample 32 is still 0.5.
    EXPECT_EQ(target.getLength(), 32);
    EXPECT_EQ(target.getData()[0], 0.75f);
    EXPECT_EQ(target.getData()[31], 0.75f);
    EXPECT_EQ(target.getData()[32], 0.5f);

    Channel soft = holding(std::vector<float>(16, 0.5f));
    soft.mixFrom(holding(std::vector<float>(16, 0.5f)), false);
    // The soft sum of 0.5 and 0.5 is 0.75, as a + b - a × b gives, where plain adding would give
    // 1.
    EXPECT_EQ(valid(soft), std::vector<float>(16, 0.75f));
}

TEST(IOChannel, AppendFromFillsTheRoomLeft)
{
    Channel target = holding(ramp(10), 16);
    // False does not mean that nothing was appended: 6 of the 10 samples fit behind the 10 held
    // and are written.
    EXPECT_FALSE(target.appendFrom(holding(std::vector<float>(10, 9.0f))));
    EXPECT_EQ(target.getLength(), 16);
    std::vector<float> expected = ramp(10);
    expected.insert(expected.end(), 6, 9.0f);
    EXPECT_EQ(valid(target), expected);

    Channel roomy = holding(ramp(2), 16);
    EXPECT_TRUE(roomy.appendFrom(holding({7.0f, 8.0f})));
    EXPECT_EQ(valid(roomy), (std::vector<float>{1, 2, 7, 8}));
}

TEST(IOChannel, ShiftMovesTheValidSamplesAndClearsWhatItVacates)
{
    struct Case
    {
        int32_t by;
        std::vector<float> expected;
    };
    // The length stays at 5 for each shift. Moving by the length or more, as 9 and -5 do, just
    // clears the valid samples.
    for (const Case& c : {Case{3, {0, 0, 0, 1, 2}}, Case{-3, {4, 5, 0, 0, 0}}, Case{0, {1, 2, 3, 4, 5}},
                          Case{9, {0, 0, 0, 0, 0}}, Case{-5, {0, 0, 0, 0, 0}}})
    {
        Channel channel = holding(ramp(5));
        channel.shift(c.by);
        EXPECT_EQ(valid(channel), c.expected) << c.by;
    }
}

TEST(IOChannel, ViewsShareTheSamplesAndTheCountButNeverCopyThem)
{
    Channel owner = holding(ramp(8));
    owner.setScale(0.5f);
    owner.setOffset(2.0f);
    const Channel view(owner);
    EXPECT_EQ(view.getData(), owner.getData());
    EXPECT_FALSE(view.isOwner());
    EXPECT_EQ(view.getLength(), 8);
    EXPECT_EQ(view.getScale(), 0.5f);
    EXPECT_EQ(view.getOffset(), 2.0f);
    EXPECT_EQ(owner.getRefCount(), 2);

    Channel assigned;
    assigned.allocate(32); // released by the assignment (a leak would show under the sanitizer)
    assigned = owner;
    EXPECT_EQ(assigned.getData(), owner.getData());
    EXPECT_FALSE(assigned.isOwner());
    EXPECT_EQ(assigned.getOffset(), 2.0f);
}

TEST(IOChannel, AnOwnedBufferLivesAsLongAsItsLastHolder)
{
    Channel view;
    {
        Channel owner = holding(ramp(4));
        // A view from sample 1 with length 2; it holds the buffer after the owner has gone.
        view = Channel(owner, 1, 2);
    }
    EXPECT_EQ(valid(view), (std::vector<float>{2, 3}));

    Channel owner = holding(ramp(4));
    Channel kept(owner);
    // Both calls make the owner let go of its old buffer, which must stay intact for the other
    // holder.
    owner.allocate(64);
    owner.pointAt(nullptr, 0);
    EXPECT_EQ(valid(kept), ramp(4));
}

TEST(IOChannel, AViewNeverReachesPastWhatItPointsAt)
{
    Channel parent = holding(ramp(32));
    // A length of 0 asks for all that is left: 32 - 20 = 12 samples.
    const Channel offsetView(parent, 20, 0);
    EXPECT_EQ(offsetView.getData(), parent.getData() + 20);
    EXPECT_EQ(offsetView.getCapacity(), 12);
    EXPECT_EQ(offsetView.getSize(), 12);
    EXPECT_EQ(offsetView.getLength(), 12);

    Channel grown(parent, 24, 4);
    // The view has 8 samples left in the parent, so these 6 are written through into the parent's
    // samples 24 to 29.
    grown.copyFrom(holding(ramp(6)));
    EXPECT_EQ(grown.getData(), parent.getData() + 24);
    EXPECT_EQ(grown.getSize(), 6);
    grown.copyFrom(holding(ramp(10))); // more than the parent has left: a buffer of its own
    EXPECT_NE(grown.getData(), parent.getData() + 24);
    EXPECT_EQ(parent.getData()[29], 6.0f);
    // Still the parent's own value, so neither copy wrote beyond sample 29.
    EXPECT_EQ(parent.getData()[30], 31.0f);

    float outside[4] = {};
    Channel pointed = holding(ramp(10), 16);
    pointed.pointAt(outside, 4);
    EXPECT_FALSE(pointed.isOwner());
    EXPECT_EQ(pointed.getCapacity(), 4);
    EXPECT_EQ(pointed.getSize(), 4);
    EXPECT_EQ(pointed.getLength(), 4);
}

} // namespace

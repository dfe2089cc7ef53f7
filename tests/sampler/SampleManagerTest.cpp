/*
 * Fills a SampleManager with named key and velocity ranges and checks which name a played note
 * finds. Both ends of a range count as inside it, and a note that fits no entry gives an empty
 * name. The calls inside a test build on each other, since later lookups read ranges that earlier
 * ones changed.
 */
#include "sampler/SampleManager.h"

#include "plugin/audio/Note.h"

#include <gtest/gtest.h>

namespace
{

using namespace zevo;
using Keys = SampleManager::KeyRange;

Note played(int32_t key, int32_t velocity)
{
    Note note;
    note.setMidi(144, 0, key, velocity, 0, 0, 0);
    return note;
}

TEST(SampleManager, TheFirstSampleInNameOrderThatHoldsKeyAndVelocityPlaysTheNote)
{
    SampleManager samples;
    // The entries go in as b, a, c, so "a" winning 40/100 over "b" comes from name order, not from
    // the order of adding.
    samples.add("b", 2, {36, 47}, {64, 127});
    samples.add("a", 1, {36, 47}, {0, 127});
    samples.add("c", 3, {48, 60}, {0, 63});
    struct Case
    {
        int32_t key;
        int32_t velocity;
        const char* name;
    };
    for (const Case& c : std::vector<Case>{{40, 100, "a"}, {36, 0, "a"}, {47, 127, "a"}, {48, 63, "c"},
                                           {48, 64, ""}, {35, 100, ""}, {61, 10, ""}})
        EXPECT_EQ(samples.findSample(played(c.key, c.velocity)), c.name) << c.key << "/" << c.velocity;

    // Key 40 now lies outside "a", so "b" is next.
    samples.setKeyRange("a", {0, 0});
    EXPECT_EQ(samples.findSample(played(40, 100)), "b");
}

TEST(SampleManager, RangesOfUnknownNamesAreEmptyAndCannotBeSet)
{
    SampleManager samples;
    EXPECT_EQ(samples.getKeyRange("x"), (Keys{0, 0}));
    EXPECT_EQ(samples.getVelocityRange("x"), (Keys{0, 0}));
    EXPECT_FALSE(samples.setKeyRange("x", {1, 2}));
    EXPECT_FALSE(samples.setVelocityRange("x", {1, 2}));

    // Adding a name again replaces its entry.
    samples.add("x", 1, {1, 2}, {3, 4});
    EXPECT_EQ(samples.add("x", 5, {6, 7}, {8, 9}).value, 5);
    EXPECT_EQ(samples.getCount(), 1);
    EXPECT_TRUE(samples.setVelocityRange("x", {10, 20}));
    EXPECT_EQ(samples.getVelocityRange("x"), (Keys{10, 20}));
    EXPECT_EQ(samples.getKeyRange("x"), (Keys{6, 7}));
}

} // namespace

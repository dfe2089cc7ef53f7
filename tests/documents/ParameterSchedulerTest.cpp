/*
 * Drives ParameterScheduler and checks which value an offset reads back after values were
 * scheduled, cut off or cleared. Offsets are divided by a granularity into steps, and each name
 * has its own list of step values. The granularity comes from a callback, so a test sets it with a
 * lambda. Reads go through ask, which tells a miss from a stored 0.
 */
#include "documents/ParameterScheduler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{

using zevo::ParameterScheduler;

// Differs from every scheduled value and from the 0 of an empty step, so seeing it means
// getScheduled wrote nothing.
constexpr float untouched = -7.0f;

// What getScheduled answers at an offset: found or not, and the value it wrote.
struct Answer
{
    bool found;
    float value;
};

Answer ask(ParameterScheduler& scheduler, const std::string& name, int32_t offset)
{
    float value = untouched;
    const bool found = scheduler.getScheduled(name, offset, &value);
    return {found, value};
}

// Offset 70 falls in step 2, 64 to 95. The list runs on to step 5, which ends at 191; its empty
// steps count as found and read 0, and 192 is a miss.
TEST(ParameterScheduler, KeepsOneValuePerStepUpToThreeStepsPastTheLast)
{
    ParameterScheduler scheduler(nullptr, [] { return 32; });
    scheduler.schedule("Gain", 70, 0.75f);

    struct Case
    {
        int32_t offset;
        Answer expected;
    };
    const Case cases[] = {
        {0, {true, 0.0f}},         {31, {true, 0.0f}}, {64, {true, 0.75f}},
        {95, {true, 0.75f}},       {96, {true, 0.0f}}, {191, {true, 0.0f}},
        {192, {false, untouched}}, {-1, {true, 0.0f}}, // truncated toward zero: step 0
        {-32, {false, untouched}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.offset);
        const Answer answer = ask(scheduler, "Gain", c.offset);
        EXPECT_EQ(answer.found, c.expected.found);
        EXPECT_EQ(answer.value, c.expected.value);
    }
}

// Scheduling makes the list end three steps past the new step, even if that shortens it. Offset 10
// is step 0, so steps 0 to 3 remain: the value in step 2 survives and 128 is a miss.
TEST(ParameterScheduler, AnEarlierStepCutsTheList)
{
    ParameterScheduler scheduler(nullptr, [] { return 32; });
    scheduler.schedule("Gain", 70, 0.75f);
    scheduler.schedule("Gain", 10, 0.25f);
    EXPECT_EQ(ask(scheduler, "Gain", 0).value, 0.25f);
    EXPECT_EQ(ask(scheduler, "Gain", 64).value, 0.75f);
    EXPECT_TRUE(ask(scheduler, "Gain", 127).found);
    EXPECT_FALSE(ask(scheduler, "Gain", 128).found);

    scheduler.schedule("Drive", 500, 1.0f);
    // Step 1 cuts the list after step 4, whose last offset is 159.
    scheduler.schedule("Drive", 32, 0.5f);
    EXPECT_EQ(ask(scheduler, "Drive", 32).value, 0.5f);
    EXPECT_TRUE(ask(scheduler, "Drive", 159).found);
    EXPECT_FALSE(ask(scheduler, "Drive", 160).found) << "the value for offset 500 is gone";
}

TEST(ParameterScheduler, UnknownAndClearedNamesAnswerNothing)
{
    ParameterScheduler scheduler(nullptr, [] { return 32; });
    EXPECT_FALSE(ask(scheduler, "Gain", 0).found);
    EXPECT_EQ(ask(scheduler, "Gain", 0).value, untouched);

    scheduler.schedule("Gain", 0, 0.5f);
    scheduler.clear();
    EXPECT_FALSE(ask(scheduler, "Gain", 0).found);
    scheduler.schedule("Gain", 0, 0.5f);
    EXPECT_EQ(ask(scheduler, "Gain", 0).value, 0.5f) << "a cleared name takes values again";
}

// Stored steps are not rescaled. The value in step 2 is found at 32 once the granularity is 16,
// while 64 now means the empty step 4.
TEST(ParameterScheduler, AsksForTheGranularityOnEveryCall)
{
    int32_t granularity = 32;
    ParameterScheduler scheduler(nullptr, [&] { return granularity; });
    scheduler.schedule("Gain", 64, 0.5f); // step 2
    granularity = 16;
    EXPECT_EQ(ask(scheduler, "Gain", 32).value, 0.5f);
    EXPECT_EQ(ask(scheduler, "Gain", 64).value, 0.0f);
}

TEST(ParameterScheduler, NegativeOffsetsAndGranularitiesStayInBounds)
{
    struct Case
    {
        const char* what;
        int32_t granularity;
        int32_t offset;
        int32_t readAt;
    };
    const Case cases[] = {
        {"negative offset lands in step 0", 32, -1000, 0},
        {"lowest offset", 32, INT32_MIN, 0},
        {"granularity 0 counts single samples", 0, 5, 5},
        {"negative granularity counts single samples", -8, 5, 5},
    };
    // Scheduling at -1000 would give step -31 and is raised to 0. A granularity below 1 counts as
    // 1, which also avoids dividing by zero.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParameterScheduler scheduler(nullptr, [&] { return c.granularity; });
        scheduler.schedule("Gain", c.offset, 0.5f);
        EXPECT_EQ(ask(scheduler, "Gain", c.readAt).value, 0.5f);
    }
}

TEST(ParameterScheduler, DefaultsToThirtyTwoSamplesPerStep)
{
    ParameterScheduler scheduler(nullptr);
    scheduler.schedule("Gain", 32, 0.5f);
    EXPECT_EQ(ask(scheduler, "Gain", 63).value, 0.5f);
    EXPECT_EQ(ask(scheduler, "Gain", 31).value, 0.0f);
}

} // namespace

/*
 * Checks the counting semaphore's ceiling and wake-up, and the mapping from thread priorities to
 * nice values.
 */
#include "platform/Semaphore.h"
#include "platform/ThreadPriority.h"

#include <gtest/gtest.h>

#include <future>

namespace
{

using zevo::platform::BoundedSemaphore;

TEST(BoundedSemaphore, ReleasesBeyondTheCeilingAreRefused)
{
    BoundedSemaphore semaphore(0, 1);
    EXPECT_FALSE(semaphore.wait(0));
    EXPECT_TRUE(semaphore.release());
    EXPECT_FALSE(semaphore.release());
    EXPECT_TRUE(semaphore.wait(0));
    EXPECT_FALSE(semaphore.wait(1));

    // Starts at 2 of at most 3, so one release fits. The refused one adds nothing: exactly three
    // waits succeed and the fourth fails.
    BoundedSemaphore wider(2, 3);
    EXPECT_TRUE(wider.release());
    EXPECT_FALSE(wider.release());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(wider.wait(0));
    EXPECT_FALSE(wider.wait(0));
}

TEST(BoundedSemaphore, AReleaseWakesAWaiter)
{
    BoundedSemaphore semaphore(0, 1);
    // Either thread may come first. A release before the wait leaves a count of 1 to take, so the
    // result is true in both orders, and the long timeout only matters on failure.
    auto waiter = std::async(std::launch::async, [&] { return semaphore.wait(60000); });
    semaphore.release();
    EXPECT_TRUE(waiter.get());
}

TEST(ThreadPriority, NiceValuesOfThePriorities)
{
    using namespace zevo::platform;
    // The last case, 7, is none of the named priorities and gets the normal nice value 0.
    const std::pair<int32_t, int32_t> cases[] = {
        {priorityIdle, 19},        {priorityLowest, 10},   {priorityBelowNormal, 5},    {priorityNormal, 0},
        {priorityAboveNormal, -5}, {priorityHighest, -10}, {priorityTimeCritical, -20}, {7, 0},
    };
    for (const auto& [priority, nice] : cases)
        EXPECT_EQ(niceValueFor(priority), nice) << priority;
    EXPECT_FALSE(setThreadPriority(0, priorityLowest));
}

} // namespace

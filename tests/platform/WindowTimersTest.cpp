#include "platform/WindowTimers.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

using namespace zevo::platform;

class WindowTimersTest : public testing::Test
{
protected:
    void SetUp() override { setTimeSource(&clock); }
    void TearDown() override { setTimeSource(nullptr); }

    // Advances the clock and pumps, answering what was delivered.
    std::vector<std::pair<WindowHandle, uint32_t>> advance(double milliseconds)
    {
        clock.advance(milliseconds / 1000.0);
        std::vector<std::pair<WindowHandle, uint32_t>> ticks;
        timers.pump([&](WindowHandle window, uint32_t id) { ticks.emplace_back(window, id); });
        return ticks;
    }

    ManualClock clock{10.0};
    WindowTimers timers;
    const int window = 0;
    const int other = 0;
    using Ticks = std::vector<std::pair<WindowHandle, uint32_t>>;
};

TEST_F(WindowTimersTest, TicksArriveEveryPeriodAndNeverPileUp)
{
    ASSERT_TRUE(timers.set(&window, 275, 50));
    EXPECT_TRUE(advance(49).empty());
    EXPECT_EQ(advance(1), (Ticks{{&window, 275}}));
    EXPECT_EQ(advance(200), (Ticks{{&window, 275}})); // four periods late: one tick
    EXPECT_TRUE(advance(49).empty());                 // the rhythm holds: next at 300
    EXPECT_EQ(advance(1).size(), 1u);
    EXPECT_DOUBLE_EQ(*timers.untilNext(), 0.05);
}

TEST_F(WindowTimersTest, SettingAgainRestartsKillingStops)
{
    timers.set(&window, 275, 50);
    advance(40);
    timers.set(&window, 275, 50);
    EXPECT_TRUE(advance(40).empty());
    EXPECT_EQ(advance(10).size(), 1u);
    EXPECT_TRUE(timers.kill(&window, 275));
    EXPECT_FALSE(timers.kill(&window, 275));
    EXPECT_TRUE(advance(1000).empty());
    EXPECT_FALSE(timers.untilNext());
    EXPECT_FALSE(timers.set(nullptr, 275, 50));
}

TEST_F(WindowTimersTest, EarliestFirstAndNoTickForOneKilledDuringThePump)
{
    timers.set(&window, 1, 30);
    timers.set(&other, 2, 20);
    timers.set(&window, 3, 5); // raised to the shortest period, 10
    clock.advance(0.030);
    Ticks ticks;
    timers.pump(
        [&](WindowHandle window, uint32_t id)
        {
            ticks.emplace_back(window, id);
            if (id == 3)
                timers.killAll(&this->window);
        });
    EXPECT_EQ(ticks, (Ticks{{&window, 3}, {&other, 2}}));
}

} // namespace

/*
 * Moves a manual clock and pumps a set of window timers, comparing the window and id pairs that
 * each pump delivers. Ticks are handed out inside pump(), so a callback can kill timers while
 * others that are due still wait.
 */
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
    void SetUp() override { setTimeSource(&clock_); }
    void TearDown() override { setTimeSource(nullptr); }

    // Advances the clock and pumps, answering what was delivered.
    std::vector<std::pair<WindowHandle, uint32_t>> advance(double milliseconds)
    {
        clock_.advance(milliseconds / 1000.0);
        std::vector<std::pair<WindowHandle, uint32_t>> ticks;
        timers_.pump([&](WindowHandle window, uint32_t id) { ticks.emplace_back(window, id); });
        return ticks;
    }

    ManualClock clock_{10.0};
    WindowTimers timers_;
    // Only the addresses of these two matter: they serve as distinct window handles.
    const int window_ = 0;
    const int other_ = 0;
    using Ticks = std::vector<std::pair<WindowHandle, uint32_t>>;
};

TEST_F(WindowTimersTest, TicksArriveEveryPeriodAndNeverPileUp)
{
    ASSERT_TRUE(timers_.set(&window_, 275, 50));
    EXPECT_TRUE(advance(49).empty());
    EXPECT_EQ(advance(1), (Ticks{{&window_, 275}}));
    EXPECT_EQ(advance(200), (Ticks{{&window_, 275}})); // four periods late: one tick
    EXPECT_TRUE(advance(49).empty());                  // the rhythm holds: next at 300
    EXPECT_EQ(advance(1).size(), 1u);
    // untilNext() answers in seconds, while periods are given in milliseconds.
    EXPECT_DOUBLE_EQ(*timers_.untilNext(), 0.05);
}

TEST_F(WindowTimersTest, SettingAgainRestartsKillingStops)
{
    timers_.set(&window_, 275, 50);
    advance(40);
    // Restarting at 40 moves the tick from 50 to 90, so nothing comes at 80.
    timers_.set(&window_, 275, 50);
    EXPECT_TRUE(advance(40).empty());
    EXPECT_EQ(advance(10).size(), 1u);
    EXPECT_TRUE(timers_.kill(&window_, 275));
    EXPECT_FALSE(timers_.kill(&window_, 275));
    EXPECT_TRUE(advance(1000).empty());
    EXPECT_FALSE(timers_.untilNext());
    EXPECT_FALSE(timers_.set(nullptr, 275, 50));
}

TEST_F(WindowTimersTest, EarliestFirstAndNoTickForOneKilledDuringThePump)
{
    timers_.set(&window_, 1, 30);
    timers_.set(&other_, 2, 20);
    timers_.set(&window_, 3, 5); // raised to the shortest period, 10
    // All three are due now, at 10, 20 and 30. The callback for id 3 runs first and kills its
    // window's timers, so id 1 is dropped although it was already due.
    clock_.advance(0.030);
    Ticks ticks;
    timers_.pump(
        [&](WindowHandle window, uint32_t id)
        {
            ticks.emplace_back(window, id);
            if (id == 3)
                timers_.killAll(&this->window_);
        });
    EXPECT_EQ(ticks, (Ticks{{&window_, 3}, {&other_, 2}}));
}

} // namespace

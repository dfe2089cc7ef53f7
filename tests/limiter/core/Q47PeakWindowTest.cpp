/*
 * Checks a sliding peak window: its capacity and length limits, and the maximum and position it
 * reports after each push. The main test sends the same random stream and the same length changes
 * to the window and to a reference that rescans, then compares the two after each push. Signal
 * supplies that stream in stretches of differing character, so that cheap and costly paths through
 * the window both get used. The last test pins down what becomes of a peak when the window shrinks
 * and grows again.
 */
#include "limiter/core/Q47PeakWindow.h"

#include "ReferenceLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace zevo
{
namespace
{

using limitertest::RescanningWindow;

// The capacities fit 10 ms of frames plus one, held to 1920: 44100 Hz gives 441 + 1 = 442, while
// 384000 Hz gives 1920 like 192000 Hz. Lengths asked for outside 1 to capacity - 1 are brought to
// the nearer end.
TEST(Q47PeakWindow, CapacityFollowsTheSampleRate)
{
    struct Row
    {
        float rate;
        int32_t capacity;
    };
    for (const Row& row : {Row{44100.0f, 442}, Row{48000.0f, 481}, Row{96000.0f, 961}, Row{192000.0f, 1920},
                           Row{384000.0f, 1920}})
    {
        Q47PeakWindow window;
        window.init(row.rate);
        EXPECT_EQ(window.getCapacity(), row.capacity) << row.rate;
        window.setLength(5000);
        EXPECT_EQ(window.getLength(), row.capacity - 1);
        window.setLength(0);
        EXPECT_EQ(window.getLength(), 1);
    }
}

// Values that stress the window: falling runs (a rescan on every push), ties, silence, noise and
// isolated peaks, in stretches of random length.
class Signal
{
public:
    explicit Signal(uint32_t seed) : random_(seed) {}

    float next()
    {
        // The counter starts at 0, so the first call picks a stretch. A stretch yields one value
        // more than the number drawn, since the call that draws it also returns a value.
        if (left_-- <= 0)
        {
            kind_ = std::uniform_int_distribution<int>(0, 5)(random_);
            left_ = std::uniform_int_distribution<int>(1, 3000)(random_);
            level_ = std::uniform_real_distribution<float>(0.0f, 2.0f)(random_);
        }
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        switch (kind_)
        {
        case 0: // decaying: each value below the last
            // The nextafter step keeps the run strictly falling even where the product would round
            // back to the same float; a level of 0 stays 0.
            level_ = std::nextafter(level_ * 0.999f, 0.0f);
            return level_;
        case 1: // a few distinct values, so equal values meet
            return std::floor(unit(random_) * 4.0f) * 0.25f;
        case 2:
            return 0.0f;
        case 3:
            return unit(random_) * level_;
        case 4: // rising
            // The small addend gets the run moving when the level drawn is 0.
            level_ = level_ * 1.001f + 1e-6f;
            return level_;
        default: // quiet with rare peaks
            return unit(random_) < 0.01f ? 1.0f + unit(random_) : 0.01f * unit(random_);
        }
    }

private:
    std::mt19937 random_;
    int kind_ = 0;
    int left_ = 0;
    float level_ = 1.0f;
};

TEST(Q47PeakWindow, MatchesTheRescanningWindowBitForBit)
{
    struct Row
    {
        float rate;
        uint32_t seed;
        int32_t pushes;
        double changeChance;
    };
    for (const Row& row : {Row{48000.0f, 1, 200000, 0.0005}, Row{48000.0f, 2, 100000, 0.01},
                           Row{192000.0f, 3, 60000, 0.0003}, Row{44100.0f, 4, 50000, 0.05}})
    {
        SCOPED_TRACE(testing::Message() << row.rate << " Hz, seed " << row.seed);
        Q47PeakWindow window;
        window.init(row.rate);
        // Both sides get the same capacity, so their positions can be compared as well as their
        // maxima.
        RescanningWindow reference(window.getCapacity());
        std::mt19937 random(row.seed);
        std::uniform_real_distribution<double> chance(0.0, 1.0);
        std::uniform_int_distribution<int32_t> length(1, window.getCapacity() - 1);
        std::uniform_int_distribution<int32_t> changes(1, 3);
        Signal signal(row.seed);

        auto setLength = [&](int32_t n)
        {
            window.setLength(n);
            reference.setLength(n);
        };
        setLength(length(random));
        for (int32_t i = 0; i < row.pushes; ++i)
        {
            if (chance(random) < row.changeChance)
            {
                // Several changes between two pushes, shorter and longer ones mixed.
                for (int32_t c = changes(random); c > 0; --c)
                {
                    setLength(length(random));
                }
            }
            const float v = signal.next();
            const float got = window.push(v);
            const float expected = reference.push(v);
            // Comparing bits also tells 0 from -0, and comparing positions makes both sides settle
            // ties between equal values the same way.
            ASSERT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(expected)) << "push " << i;
            ASSERT_EQ(window.getPosition(), reference.position()) << "push " << i;
        }
    }
}

TEST(Q47PeakWindow, AShorterWindowLetsAPeakBeyondItsLengthGo)
{
    Q47PeakWindow window;
    window.init(44100.0f);
    window.setLength(221);
    window.push(0.1f);
    window.push(2.0f); // lands at the far end of the buffer
    for (int i = 0; i < 10; ++i)
    {
        window.push(0.1f);
    }
    // The peak is only ten pushes old, fewer than the 45 kept, yet it goes: what counts is its
    // slot in the buffer, not its age.
    window.setLength(45);
    EXPECT_EQ(window.push(0.1f), 0.1f);
    EXPECT_LT(window.getPosition(), 45);

    // Contents are kept: growing again brings nothing back until a rescan finds it.
    window.setLength(221);
    EXPECT_EQ(window.push(0.05f), 0.1f);
}

} // namespace
} // namespace zevo

#include "limiter/core/Q47GainHistory.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

namespace zevo
{
namespace
{

TEST(Q47GainHistory, AStoredSampleComesBackNoLouderThanItsInput)
{
    // Of the inputs the gain maps onto the stored sample, the one nearest to 0: the gain maps it
    // there too, and the float below it does not.
    struct Row
    {
        float minimumGain;
        float maximumGain;
    };
    std::mt19937 random(21);
    for (const Row& row : {Row{0.70794576f, 1.0f}, Row{1.0f, 1000.0f}, Row{0.001f, 0.1f}, Row{1e4f, 1e6f}})
    {
        SCOPED_TRACE(testing::Message() << row.minimumGain << " to " << row.maximumGain);
        std::uniform_real_distribution<float> logGain(std::log10(row.minimumGain), std::log10(row.maximumGain));
        std::uniform_real_distribution<float> logInput(-30.0f, 30.0f);
        for (int i = 0; i < 200000; ++i)
        {
            const float gain = std::pow(10.0f, logGain(random));
            const float x = std::copysign(std::pow(10.0f, logInput(random)), i % 2 ? 1.0f : -1.0f);
            const float stored = gain * x;
            const float y = Q47GainHistory::toInput(stored, gain);
            ASSERT_LE(std::fabs(y), std::fabs(x)) << x << " " << gain;
            ASSERT_EQ(gain * y, stored) << x << " " << gain;
            ASSERT_NE(gain * std::nextafter(y, 0.0f), stored) << x << " " << gain;
        }
    }

    struct Edge
    {
        float stored;
        float gain;
        float input;
    };
    // Inputs below the normal range and gains that cannot have made the sample give silence.
    for (const Edge& edge : {Edge{0.0f, 10.0f, 0.0f}, Edge{-0.0f, 10.0f, -0.0f}, Edge{0.5f, 1.0f, 0.5f},
                             Edge{1e-37f, 1000.0f, 0.0f}, Edge{-1e-37f, 1000.0f, -0.0f}, Edge{1.0f, 0.0f, 0.0f},
                             Edge{1.0f, INFINITY, 0.0f}, Edge{FLT_MAX, 2.0f, FLT_MAX / 2.0f}})
    {
        EXPECT_EQ(std::bit_cast<uint32_t>(Q47GainHistory::toInput(edge.stored, edge.gain)),
                  std::bit_cast<uint32_t>(edge.input))
            << edge.stored << " " << edge.gain;
    }
    EXPECT_EQ(Q47GainHistory::toStored(3e38f, 1000.0f), 0.0f); // not finite: silence
    EXPECT_EQ(Q47GainHistory::toStored(-0.25f, 4.0f), -1.0f);
}

TEST(Q47GainHistory, RunsOfFramesAndTheGainEachWasStoredWith)
{
    Q47GainHistory history;
    ASSERT_TRUE(history.init(8));
    history.restart(0, 2.0f);
    history.record(0, 3.0f);  // the same first frame: replaces the run
    history.record(5, 3.0f);  // the same gain: no new run
    history.record(10, 0.5f);
    history.record(12, 0.5f);
    history.record(12, 4.0f); // an empty block's run replaced by the next one
    history.record(20, 4.0f);

    using Run = std::tuple<uint64_t, uint64_t, float>;
    auto runs = [&](uint64_t from, uint64_t to)
    {
        std::vector<Run> seen;
        history.visit(from, to, [&](uint64_t begin, uint64_t end, float gain) { seen.emplace_back(begin, end, gain); });
        return seen;
    };
    EXPECT_EQ(runs(0, 25), (std::vector<Run>{{12, 25, 4.0f}, {10, 12, 0.5f}, {0, 10, 3.0f}}));
    EXPECT_EQ(runs(11, 13), (std::vector<Run>{{12, 13, 4.0f}, {11, 12, 0.5f}}));
    EXPECT_EQ(runs(14, 14), std::vector<Run>{});

    // Only the span given to init is known: older runs make room for newer ones.
    for (uint64_t frame = 30; frame < 60; ++frame)
    {
        history.record(frame, static_cast<float>(frame));
    }
    EXPECT_EQ(runs(52, 60).size(), 8u);
    EXPECT_EQ(std::get<2>(runs(52, 60).back()), 52.0f);
}

} // namespace
} // namespace zevo

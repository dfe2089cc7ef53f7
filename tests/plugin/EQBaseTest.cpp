/*
 * Pins down how an equaliser band keeps its settings and tells listeners about them. Band supplies
 * the overrides it needs to be instantiated and carries a listener tuned in to itself. A test sets
 * a value, reads it back, then asks notices() how many messages that caused. Since notices()
 * empties the log, a count covers just the calls since the previous one, so adding or moving a
 * setter changes the next expected number.
 */
#include "plugin/audio/EQBase.h"

#include "tests/support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace zevo;

// A band without a filter: enough to hold and announce the settings.
class Band : public EQBase
{
public:
    // EQBase is already constructed here, so nothing announced during its construction is counted.
    Band() { listener.tuneIn(this); }
    void getResponse(float* magnitudes, int32_t count, float, float) override
    {
        std::fill(magnitudes, magnitudes + count, 1.0f);
    }
    int32_t process(const Channel&, Channel&) override { return 0; }

    // Notices since the last call.
    size_t notices()
    {
        const size_t n = listener.received.size();
        listener.received.clear();
        return n;
    }

    test::Listener listener;
};

TEST(EQBase, FrequencyIsAPositionInTheRange)
{
    Band band;
    // The middle of the default range: 10 + 0.5 * (22050 - 10) = 11030.
    EXPECT_FLOAT_EQ(band.getFrequency(), 11030.0f);
    band.setFrequency(10.0f);
    EXPECT_EQ(band.getPosition(), 0.0f);
    band.setFrequency(22050.0f);
    EXPECT_EQ(band.getPosition(), 1.0f);
    EXPECT_EQ(band.notices(), 2u);

    band.setRange(100.0f, 1100.0f);
    EXPECT_EQ(band.getRange(), std::make_pair(100.0f, 1100.0f));
    EXPECT_EQ(band.notices(), 1u);
    // (600 - 100) / (1100 - 100) = 0.5 of the way up the new range.
    band.setFrequency(600.0f);
    EXPECT_FLOAT_EQ(band.getPosition(), 0.5f);
}

TEST(EQBase, ARangeWithoutWidthIsRefused)
{
    Band band;
    // NAN compares false with everything, so a plain "high <= low" check would let the third pair
    // through.
    for (const auto& [low, high] : {std::pair{500.0f, 500.0f}, {800.0f, 200.0f}, {NAN, 1000.0f}})
    {
        band.setRange(low, high);
        EXPECT_EQ(band.getRange(), std::make_pair(10.0f, 22050.0f)) << low << " " << high;
    }
    EXPECT_EQ(band.notices(), 0u);
    band.setFrequency(500.0f);
    EXPECT_TRUE(std::isfinite(band.getPosition()));
}

TEST(EQBase, SettersNotifyOnlyOnAChange)
{
    Band band;
    // These are the values a new band already holds, so none of the calls counts as a change.
    band.setGain(0.5f);
    band.setQ(12.0f);
    band.setPosition(0.5f);
    band.setOrder(4);
    band.setType(0);
    EXPECT_EQ(band.notices(), 0u);

    band.setGain(0.75f);
    EXPECT_FLOAT_EQ(band.getGainOffset(), 0.25f * 0.06451613f);
    band.setQ(2.0f);
    band.setOrder(2);
    band.setType(4);
    EXPECT_EQ(band.notices(), 4u);
    // The scale is stored without a notice, unlike the four settings above.
    band.setScale(3.0f);
    EXPECT_EQ(band.getScale(), 3.0f);
    EXPECT_EQ(band.notices(), 0u);

    band.setTypeLocked(true);
    band.setType(2);
    EXPECT_EQ(band.getType(), 4);
    EXPECT_EQ(band.notices(), 0u);
}

TEST(EQBase, FalloffAndBandValues)
{
    Band band;
    band.setType(2);
    band.setFalloff(12.0f);
    EXPECT_EQ(band.getFalloff(), 0.0f);
    band.setType(4);
    band.setFalloff(12.0f);
    EXPECT_EQ(band.getFalloff(), 12.0f);

    band.setBandValue(0, 1.0f);
    band.setBandValue(1, 2.0f);
    EXPECT_EQ(band.getBandValue(0), 1.0f);
    EXPECT_EQ(band.getBandValue(1), 2.0f);
    // Index 5 writes both values at once: 1 and 2 both become 3.
    band.setBandValue(5, 3.0f);
    EXPECT_EQ(band.getBandValue(0), 3.0f);
    EXPECT_EQ(band.getBandValue(1), 3.0f);
    EXPECT_EQ(band.getBandValue(5), 3.0f);
}

TEST(EQBase, RelativeGainIsTheOffsetFromTheMiddleDoubled)
{
    Band band;
    EXPECT_EQ(band.getGainSpan(), 0.0f); // a derived band supplies the span
    struct Case
    {
        int32_t type;
        float gain;
        float relative;
    };
    const Case cases[] = {
        {0, 0.5f, 0.0f}, {0, 1.0f, 1.0f}, {2, 0.25f, -0.5f}, {4, 0.0f, -1.0f},
        {1, 1.0f, 0.0f}, {3, 0.0f, 0.0f}, // low-pass and high-pass have no gain
        {5, 2.0f, 1.0f},                  // held to the span
    };
    // (gain - 0.5) * 2 turns 0.25 into -0.5; a gain of 2 would give 3 but must come out as 1.
    for (const Case& c : cases)
    {
        band.setType(c.type);
        band.setGain(c.gain);
        EXPECT_FLOAT_EQ(band.getRelativeGain(), c.relative) << c.type << " " << c.gain;
    }
}

} // namespace

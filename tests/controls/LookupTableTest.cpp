/*
 * Tests a table that samples a function at even steps and interpolates between the samples, and a
 * variant that reads its samples from an array. Nothing is sampled until build() is called. Square
 * supplies a curve with known values, so both the stored samples and the results between them can
 * be worked out by hand.
 */
#include "controls/LookupTable.h"

#include <gtest/gtest.h>

namespace
{

using namespace zevo;

class Square : public LookupTable<float, float>
{
public:
    // Five samples over 0 to 2 lie 0.5 apart, which gives the index scale of 4 / 2 = 2.
    Square() : LookupTable(5, 0.0f, 2.0f) {}
    float value(float x) const override { return x * x; }
    // Counts completed builds, so the test can tell that one build() samples the function just
    // once.
    void built() override { ++builds; }
    int builds = 0;
};

TEST(LookupTable, BuildsSamplesAndRepeatsTheLastTwice)
{
    Square table;
    EXPECT_EQ(table.getTable(), nullptr);
    // Before the first build a lookup gives 0 instead of reading through the null table.
    EXPECT_EQ(table.interpolate(1.0f), 0.0f);
    table.build();
    ASSERT_NE(table.getTable(), nullptr);
    const float expected[] = {0.0f, 0.25f, 1.0f, 2.25f, 4.0f, 4.0f, 4.0f};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(table.getTable()[i], expected[i]) << i;
    EXPECT_FLOAT_EQ(table.getIndexScale(), 2.0f);
    EXPECT_EQ(table.builds, 1);

    // Copies share the table until one of them builds again.
    Square copy = table;
    EXPECT_EQ(copy.getTable(), table.getTable());
    // Rebuilding gives the copy a table of its own; the original keeps the one it had.
    copy.rebuild();
    EXPECT_NE(copy.getTable(), table.getTable());
    EXPECT_FLOAT_EQ(copy.getTable()[6], 4.0f);
}

TEST(LookupTable, InterpolatesOnTheSegmentBelowAndExtendsTheEnds)
{
    Square table;
    table.build();
    struct Case
    {
        float x;
        float expected;
    };
    // For 1.25 the index is 2.5, halfway between 1 and 2.25, which gives 1.625 and not the true
    // square. At 3 the last segment goes on with its slope of 3.5, so 4 + 3.5 = 7.5.
    const Case cases[] = {
        {0.0f, 0.0f},   {1.25f, 1.625f}, {1.0f, 1.0f}, {2.0f, 4.0f},
        {3.0f, 7.5f},   // beyond the end: the last segment extended
        {-0.5f, -0.25f}, // before the start: the first segment extended
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(table.interpolate(c.x), c.expected) << c.x;
}

TEST(LookupTableData, IndexesTheArrayAndStaysFlatPastARepeatedEnd)
{
    LookupTableData<float, float> data({1.0f, 3.0f, 7.0f, 7.0f});
    data.build();
    EXPECT_EQ(data.getSize(), 4u);
    EXPECT_FLOAT_EQ(data.getIndexScale(), 1.0f);
    // value() picks one array element and limits the index at both ends, while interpolate()
    // blends two: at 1.75 it gives 3 + 0.75 * 4 = 6. Past the end the repeated 7 makes the last
    // segment flat.
    EXPECT_FLOAT_EQ(data.value(1.4f), 3.0f);
    EXPECT_FLOAT_EQ(data.value(-2.0f), 1.0f);
    EXPECT_FLOAT_EQ(data.value(9.0f), 7.0f);
    EXPECT_FLOAT_EQ(data.interpolate(0.5f), 2.0f);
    EXPECT_FLOAT_EQ(data.interpolate(1.75f), 6.0f);
    EXPECT_FLOAT_EQ(data.interpolate(10.0f), 7.0f);

    // Short arrays still have a segment to read.
    LookupTableData<float, float> one({5.0f});
    one.build();
    EXPECT_FLOAT_EQ(one.interpolate(3.0f), 5.0f);
    LookupTableData<float, float> none({});
    none.build();
    EXPECT_FLOAT_EQ(none.interpolate(0.0f), 0.0f);
}

} // namespace

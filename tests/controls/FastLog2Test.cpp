/*
 * Bounds the error of a fast base-2 logarithm against std::log2 and pins its results where the
 * true logarithm is infinite or undefined.
 */
#include "controls/FastLog2.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace
{

using zevo::fastLog2;

TEST(FastLog2, ExactOnTableStepsAndCloseBetween)
{
    EXPECT_FLOAT_EQ(fastLog2(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(fastLog2(2.0f), 1.0f);
    EXPECT_FLOAT_EQ(fastLog2(0.5f), -1.0f);
    EXPECT_FLOAT_EQ(fastLog2(1.5f), 0.5849625f);
    EXPECT_FLOAT_EQ(fastLog2(-4.0f), 2.0f); // the sign is ignored
    for (float x : {0.001f, 0.3f, 1.01f, 3.7f, 1000.0f, 12345.6f})
        EXPECT_NEAR(fastLog2(x), std::log2(x), 0.00036f) << x;
}

TEST(FastLog2, NoInputIsUndefined)
{
    // Zero has exponent field 0, which minus the bias of 127 gives -127. Infinity and NaN have
    // field 255 and so give at least 128.
    EXPECT_FLOAT_EQ(fastLog2(0.0f), -127.0f);
    EXPECT_GE(fastLog2(std::numeric_limits<float>::infinity()), 128.0f);
    EXPECT_GE(fastLog2(std::numeric_limits<float>::quiet_NaN()), 128.0f);
    EXPECT_LT(fastLog2(std::numeric_limits<float>::denorm_min()), -126.0f);
}

} // namespace

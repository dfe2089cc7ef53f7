#pragma once

// A test of windows on the headless window system, on a manual clock that stands at 100 seconds until
// the test moves it, with the maker's and the product's names set (the window class comes from them).

#include "foundation/System.h"
#include "platform/Clock.h"
#include "platform/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

namespace zevo::test
{

class HeadlessWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        System::setProductNames("Kelto", "Vantrel Limiter");
        platform::setTimeSource(&clock_);
        platform::setWindowSystem(&system_);
    }
    void TearDown() override
    {
        platform::setWindowSystem(nullptr);
        platform::setTimeSource(nullptr);
    }

    platform::ManualClock clock_{100.0};
    platform::HeadlessWindowSystem system_;
    const int host_ = 0; // the host's parent window
};

} // namespace zevo::test

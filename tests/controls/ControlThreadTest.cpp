#include "controls/Control.h"

#include "foundation/Message.h"
#include "tests/controls/ControlFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

using namespace zevo;

class ControlThreads : public test::ControlTest
{
};

// Hover ticks arrive on a timer thread: they store the level and invalidate while the editor's thread
// moves the control and repaints.
TEST_F(ControlThreads, TicksInvalidateWhileTheControlMovesAndRepaints)
{
    Editor& editor = openEditor(Rect(0, 0, 200, 100));
    test::PlainControl* control = root_->add(Rect(10, 10, 20, 20));
    control->setHoverHighlight(true);
    std::atomic<bool> done{false};
    std::thread ticks(
        [&]
        {
            for (int32_t i = 0; i < 2000 && !done.load(); ++i)
            {
                TimerMessage tick(nullptr, TimerMessage::idTick, Control::hoverTag,
                                  MessageValue::fromFloat(float(i % 11) / 10.0f));
                control->receive(tick);
            }
        });
    for (int32_t i = 0; i < 400; ++i)
    {
        control->moveBy(Point(i % 2 == 0 ? 1 : -1, 0));
        if (i % 20 == 0)
            editor.idle();
    }
    done.store(true);
    ticks.join();
    EXPECT_EQ(control->getBounds(), Rect(10, 10, 20, 20));
    const float level = control->getHoverLevel();
    EXPECT_TRUE(level >= 0.0f && level <= 1.0f);
}

} // namespace

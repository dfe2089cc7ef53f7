#include "controls/ControlValueButton.h"
#include "documents/ParameterValue.h"
#include "tests/controls/ButtonFixtures.h"
#include "tests/controls/ControlFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace zevo
{
namespace
{

using Clock = std::chrono::steady_clock;

class ButtonThreadTest : public test::ControlTest
{
protected:
    test::ButtonTree tree_;
};

TEST_F(ButtonThreadTest, BlinkTimerMadeAndDeletedWhileItTicks)
{
    ASSERT_TRUE(tree_.loaded());
    openEditor();
    auto* button = new ControlValueButton<bool>(editor_.get());
    root_->addChild(button);
    button->setSettings(tree_.get());
    // The fastest blinking: a tick every millisecond on the timer thread.
    button->read(entry("<width value=\"20\" /><height value=\"10\" /><parameter value=\"Bypass\" />"
                       "<blink value=\"true\" /><blinkfreq value=\"1000\" />"));
    auto* bypass = dynamic_cast<ParameterValue<bool>*>(tree_.find("Bypass"));
    ASSERT_TRUE(bypass);

    // Changes from another thread start and stop the blinking while the GUI thread repaints.
    std::thread host(
        [bypass]
        {
            for (int32_t i = 0; i < 200; ++i)
                bypass->setValue(i % 2 == 0, i % 2 == 0 ? ParameterMessage::originEditor : ParameterMessage::originHost);
        });
    for (int32_t i = 0; i < 50; ++i)
    {
        editor_->invalidateAll();
        editor_->idle();
    }
    host.join();
    EXPECT_FALSE(button->isBlinking()); // the last change switched it off

    bypass->setValue(true, ParameterMessage::originEditor);
    ASSERT_TRUE(button->isBlinking());
    const bool lit = button->isBlinkPhaseLit();
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (button->isBlinkPhaseLit() == lit && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_NE(button->isBlinkPhaseLit(), lit);
    // Deleted while its timer ticks.
    root_->removeChild(button);
    delete button;
}

} // namespace
} // namespace zevo

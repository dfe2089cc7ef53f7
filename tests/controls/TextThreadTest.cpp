/*
 * Lets a text control scroll by its timer while the test's own thread keeps drawing it and
 * changing its text, so both touch the same state at once.
 */
#include "controls/ControlText.h"
#include "tests/controls/ControlFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace zevo
{
namespace
{

using Clock = std::chrono::steady_clock;

class TextThreadTest : public test::ControlTest
{
};

TEST_F(TextThreadTest, ScrollsOnTheTimerThreadWhileItIsDrawn)
{
    openEditor();
    auto* text = new ControlText(editor_.get(), "", Rect());
    root_->addChild(text);
    text->read(entry("<width value=\"40\" /><height value=\"14\" /><autoscroll value=\"true\" />"));
    text->setText("A line that is far too wide for forty pixels");
    ASSERT_TRUE(text->isScrolling());
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    // Waits for real ticks to move the text 4 pixels to the left; the deadline ends the loop if it
    // never scrolls.
    while (text->getScrollOffset() > -4 && Clock::now() < deadline)
    {
        editor_->invalidateAll();
        editor_->idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_LE(text->getScrollOffset(), -4);
    // New texts while the ticks go on.
    for (int32_t i = 0; i < 20; ++i)
    {
        text->setText(i % 2 ? "A line that is far too wide for forty pixels" : "Another line, wider than forty");
        editor_->invalidateAll();
        editor_->idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Once removed, the text belongs to the test, which deletes it while it may still be
    // scrolling.
    root_->removeChild(text);
    delete text;
}

} // namespace
} // namespace zevo

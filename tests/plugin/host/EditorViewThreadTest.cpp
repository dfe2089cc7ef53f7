#include "editor/RTASEditor.h"

#include "platform/WindowTimers.h"
#include "tests/plugin/host/EditorViewFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

using namespace zevo;
using namespace zevo::test;
using platform::EffectFormat;
using platform::stemFormatStereo;

using EditorViewThreadTest = EditorViewTest;

// The host opens and closes the plug-in's window a hundred times while its audio thread renders; every
// editor goes with its view and no window timer is left. The sanitizers see what leaks or races.
TEST_F(EditorViewThreadTest, OpenAndCloseAHundredTimesWhileTheAudioRenders)
{
    auto process = makeInstance(EffectFormat::realTime, stemFormatStereo, stemFormatStereo);
    ASSERT_NE(process, nullptr);
    std::atomic<bool> done{false};
    std::atomic<int32_t> blocks{0};
    std::thread audio([&] {
        std::vector<float> left(256, 0.25f), right(256, -0.25f), outLeft(256), outRight(256);
        float* inputs[] = {left.data(), right.data()};
        float* outputs[] = {outLeft.data(), outRight.data()};
        while (!done.load())
        {
            process->asRealTime()->render(inputs, outputs, 256);
            blocks.fetch_add(1);
        }
    });
    for (int32_t round = 0; round < 100; ++round)
    {
        auto view = openView(*process);
        ASSERT_NE(view, nullptr);
        view->setPort(&port_);
        for (int32_t tick = 0; tick < 3; ++tick)
            view->idle(0);
        view->setPort(nullptr);
        EXPECT_FALSE(platform::windowTimers().untilNext().has_value());
        if (round % 2 == 0)
            view->setPort(&port_); // deleted while attached
    }
    done.store(true);
    audio.join();
    EXPECT_GT(blocks.load(), 0);
    EXPECT_EQ(PanelEditor::made, 100);
    EXPECT_EQ(PanelEditor::gone, 100);
    EXPECT_FALSE(platform::windowTimers().untilNext().has_value());
    EXPECT_EQ(binding(*process).getView(), nullptr);
}

} // namespace

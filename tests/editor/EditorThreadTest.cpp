// Other threads reach the editor only by posting messages and invalidating rectangles while the GUI
// thread idles, repaints and delivers.

#include "editor/Editor.h"

#include "tests/editor/EditorFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace
{

using namespace zevo;
using namespace zevo::test;

TEST_F(EditorTest, ThreeThreadsPostWhileTheGuiThreadIdles)
{
    constexpr int32_t posters = 3;
    constexpr int32_t posts = 3000;
    constexpr int32_t tracked = 50000; // beside the counted messages, whose ids are below posts
    std::unique_ptr<Editor> editor = openEditor();

    // Delivered on the GUI thread only; per poster the sequence numbers must rise.
    std::array<std::vector<int32_t>, posters> delivered;
    std::atomic<int32_t> wrongThread{0};
    const std::thread::id gui = std::this_thread::get_id();
    Recipient target;
    target.onReceive = [&](Message& message)
    {
        if (std::this_thread::get_id() != gui || message.getSource() != editor.get())
            ++wrongThread;
        const int32_t poster = message.getValue().getFirst();
        if (message.getId() == tracked && poster >= 0 && poster < posters)
            delivered[size_t(poster)].push_back(message.getValue().getSecond());
    };

    std::atomic<int32_t> finished{0};
    std::vector<std::thread> threads;
    for (int32_t poster = 0; poster < posters; ++poster)
        threads.emplace_back(
            [&, poster]
            {
                for (int32_t i = 0; i < posts; ++i)
                {
                    editor->postMessage(CountedMessage(i), &target);
                    editor->postMessage(Message(nullptr, tracked, MessageValue::fromWords(poster, i)), &target);
                    editor->addDirtyRect(Rect(poster * 10, i % 50, 5, 5));
                }
                ++finished;
            });
    while (finished.load() < posters)
        editor->idle();
    for (std::thread& thread : threads)
        thread.join();
    editor->invalidate(Rect(0, 0, 1, 1));
    editor->idle();

    EXPECT_EQ(wrongThread.load(), 0);
    EXPECT_EQ(editor->getQueuedMessageCount(), 0);
    // A full ring drops its oldest entries, so a poster the scheduler favoured may crowd out the others'
    // messages; only the newest entries, left in the ring after the joins, are sure to arrive.
    size_t total = 0;
    for (int32_t poster = 0; poster < posters; ++poster)
    {
        const std::vector<int32_t>& sequence = delivered[size_t(poster)];
        total += sequence.size();
        for (size_t i = 1; i < sequence.size(); ++i)
            ASSERT_LT(sequence[i - 1], sequence[i]) << "poster " << poster;
    }
    EXPECT_GT(total, 0u);
    editor.reset();
    EXPECT_EQ(CountedMessage::alive.load(), 0);
}

} // namespace

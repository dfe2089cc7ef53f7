#include "controls/ControlCPUMeter.h"

#include "tests/support/TestSurface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

using namespace zevo;

// The audio thread measures, the timer thread samples and repaints, the editor's thread draws: none of
// them waits on another.
TEST(GaugeThreads, MeasuringSamplingAndDrawingRunAtOnce)
{
    ControlCPUMeter gauge(100, nullptr, Rect(0, 0, 140, 60));
    gauge.init();
    ActivityMeterTable table;
    table.set(0, &gauge);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        while (!stop.load())
        {
            table.begin(0);
            std::this_thread::yield();
            table.end(0);
        }
    });
    test::TestSurface surface(140, 60);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(350);
    while (std::chrono::steady_clock::now() < until)
        gauge.render(surface.canvas, gauge.getLocalRect());
    stop.store(true);
    audio.join();
    table.remove(0);
    EXPECT_GT(gauge.getPeak(), 0.0) << "three ticks or so have sampled the busy thread";
}

} // namespace

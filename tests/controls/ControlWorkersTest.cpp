#include "controls/ControlFFT.h"
#include "controls/ControlFFTSpectrum.h"

#include "foundation/Globals.h"
#include "foundation/Timer.h"
#include "plugin/audio/SpectrumAnalyzer.h"
#include "tests/controls/ControlFixtures.h"
#include "tests/controls/WindowPixels.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace
{

using namespace zevo;
using namespace std::chrono_literals;

// Waits up to five seconds for the condition.
template <class Condition>
bool eventually(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Opened once by the test.
class Gate
{
public:
    void open() { promise_.set_value(); }
    void wait() const { future_.wait(); }

private:
    std::promise<void> promise_;
    std::shared_future<void> future_ = promise_.get_future().share();
};

// A view whose first conversion waits at the gate.
class HeldView : public ControlFFT
{
public:
    using ControlFFT::ControlFFT;
    ~HeldView() override { stopWorker(); }

    Gate* gate = nullptr;
    std::atomic<int32_t> started{0};

protected:
    float computeDisplay(const std::vector<float>& samples, int32_t width, std::vector<float>& values) override
    {
        if (started.fetch_add(1) == 0 && gate)
            gate->wait();
        return ControlFFT::computeDisplay(samples, width, values);
    }
};

class Workers : public test::ControlTest
{
protected:
    void TearDown() override
    {
        ControlTest::TearDown();
        // The process's shared timer goes with the last display here, so no later test meets its
        // thread.
        spectrumAnimationTimer.reset();
    }
    template <class C>
    C* make(const Rect& bounds)
    {
        if (!editor_)
            openEditor(Rect(0, 0, 300, 200));
        auto* control = new C(editor_.get(), bounds);
        root_->addChild(control);
        editor_->addControl(control);
        return control;
    }
};

TEST_F(Workers, TheWorkerIsMadeAtTheFirstBlockAndConvertsOffTheCallersThread)
{
    auto* view = make<ControlFFT>(Rect(0, 0, 200, 50));
    EXPECT_FALSE(view->hasWorker());
    EXPECT_EQ(view->getFlags() & Control::flagTextEntry, 0u);
    // A producer thread posts a block of one pair: every column shows its value.
    std::thread producer([view] { view->post({5.0f, 0.0f}); });
    producer.join();
    EXPECT_TRUE(view->hasWorker());
    ASSERT_TRUE(eventually([view] { return !view->isJobPending(); }));
    const std::vector<float> values = view->getDisplayValues();
    ASSERT_EQ(values.size(), 200u);
    EXPECT_NEAR(values[0], std::log2(5.0 / std::sqrt(2.0)), 1e-5);
    EXPECT_NEAR(values[199], values[0], 1e-5);
    EXPECT_FLOAT_EQ(view->getScale(), 0.5f);

    // A block too short to read is ignored.
    view->post({1.0f});
    EXPECT_FALSE(view->isJobPending());

    // A copy shows the same values without a worker of its own.
    std::unique_ptr<ControlFFT> copy(view->clone());
    EXPECT_FALSE(copy->hasWorker());
    EXPECT_EQ(copy->getDisplayValues(), values);
}

TEST_F(Workers, ABlockDuringAConversionIsDropped)
{
    Gate gate;
    auto* view = make<HeldView>(Rect(0, 0, 100, 50));
    view->gate = &gate;
    view->post({4.0f, 0.0f});
    ASSERT_TRUE(eventually([view] { return view->started.load() == 1; }));
    view->post({64.0f, 0.0f}); // dropped: the first one is being converted
    gate.open();
    ASSERT_TRUE(eventually([view] { return !view->isJobPending(); }));
    EXPECT_NEAR(view->getDisplayValues()[0], 1.5f, 1e-5);
    // The next block gets through.
    view->post({64.0f, 0.0f});
    ASSERT_TRUE(eventually([view] { return !view->isJobPending(); }));
    EXPECT_NEAR(view->getDisplayValues()[0], 5.5f, 1e-5);
}

TEST_F(Workers, DeletingAViewWaitsForItsConversion)
{
    Gate gate;
    auto* view = make<HeldView>(Rect(0, 0, 100, 50));
    view->gate = &gate;
    view->post({4.0f, 0.0f});
    ASSERT_TRUE(eventually([view] { return view->started.load() == 1; }));
    std::atomic<bool> opened{false};
    std::thread opener([&] {
        std::this_thread::sleep_for(20ms);
        opened = true;
        gate.open();
    });
    delete view; // returns once the conversion has ended
    EXPECT_TRUE(opened.load());
    opener.join();
}

TEST_F(Workers, TheViewDrawsLinesFromTheCentreAtHalfOpacity)
{
    openEditor(Rect(0, 0, 300, 200));
    root_->setBackgroundColor(Color::black);
    auto* view = make<ControlFFT>(Rect(0, 0, 50, 41));
    view->post({8.0f, 0.0f}); // log2(8 / sqrt 2) = 2.5, scale 1/3
    ASSERT_TRUE(eventually([view] { return !view->isJobPending(); }));
    auto red = [&](int32_t x, int32_t y) { return test::shownPixel(*editor_, Point(x, y)).red; };
    // mid 20, the line up to nearest((1 - 2.5 / 3) x 20) = 3.
    EXPECT_NEAR(red(10, 10), 128, 2);
    EXPECT_EQ(red(10, 1), 0);
    EXPECT_EQ(red(10, 30), 0);
}

// An analyser whose spectra the timer's thread asks for.
class CountingAnalyzer : public SpectrumAnalyzer
{
public:
    void getSpectrum(std::vector<float>& spectrum) override
    {
        spectrum.assign(size_t(size), 0.5f);
        asked.fetch_add(1);
    }
    std::atomic<int32_t> asked{0};
};

TEST_F(Workers, TheSharedTimerRefreshesTheSpectrumDisplays)
{
    auto* display = make<ControlFFTSpectrum>(Rect(0, 0, 100, 50));
    display->init();
    auto analyser = std::make_shared<CountingAnalyzer>();
    display->setAnalyser(analyser);
    ASSERT_TRUE(spectrumAnimationTimer);
    EXPECT_EQ(spectrumAnimationTimer->getPeriod(), 1000 / 12);
    ASSERT_TRUE(eventually([&] { return analyser->asked.load() >= 2; }));
    // Drawing on this thread meanwhile reads the bands under their lock.
    for (int i = 0; i < 20; ++i)
    {
        editor_->invalidateAll();
        editor_->idle();
    }
    root_->removeChild(display);
    delete display; // tunes out before its parts go
}

} // namespace

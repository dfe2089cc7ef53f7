#include "controls/ControlFFTSpectrum.h"

#include "foundation/Globals.h"
#include "foundation/Timer.h"
#include "plugin/audio/SpectrumAnalyzer.h"
#include "tests/controls/ControlFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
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

#include "controls/ControlFFTSpectrum.h"

#include "foundation/Globals.h"
#include "foundation/Message.h"
#include "foundation/Random.h"
#include "foundation/Timer.h"
#include "plugin/audio/SpectrumAnalyzer.h"
#include "tests/controls/ControlFixtures.h"
#include "tests/controls/WindowPixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

using namespace zevo;

// An analyser that hands out the spectrum the test gives it: `level` in every bin from `from` on.
class FakeAnalyzer : public SpectrumAnalyzer
{
public:
    void getSpectrum(std::vector<float>& spectrum) override
    {
        spectrum.assign(size_t(size), 0.0f);
        for (int32_t bin = from; bin < size / 2; ++bin)
            spectrum[size_t(bin) * 2] = level;
    }
    float level = 0.0f;
    int32_t from = 0;
};

class Spectrum : public test::ControlTest
{
protected:
    void TearDown() override
    {
        ControlTest::TearDown();
        // The process's shared timer goes with the last display here, so no later test meets it.
        spectrumAnimationTimer.reset();
    }
    ControlFFTSpectrum* make(const Rect& bounds, const std::string& keys = "")
    {
        if (!editor_)
            openEditor(Rect(0, 0, 300, 200));
        // The shared timer stays idle here: the tests tick the displays themselves.
        redrawRate.store(0);
        auto* control = new ControlFFTSpectrum(editor_.get(), Rect());
        root_->addChild(control);
        editor_->addControl(control);
        EXPECT_TRUE(control->read(entry(keys)));
        control->setBounds(bounds);
        control->init();
        return control;
    }
    static TimerMessage tick() { return TimerMessage(nullptr, TimerMessage::idTick, ControlFFTSpectrum::timerTag); }
};

TEST_F(Spectrum, EveryDisplaySharesOneTimer)
{
    ControlFFTSpectrum* first = make(Rect(0, 0, 100, 50));
    const std::shared_ptr<Timer> timer = spectrumAnimationTimer;
    ASSERT_TRUE(timer);
    make(Rect(0, 60, 100, 50));
    EXPECT_EQ(spectrumAnimationTimer, timer);
    EXPECT_FALSE(first->getFlags() & Control::flagEditable);
    EXPECT_FALSE(first->getFlags() & Control::flagFocusable);
    EXPECT_TRUE(first->getFlags() & Control::flagClickThrough);
}

TEST_F(Spectrum, BandCountsAreHeldToARange)
{
    for (const auto& [keys, bands] : std::vector<std::pair<std::string, int32_t>>{
             {"", 256}, {"<nrbands value=\"64\" />", 64}, {"<nrbands value=\"1\" />", 2},
             {"<nrbands value=\"-3\" />", 2}, {"<nrbands value=\"100000\" />", 1024}})
    {
        ControlFFTSpectrum* display = make(Rect(0, 0, 100, 50), keys);
        EXPECT_EQ(display->getBandCount(), bands) << keys;
        EXPECT_EQ(display->getBandValues().size(), size_t(bands)) << keys;
    }
}

TEST_F(Spectrum, WithoutAnAnalyserTicksChangeNothing)
{
    ControlFFTSpectrum* display = make(Rect(0, 0, 100, 50));
    EXPECT_EQ(display->getBinCount(), 0);
    editor_->idle();
    TimerMessage message = tick();
    EXPECT_TRUE(display->receive(message));
    EXPECT_TRUE(editor_->getDirtyRects().empty());
    for (float level : display->getLevels())
        EXPECT_EQ(level, 0.0f);
}

TEST_F(Spectrum, ASignalFillsTheBandsAndIsNormalised)
{
    ControlFFTSpectrum* display = make(Rect(0, 0, 100, 50), "<nrbands value=\"16\" />");
    auto analyser = std::make_shared<FakeAnalyzer>();
    display->setAnalyser(analyser);
    EXPECT_EQ(display->getBinCount(), 2048);
    analyser->level = 4.0f;
    analyser->from = 1000;
    editor_->idle();
    TimerMessage message = tick();
    EXPECT_TRUE(display->receive(message));
    // A signal repaints at every tick: where the display was drawn.
    EXPECT_EQ(editor_->getDirtyRects(), (std::vector<Rect>{Rect(0, 0, 100, 50)}));
    const std::vector<float> values = display->getBandValues();
    // Half the magnitude where the signal is, 0 well below it.
    EXPECT_NEAR(values.back(), 2.0f, 0.01f);
    EXPECT_EQ(values.front(), 0.0f);
    // The normaliser follows a rise at once, so the loudest band reads 1.
    EXPECT_NEAR(display->getNormaliser(), 2.0f, 0.01f);
    const std::vector<float> levels = display->getLevels();
    EXPECT_NEAR(levels.back(), 1.0f, 0.01f);
    EXPECT_EQ(levels.front(), 0.0f);

    // Quieter: the normaliser falls by 5 % of the way a tick.
    analyser->level = 0.2f;
    display->refresh();
    EXPECT_NEAR(display->getNormaliser(), 2.0f + (0.1f - 2.0f) * 0.05f, 0.01f);
}

TEST_F(Spectrum, ASilentDisplayRepaintsNowAndThen)
{
    ControlFFTSpectrum* display = make(Rect(0, 0, 100, 50));
    display->setAnalyser(std::make_shared<FakeAnalyzer>());
    randomSeed(1234);
    int32_t repaints = 0;
    for (int i = 0; i < 1000; ++i)
        repaints += display->refresh() ? 1 : 0;
    EXPECT_GT(repaints, 50);
    EXPECT_LT(repaints, 150);
}

TEST_F(Spectrum, BarsRiseFromTheBottomAndQuietBandsAreNotDrawn)
{
    openEditor(Rect(0, 0, 300, 200));
    redrawRate.store(0);
    root_->setBackgroundColor(Color::black);
    ControlFFTSpectrum* display = make(Rect(0, 0, 101, 72), "<nrbands value=\"2\" />");
    display->setForegroundColor(Color::green);
    auto analyser = std::make_shared<FakeAnalyzer>();
    display->setAnalyser(analyser);
    // A tone in the upper band only.
    analyser->level = 4.0f;
    analyser->from = 1500;
    display->refresh();
    auto green = [&](int32_t x, int32_t y) { return test::shownPixel(*editor_, Point(x, y)).green; };
    // The upper band at 0 dB fills its bar to the top, drawn from x = 100.
    EXPECT_EQ(green(100, 1), 255);
    EXPECT_EQ(green(100, 70), 255);
    // The lower band is quiet: nothing there.
    EXPECT_EQ(green(1, 70), 0);
}

} // namespace

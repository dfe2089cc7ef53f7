// The overload lamp in an open editor of the product's plug-in: lit by an output peak above Peak, dark two
// seconds after the last one, left alone while bypassed.
#include "limiter/product/LEDOver.h"

#include "documents/ParameterValue.h"
#include "documents/Settings.h"
#include "editor/Editor.h"
#include "foundation/Message.h"
#include "foundation/System.h"
#include "limiter/product/PluginInfo.h"
#include "platform/Clock.h"
#include "platform/TimerQueue.h"
#include "plugin/Module.h"
#include "plugin/Plugin.h"
#include "tests/limiter/product/EngineFixtures.h"
#include "tests/support/HostFixtures.h"
#include "tests/support/MissionFixtures.h"
#include "tests/support/UserPreferencesFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{

using namespace zevo;
using Vantrel::Limiter::LEDOver;

class OverloadLamp : public test::UserPreferencesTest
{
protected:
    void SetUp() override
    {
        UserPreferencesTest::SetUp();
        test::readInstallationFrom(test::productResources());
        getPluginInfo()->init();
        platform::setTimeSource(&clock_);
        plugin_.reset(Plugin::createInstance(&host_, 0));
        ASSERT_NE(plugin_, nullptr);
        // An editor of the plug-in's module with the lamp as its panel.
        editor_ = std::make_unique<Editor>(plugin_.get(), plugin_->getFirstModule());
        auto lamp = std::make_unique<LEDOver>(editor_.get(), Rect(0, 0, 14, 14));
        lamp_ = lamp.get();
        editor_->setRootControl(std::move(lamp));
        editor_->addControl(lamp_);
        editor_->open(nullptr, Rect(0, 0, 20, 20));
        peak_ = dynamic_cast<ParameterValue<float>*>(tree().findParameter("Peak", 0));
        ASSERT_NE(peak_, nullptr);
        setPeak(-3.0f);
    }
    void TearDown() override
    {
        editor_.reset();
        plugin_.reset();
        platform::setTimeSource(nullptr);
        System::setInstallationValueReader(nullptr);
        UserPreferencesTest::TearDown();
    }

    Settings& tree() const { return *dynamic_cast<Settings*>(plugin_->getSettings()); }
    void advance(double seconds)
    {
        clock_.advance(seconds);
        platform::timerQueue().settle();
    }
    void setPeak(float decibels) { peak_->setDisplayValue(decibels, ParameterMessage::originHost); }
    // The output peak by its shown value, in dB, as the engine posts it.
    void outputPeak(float decibels)
    {
        tree().findParameter("OutputPeak", 0)->setFloatValue(std::pow(10.0f, decibels / 20.0f),
                                                             ParameterMessage::originFramework);
    }
    void setBypass(bool on)
    {
        tree().findParameter("Bypass", 0)->setNormalized(on ? 1.0f : 0.0f, ParameterMessage::originHost);
    }
    float peakDecibels() const { return peak_->getDisplayValue(); }
    void repaint() { editor_->idle(); }

    const test::InstalledDescription description_;
    test::StandInHost host_{2, 2};
    platform::ManualClock clock_{100.0};
    std::unique_ptr<Plugin> plugin_;
    std::unique_ptr<Editor> editor_;
    LEDOver* lamp_ = nullptr;
    ParameterValue<float>* peak_ = nullptr;
};

TEST_F(OverloadLamp, AnOutputPeakAbovePeakLightsItForTwoSecondsFromTheLastOver)
{
    EXPECT_NEAR(lamp_->getPeakLevel(), -3.0f, 0.05f);
    EXPECT_FLOAT_EQ(lamp_->getPeakLevel(), peakDecibels());
    outputPeak(peakDecibels() - 0.5f);
    EXPECT_FALSE(lamp_->isLit());
    outputPeak(peakDecibels() + 0.5f);
    EXPECT_TRUE(lamp_->isLit());
    advance(1.5);
    outputPeak(peakDecibels() + 1.0f); // a second over holds it anew
    advance(1.9);
    EXPECT_TRUE(lamp_->isLit());
    repaint();
    advance(0.1);
    EXPECT_FALSE(lamp_->isLit());
    // Dark at once, not at the next level: the tick asks for the repaint.
    EXPECT_TRUE(lamp_->isDirty());
}

TEST_F(OverloadLamp, WhileBypassedOutputPeaksNeitherLightItNorRedrawIt)
{
    setBypass(true);
    repaint();
    outputPeak(peakDecibels() + 3.0f);
    EXPECT_FALSE(lamp_->isLit());
    EXPECT_FALSE(lamp_->isDirty());
    setBypass(false);
    outputPeak(peakDecibels() + 2.0f);
    EXPECT_TRUE(lamp_->isLit());
}

TEST_F(OverloadLamp, ACopyHasAHoldTimerOfItsOwn)
{
    outputPeak(peakDecibels() + 1.0f);
    std::unique_ptr<LEDOver> copy(lamp_->clone());
    EXPECT_NE(&copy->getHoldTimer(), &lamp_->getHoldTimer());
    EXPECT_TRUE(copy->isLit());
    EXPECT_FLOAT_EQ(copy->getPeakLevel(), lamp_->getPeakLevel());
    advance(2.0);
    EXPECT_FALSE(lamp_->isLit());
    EXPECT_FALSE(copy->isLit()); // its own hold ran out too
    copy.reset();
}

} // namespace

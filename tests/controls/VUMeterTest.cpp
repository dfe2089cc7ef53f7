/*
 * Drives the level meters through a bound parameter and checks both their numbers and the pixels
 * they paint. A test places a meter on the "Level" parameter, sets linear values that reach the
 * meter as decibels, and then reads its ballistics or paints the editor and samples the window.
 * Time passes only through tick messages made by hand where the peak's hold is tested, so nothing
 * waits for a real clock. The drawing tests install their film strips before making the meter
 * whose handle names one.
 */
#include "controls/ControlVUMeter.h"

#include "documents/Parameter.h"
#include "foundation/Globals.h"
#include "foundation/Timer.h"
#include "tests/controls/ValueControlFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

using namespace zevo;

constexpr uint32_t unlit = 0x203040;
constexpr uint32_t lit = 0x40C060;
// Position 0 is -40 dB, 1 is 0 dB: -20 dB (a linear 0.1) is the middle.
const std::string scale = "<scaling><float value=\"-40\" position=\"0\" /><float value=\"0\" position=\"1\" /></scaling>";

class VUMeter : public test::ValueControlTest
{
protected:
    // The meter class is a parameter so that the LED variant can be placed and bound in the same
    // way.
    template <class M = ControlVUMeter>
    M* meter(const std::string& keys)
    {
        return place(new M(editor_.get()), "Level", keys);
    }
    void level(float linear) { tree_.parameter("Level").setFloatValue(linear, ParameterMessage::originFramework); }
    // Hands the meter one timer tick directly, with the elapsed seconds chosen by the test.
    static void tick(ControlVUMeter& meter, double seconds)
    {
        TimerMessage message(nullptr, TimerMessage::idTick, ControlVUMeter::refreshTag);
        message.setTimes(83.0, 0.0, seconds);
        meter.receive(message);
    }
};

TEST_F(VUMeter, TheBoundParametersValuesAreLevelsInDecibels)
{
    ControlVUMeter* m = meter(scale);
    level(1.0f);
    EXPECT_NEAR(m->getBallistics().getLevel(), 0.0f, 1e-6);
    // Halving the amplitude gives 20 * log10(0.5) = -6.0206 dB.
    level(0.5f);
    EXPECT_NEAR(m->getBallistics().getLevel(), -6.0206f, 1e-4);
    level(0.0f);
    EXPECT_EQ(m->getBallistics().getLevel(), -std::numeric_limits<float>::infinity());
    // Silence is minus infinity in decibels, yet it must still map to the bottom of the scale and
    // not to a position below 0.
    EXPECT_FLOAT_EQ(m->curvePositionOf(m->getBallistics().getLevel()), 0.0f);
    // Another parameter's value is no level.
    ParameterMessage other(nullptr, ParameterMessage::idChanged, "Gain", 0, MessageValue::fromFloat(1.0f), 1.0f,
                           ParameterMessage::originHost);
    m->receive(other);
    EXPECT_EQ(m->getBallistics().getLevel(), -std::numeric_limits<float>::infinity());
    m->reset();
    EXPECT_EQ(m->getBallistics().getPeak(), MeterBallistics::restDecibels);
}

TEST_F(VUMeter, APeakStaysForTwoSecondsOfTicksRedrawingWhileItShows)
{
    ControlVUMeter* m = meter("<x value=\"10\" /><y value=\"10\" /><width value=\"8\" /><height value=\"40\" />" + scale);
    // This is -3 dB. The 0.01 that follows is -40 dB, the bottom of the scale, so from then on
    // only the held peak is left to show.
    level(std::pow(10.0f, -3.0f / 20.0f));
    level(0.01f);
    takeDirty();
    // 23 ticks of a twelfth of a second make about 1.92 s, just short of the two-second hold. The
    // dirty state is taken after each tick, so every check sees only what that tick asked for.
    for (int i = 0; i < 23; ++i)
    {
        tick(*m, 1.0 / 12.0);
        EXPECT_TRUE(m->isDirty()) << i;
        takeDirty();
    }
    EXPECT_NEAR(m->getBallistics().getPeak(), -3.0f, 1e-4);
    // The 24th tick completes the two seconds and drops the peak.
    tick(*m, 1.0 / 12.0);
    EXPECT_EQ(m->getBallistics().getPeak(), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(m->isDirty()); // once more, to take the mark away
    takeDirty();
    tick(*m, 1.0 / 12.0);
    EXPECT_FALSE(m->isDirty()); // nothing above the scale's bottom is left to show
}

TEST_F(VUMeter, ATwoFrameMeterLightsUpToTheLevelWithAPeakMark)
{
    // Frame 0 is the unlit picture and frame 1 the lit one. At -20 dB the meter stands at position
    // 0.5, which is 50 of the 100 pixels along either strip.
    installStrips({{"Across", 100, 10, {unlit, lit}}, {"Up", 10, 100, {unlit, lit}}});
    struct Case
    {
        const char* handle;
        bool attenuation;
        std::vector<std::pair<Point, uint32_t>> pixels; // in the meter
    };
    const std::vector<Case> cases = {
        // Lit 0 to 49, the 2-pixel mark at 49 (over 49 and 50), unlit from 51.
        {"Across", false, {{{0, 5}, lit}, {{48, 5}, lit}, {{50, 5}, lit}, {{51, 5}, unlit}, {{99, 5}, unlit}}},
        // Lit from the right: 50 to 99; the mark at 49.
        {"Across", true, {{{0, 5}, unlit}, {{48, 5}, unlit}, {{49, 5}, lit}, {{50, 5}, lit}, {{99, 5}, lit}}},
        // Unlit above 50, lit from 50 down; the mark over 50 and 51.
        {"Up", false, {{{5, 0}, unlit}, {{5, 49}, unlit}, {{5, 50}, lit}, {{5, 99}, lit}}},
        // Lit from the top down to 49.
        {"Up", true, {{{5, 0}, lit}, {{5, 49}, lit}, {{5, 50}, unlit}, {{5, 99}, unlit}}},
    };
    for (const Case& c : cases)
    {
        ControlVUMeter* m = meter<ControlVUMeter>("<x value=\"20\" /><y value=\"30\" />" + scale + "<handle value=\"" +
                                                  c.handle + "\" /><attenuation value=\"" +
                                                  (c.attenuation ? "true" : "false") + "\" />");
        // No width or height is given in the keys, so the size comes from one frame of the strip.
        // The handle is wrapped in a string because comparing the bare pointers would not compare
        // the text.
        EXPECT_EQ(m->getLocalRect(), std::string(c.handle) == "Across" ? Rect(0, 0, 100, 10) : Rect(0, 0, 10, 100));
        // The parameter outlives the meters and still holds 0.1 from the case before; going
        // through 0 first makes the next call a real change of value.
        level(0.0f);
        level(0.1f);
        editor_->invalidateAll();
        editor_->idle();
        // The sample points are relative to the meter, so its position of 20, 30 is added to get
        // window coordinates.
        for (const auto& [p, colour] : c.pixels)
            EXPECT_TRUE(test::alike(pixel(p + Point(20, 30)), colour)) << c.handle << " " << c.attenuation << " at " << p.x << "," << p.y;
        // All the meters of this loop are placed at the same spot, so each has to go before the
        // next one is painted.
        delete m;
    }
}

TEST_F(VUMeter, AStripShowsTheFrameOfTheLevelAndABareMeterABar)
{
    // With five frames, position 0.5 picks index 0.5 * 4 = 2, the third colour, and position 1
    // picks the last.
    installStrips({{"Strip", 8, 8, {0x000010, 0x000020, 0x000030, 0x000040, 0x000050}}});
    ControlVUMeter* strip = meter("<x value=\"10\" /><y value=\"10\" />" + scale + "<handle value=\"Strip\" />");
    level(0.1f);
    EXPECT_TRUE(test::alike(pixelAfterPaint({14, 14}), 0x000030u));
    level(1.0f);
    EXPECT_TRUE(test::alike(pixelAfterPaint({14, 14}), 0x000050u));
    delete strip;

    // The bar covers y 10 to 49. Its level at position 0.5 reaches up to about y 30, so the sample
    // at 45 lies in the lit part and the one at 15 between the level and the held peak.
    ControlVUMeter* bar = meter("<x value=\"10\" /><y value=\"10\" /><width value=\"10\" /><height value=\"40\" />"
                                "<foreground value=\"#ff0000\" />" + scale);
    EXPECT_EQ(bar->getHandle(), nullptr);
    level(1.0f);
    level(0.1f); // level in the middle, the peak at the top
    editor_->invalidateAll();
    editor_->idle();
    EXPECT_TRUE(test::alike(pixel({15, 45}), 0xFF0000u));
    EXPECT_TRUE(test::alike(pixel({15, 15}), 0xBF0000u)); // the held part, at three quarters
}

TEST_F(VUMeter, LedsLightFromTheBottomThresholdUp)
{
    // Two rows of four cells: lit, then unlit.
    installStrips({{"Leds", 10, 6, {0x100000, 0x200000, 0x300000, 0x400000, 0x001000, 0x002000, 0x003000, 0x004000}, 4}});
    auto* leds = meter<ControlVUMeterLEDs>("<x value=\"10\" /><y value=\"10\" /><width value=\"40\" /><height value=\"6\" />"
                                           "<handle value=\"Leds\" />");
    ASSERT_EQ(leds->getLedCount(), 4);
    EXPECT_EQ(leds->getThresholds(), (std::vector<float>{0.0f, -3.0f, -6.0f, -9.0f}));
    // Of the thresholds 0, -3, -6 and -9, a level of -4 reaches only -6 and -9. The bottom
    // threshold belongs to the leftmost cell, so the two cells on the left take their colours from
    // the first row and the other two from the second.
    level(std::pow(10.0f, -4.4f / 20.0f)); // -4 dB once rounded: the two bottom LEDs
    editor_->invalidateAll();
    editor_->idle();
    EXPECT_TRUE(test::alike(pixel({15, 12}), 0x100000u));
    EXPECT_TRUE(test::alike(pixel({25, 12}), 0x200000u));
    EXPECT_TRUE(test::alike(pixel({35, 12}), 0x003000u));
    EXPECT_TRUE(test::alike(pixel({45, 12}), 0x004000u));

    // With fewer values than LEDs, the list goes on with its last step: 6 to 2 is a step of -4,
    // which gives -2 and -6.
    auto* given = meter<ControlVUMeterLEDs>("<handle value=\"Leds\" /><values><float value=\"6\" /><float value=\"2\" /></values>");
    EXPECT_EQ(given->getThresholds(), (std::vector<float>{6.0f, 2.0f, -2.0f, -6.0f}));
}

TEST_F(VUMeter, EveryMeterListensToTheOneSharedRefreshTimer)
{
    ControlVUMeter* first = meter(scale);
    // A clone is not yet part of the editor, so it is added to the root and to the editor by hand,
    // as the fixture does for the first meter.
    ControlVUMeter* second = first->clone();
    root_->addChild(second);
    editor_->addControl(second);
    Timer* timer = ControlVUMeter::refreshTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer, meterAnimationTimer.get());
    EXPECT_EQ(timer->getPeriod(), 1000 / redrawRate.load());
    first->init();
    second->init();
    EXPECT_TRUE(timer->hasListener(first));
    EXPECT_TRUE(timer->hasListener(second));
    EXPECT_FALSE(first->getFlags() & (Control::flagEditable | Control::flagTextEntry));
    // A deleted meter must leave the listeners, as the timer would otherwise go on calling a dead
    // object. The timer itself stays for the meters that remain.
    delete second;
    EXPECT_FALSE(timer->hasListener(second));
    EXPECT_EQ(ControlVUMeter::refreshTimer(), timer);
}

} // namespace

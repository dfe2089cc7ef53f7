/*
 * Checks the load gauges: how samples are measured, drawn and repainted, and how the debug panel
 * lines gauges up beside the background it wraps. Time comes from a manual clock, so a load is an
 * exact quotient of advances made between begin, end and tick. The first tick only opens a window;
 * each later one closes it and yields a sample. Gauges are drawn into an in-memory surface, where
 * single pixels are compared.
 */
#include "controls/ControlCPUMeter.h"

#include "controls/ControlDebugInfo.h"
#include "platform/Clock.h"
#include "tests/controls/ControlFixtures.h"
#include "tests/support/ForeignLocale.h"
#include "tests/support/TestSurface.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using namespace zevo;
using test::PlainControl;

constexpr uint32_t white = 0xFFFFFF, black = 0x000000, green = 0x00FF00, yellow = 0xFFFF00, red = 0xFF0000,
                   orange = 0xFFBE32;

// Gauges on a manual clock; their refresh timers are left alone (nothing settles the queue), so only
// the ticks a test gives count.
class Gauges : public test::ControlTest
{
protected:
    // The manual clock is installed before the base fixture sets up and removed after it has torn
    // down, so nothing in between reads real time. It is a member of the fixture, so the global
    // pointer to it must be cleared before the fixture goes.
    void SetUp() override
    {
        platform::setTimeSource(&clock_);
        ControlTest::SetUp();
    }
    void TearDown() override
    {
        ControlTest::TearDown();
        platform::setTimeSource(nullptr);
    }
    // The samples 0.2, 0.6, 0.9 and 1.1, the last from a stretch that began before the tick ahead of it.
    void measureFour(CPUMeter& meter)
    {
        // Opens the first window. The next two are 0.1 s long with 0.02 and 0.06 busy, giving 0.2
        // and 0.6. In the third, 0.09 is finished work and the last 0.01 belongs to a stretch
        // still open at the tick, so it counts 0.09 / 0.1 = 0.9. That stretch ends in the fourth
        // window and is counted there whole: 0.11 / 0.1 = 1.1.
        meter.tick();
        work(meter, 0.02, 0.08);
        meter.tick();
        work(meter, 0.06, 0.04);
        meter.tick();
        work(meter, 0.09, 0.0);
        meter.begin();
        clock_.advance(0.01);
        meter.tick();
        clock_.advance(0.1);
        meter.end();
        meter.tick();
    }
    // Adds one stretch of work followed by rest. Between two ticks this gives a load of busy /
    // (busy + idle).
    void work(CPUMeter& meter, double busy, double idle)
    {
        meter.begin();
        clock_.advance(busy);
        meter.end();
        clock_.advance(idle);
    }

    platform::ManualClock clock_{20.0};
};

TEST_F(Gauges, TheLoadTextHasTwoDecimalsWhateverTheLocale)
{
    EXPECT_EQ(ControlCPUMeter::loadText(0.0325, 0.1), "avg 3.25% / peak 10.00%");
    test::ForeignLocale locale;
    // A load above 1 is written as it is, 150%, and not cut to 100.
    EXPECT_EQ(ControlCPUMeter::loadText(0.0, 1.5), "avg 0.00% / peak 150.00%");
}

TEST_F(Gauges, AGaugeDrawsItsBlocksOldestFirstInTheLoadColours)
{
    // The gauge has no editor here; it is rendered straight into the surface. Four blocks match
    // the four samples, so each sample fills exactly one block.
    ControlCPUMeter meter(4, nullptr, Rect(0, 0, 140, 60));
    meter.setLabel("engine");
    measureFour(meter);
    ASSERT_NEAR(meter.getPeak(), 1.1, 1e-9);

    test::TestSurface surface(140, 60);
    // The surface is painted blue first. No probe expects blue, so a spot the gauge failed to
    // paint shows up as a mismatch.
    surface.canvas.setBrushColor(Color::blue);
    surface.canvas.fillRect(Rect(0, 0, 140, 60));
    meter.render(surface.canvas, meter.getLocalRect());

    // 139 columns over 4 blocks: block (4 * i) / 139, each from y 59 up to (1 - v) * 59.
    struct Probe
    {
        int32_t x, y;
        uint32_t colour;
        const char* what;
    };
    // Column 34 gives 4 * 34 / 139 = 0 and column 35 gives 140 / 139 = 1, which is the border
    // between the first two blocks. The heights keep clear of rounding: y 50 and y 40 lie on
    // either side of 47.2, the top of 0.2, and y 30 is below 23.6, the top of 0.6. For 1.1 the top
    // would be above the gauge, so the column is full.
    const Probe probes[] = {
        {10, 50, green, "block 0 (0.2) reaches y 48"},
        {10, 40, white, "above block 0"},
        {34, 50, green, "the last column of block 0"},
        {35, 50, yellow, "block 1 (0.6) from column 35"},
        {50, 30, yellow, "block 1 reaches y 24"},
        {90, 30, red, "block 2 (0.9)"},
        {120, 30, red, "block 3 (1.1) is a full column"},
        {120, 2, red, "to the top"},
        {10, 5, red, "the label strip in the peak's colour"},
        {0, 30, black, "the frame"},
        {139, 30, black, "the frame's right edge"},
        {70, 59, black, "the frame's bottom edge"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(surface.pixel(p.x, p.y), p.colour) << p.what;
}

TEST_F(Gauges, ATickRepaintsTheGaugeAndWindowEventsAreNotTaken)
{
    Editor& editor = openEditor(Rect(0, 0, 300, 200));
    auto* meter = new ControlCPUMeter(10, &editor, Rect(20, 30, 140, 60));
    root_->addChild(meter);
    editor.addControl(meter);
    // Drops the areas left from opening the editor and adding the gauge, so the first check below
    // is about the tick alone.
    takeDirty();

    // The gauge is both a control and a meter. The cast names the meter part as the sender, whose
    // address can differ from that of the control.
    TimerMessage tick(static_cast<CPUMeter*>(meter), TimerMessage::idTick, CPUMeter::refreshTag);
    // Before init there is no timer: the tick samples (it starts the window) but repaints nothing.
    EXPECT_TRUE(meter->receive(tick));
    EXPECT_TRUE(editor.getDirtyRects().empty());
    meter->init();
    EXPECT_TRUE(meter->receive(tick));
    EXPECT_EQ(editor.getDirtyRects(), std::vector<Rect>{Rect(20, 30, 140, 60)});

    WindowMessage press(nullptr, WindowMessage::idLeftDown, 0, Point(5, 5), {});
    EXPECT_FALSE(meter->receive(press));
}

TEST_F(Gauges, TheGaugesStandInAColumnLeftOfTheBackground)
{
    // The width of 560 is the background's 400 plus 160 for the column of gauges.
    Editor& editor = openEditor(Rect(0, 0, 560, 300));
    auto* background = new PlainControl(&editor, Rect(0, 0, 400, 300), "special::background");
    background->fill = Color::blue;
    ControlDebugInfo gauges(&editor, background);

    EXPECT_EQ(gauges.getBounds(), Rect(0, 0, 560, 300));
    EXPECT_EQ(background->getBounds(), Rect(160, 0, 400, 300));
    EXPECT_EQ(background->getParentControl(), &gauges);
    EXPECT_EQ(gauges.getWrappedControl(), background);
    const char* names[] = {"engine", "editor", "midi"};
    for (int32_t id = 0; id < 3; ++id)
    {
        ControlCPUMeter* gauge = gauges.getGauge(id);
        ASSERT_NE(gauge, nullptr) << id;
        // Meter and activity meter are the same gauge seen through different base classes, hence
        // the casts before the pointers are compared.
        EXPECT_EQ(gauges.getMeter(id), static_cast<CPUMeter*>(gauge));
        EXPECT_EQ(static_cast<const zevo::CPUGauges&>(gauges).getActivityMeter(id), static_cast<ActivityMeter*>(gauge));
        // Each gauge is 60 high with a gap of 5, so the tops are at 10, 75 and 140.
        EXPECT_EQ(gauge->getBounds(), Rect(10, 10 + 65 * id, 140, 60)) << id;
        EXPECT_EQ(gauge->getLabel(), names[id]);
        EXPECT_TRUE(gauge->hasRefreshTimer()) << "sampling from the start";
        EXPECT_EQ(gauge->getParentControl(), &gauges);
    }
    // Asking for a gauge that was never added gives null.
    EXPECT_EQ(gauges.getMeter(ControlDebugInfo::usageGauge), nullptr);
    EXPECT_EQ(gauges.getMeter(7), nullptr);
    EXPECT_EQ(gauges.getActivityMeter(7), nullptr);
    // The lookups added no gauge: the next one is the fourth in the column.
    gauges.addGauge(7);
    // The place follows from how many gauges there are, not from the id: the fourth stands at 10 +
    // 65 * 3 = 205, whereas the id 7 would give 465. An id without a name of its own gets an empty
    // label.
    EXPECT_EQ(gauges.getGauge(7)->getBounds(), Rect(10, 205, 140, 60));
    EXPECT_EQ(gauges.getGauge(7)->getLabel(), "");
    // Pausing a gauge that does not exist does nothing.
    gauges.pauseGauge(5);
    gauges.resumeGauge(5);

    test::TestSurface surface(560, 300);
    gauges.render(surface.canvas, Rect(0, 0, 560, 300));
    EXPECT_EQ(surface.pixel(5, 280), orange) << "the column behind the gauges";
    EXPECT_EQ(surface.pixel(155, 30), orange);
    EXPECT_EQ(surface.pixel(300, 150), 0x0000FFu) << "the background, moved right";
    EXPECT_EQ(surface.pixel(10, 40), black) << "a gauge's frame";
}

TEST_F(Gauges, ACopyOfTheGaugesHasGaugesOfItsOwn)
{
    Editor& editor = openEditor(Rect(0, 0, 560, 300));
    ControlDebugInfo gauges(&editor, new PlainControl(&editor, Rect(0, 0, 400, 300)));
    measureFour(*gauges.getGauge(0));
    // The copy is declared after the original and so is destroyed first; both go before the
    // fixture's teardown.
    std::unique_ptr<Control> copy(gauges.clone());
    auto& copied = dynamic_cast<ControlDebugInfo&>(*copy);
    for (int32_t id = 0; id < 3; ++id)
    {
        ASSERT_NE(copied.getGauge(id), nullptr) << id;
        EXPECT_NE(copied.getGauge(id), gauges.getGauge(id)) << id;
        EXPECT_EQ(copied.getGauge(id)->getParentControl(), &copied) << id;
        EXPECT_TRUE(copied.getGauge(id)->hasRefreshTimer()) << id;
        EXPECT_EQ(copied.getGauge(id)->getLabel(), gauges.getGauge(id)->getLabel());
    }
    // The measurements come along with the copy: its gauge was never ticked by the test and still
    // reports the peak of 1.1.
    EXPECT_NEAR(copied.getMeter(0)->getPeak(), 1.1, 1e-9);
    ASSERT_NE(copied.getWrappedControl(), nullptr);
    EXPECT_NE(copied.getWrappedControl(), gauges.getWrappedControl());
    // The background was already moved right when it was copied, and must not be moved a second
    // time: x is 160, not 320.
    EXPECT_EQ(copied.getWrappedControl()->getBounds(), Rect(160, 0, 400, 300));
}

} // namespace

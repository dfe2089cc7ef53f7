/*
 * Runs an editor with CPU meters against a hand-driven clock, so each expected load is an exact
 * ratio of busy to elapsed time. GaugeInfo, installed as the product description, supplies the
 * GaugeFactory that builds the background and the gauge column around it. A test ticks a gauge,
 * lets measured time pass, ticks again and reads the peak. The last test also replaces and
 * destroys the gauges while the plug-in lives on and keeps measuring.
 */
#include "controls/ControlCPUMeter.h"
#include "controls/ControlDebugInfo.h"

#include "editor/ControlManager.h"
#include "editor/EditorOverlays.h"
#include "platform/Clock.h"
#include "plugin/Plugin.h"
#include "plugin/PluginInfo.h"
#include "tests/controls/ControlFixtures.h"
#include "tests/support/PluginInfoStub.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using namespace zevo;

// Global because the factory builds backgrounds from an editor and bounds alone. It must be set
// before anything draws.
platform::ManualClock* gaugeClock = nullptr;

// A background whose drawing takes a hundredth of a second of the manual clock.
class SlowBackground : public test::PlainControl
{
public:
    using PlainControl::PlainControl;
    SlowBackground* clone() const override { return new SlowBackground(*this); }

protected:
    void draw(Canvas&, const Rect&) override { gaugeClock->advance(0.01); }
};

class GaugeFactory : public ControlManager
{
public:
    using ControlManager::ControlManager;
    // The entry's class is not looked at: whatever the skin lists becomes a slow background.
    EditorControl* createFromDictionary(const Dictionary&) override
    {
        return new SlowBackground(getEditor(), Rect());
    }
    EditorControl* createDebugInfo(EditorControl* background) override
    {
        return new ControlDebugInfo(getEditor(), dynamic_cast<Control*>(background));
    }
};

class GaugeInfo : public test::PluginInfoStub
{
public:
    std::string getAboutText() const override { return ""; }
    ControlManager* createControlManager(Editor* editor) override { return new GaugeFactory(editor); }
};

class GaugePlugin : public Plugin
{
public:
    GaugePlugin() : Plugin(nullptr, 7) {}
    uint32_t getPluginCode() const override { return 7; }
};

// An editor with the CPU meters switched on, over a plug-in that measures with them.
class EditorGauges : public test::ControlTest
{
protected:
    // The editor comes last, since the clock, product description, skin file and meter setting
    // must all be in place when it is built.
    void SetUp() override
    {
        gaugeClock = &clock_;
        platform::setTimeSource(&clock_);
        ControlTest::SetUp();
        previousInfo_ = setProductDescription(&info_);
        writeFile("Controls.xml", "<dict><file-format value=\"0.7\" /><controls><c><class value=\"Slow\" />"
                                  "<id value=\"special::background\" /><width value=\"400\" /><height value=\"300\" />"
                                  "</c></controls></dict>\n");
        user_->setBool("ShowCPUMeters", true);
        gaugeEditor_ = std::make_unique<Editor>(&plugin_, nullptr);
    }
    // The editor goes first, while its clock and product description still exist. The time source
    // is reset before the fixture's clock is destroyed.
    void TearDown() override
    {
        gaugeEditor_.reset();
        ControlTest::TearDown();
        setProductDescription(previousInfo_);
        platform::setTimeSource(nullptr);
        gaugeClock = nullptr;
    }
    // Null when the root is not a gauge column, as with a skin that has no background.
    ControlDebugInfo* gauges() const { return dynamic_cast<ControlDebugInfo*>(gaugeEditor_->getRootControl()); }
    // One measured stretch of the plug-in: half of a tenth of a second busy.
    void measureBlock(int32_t id)
    {
        plugin_.beginMeasure(id);
        clock_.advance(0.05);
        plugin_.endMeasure(id);
        clock_.advance(0.05);
    }

    platform::ManualClock clock_{60.0};
    GaugeInfo info_;
    ProductDescription* previousInfo_ = nullptr;
    GaugePlugin plugin_;
    std::unique_ptr<Editor> gaugeEditor_;
};

TEST_F(EditorGauges, ThePluginMeasuresItsBlocksWithTheEngineAndMidiGauges)
{
    ControlDebugInfo* column = gauges();
    ASSERT_NE(column, nullptr) << "the gauges are the root, around the background";
    EXPECT_EQ(column->getWrappedControl()->getId(), "special::background");
    // The first tick opens the interval and the second closes it: 0.05 s busy out of 0.1 s gives
    // 0.5.
    column->getGauge(0)->tick();
    measureBlock(Plugin::meterEngine);
    column->getGauge(0)->tick();
    EXPECT_NEAR(column->getMeter(0)->getPeak(), 0.5, 1e-9);
    column->getGauge(2)->tick();
    measureBlock(Plugin::meterMidi);
    column->getGauge(2)->tick();
    EXPECT_NEAR(column->getMeter(2)->getPeak(), 0.5, 1e-9);
}

TEST_F(EditorGauges, TheEditorMeasuresItsRepaintsWithTheEditorGauge)
{
    gaugeEditor_->open(nullptr, Rect(0, 0, 560, 300));
    ControlCPUMeter* editorGauge = gauges()->getGauge(1);
    editorGauge->tick();
    gaugeEditor_->idle(); // the background's drawing takes 0.01 s
    // Fills the interval up to 0.1 s, so 0.01 s of drawing counts as 0.1.
    clock_.advance(0.09);
    editorGauge->tick();
    EXPECT_NEAR(editorGauge->getPeak(), 0.1, 1e-9);
}

TEST_F(EditorGauges, ANewSkinTakesThePluginsMetersBeforeItsGaugesGo)
{
    const ControlDebugInfo* before = gauges();
    ASSERT_NE(before, nullptr);
    // From here on the old column must not be used; only its replacement is fetched again.
    ASSERT_TRUE(gaugeEditor_->loadControls(File(product_.installFolder() + "/Controls.xml")));
    ControlDebugInfo* after = gauges();
    ASSERT_NE(after, nullptr);
    // The old gauges are gone; measuring reaches the new ones only.
    after->getGauge(0)->tick();
    measureBlock(Plugin::meterEngine);
    after->getGauge(0)->tick();
    EXPECT_NEAR(after->getMeter(0)->getPeak(), 0.5, 1e-9);

    // A skin without a background has no gauges: the plug-in measures with nothing.
    writeFile("Empty.xml", "<dict><file-format value=\"0.7\" /><controls /></dict>\n");
    gaugeEditor_->loadControls(File(product_.installFolder() + "/Empty.xml"));
    EXPECT_EQ(gauges(), nullptr);
    // No value is left to check. These calls must simply return, which they could not be relied on
    // to do if the plug-in still held meters of the deleted gauges.
    measureBlock(Plugin::meterEngine);
    measureBlock(Plugin::meterMidi);

    // Nor once the editor goes.
    ASSERT_TRUE(gaugeEditor_->loadControls(File(product_.installFolder() + "/Controls.xml")));
    ASSERT_NE(gauges(), nullptr);
    // Destroying the editor takes the gauges with it while the plug-in stays, so the plug-in has
    // to have let go of them by now.
    gaugeEditor_.reset();
    measureBlock(Plugin::meterEngine);
    measureBlock(Plugin::meterMidi);
}

} // namespace

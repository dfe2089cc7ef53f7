/*
 * Checks the equaliser's display: a section holds one curve per band, each curve turns its band's
 * response into points and a handle, and the section multiplies the responses together. The bands
 * are stubs with the same magnitude at every frequency, so the expected values can be worked out
 * by hand. Setters on a band send the notices that make its curve recompute, and mouse messages go
 * the other way, from the curve to parameters in a module loaded from XML.
 */
#include "controls/ControlEQCurve.h"
#include "controls/ControlEQSection.h"

#include "documents/Parameter.h"
#include "documents/Settings.h"
#include "foundation/File.h"
#include "foundation/Message.h"
#include "plugin/Module.h"
#include "plugin/audio/EQBase.h"
#include "tests/controls/ControlFixtures.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace zevo;

// A band of one magnitude everywhere, with a span of 12 dB.
class FlatBand : public EQBase
{
public:
    // Frequencies and range are ignored. Each requested value is the same number, so a test needs
    // only one point to know the whole curve.
    void getResponse(float* magnitudes, int32_t count, float, float) override
    {
        std::fill(magnitudes, magnitudes + count, magnitude);
    }
    float getGainSpan() const override { return span; }
    int32_t process(const Channel&, Channel&) override { return 0; }

    // A linear factor: 1 leaves the signal as it is, 2 is about 6 dB up and 0.25 about 12 dB down.
    // Writing this field sends no notice, so a test has to call one of the band's setters
    // afterwards to make an attached curve notice.
    float magnitude = 1.0f;
    float span = 12.0f;
};

// "Freq" (10 to 22000 Hz), "Gain" and "Q" of a band.
class BandTree
{
public:
    // Writes a settings file into a temporary folder, loads it as the specification and builds the
    // module from that.
    BandTree()
    {
        const std::string path = folder_.str() + "/Settings.xml";
        // The stream is a temporary: it is destroyed at the end of this statement, which flushes
        // and closes the file before it is loaded below.
        std::ofstream(path) << R"(<dict><file-format value="0.7" /><parameters>
<Freq class="ParameterValue" type="float" name="Freq" minval="10" defval="1000" maxval="22000" scope="module" />
<Gain class="ParameterValue" type="float" name="Gain" minval="0" defval="0.5" maxval="1" scope="module" />
<Q class="ParameterValue" type="float" name="Q" minval="0" defval="0.5" maxval="1" scope="module" />
</parameters></dict>)";
        specification_ = std::make_unique<Settings>(nullptr);
        File file(path);
        specification_->load(file);
        module_ = std::make_unique<Module>(nullptr, *specification_);
    }
    // The module goes before the specification it was built from.
    ~BandTree() { module_.reset(); }
    Module* module() const { return module_.get(); }
    // The result is dereferenced unchecked, so the name has to be one of the three in the file.
    Parameter& parameter(const std::string& name) const
    {
        return *module_->getSettings()->findParameter(name, 0);
    }

private:
    test::TestFolder folder_;
    std::unique_ptr<Settings> specification_;
    std::unique_ptr<Module> module_;
};

class Equaliser : public test::ControlTest
{
protected:
    // Builds one section with one curve and a band at 1000 Hz, but does not connect the band.
    // Calling init() and setBand() is left to the tests, since some need a second curve in place
    // before init() and one needs a curve without a band.
    void SetUp() override
    {
        ControlTest::SetUp();
        openEditor(Rect(0, 0, 400, 200), tree_.module());
        // 300 columns and 101 rows; the centre line is at 101 / 2 = 50.
        section_ = new ControlEQSection(editor_.get(), Rect(0, 0, 300, 101));
        root_->addChild(section_);
        editor_->addControl(section_);
        curve_ = addCurve();
        band_.setRange(10.0f, 22000.0f);
        band_.setFrequency(1000.0f);
    }
    ControlEQCurve* addCurve()
    {
        auto* curve = new ControlEQCurve(editor_.get(), Rect(0, 0, 300, 101));
        section_->addChild(curve);
        editor_->addControl(curve);
        return curve;
    }
    static WindowMessage mouse(int32_t id, const Point& point)
    {
        return WindowMessage(nullptr, id, nullptr, point, MessageValue());
    }

    BandTree tree_;
    FlatBand band_;
    ControlEQSection* section_ = nullptr;
    ControlEQCurve* curve_ = nullptr;
};

TEST_F(Equaliser, TheHandleSitsAtTheBandsFrequencyAndGain)
{
    section_->init();
    ASSERT_EQ(section_->getCurves().size(), 1u);
    section_->setFrequencyRange(10.0f, 22000.0f);
    curve_->setBand(&band_);
    // 300 x (log 1000 - log 10) / (log 22000 - log 10) = 179.51.
    EXPECT_EQ(curve_->getHandlePosition().x, 180);
    // No gain axis yet (the range reaches no factor above 1): the centre line, and no gain from the mouse.
    EXPECT_EQ(curve_->getHandlePosition().y, 50);
    // Without a gain axis each height means no gain, even the very top.
    EXPECT_EQ(curve_->gainAt(0, curve_->getGainRange()), 0.0f);

    // 12 dB is a factor of 10^(12/20), about 3.98, which is rounded to 4 for the curve's range.
    // The lower end is mirrored from the upper one, so 0 to 12 becomes -12 to 12. A factor of 2
    // fills the upper half at scale 1, so a factor of 4 needs scale 0.5.
    section_->setGainRange({0.0f, 12.0f});
    EXPECT_EQ(curve_->getGainRange(), (std::pair<float, float>(-4.0f, 4.0f)));
    EXPECT_FLOAT_EQ(curve_->getScale(), 0.5f);
    EXPECT_EQ(section_->getGainRange(), (std::pair<int32_t, int32_t>(-12, 12)));
    struct Case
    {
        float gain; // the band's, 0 to 1
        int32_t y;
    };
    // 12 dB of span over +-12 dB of display: full gain at the top.
    for (const Case c : {Case{0.5f, 50}, Case{1.0f, 0}, Case{0.0f, 101}, Case{0.75f, 25}})
    {
        // The band's gain is centred on 0.5. For 0.75 it is (0.75 - 0.5) * 2 * 12 = 6 dB, half of
        // the 12 dB shown, so the handle stands halfway between 50 and 0, at 25.
        band_.setGain(c.gain);
        EXPECT_EQ(curve_->getHandlePosition().y, c.y) << c.gain;
    }
    EXPECT_FLOAT_EQ(curve_->gainAt(0, {-4.0f, 4.0f}), 1.0f);
    EXPECT_FLOAT_EQ(curve_->gainAt(101, {-4.0f, 4.0f}), -1.0f);
    // The frequency axis is the handle's inverse.
    EXPECT_NEAR(curve_->frequencyAt(curve_->getHandlePosition().x), 1000.0f, 1000.0f * 0.02f);
    // The end columns give the range exactly. The check before this allows 2% because the handle's
    // column was rounded: 180 instead of 179.51 reads back as about 1013 Hz.
    EXPECT_FLOAT_EQ(curve_->frequencyAt(0), 10.0f);
    EXPECT_FLOAT_EQ(curve_->frequencyAt(300), 22000.0f);
}

TEST_F(Equaliser, TheCurveLeavesTheCentreLineOnlyWhereTheResponseDoes)
{
    section_->init();
    band_.magnitude = 1.0f;
    curve_->setBand(&band_);
    // A factor of 1 everywhere is the centre line itself, so no points are made, although the
    // magnitudes are still there, one per column.
    EXPECT_TRUE(curve_->getPoints().empty());
    EXPECT_EQ(curve_->getMagnitudes().size(), 300u);

    // A boost of 6 dB at scale 1 reaches the top; notices of the band recompute the curve.
    band_.magnitude = 2.0f;
    // The Q has no influence on the stub's response. The setter is called for its notice, which
    // makes the curve fetch the new magnitude.
    band_.setQ(3.0f);
    const std::vector<Point> points = curve_->getPoints();
    ASSERT_EQ(points.size(), 300u);
    EXPECT_EQ(points.front(), Point(0, 1)); // held to 1 at the top
    EXPECT_EQ(curve_->getChangedArea().top, 1);
    // The changed area also reaches down to the centre line, where the curve was before, so the
    // old line gets repainted too.
    EXPECT_GE(curve_->getChangedArea().bottom, 50);

    // Notices of another band change nothing.
    FlatBand other;
    // The message lives until the end of the statement, and dereferencing the pointer gives the
    // modifiable object that receive() needs.
    curve_->receive(*std::make_unique<PluginMessage>(&other, PluginMessage::idEffectUpdated));
    EXPECT_EQ(curve_->getPoints().size(), 300u);
}

TEST_F(Equaliser, TheSectionMultipliesTheResponsesAndFindsThePeak)
{
    FlatBand cut;
    cut.magnitude = 0.25f;
    band_.magnitude = 2.0f;
    // The second curve has to be there before init(), after which the section lists both.
    ControlEQCurve* second = addCurve();
    section_->init();
    ASSERT_EQ(section_->getCurves().size(), 2u);
    curve_->setBand(&band_);
    second->setBand(&cut);
    section_->recomputeResponse();
    ASSERT_EQ(section_->getCombinedResponse().size(), 300u);
    // 2 * 0.25 = 0.5. The display value is its base-2 logarithm, -1, so equal boosts and cuts lie
    // equally far from the centre line.
    EXPECT_FLOAT_EQ(section_->getCombinedResponse()[10], 0.5f);
    EXPECT_NEAR(section_->getDisplayValues()[10], -1.0f, 0.001f);
    // The cut of 12 dB is the larger: it counts as the boost that takes it back.
    EXPECT_NEAR(section_->getPeakGain(), 12.04f, 0.01f);

    // A low-pass band does not count toward the peak.
    band_.setType(1);
    cut.setType(3);
    section_->invalidateResponse();
    section_->recomputeResponse();
    // With types 1 and 3 neither band counts, and the peak falls to 0 instead of keeping the
    // earlier 12.04.
    EXPECT_EQ(section_->getPeakGain(), 0.0f);
    section_->exit();
    EXPECT_TRUE(section_->getCurves().empty());
}

TEST_F(Equaliser, TheMouseMovesTheBandsParameters)
{
    section_->init();
    section_->setGainRange({0.0f, 12.0f});
    curve_->setBand(&band_);
    // The names tie the handle's movements to parameters of the module; the checks below read the
    // parameters and not the band.
    curve_->setParameterNameAt(ControlEQCurve::slotFrequency, "Freq");
    curve_->setParameterNameAt(ControlEQCurve::slotGain, "Gain");
    curve_->setParameterNameAt(ControlEQCurve::slotThird, "Q");
    Parameter& frequency = tree_.parameter("Freq");
    Parameter& gain = tree_.parameter("Gain");
    Parameter& q = tree_.parameter("Q");

    const Point handle = curve_->getHandlePosition();
    WindowMessage down = mouse(WindowMessage::idLeftDown, handle);
    curve_->receive(down);
    // The drag goes to the top left corner: column 0 is the lowest frequency, 10 Hz, and row 0 is
    // full gain. The press before it is needed to start the drag.
    WindowMessage drag = mouse(Control::idDragStep, Point(0, 0));
    curve_->receive(drag);
    EXPECT_NEAR(frequency.getFloatValue(), 10.0f, 0.01f);
    EXPECT_NEAR(gain.getNormalized(), 1.0f, 0.001f);
    WindowMessage up = mouse(WindowMessage::idLeftUp, Point(0, 0));
    curve_->receive(up);

    // The right button moves the third value with the vertical distance.
    const float before = q.getNormalized();
    WindowMessage right = mouse(WindowMessage::idRightDown, handle);
    curve_->receive(right);
    // Moving 20 down raises the value by 20 * 0.005 = 0.1. The horizontal position is left
    // unchanged.
    WindowMessage rightDrag = mouse(Control::idDragStep, Point(handle.x, handle.y + 20));
    curve_->receive(rightDrag);
    EXPECT_NEAR(q.getNormalized(), before + 20 * 0.005f, 1e-4f);
    WindowMessage rightUp = mouse(WindowMessage::idRightUp, handle);
    curve_->receive(rightUp);

    // The wheel too: 120 per notch.
    const float beforeWheel = q.getNormalized();
    // Two notches, 240 * 0.00025 = 0.06 upward. No button press is needed first.
    WindowMessage wheel(nullptr, WindowMessage::idMouseWheel, nullptr, handle, MessageValue::fromInt64(240));
    curve_->receive(wheel);
    EXPECT_NEAR(q.getNormalized(), beforeWheel + 240 * 0.00025f, 1e-4f);
}

TEST_F(Equaliser, HoverGrowsTheHandleNearIt)
{
    section_->init();
    curve_->setBand(&band_);
    const Point handle = curve_->getHandlePosition();
    // An offset of 3 both ways still hits the handle and 4 both ways misses it.
    EXPECT_TRUE(curve_->isInside(Point(handle.x + 3, handle.y + 3)));
    EXPECT_FALSE(curve_->isInside(Point(handle.x + 4, handle.y + 4)));
    WindowMessage near = mouse(Control::idMouseOver, Point(handle.x + 5, handle.y));
    EXPECT_TRUE(curve_->receive(near));
    EXPECT_TRUE(curve_->isHovered());
    // Leaving ends the hover whatever the point says.
    WindowMessage away = mouse(Control::idMouseLeft, Point(0, 0));
    curve_->receive(away);
    EXPECT_FALSE(curve_->isHovered());
}

TEST_F(Equaliser, WithoutABandNothingIsShownOrHit)
{
    // No band is set in this test, and each call must cope with that.
    EXPECT_FALSE(curve_->isInside(Point(150, 50)));
    curve_->recompute();
    EXPECT_TRUE(curve_->getPoints().empty());
    EXPECT_EQ(curve_->getValueText(), "");
    WindowMessage over = mouse(Control::idMouseOver, Point(150, 50));
    EXPECT_FALSE(curve_->receive(over));
    // A gain range of no width is refused by the section.
    section_->setGainRange({0.0f, 0.0f});
    // The section keeps the range it had before, which is -6 to 6 when none has been set.
    EXPECT_EQ(section_->getGainRange(), (std::pair<int32_t, int32_t>(-6, 6)));
}

TEST_F(Equaliser, TheValueTextNamesTheBand)
{
    curve_->setBand(&band_);
    band_.setQ(1.5f);
    band_.setGain(0.75f);
    // The gain of 0.75 is written in decibels, 6.00, using the stub's span of 12.
    EXPECT_EQ(curve_->getValueText(), "(0)   Frequency = 1000 Hz   Q = 1.50   Gain = 6.00 dB");
    band_.setType(4);
    band_.setFalloff(24.0f);
    // Type 4 shows the falloff in place of Q and gain but keeps the "(0)" in front. The falloff
    // stays when the type changes again below.
    EXPECT_EQ(curve_->getValueText(), "(0)   Frequency = 1000 Hz   Falloff = 24 dB/oct");
    band_.setType(1);
    EXPECT_EQ(curve_->getValueText(), "(LP)   Frequency = 1000 Hz   Falloff = 24 dB/oct");
    band_.setType(3);
    EXPECT_EQ(curve_->getValueText().substr(0, 4), "(HP)");
}

} // namespace

#include "controls/Control.h"

#include "documents/Parameter.h"
#include "documents/Settings.h"
#include "foundation/File.h"
#include "plugin/Module.h"
#include "tests/controls/ControlFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace zevo;
using test::PlainControl;

// "Gain" (automatable, -24 to 24), "Mode" (an enumeration of five) and the section "Channel" with "Level",
// copied twice more (indexes 1 and 2).
const char* const moduleParameters = R"(
<Gain class="ParameterValue" type="float" name="Output Gain" minval="-24" defval="0" maxval="24" value="-3" automatable="true" scope="module" unit="dB" />
<Mode class="ParameterEnum" type="integer" name="Mode" scope="module"><values>
<choice value="0" display="A" /><choice value="1" display="B" /><choice value="2" display="C" />
<choice value="3" display="D" /><choice value="4" display="E" /></values></Mode>
<section name="Channel"><Level class="ParameterValue" type="float" name="Level" automatable="true" scope="module" /></section>
)";

class ControlRead : public test::ControlTest
{
protected:
    // A control read from the keys, a child of the open editor's root.
    PlainControl* readControl(const std::string& keys)
    {
        if (!editor_)
            openEditor(Rect(0, 0, 400, 300));
        auto* control = new PlainControl(editor_.get(), Rect());
        root_->addChild(control);
        editor_->addControl(control);
        EXPECT_TRUE(control->read(entry(keys)));
        return control;
    }
};

TEST_F(ControlRead, BoundsDefaultToZeroAndTakeTheSizeOfTheBackgroundImage)
{
    installImages({{"panel", 120, 40, 0x336699}});
    EXPECT_EQ(readControl("<x value=\"10\" />")->getBounds(), Rect(10, 0, 0, 0));
    PlainControl* pictured = readControl("<x value=\"10\" /><background value=\"panel\" />");
    EXPECT_EQ(pictured->getBounds(), Rect(10, 0, 120, 40));
    ASSERT_TRUE(pictured->getBackgroundImage());
    EXPECT_TRUE(pictured->getBackgroundColor().isNone());
    EXPECT_EQ(readControl("<width value=\"30\" /><background value=\"panel\" />")->getBounds(), Rect(0, 0, 30, 40));
    // Keys may be attributes of the entry too.
    EXPECT_EQ(readControl("<y value=\"7\" /><width value=\"-20\" /><height value=\"5\" />")->getBounds(),
              test::corners(-20, 7, 0, 12))
        << "a negative width moves x back";
}

TEST_F(ControlRead, AnEmptyThumbnailIsAQuarterOfTheControl)
{
    PlainControl* control = readControl(
        "<x value=\"8\" /><y value=\"4\" /><width value=\"100\" /><height value=\"41\" /><visible value=\"false\" /><thumbnail />");
    EXPECT_EQ(control->getThumbnailRect(), test::corners(8, 4, 33, 14));
    EXPECT_TRUE(control->getFlags() & Control::flagThumbnail);
    EXPECT_TRUE(control->getFlags() & Control::flagVisible);
    EXPECT_EQ(control->getBounds(), control->getThumbnailRect());

    PlainControl* placed = readControl("<width value=\"100\" /><height value=\"40\" /><thumbnail><x value=\"60\" /></thumbnail>"
                                       "<visible value=\"true\" />");
    EXPECT_EQ(placed->getThumbnailRect(), Rect(60, 0, 25, 10));
    EXPECT_FALSE(placed->getFlags() & Control::flagThumbnail) << "visible chooses the full size";
}

TEST_F(ControlRead, TextSizeColoursAndTexts)
{
    PlainControl* control = readControl(
        "<id value=\"gain\" /><label value=\"Gain\" /><tooltip value=\"Output level\" placement=\"vertical\" />"
        "<textsize value=\"1.5\" /><textcolor value=\"#102030\" /><foreground value=\"#FF0000\" />"
        "<background value=\"#ff8000\" />");
    EXPECT_EQ(control->getId(), "gain");
    EXPECT_EQ(control->getLabel(), "Gain");
    EXPECT_EQ(control->getTooltip(), "Output level");
    EXPECT_EQ(control->getTooltipPlacement(), Control::tooltipVertical);
    EXPECT_EQ(control->getFont().getSize(), 18.0f);
    EXPECT_EQ(control->getTextColor(), Color(16, 32, 48, 255));
    EXPECT_EQ(control->getForegroundColor(), Color::red);
    EXPECT_EQ(control->getBackgroundColor(), Color(1.0f, 128.0f / 255.0f, 0.0f, 1.0f));
    EXPECT_FALSE(control->getBackgroundImage());

    // An absent size resets the font to 12; a colour of another form leaves the colour alone.
    EXPECT_TRUE(control->read(test::ControlTest::entry("<textcolor value=\"red\" /><tooltip value=\"x\" placement=\"side\" />")));
    EXPECT_EQ(control->getFont().getSize(), 12.0f);
    EXPECT_EQ(control->getTextColor(), Color(16, 32, 48, 255));
    EXPECT_EQ(control->getTooltipPlacement(), Control::tooltipVertical);

    // A background that is no colour names an image; an unknown one gives none.
    PlainControl* unknown = readControl("<background value=\"#12345\" />");
    EXPECT_TRUE(unknown->getBackgroundColor().isNone());
    EXPECT_FALSE(unknown->getBackgroundImage());
}

TEST_F(ControlRead, FlagKeys)
{
    struct Case
    {
        const char* keys;
        uint32_t set;
        uint32_t cleared;
    };
    const std::vector<Case> cases = {
        {"<editable value=\"false\" />", 0, Control::flagEditable},
        {"<draggable value=\"true\" />", Control::flagDraggable, 0},
        {"<focusable value=\"false\" /><enabled value=\"false\" />", 0, Control::flagFocusable | Control::flagEnabled},
        {"<showvalue value=\"never\" />", 0, Control::flagShowValue},
        {"<showvalue value=\"mouseover\" />", Control::flagShowValue | Control::flagShowValueOnHover, 0},
        {"<clickthrough value=\"true\" /><export value=\"true\" /><modal value=\"true\" /><opaque value=\"true\" />",
         Control::flagClickThrough | Control::flagExport | Control::flagModal | Control::flagOpaque, 0},
        {"<live value=\"false\" /><textentry value=\"false\" /><learn value=\"false\" />", 0,
         Control::flagLive | Control::flagTextEntry | Control::flagLearn},
        {"<autoreset value=\"true\" />", Control::flagAutoReset, 0},
        {"<visible value=\"false\" />", 0, Control::flagVisible},
        {"<transparency value=\"0.5\" />", Control::flagTranslucent, 0},
    };
    for (const Case& c : cases)
    {
        PlainControl* control = readControl(c.keys);
        EXPECT_EQ(control->getFlags() & c.set, c.set) << c.keys;
        EXPECT_EQ(control->getFlags() & c.cleared, 0u) << c.keys;
        EXPECT_EQ(control->getFlags() & ~uint64_t(c.set | c.cleared | Control::flagDirty),
                  uint64_t(Control::defaultFlags) & ~uint64_t(c.set | c.cleared))
            << c.keys;
    }

    // "false" takes back neither a set draggable bit nor the clip mode.
    PlainControl* control = readControl("<draggable value=\"true\" /><noclip value=\"true\" />");
    EXPECT_EQ(control->getClipMode(), Control::clipNone);
    control->setClipMode(Control::clipNormal);
    control->read(test::ControlTest::entry("<draggable value=\"false\" /><noclip value=\"false\" /><zorder value=\"3\" />"));
    EXPECT_TRUE(control->getFlags() & Control::flagDraggable);
    EXPECT_EQ(control->getClipMode(), Control::clipNormal);
    EXPECT_EQ(control->getZOrder(), 3) << "the entry's z-order replaces the one addChild capped";
}

TEST_F(ControlRead, ListenedKeysAndTheAlternateReverseKey)
{
    PlainControl* control = readControl(
        "<altreverse value=\"Invert\" /><listento><string value=\"Gain\" /><string value=\"Bypass\" />"
        "<string value=\"Gain\" /></listento>");
    EXPECT_EQ(control->getAlternateReverseKey(), "Invert");
    EXPECT_EQ(control->getListenedKeys(), (std::set<std::string>{"Bypass", "Gain"}));
}

TEST_F(ControlRead, TheParameterIsBoundInTheSectionItsCloneNames)
{
    test::ModuleTree modules(moduleParameters);
    ASSERT_TRUE(modules.loaded());
    openEditor(Rect(0, 0, 400, 300), modules.module("Channel", 2));
    struct Case
    {
        const char* keys;
        int32_t index;
        int32_t section;
    };
    for (const Case& c : {Case{"<parameter value=\"Level\" clone=\"2\" />", 2, 2},
                          Case{"<parameter value=\"Level\" /><class value=\"Knob\" clone=\"1\" />", 1, 1},
                          Case{"<parameter value=\"Level\" clone=\"x\" />", 0, 0},
                          Case{"<parameter value=\"Level\" clone=\" +2z\" />", 2, 2}})
    {
        PlainControl* control = readControl(c.keys);
        EXPECT_EQ(control->getParameterIndex(), c.index) << c.keys;
        Parameter* parameter = control->getParameter();
        ASSERT_TRUE(parameter) << c.keys;
        EXPECT_EQ(parameter->getSectionIndex(), c.section) << c.keys;
        EXPECT_EQ(control->getLabel(), "Level") << "the parameter's display name";
        EXPECT_TRUE(parameter->hasListener(control));
        EXPECT_TRUE(parameter->hasListener(modules.module())) << "the module follows an automatable parameter";
    }

    PlainControl* unbound = readControl("<parameter value=\"Missing\" /><label value=\"Kept\" />");
    EXPECT_EQ(unbound->getParameter(), nullptr);
    EXPECT_EQ(unbound->getParameterName(), "Missing");
    EXPECT_EQ(unbound->getLabel(), "Kept");
}

TEST_F(ControlRead, VisibilityEntry)
{
    struct Case
    {
        const char* action;
        bool disables;
    };
    for (const Case& c : {Case{"disable", true}, Case{"Disable", false}, Case{"hide", false}, Case{"", false}})
    {
        PlainControl* control = readControl(std::string("<visibility><parameter value=\"Mode\" /><normalized value=\"0.5\" />") +
                                            (*c.action ? std::string("<action value=\"") + c.action + "\" />" : "") +
                                            "</visibility>");
        EXPECT_EQ(control->getVisibilityParameterName(), "Mode");
        EXPECT_EQ(control->getVisibilityValue(), 0.5f);
        EXPECT_EQ(control->getVisibilityDisables(), c.disables) << c.action;
    }
}

TEST_F(ControlRead, WriteAppendsAnElementNamedByTheId)
{
    PlainControl* control = readControl("<id value=\"gain\" />");
    Dictionary document;
    EXPECT_TRUE(control->write(document));
    EXPECT_TRUE(document.getElement("gain"));
}

} // namespace

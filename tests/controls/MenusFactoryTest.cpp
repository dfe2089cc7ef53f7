/*
 * Checks which control class the factory makes for each class name in a skin entry. Some names map
 * to one class, while others are templates whose type follows the parameter named in the entry.
 * The fixture therefore loads a settings tree with one parameter of each kind and attaches it to
 * the editor that the factory uses. Each test builds an entry through make() and looks at the
 * dynamic type of the result, or expects an exception when the parameter does not fit.
 */
#include "controls/ControlFactory.h"

#include "controls/ControlEQCurve.h"
#include "controls/ControlEQSection.h"
#include "controls/ControlEnumButton.h"
#include "controls/ControlEnumPopupMenu.h"
#include "controls/ControlFFT.h"
#include "controls/ControlFFTSpectrum.h"
#include "controls/ControlPresetsPopup.h"
#include "controls/ControlValueButton.h"
#include "controls/ControlValueButtonChoice.h"
#include "controls/ControlValueDisplay.h"
#include "documents/Dictionary.h"
#include "documents/Settings.h"
#include "editor/Editor.h"
#include "foundation/File.h"
#include "foundation/Globals.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace
{

using namespace zevo;

// The enumerations of each value type and a plain value, for the rows that choose by the parameter.
class MenusFactory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The stream is a temporary that is destroyed at the end of this statement, so the file is
        // flushed and closed before it is loaded below.
        std::ofstream(folder_.str() + "/Settings.xml")
            << R"(<dict><file-format value="0.7" /><parameters>
<Names class="ParameterEnum" type="string" scope="module"><values><choice value="a" display="A" /></values></Names>
<Steps class="ParameterEnum" type="integer" scope="module"><values><choice value="1" display="1" /></values></Steps>
<Ratios class="ParameterEnum" type="float" scope="module"><values><choice value="0.5" display="1/2" /></values></Ratios>
<Gain class="ParameterValue" type="float" scope="module" />
<Switch class="ParameterValue" type="bool" scope="module" />
<Count class="ParameterValue" type="integer" scope="module" />
<Label class="ParameterText" scope="module" />
</parameters></dict>)";
        File file(folder_.str() + "/Settings.xml");
        // A fatal assertion, since without the parameters the later type checks would fail for the
        // wrong reason.
        ASSERT_TRUE(tree_.load(file).isSuccess());
        // The editor gets only a pointer to the tree, which stays a member of the fixture.
        editor_.setSettings(&tree_);
    }
    // The timer lives outside the fixture, so without the reset it would carry over from one test
    // to the next.
    void TearDown() override { spectrumAnimationTimer.reset(); }

    // Parses a minimal skin entry and lets the factory build the control from it. An empty
    // parameter name leaves the element out altogether, which is the case of an entry that names
    // no parameter. The caller owns the result.
    std::unique_ptr<EditorControl> make(const std::string& className, const std::string& parameter = "")
    {
        std::string text = "<dict><file-format value=\"0.7\" /><class value=\"" + className + "\" />";
        if (!parameter.empty())
            text += "<parameter value=\"" + parameter + "\" />";
        Dictionary entry;
        EXPECT_TRUE(entry.parse(text + "</dict>"));
        return std::unique_ptr<EditorControl>(factory_.createFromDictionary(entry));
    }

    // Members are destroyed in reverse order, so the factory goes before the editor it points to,
    // and the editor before its settings.
    test::TestFolder folder_;
    Settings tree_{nullptr};
    Editor editor_{nullptr, nullptr};
    ControlFactory factory_{&editor_};
};

// The cast succeeds only for the exact template argument, so a menu made with the wrong value type
// yields null and fails. The temporary control lives until the end of each statement, long enough
// for the check.
TEST_F(MenusFactory, PopupMenusTakeTheValueTypeOfTheirEnumeration)
{
    EXPECT_TRUE(dynamic_cast<ControlEnumPopupMenu<std::string>*>(make("PopupMenu", "Names").get()));
    EXPECT_TRUE(dynamic_cast<ControlEnumPopupMenu<int32_t>*>(make("PopupMenu", "Steps").get()));
    EXPECT_TRUE(dynamic_cast<ControlEnumPopupMenu<float>*>(make("PopupMenu", "Ratios").get()));
    // A float value makes the float member, which then counts it as no enumeration.
    auto onValue = make("PopupMenu", "Gain");
    ASSERT_TRUE(dynamic_cast<ControlEnumPopupMenu<float>*>(onValue.get()));
    // Text parameters and none at all make no menu.
    EXPECT_THROW(make("PopupMenu", "Label"), ErrorNoSuchControlType);
    // An unsuitable entry is reported by an exception, not by a null control.
    EXPECT_THROW(make("PopupMenu"), ErrorNoSuchControlType);
}

// These entries name no parameter at all, which is an error for PopupMenu and Button but not here.
TEST_F(MenusFactory, TheOtherClassesNeedNoParameter)
{
    EXPECT_TRUE(dynamic_cast<ControlPresetsPopup*>(make("PresetsMenu").get()));
    EXPECT_TRUE(dynamic_cast<ControlFFTSpectrum*>(make("SpectrumAnalyzer").get()));
    EXPECT_TRUE(dynamic_cast<ControlFFT*>(make("FFT").get()));
    EXPECT_TRUE(dynamic_cast<ControlEQCurve*>(make("EQCurve").get()));
    EXPECT_TRUE(dynamic_cast<ControlEQSection*>(make("EQSection").get()));
}

// Two properties decide the class: whether the parameter is a plain value or an enumeration, and
// its value type. Steps and Count are both integers, yet one makes an enumeration button and the
// other a value button.
TEST_F(MenusFactory, ButtonsAreValueButtonsForValuesAndEnumerationButtonsForChoices)
{
    EXPECT_TRUE(dynamic_cast<ControlValueButton<bool>*>(make("Button", "Switch").get()));
    EXPECT_TRUE(dynamic_cast<ControlValueButton<int32_t>*>(make("Button", "Count").get()));
    EXPECT_TRUE(dynamic_cast<ControlValueButton<float>*>(make("Button", "Gain").get()));
    EXPECT_TRUE(dynamic_cast<ControlEnumButton<int32_t>*>(make("Button", "Steps").get()));
    EXPECT_TRUE(dynamic_cast<ControlEnumButton<float>*>(make("Button", "Ratios").get()));
    EXPECT_TRUE(dynamic_cast<ControlEnumButton<std::string>*>(make("Button", "Names").get()));
    EXPECT_THROW(make("Button"), ErrorNoSuchControlType);
    EXPECT_THROW(make("Button", "Label"), ErrorNoSuchControlType);
}

// A choice button accepts the integer and float enumerations but refuses a bool. A display accepts
// integers, plain or enumerated, and refuses a float.
TEST_F(MenusFactory, ChoiceButtonsAndDisplaysTakeOnlyTheirKindsOfNumber)
{
    EXPECT_TRUE(dynamic_cast<ControlValueButtonChoice<int32_t>*>(make("ButtonChoice", "Steps").get()));
    EXPECT_TRUE(dynamic_cast<ControlValueButtonChoice<float>*>(make("ButtonChoice", "Ratios").get()));
    EXPECT_THROW(make("ButtonChoice", "Switch"), ErrorNoSuchControlType);
    EXPECT_TRUE(dynamic_cast<ControlValueDisplay*>(make("Display", "Count").get()));
    EXPECT_TRUE(dynamic_cast<ControlValueDisplay*>(make("Display", "Steps").get()));
    EXPECT_THROW(make("Display", "Gain"), ErrorNoSuchControlType);
}

} // namespace

/*
 * Runs controls-file entries through a factory and checks which class comes out, what is logged
 * and what is thrown. The parameter an entry names is looked up in the editor's settings and
 * handed to create, where ProbeFactory takes its own class first and passes other names on to the
 * library's table. The fixture loads a small settings file with one float and one bool parameter,
 * so the type in log lines and errors can be checked. An unknown class throws, while an entry
 * without a class gives null.
 */
#include "controls/ControlFactory.h"

#include "controls/Control.h"
#include "controls/ControlBitmap.h"
#include "controls/ControlText.h"
#include "controls/ControlTypes.h"
#include "controls/ControlVUMeter.h"
#include "controls/ControlValueKnob.h"
#include "documents/Dictionary.h"
#include "documents/Settings.h"
#include "editor/Editor.h"
#include "foundation/File.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace zevo;
using namespace zevo::test;

// Adds nothing to Control but a type of its own, so a dynamic_cast can tell that the factory's
// override made it.
class Probe : public Control
{
public:
    using Control::Control;
    Control* clone() const override { return new Probe(*this); }
};

// The library's table, and one class of its own ("Probe"), as a product's factory has.
class ProbeFactory : public ControlFactory
{
public:
    using ControlFactory::ControlFactory;
    Control* create(const Dictionary& entry, const std::string& className, Parameter* parameter,
                    Editor* editor) override
    {
        if (className == "Probe")
        {
            // Noted on each Probe made, null included, so a case with an unknown parameter
            // overwrites what the case before it left here.
            seen = parameter;
            return new Probe(editor, Rect());
        }
        // Names not handled here must reach the base, or the library's classes could not be made
        // and unknown names would not be refused.
        return ControlFactory::create(entry, className, parameter, editor);
    }
    Parameter* seen = nullptr;
};

class ControlFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before it is opened for loading below.
        std::ofstream(folder_.str() + "/Settings.xml")
            << "<dict><file-format value=\"0.7\" /><parameters>"
               "<Gain class=\"ParameterValue\" type=\"float\" minval=\"-24\" maxval=\"24\" scope=\"module\" />"
               "<Bypass class=\"ParameterValue\" type=\"bool\" scope=\"module\" />"
               "</parameters></dict>";
        File file(folder_.str() + "/Settings.xml");
        ASSERT_TRUE(tree_.load(file).isSuccess());
        // The editor gets a pointer to the tree, which is how the factory can find Gain and Bypass
        // by name.
        editor_.setSettings(&tree_);
    }

    // An entry of the controls file with the class and, when given, the parameter.
    static Dictionary entry(const std::string& className, const std::string& parameter = "",
                            const std::string& more = "")
    {
        // An empty class or parameter name leaves its key out altogether, which is not the same as
        // a key with an empty value. The extra text goes in as it is, so it must be well-formed
        // keys.
        std::string text = "<dict><file-format value=\"0.7\" />" + more;
        if (!className.empty())
            text += "<class value=\"" + className + "\" />";
        if (!parameter.empty())
            text += "<parameter value=\"" + parameter + "\" />";
        Dictionary out;
        EXPECT_TRUE(out.parse(text + "</dict>"));
        return out;
    }

    // The order matters: the factory points to the editor and the editor to the tree. Members are
    // destroyed in reverse, so each goes before the one it points to.
    TestFolder folder_;
    Settings tree_{nullptr};
    Editor editor_{nullptr, nullptr};
    ProbeFactory factory_{&editor_};
};

TEST_F(ControlFactoryTest, AControlIsMadeAndLoggedWithItsClassTypeAndParameter)
{
    struct Case
    {
        const char* parameter;
        const char* logged;
        bool bound;
    };
    // The type in angle brackets comes from the parameter that was found. For Missing none is
    // found, so the brackets are left out while the name from the entry is still logged.
    for (const Case& c : {Case{"Gain", "Probe<float>::Gain ", true}, Case{"Bypass", "Probe<bool>::Bypass ", true},
                          Case{"", "Probe:: ", false}, Case{"Missing", "Probe::Missing ", false}})
    {
        SCOPED_TRACE(c.parameter);
        // Each case has its own capture, so text logged by an earlier case cannot satisfy the
        // searches below.
        LogCapture log(0);
        const std::unique_ptr<EditorControl> made(factory_.createFromDictionary(entry("Probe", c.parameter)));
        ASSERT_NE(dynamic_cast<Probe*>(made.get()), nullptr);
        EXPECT_EQ(factory_.seen != nullptr, c.bound);
        const std::string text = loggedText(log);
        EXPECT_NE(text.find("  [0x"), std::string::npos) << text;
        EXPECT_NE(text.find(c.logged), std::string::npos) << text;
    }
}

TEST_F(ControlFactoryTest, ClassesTheTableDoesNotHoldAreRefused)
{
    struct Case
    {
        const char* className;
        const char* parameter;
        const char* message;
    };
    // Names must match in full and in case: neither probe nor Probes is taken for Probe. Unlike
    // the log line, the message keeps empty brackets when no parameter is found, and it does not
    // give the parameter's name.
    const std::vector<Case> cases{
        {"probe", "Gain", "Unknown control type probe<float>"},
        {"Probes", "", "Unknown control type Probes<>"},
        {"None", "", "Unknown control type None<>"},
        {"Foo", "Bypass", "Unknown control type Foo<bool>"},
        {"Foo", "Missing", "Unknown control type Foo<>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.className);
        try
        {
            // The call should throw before delete gets a pointer; if a control is made after all,
            // it is freed and the next line fails the test.
            delete factory_.createFromDictionary(entry(c.className, c.parameter));
            ADD_FAILURE() << "made a control";
        }
        catch (const ErrorNoSuchControlType& error)
        {
            EXPECT_EQ(error.getMessage(), c.message);
            EXPECT_EQ(error.getCode(), "ENSCT");
            EXPECT_NE(error.getLocation().find("createFromDictionary"), std::string::npos);
            // Copying into a plain Error drops the derived type, so the code has to survive in the
            // base part.
            const Error copy(error);
            EXPECT_EQ(copy.getCode(), "ENSCT");
        }
    }
}

TEST_F(ControlFactoryTest, AnEntryWithoutAClassMakesNothingSilently)
{
    EXPECT_EQ(factory_.createFromDictionary(entry("")), nullptr);
    // A parameter alone does not choose a class: Gain exists in the tree, and the result is still
    // null.
    EXPECT_EQ(factory_.createFromDictionary(entry("", "Gain")), nullptr);
}

TEST_F(ControlFactoryTest, TheLibrarysClassesComeFromTheirRows)
{
    LogCapture log(0);
    // ProbeFactory does not know Knob, so this goes through its fallback to the library's table.
    const std::unique_ptr<EditorControl> knob(factory_.createFromDictionary(entry("Knob", "Gain")));
    EXPECT_NE(dynamic_cast<ControlValueKnob*>(knob.get()), nullptr);
    EXPECT_NE(loggedText(log).find("Knob<float>::Gain "), std::string::npos) << loggedText(log);

    const std::unique_ptr<EditorControl> text(
        factory_.createFromDictionary(entry("Text", "", "<text value=\"Hello\" />")));
    // This has to stop the test on failure, since the next line casts without a check and reads
    // through the pointer.
    ASSERT_NE(dynamic_cast<ControlText*>(text.get()), nullptr);
    EXPECT_EQ(static_cast<ControlText*>(text.get())->getText(), "Hello") << "the entry's text, to the constructor";

    const std::unique_ptr<EditorControl> background(factory_.createFromDictionary(entry("Background")));
    EXPECT_NE(dynamic_cast<ControlBackground*>(background.get()), nullptr);
    const std::unique_ptr<EditorControl> meter(factory_.createFromDictionary(entry("VUMeter", "Gain")));
    EXPECT_NE(dynamic_cast<ControlVUMeter*>(meter.get()), nullptr);
}

TEST(ControlTypesTest, EveryClassHasOneRow)
{
    std::vector<std::string> names;
    for (const ControlType& type : controlTypes())
    {
        // A null name must end the test here, because building a std::string from a null pointer
        // is undefined.
        ASSERT_NE(type.className, nullptr);
        EXPECT_NE(std::string(type.className), "");
        ASSERT_NE(type.make, nullptr);
        names.emplace_back(type.className);
    }
    std::sort(names.begin(), names.end());
    // adjacent_find compares neighbours only, so the names are sorted first to bring equal ones
    // together.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "a class named twice";
}

} // namespace

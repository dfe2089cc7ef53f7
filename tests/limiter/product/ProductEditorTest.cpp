// The product's editor over the installed skin: its meters per channel, the dimming while bypassed and
// the product's control factory.
#include "limiter/product/Editor.h"

#include "controls/Control.h"
#include "controls/ControlVUMeter.h"
#include "documents/Dictionary.h"
#include "documents/ParameterValue.h"
#include "documents/Settings.h"
#include "editor/Resources.h"
#include "foundation/Error.h"
#include "foundation/File.h"
#include "foundation/Message.h"
#include "foundation/ResourceCache.h"
#include "foundation/System.h"
#include "limiter/product/Controls.h"
#include "limiter/product/LEDOver.h"
#include "limiter/product/PluginInfo.h"
#include "plugin/Module.h"
#include "plugin/Plugin.h"
#include "tests/limiter/product/EngineFixtures.h"
#include "tests/support/HostFixtures.h"
#include "tests/support/MissionFixtures.h"
#include "tests/support/TestFolder.h"
#include "tests/support/UserPreferencesFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{

using namespace zevo;
using Vantrel::Limiter::LEDOver;

// Runs the real editor over skin files on disk. SetUp installs the product's own folder; a test
// then calls open() for a channel configuration, after install() if it wants another skin. Both
// helpers can be called again within a test.
class ProductEditor : public test::UserPreferencesTest
{
protected:
    void SetUp() override
    {
        UserPreferencesTest::SetUp();
        install(test::productResources());
        getPluginInfo()->init();
    }
    void TearDown() override
    {
        // The editor goes before the plug-in it was created on, and the process's cache pointer is
        // put back before the cache it names is freed.
        editor_.reset();
        plugin_.reset();
        setResources(previous_);
        resources_.reset();
        System::setInstallationValueReader(nullptr);
        UserPreferencesTest::TearDown();
    }

    // The product as installed in the folder, its resource cache the process's.
    void install(const std::string& folder)
    {
        test::readInstallationFrom(folder);
        // On a second call the old cache is still the process's. The editor built over it goes
        // first, then the pointer is moved off it, so that the assignment below can destroy it.
        editor_.reset();
        setResources(previous_);
        resources_ = std::make_unique<Resources>(nullptr);
        // A failed assertion returns from this helper only, not from the test that called it; the
        // new cache is then not made the process's.
        ASSERT_TRUE(resources_->load(File(folder + "/Resources.xml")).isSuccess());
        previous_ = setResources(resources_.get());
    }

    // An instance of the configuration with its editor open on a headless window.
    Vantrel::Limiter::Editor& open(int32_t inputs, int32_t outputs)
    {
        // Torn down from the user to the used: the editor holds on to the plug-in, and the plug-in
        // was created with a pointer to the host that is replaced next.
        editor_.reset();
        plugin_.reset();
        host_ = std::make_unique<test::StandInHost>(inputs, outputs);
        plugin_.reset(Plugin::createInstance(host_.get(), 0));
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        EXPECT_NE(plugin_, nullptr);
        editor_.reset(dynamic_cast<Vantrel::Limiter::Editor*>(
            getPluginInfo()->createEditor(plugin_.get(), plugin_->getFirstModule())));
        EXPECT_NE(editor_, nullptr);
        editor_->init();
        editor_->open(nullptr, Rect());
        return *editor_;
    }

    Settings& tree() const { return *dynamic_cast<Settings*>(plugin_->getSettings()); }
    // The n-th control of that id, counted from 0, or null if there is none; the tests use the
    // null to show where the copies end.
    Control* control(const std::string& id, int32_t n = 0) const
    {
        return dynamic_cast<Control*>(editor_->findControl(id, n));
    }
    Parameter* meterParameter(const char* section, int32_t index, const char* name) const
    {
        // Channel sections are counted from 0, and a channel the configuration lacks gives null
        // here.
        Settings* channel = tree().findSection(section, index);
        return channel ? channel->findParameter(name, 0) : nullptr;
    }
    void setBypass(bool on)
    {
        tree().findParameter("Bypass", 0)->setNormalized(on ? 1.0f : 0.0f, ParameterMessage::originHost);
    }

    // Declared first, so the description is in place before SetUp asks for it and outlasts the
    // other members.
    test::InstalledDescription description_;
    std::unique_ptr<Resources> resources_;
    ResourceCache* previous_ = nullptr;
    std::unique_ptr<test::StandInHost> host_;
    std::unique_ptr<Plugin> plugin_;
    std::unique_ptr<Vantrel::Limiter::Editor> editor_;
};

TEST_F(ProductEditor, EachChannelHasMetersOfItsOwn)
{
    open(2, 2);
    struct Case
    {
        const char* id;
        const char* section;
        const char* parameter;
        bool downwards;
    };
    // Each id must give exactly two controls, the second beside or below the first. An input meter
    // 10 wide at x = 20 has its copy at x = 30, while the attenuation meter's copy moves down by
    // its height instead.
    for (const Case& c : {Case{"InputMeter", "Inputs", "InputLevel", false},
                          Case{"AttenuationMeter", "Metering", "Attenuation", true},
                          Case{"OutputMeter", "Outputs", "OutputLevel", false}})
    {
        Control* first = control(c.id, 0);
        Control* second = control(c.id, 1);
        ASSERT_NE(first, nullptr) << c.id;
        ASSERT_NE(second, nullptr) << c.id;
        EXPECT_EQ(control(c.id, 2), nullptr) << c.id;
        EXPECT_NE(dynamic_cast<ControlVUMeter*>(second), nullptr) << c.id;
        const Rect a = first->getBounds();
        const Point offset = c.downwards ? Point(0, a.height()) : Point(a.width(), 0);
        EXPECT_EQ(second->getBounds(), a + offset) << c.id;
        EXPECT_EQ(second->getParentControl(), first->getParentControl()) << c.id;
        EXPECT_EQ(first->getParameter(), meterParameter(c.section, 0, c.parameter)) << c.id;
        EXPECT_EQ(second->getParameter(), meterParameter(c.section, 1, c.parameter)) << c.id;
        EXPECT_NE(first->getParameter(), second->getParameter()) << c.id;
    }
    // A level set in one channel's section reaches that channel's meter only.
    meterParameter("Outputs", 1, "OutputLevel")->setFloatValue(0.5f, ParameterMessage::originFramework);
    // A level of 0.5 is 20 * log10(0.5) = -6.02 dB. The other channel's meter must still be near
    // silence, which would fail if both controls shared one parameter.
    EXPECT_NEAR(dynamic_cast<ControlVUMeter*>(control("OutputMeter", 1))->getBallistics().getLevel(), -6.02f, 0.01f);
    EXPECT_LT(dynamic_cast<ControlVUMeter*>(control("OutputMeter", 0))->getBallistics().getLevel(), -100.0f);
}

TEST_F(ProductEditor, InMonoTheCopiesShowTheOneChannel)
{
    open(1, 1);
    ASSERT_NE(control("InputMeter", 1), nullptr);
    // The mono tree has a single Inputs section, so the second meter still exists but is bound to
    // section 0, as the first is.
    EXPECT_EQ(control("InputMeter", 1)->getParameter(), meterParameter("Inputs", 0, "InputLevel"));
    EXPECT_EQ(control("OutputMeter", 1)->getParameter(), meterParameter("Outputs", 0, "OutputLevel"));
}

TEST_F(ProductEditor, BypassDimsTheMeterGroups)
{
    open(2, 2);
    for (const char* group : {"InputMeters", "OutputMeters"})
    {
        ASSERT_NE(control(group), nullptr) << group;
        EXPECT_FLOAT_EQ(control(group)->getOpacity(), 1.0f) << group;
    }
    // The groups follow the parameter at once: no idle call is needed between the change and the
    // check.
    setBypass(true);
    for (const char* group : {"InputMeters", "OutputMeters"})
        EXPECT_FLOAT_EQ(control(group)->getOpacity(), 0.4f) << group;
    setBypass(false);
    for (const char* group : {"InputMeters", "OutputMeters"})
        EXPECT_FLOAT_EQ(control(group)->getOpacity(), 1.0f) << group;

    // An editor opened on a bypassed plug-in starts dimmed.
    open(2, 2);
    setBypass(true);
    // The new editor is made after the parameter was set and gets no change message, so init has
    // to read the bypass state itself. It is checked without open(), which shows that init alone
    // dims the groups. The old editor is destroyed only once the new one exists.
    editor_.reset(dynamic_cast<Vantrel::Limiter::Editor*>(
        getPluginInfo()->createEditor(plugin_.get(), plugin_->getFirstModule())));
    editor_->init();
    EXPECT_FLOAT_EQ(control("InputMeters")->getOpacity(), 0.4f);
}

TEST_F(ProductEditor, ASkinWithoutAnAttenuationMeterStillDoublesTheOthers)
{
    const test::TestFolder folder;
    std::filesystem::copy(test::productResources(), folder.str(), std::filesystem::copy_options::recursive);
    const std::string path = folder.str() + "/Controls.xml";
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    std::string skin = text.str();
    const size_t begin = skin.find("<AttenuationMeter>");
    const std::string end = "</AttenuationMeter>";
    ASSERT_NE(begin, std::string::npos);
    // The count runs from the opening tag through the closing one. With begin at 100 and the
    // closing tag of 19 characters at 180, 180 + 19 - 100 = 99 characters go.
    skin.erase(begin, skin.find(end) + end.size() - begin);
    // The temporary stream closes at the end of this statement, so the file is fully written
    // before install() reads it.
    std::ofstream(path, std::ios::trunc) << skin;
    // SetUp has already loaded the unchanged skin, so the product is installed again from the
    // edited copy before an editor is opened.
    install(folder.str());

    open(2, 2);
    EXPECT_EQ(control("AttenuationMeter"), nullptr);
    EXPECT_NE(control("InputMeter", 1), nullptr);
    EXPECT_NE(control("OutputMeter", 1), nullptr);
}

TEST_F(ProductEditor, TheProductsFactoryMakesTheOverloadLampByItsExactName)
{
    open(2, 2);
    Vantrel::Limiter::Controls factory(editor_.get());
    // Wraps the class name in a minimal controls document and returns its one entry by value,
    // since the document itself ends with the lambda.
    const auto entry = [](const std::string& name) {
        const Dictionary document("<dict><file-format value=\"0.7\" /><controls><Over><class value=\"" + name +
                                  "\" /></Over></controls></dict>");
        return Dictionary(*document.getArrayItem("controls", 0));
    };
    std::unique_ptr<EditorControl> made(factory.createFromDictionary(entry("LEDOver")));
    EXPECT_NE(dynamic_cast<LEDOver*>(made.get()), nullptr);
    // The name differs in case alone. The lookup must end in an Error, so reaching the line after
    // the call is a failure of its own.
    try
    {
        std::unique_ptr<EditorControl> refused(factory.createFromDictionary(entry("ledover")));
        ADD_FAILURE() << "made a control of an unknown class";
    }
    catch (const Error& error)
    {
        EXPECT_EQ(error.getCode(), "ENSCT");
        EXPECT_NE(error.getMessage().find("Unknown control type ledover"), std::string::npos);
    }
}

} // namespace

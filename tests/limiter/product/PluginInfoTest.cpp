/*
 * Checks the answers the product's description gives the framework: fixed numbers, channel
 * configurations, fonts, the about text and the objects its factories make. The queries run on a
 * local PluginInfo, so they need neither a host nor an installed product. Two tests also change
 * process-wide pointers, the installed description and the current resource cache, and put them
 * back before they end. The first test needs a process in which no description is installed yet.
 * What a factory returns belongs to the caller, so each result goes into a unique_ptr.
 */
#include "limiter/product/PluginInfo.h"

#include "limiter/product/Controls.h"
#include "limiter/product/Editor.h"
#include "limiter/product/Engine.h"
#include "limiter/product/Plugin.h"

#include "editor/ControlManager.h"
#include "editor/Editor.h"
#include "editor/Resources.h"
#include "foundation/ProductDescription.h"
#include "foundation/ResourceCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Vantrel::Limiter::PluginInfo;
using zevo::Font;
using zevo::IOConfig;

// Takes the place of a loaded skin in the about text test: load succeeds without reading a file,
// and the credits are those given to the constructor.
class FakeSkin : public zevo::ResourceCache
{
public:
    explicit FakeSkin(SkinCredits credits) : credits_(std::move(credits)) {}
    zevo::Error load(const zevo::File&) override { return zevo::NoError(); }
    SkinCredits getSkinCredits() const override { return credits_; }

private:
    SkinCredits credits_;
};

TEST(ProductInfo, TheLibrarysEntryPointsInstallTheProductsDescription)
{
    EXPECT_EQ(zevo::getPluginInfo(), nullptr) << "no static initialiser installs it";
    zevo::installProductDescription();
    zevo::ProductDescription* installed = zevo::getProductDescription();
    EXPECT_NE(dynamic_cast<PluginInfo*>(installed), nullptr);
    // A repeated call must keep the first object, so that the pointer taken above still names the
    // installed description.
    zevo::installProductDescription();
    EXPECT_EQ(zevo::getProductDescription(), installed) << "once";
    // setProductDescription hands back the object it replaces, and the test deletes it. The
    // process is left without a description, as the test found it.
    delete zevo::setProductDescription(nullptr);
}

TEST(ProductInfo, AnswersTheFrameworksQueries)
{
    const PluginInfo info;
    EXPECT_EQ(info.getCategory(), 2);
    EXPECT_EQ(info.getModuleCount(), 1);
    EXPECT_EQ(info.getSchedulerGranularity(), 32);
    for (int32_t feature : {-1, 0, 2, 3})
        EXPECT_FALSE(info.hasFeature(feature)) << feature;
    EXPECT_TRUE(info.hasFeature(1));
    // Starting from {7, 9} shows that the call writes {0, 0} into the caller's own range and
    // returns a reference to that range, not to another one.
    zevo::Range<int16_t> range{7, 9};
    EXPECT_EQ(&info.getDefaultKeyRange(range, 3), &range);
    EXPECT_EQ(range, (zevo::Range<int16_t>{0, 0}));
    // From the high byte down, 0x52 0x51 0x34 0x37 are the ASCII characters RQ47, the code the
    // plug-in's test expects from getPluginCode.
    EXPECT_EQ(info.getProductCode(), 0x52513437u);
    EXPECT_EQ(info.getMaxInputChannels(), 2);
    EXPECT_EQ(info.getMaxOutputChannels(), 2);
    // The base's names and versions.
    EXPECT_EQ(info.getPluginName(), "Vantrel Limiter");
    EXPECT_EQ(info.getVersion(), zevo::Version(1, 0));
}

TEST(ProductInfo, ChannelConfigurations)
{
    const PluginInfo info;
    std::vector<std::string> offered;
    for (const IOConfig& config : info.getIOConfigs())
    {
        offered.push_back(config.toString());
        EXPECT_EQ(config.getInputs().getPinCount(), 1);
        EXPECT_EQ(config.getOutputs().getPinCount(), 1);
    }
    EXPECT_EQ(offered, (std::vector<std::string>{"mono/mono", "mono/stereo", "stereo/stereo"}));
    // The index makes no difference to the default, even when it is negative or past the three
    // configurations offered.
    for (int32_t index : {-1, 0, 5})
        EXPECT_EQ(info.getDefaultIOConfig(index).toString(), "stereo/stereo") << index;
    EXPECT_EQ(info.getDefaultIOConfig().toString(), "stereo/stereo");
    EXPECT_FALSE(info.supportsIOConfig(IOConfig(2, 1)));
    EXPECT_TRUE(info.supportsIOConfig(IOConfig(1, 2)));
    EXPECT_EQ(info.getMaxInputs(), 1);
    EXPECT_EQ(info.getMaxOutputs(), 1);
}

TEST(ProductInfo, FontsByIndexAndTheDefaultFont)
{
    PluginInfo info;
    const Font verdana10("Verdana", 10, 0, 1, 9, 12);
    struct Case
    {
        int32_t index;
        Font font;
    };
    // Indexes 1 to 7 have entries of their own; 0, 8 and -3 lie outside them and get the default
    // font. Entries 1 and 6 equal the default, so their cases alone could not tell an entry from
    // the fallback.
    for (const Case& c :
         {Case{1, verdana10}, Case{2, Font("04b03", 8, 0, 1, 0x10000, 10)},
          Case{3, Font("uni 05_53", 11, 0, 1, 0x10000, 9)}, Case{4, Font("Verdana", 12, 0, 1, 0x10000, 14)},
          Case{5, Font("Verdana", 8, 0, 1, 9, 10)}, Case{6, verdana10},
          Case{7, Font("Verdana", 12, 0, 1, 9, 14)}, Case{0, verdana10}, Case{8, verdana10},
          Case{-3, verdana10}})
        EXPECT_EQ(info.getFont(c.index), c.font) << c.index;

    // Writes go to the entry, or to the default font for any other index.
    const Font bold("Verdana", 14, 0, 3, 4, 16);
    info.setFont(4, bold);
    info.setFont(9, bold);
    EXPECT_EQ(info.getFont(4), bold);
    EXPECT_EQ(info.getFont(0), bold);
    // Entry 1 held the same font as the default, so this shows that the write to index 9 changed
    // the default alone.
    EXPECT_EQ(info.getFont(1), verdana10);
    info.setFont(4, Font("Verdana", 12, 0, 1, 0x10000, 0));
    info.setFont(0, verdana10);
}

TEST(ProductInfo, AboutTextIsTheCreditsAndTheSkinsInformation)
{
    const PluginInfo info;
    const std::string credits = info.getAboutText();
    EXPECT_EQ(std::count(credits.begin(), credits.end(), '\n'), 0);
    EXPECT_NE(credits.find("   "), std::string::npos);

    // The third credit is empty and adds nothing to the expected text, which ends right after the
    // second one.
    FakeSkin skin({"Midnight", "Ann Lee", ""});
    zevo::ResourceCache* previous = zevo::setResources(&skin);
    EXPECT_EQ(info.getAboutText(), credits + "   Midnight skin: Ann Lee\n");
    // The skin is a local object, so the process-wide pointer has to leave it before the test
    // returns.
    zevo::setResources(previous);
}

TEST(ProductInfo, CreatesTheResourceCacheWithoutAParent)
{
    const PluginInfo info;
    const std::unique_ptr<zevo::ResourceCache> resources(info.createResources());
    ASSERT_NE(dynamic_cast<zevo::Resources*>(resources.get()), nullptr);
    EXPECT_EQ(resources->getParent(), nullptr);
}

TEST(ProductInfo, FactoriesOfTheProductsClasses)
{
    PluginInfo info;
    // The plug-in uninitialised (the instance's creation runs init), the engine without a module.
    const std::unique_ptr<zevo::Plugin> plugin(info.createPlugin(nullptr, 0));
    EXPECT_NE(dynamic_cast<Vantrel::Limiter::Plugin*>(plugin.get()), nullptr);
    const std::unique_ptr<zevo::Engine> engine(info.createEngine(nullptr));
    EXPECT_NE(dynamic_cast<Vantrel::Limiter::Engine*>(engine.get()), nullptr);
    // The editor builds its panel from the skin's controls file with the product's factory, which makes
    // the overload lamp and hands every other class to the library's.
    const std::unique_ptr<zevo::ControlManager> controls(info.createControlManager(nullptr));
    EXPECT_NE(dynamic_cast<Vantrel::Limiter::Controls*>(controls.get()), nullptr);
    const std::unique_ptr<zevo::Editor> editor(info.createEditor(nullptr, nullptr));
    EXPECT_NE(dynamic_cast<Vantrel::Limiter::Editor*>(editor.get()), nullptr);
}

} // namespace

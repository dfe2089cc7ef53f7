/*
 * Checks what a plug-in description answers about its product: names, codes and versions, the
 * channel configurations it offers, the texts built from them, and the objects its factories hand
 * out. TestInfo supplies the list of configurations, so a test fills configs first and then asks
 * the questions whose answers are derived from it. The skin and start-up tests exchange
 * process-wide objects, the resource cache and the product description, and put the earlier ones
 * back so that tests do not depend on their order.
 */
#include "plugin/PluginInfo.h"

#include "documents/Dictionary.h"
#include "documents/ParameterManager.h"
#include "foundation/Alert.h"
#include "foundation/Radio.h"
#include "foundation/ResourceCache.h"
#include "tests/support/PluginInfoStub.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace zevo;

IOConfig config(const IOPinConfig& inputs, const IOPinConfig& outputs)
{
    return IOConfig(inputs, outputs);
}

// The base description with what a product must supply: configurable channel configurations and build
// type, nothing else.
class TestInfo : public test::PluginInfoStub
{
public:
    std::vector<IOConfig> getIOConfigs() const override { return configs; }
    // Answers the derived default whatever number is passed. This override hides the overload
    // without arguments, which the using declaration makes visible again for the tests.
    IOConfig getDefaultIOConfig(int32_t) const override { return PluginInfo::getDefaultIOConfig(); }
    using PluginInfo::getDefaultIOConfig;

    std::vector<IOConfig> configs;
};

class FakeSkin : public ResourceCache
{
public:
    // The credits are fixed at construction and load() reads nothing, so a skin text can be tested
    // from literals alone.
    explicit FakeSkin(SkinCredits credits) : credits_(std::move(credits)) {}
    Error load(const File&) override { return NoError(); }
    SkinCredits getSkinCredits() const override { return credits_; }

private:
    SkinCredits credits_;
};

// Installs a resource cache for one test and takes it away again.
class InstalledResources
{
public:
    // setResources hands back the cache that was installed before, and the destructor reinstalls
    // it. The pointer is not owned, so the cache must be declared before this object and outlive
    // it.
    explicit InstalledResources(ResourceCache* resources) : previous_(setResources(resources)) {}
    ~InstalledResources() { setResources(previous_); }

private:
    ResourceCache* previous_;
};

TEST(PluginInfo, IdentityOfTheProduct)
{
    const TestInfo info;
    EXPECT_EQ(info.getMakerName(), "Kelto");
    EXPECT_EQ(info.getMakerCode(), 0x4B656C74u);
    EXPECT_EQ(info.getProductName(), "Vantrel Limiter");
    EXPECT_EQ(info.getPluginName(), "Vantrel Limiter");
    EXPECT_EQ(info.getPluginCode(), 0x52513437u);
    EXPECT_EQ(info.getVersionText(), "1.0");
    EXPECT_EQ(info.getVersion(), Version(1, 0, 0, 0));
    EXPECT_EQ(info.getPluginVersion(), Version(1, 0, 0, 0));
    EXPECT_EQ(info.getFileFormatVersion(), Version(0, 7, 0, 0));
    EXPECT_EQ(info.getChunkVersion(), 1);
    EXPECT_EQ(info.getVersionNumber(), 1000);
    EXPECT_EQ(info.getBypassName(), "Bypass");
    EXPECT_EQ(info.getPresetExtension(), "xml");
    EXPECT_EQ(info.getBuildType(), PluginInfo::buildRelease);
    EXPECT_EQ(info.getMakerRegistryKey(), "Software\\Kelto");
    EXPECT_EQ(info.getProductRegistryKey(), "Software\\Kelto\\Vantrel Limiter");
    EXPECT_EQ(info.getSupportURL(), info.getMakerURL() + "/support");
    EXPECT_EQ(info.getForumURL(), info.getMakerURL() + "/forum");
    EXPECT_EQ(info.getRegistryRoot(true), RegistryRoot::User);
    EXPECT_EQ(info.getRegistryRoot(false), RegistryRoot::Machine);
}

TEST(PluginInfo, SystemInformationNamesTheBuildTypeTheSystemAndTheProcessor)
{
    struct Case
    {
        int32_t buildType;
        const char* firstLine;
    };
    // Numbers outside 0 to 3, here 7 and -1, leave the name of the build type empty, but the
    // processor part and the lines below it still appear.
    for (const Case& c : {Case{0, "Build type: Development (i386)"}, Case{1, "Build type: Alpha (i386)"},
                          Case{2, "Build type: Beta (i386)"}, Case{3, "Build type: Release (i386)"},
                          Case{7, "Build type:  (i386)"}, Case{-1, "Build type:  (i386)"}})
        EXPECT_EQ(PluginInfo::systemInfoText(c.buildType, "Linux 6.1", "Intel Pentium 4 @ 2400MHz", 4),
                  std::string(c.firstLine) +
                      "\nOperating system: Linux 6.1\nCPU: Intel Pentium 4 @ 2400MHz (x4)\n")
            << c.buildType;
}

TEST(PluginInfo, MaxInputsAndOutputsCountTypedPins)
{
    TestInfo info;
    EXPECT_EQ(info.getMaxInputs(), 0);
    EXPECT_EQ(info.getMaxOutputs(), 0);

    // Pins are counted, not channels: the outputs are three mono pins against one 5.1 pin, and the
    // maximum is 3 although the single pin carries more channels. Each side takes its maximum on
    // its own, the inputs from the second entry and the outputs from the first.
    info.configs = {config(IOPinConfig(IOPin::stereo, 1), IOPinConfig(IOPin::mono, 3)),
                    config(IOPinConfig(IOPin::mono, 2), IOPinConfig(IOPin::surround51, 1))};
    EXPECT_EQ(info.getMaxInputs(), 2);
    EXPECT_EQ(info.getMaxOutputs(), 3);
}

TEST(PluginInfo, DefaultConfigurationTakesTheWidestSideOfEach)
{
    TestInfo info;
    // With no configurations to choose from, the default is a configuration without pins, not a
    // failure.
    const IOConfig none = info.getDefaultIOConfig();
    EXPECT_EQ(none.getInputs().getPinCount(), 0);
    EXPECT_EQ(none.getOutputs().getPinCount(), 0);

    info.configs = {IOConfig(1, 1), IOConfig(1, 2), IOConfig(2, 2)};
    EXPECT_EQ(info.getDefaultIOConfig().toString(), "stereo/stereo");

    // The sides may come from different configurations; on a tie the earlier one wins.
    info.configs = {config(IOPinConfig(IOPin::mono, 2), IOPinConfig(IOPin::mono, 1)),
                    config(IOPinConfig(IOPin::stereo, 1), IOPinConfig(IOPin::mono, 1)), IOConfig(1, 2)};
    // Two mono pins and one stereo pin both make two channels, so configs[0] keeps the input side
    // against configs[1]. The output side comes from configs[2], whose two channels beat the
    // single mono pin of the others.
    const IOConfig mixed = info.getDefaultIOConfig();
    EXPECT_EQ(mixed.toString(), "mono/mono/stereo");
    EXPECT_EQ(mixed.getInputs().getPin(0), info.configs[0].getInputs().getPin(0));
}

TEST(PluginInfo, SupportedConfigurationsCompareByChannelCounts)
{
    TestInfo info;
    info.configs = {IOConfig(1, 1), IOConfig(1, 2), IOConfig(2, 2)};
    EXPECT_TRUE(info.supportsIOConfig(IOConfig(1, 2)));
    // Two mono inputs match the listed 2/2 entry because only the number of channels on each side
    // is compared, not how pins divide them.
    EXPECT_TRUE(info.supportsIOConfig(config(IOPinConfig(IOPin::mono, 2), IOPinConfig(IOPin::stereo, 1))));
    // Two inputs and one output both occur in the list, but never in the same entry; the pair has
    // to match as a whole.
    EXPECT_FALSE(info.supportsIOConfig(IOConfig(2, 1)));
    EXPECT_FALSE(info.supportsIOConfig(IOConfig(6, 6)));
}

TEST(PluginInfo, TheStoredConfigurationSharesItsPins)
{
    TestInfo info;
    EXPECT_EQ(info.getIOConfig().getInputs().getPinCount(), 0);
    const IOConfig stereo(2, 2);
    info.setIOConfig(stereo);
    EXPECT_EQ(info.getIOConfig().getOutputs().getPin(0), stereo.getOutputs().getPin(0));
}

TEST(PluginInfo, SkinInformationNeedsAnAuthor)
{
    const TestInfo info;
    EXPECT_EQ(info.getSkinInfoText(), "");

    struct Case
    {
        ResourceCache::SkinCredits skin;
        const char* text;
    };
    // Without an author the text is empty even if a name and an address are given. The address, in
    // angle brackets, is added only when there is one.
    for (const Case& c :
         {Case{{"Dark", "", "http://skins.example"}, ""},
          Case{{"Dark", "Ann Lee", ""}, "Dark skin: Ann Lee\n"},
          Case{{"Dark", "Ann Lee", "http://skins.example"}, "Dark skin: Ann Lee <http://skins.example>\n"}})
    {
        FakeSkin skin(c.skin);
        InstalledResources installed(&skin);
        EXPECT_EQ(info.getSkinInfoText(), c.text) << c.skin.author << c.skin.url;
    }
}

TEST(PluginInfo, InitFillsTheTextsOnceAndOwnsTheProcessDocuments)
{
    // Creator and format agree with what the description answers, so the refusal near the end of
    // the test can only come from the description being gone.
    Dictionary state;
    ASSERT_TRUE(state.parse("<dict><info creator=\"Vantrel Limiter\" version=\"1.0\" />"
                            "<file-format value=\"0.7\" /></dict>"));
    std::string message;

    TestInfo info;
    ProductDescription* previous = setProductDescription(&info);
    EXPECT_EQ(getPluginInfo(), &info);
    info.init();
    EXPECT_TRUE(info.isInitialised());
    EXPECT_EQ(msgResourcesLoadError,
              "Error loading resources, unable to continue.\nPlease reinstall Vantrel Limiter. ");
    EXPECT_NE(alertCrashReportSent.getText().find("<" + info.getSupportEmail() + ">"), std::string::npos);
    EXPECT_TRUE(state.checkCompatibility(message)) << message;

    // Once only: a text changed since stays.
    msgResourcesLoadError = "changed";
    info.init();
    EXPECT_EQ(msgResourcesLoadError, "changed");

    // Without a description nobody may load plug-in state.
    setProductDescription(previous);
    EXPECT_EQ(getPluginInfo(), nullptr);
    EXPECT_FALSE(state.checkCompatibility(message));
    // The message texts are process-wide and one was set to "changed" above; filling them again
    // keeps that from reaching later tests.
    initMessageTexts("Vantrel Limiter");
}

TEST(PluginInfo, FactoriesOfClassesStillToComeAnswerNull)
{
    TestInfo info;
    Radio owner;
    // The factory returns a raw pointer that the caller owns, hence the unique_ptr.
    const std::unique_ptr<ParameterManager> parameters(info.createParameterManager(&owner));
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(parameters->getOwner(), &owner);

    EXPECT_EQ(info.createEditor(nullptr, nullptr), nullptr);
    EXPECT_EQ(info.createEngine(nullptr), nullptr);
    EXPECT_EQ(info.createControlManager(nullptr), nullptr);
    EXPECT_EQ(info.createSampleManager(&owner), nullptr);
    EXPECT_EQ(info.createZoneManager(&owner), nullptr);
}

} // namespace

/*
 * Starts the product's controller against a temporary installation and compares what it logs and
 * shows with exact expectations, once with good resources and once with a file that does not
 * parse. Each scenario is a plain function handed to ZEVO_IN_OWN_PROCESS by its test. In both, the
 * order is the same: install the hive values, install the product description, then construct and
 * start the Mission, because the start logs the description and reads the installed paths.
 */
#include "documents/Dictionary.h"
#include "editor/Resources.h"
#include "foundation/Alert.h"
#include "foundation/Mission.h"
#include "foundation/ProductDescription.h"
#include "foundation/System.h"
#include "limiter/product/PluginInfo.h"
#include "platform/Machine.h"
#include "tests/support/MissionFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace zevo;
using namespace zevo::test;
using ::testing::ElementsAreArray;
using ::testing::Matcher;
using ::testing::MatchesRegex;
using Lines = std::vector<Matcher<std::string>>;

// What the product's own description writes before the resources.
Lines productStartLines()
{
    // ElementsAreArray demands these lines in this order with none extra. Times and dates vary, so
    // they are matched by pattern; plain strings must match whole, and the system and CPU lines
    // are built from the machine the test runs on.
    return {
        MatchesRegex("---- Vantrel Limiter logger started @ [0-9]{2}:[0-9]{2}:[0-9]{2} [A-Z][a-z]{2} "
                     "[0-9]{1,2} [0-9]{4} --------"),
        MatchesRegex("Vantrel Limiter 1\\.0 \\(built @ [0-9]{2}:[0-9]{2}:[0-9]{2} [A-Z][a-z]{2} [0-9]{1,2} "
                     "[0-9]{4}\\)"),
        "Build type: Release (i386)",
        "Operating system: " + platform::operatingSystemName(),
        "CPU: " + System::getCPUDescription() + " (x" + std::to_string(System::getProcessorCount()) + ")",
        "",
        "Low-fragmentation heap: not available",
        "SSE2 exceptions: disabled",
        "SSE2 flush to zero: enabled",
        "SSE2 denormals are zero: enabled",
        "Minidumper: enabled",
        "Resources::samplesPath = " + resourcesData() + "/Samples",
    };
}

Lines operator+(Lines first, const Lines& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// True only if the text parses and the compatibility check accepts its creator; the reason for a
// refusal is dropped.
bool loadable(const std::string& creator)
{
    Dictionary state;
    std::string message;
    return state.parse("<dict><info creator=\"" + creator +
                       "\" version=\"1.0\" /><file-format value=\"0.7\" /></dict>") &&
           state.checkCompatibility(message);
}

void productStartsAndEnds()
{
    InstalledProduct product;
    product.install({{"InstallPath", resourcesData()}});

    // As the library's entry points do.
    installProductDescription();
    // Held by pointer so that it can be destroyed halfway through, while the installation is still
    // there to test against.
    auto mission = std::make_unique<Mission>();
    mission->start();

    ASSERT_TRUE(mission->isStarted());
    EXPECT_THAT(product.logTexts(), ElementsAreArray(productStartLines()));
    EXPECT_TRUE(InstalledProduct::dialogs().empty());
    const Resources* resources = processResources();
    ASSERT_NE(resources, nullptr);
    EXPECT_NE(resources->getDocument().findDict("bitmaps/knob"), nullptr);
    EXPECT_EQ(msgSettingsLoadError,
              "Error loading settings, unable to continue.\nPlease reinstall Vantrel Limiter. ");
    EXPECT_TRUE(loadable("Vantrel Limiter"));
    EXPECT_FALSE(loadable("Other Plugin"));

    mission.reset();
    // The description went with the controller, and with it the right to load plug-in state.
    EXPECT_EQ(getPluginInfo(), nullptr);
    // The same text was accepted above, so the refusal comes from the ended mission and not from
    // the document.
    EXPECT_FALSE(loadable("Vantrel Limiter"));
}

TEST(ProductStart, StartsWithTheProductsDescriptionAndResources)
{
    ZEVO_IN_OWN_PROCESS(productStartsAndEnds());
}

void brokenResourcesStopTheStart()
{
    InstalledProduct product;
    product.install({{"InstallPath", resourcesData()}, {"ResourcesXmlFile", "Unclosed.xml"}});

    installProductDescription();
    Mission mission;
    mission.start();

    EXPECT_FALSE(mission.isStarted());
    // The ordinary start lines come first because the failure happens after them. The log splits
    // the alert at its newline into two entries, while the dialog below keeps it as one text and
    // adds the exit notice.
    EXPECT_THAT(
        product.logTexts(),
        ElementsAreArray(
            productStartLines() +
            Lines{MatchesRegex("Dictionary: .*/Unclosed\\.xml is not a well-formed document: .*"),
                  "Error loading resources, unable to continue.", "Please reinstall Vantrel Limiter. "}));
    const std::vector<platform::DialogRequest> dialogs = InstalledProduct::dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, platform::DialogKind::Error);
    EXPECT_EQ(dialogs[0].text,
              "Error loading resources, unable to continue.\nPlease reinstall Vantrel Limiter. "
              "\n\nVantrel Limiter will exit.");
}

TEST(ProductStart, ResourcesThatDoNotParseStopTheStart)
{
    ZEVO_IN_OWN_PROCESS(brokenResourcesStopTheStart());
}

} // namespace

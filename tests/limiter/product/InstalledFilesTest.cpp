// The product's installed files as they ship (resources/): what the plug-in, its engine and the editor
// expect of them.
#include "documents/Dictionary.h"
#include "documents/Parameter.h"
#include "documents/ParameterValue.h"
#include "documents/Settings.h"
#include "foundation/File.h"
#include "foundation/Folder.h"
#include "foundation/Mission.h"
#include "foundation/ProductDescription.h"
#include "foundation/System.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MissionFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

using namespace zevo;
using test::productResources;

// Names a file in the product's resources; whether it exists shows when a test loads it or asks.
File installed(const std::string& name)
{
    return File(productResources() + "/" + name);
}

// Loads Settings.xml into a new tree and gives null if that fails, so callers assert the result
// before using it. The tests declare the owner before the tree, so it is destroyed after it.
std::unique_ptr<Settings> loadSpecification(Radio* owner)
{
    auto tree = std::make_unique<Settings>(owner);
    File file = installed("Settings.xml");
    if (!tree->load(file).isSuccess())
        return nullptr;
    return tree;
}

// Gives null both when the name is missing and when the parameter has another type, so one null
// check in a test covers the two. It also takes a section, to look inside that alone.
template <class T>
const ParameterValue<T>* value(Settings& tree, const std::string& name)
{
    return dynamic_cast<const ParameterValue<T>*>(tree.findParameter(name, 0));
}

TEST(InstalledFiles, TheSpecificationLoadsWithoutAComplaint)
{
    // The capture has to exist before the load, or the messages of the load would be missed.
    const test::LogCapture log(2);
    Radio owner;
    const auto tree = loadSpecification(&owner);
    ASSERT_TRUE(tree);
    EXPECT_TRUE(log.texts().empty()) << test::loggedText(log);
}

TEST(InstalledFiles, TheSpecificationHasWhatTheEngineAndTheEditorNeed)
{
    Radio owner;
    const auto tree = loadSpecification(&owner);
    ASSERT_TRUE(tree);

    // The limiter's curves: 0-1 values shown along the core's curves, in every program.
    for (const char* name : {"Knee", "LookAhead", "Release", "Threshold", "Peak"})
    {
        const auto* curve = value<float>(*tree, name);
        ASSERT_NE(curve, nullptr) << name;
        EXPECT_EQ(curve->getMinimum(), 0.0f) << name;
        EXPECT_EQ(curve->getMaximum(), 1.0f) << name;
        EXPECT_EQ(curve->getDisplay().getScaling(), ValueDisplay::feedback) << name;
        EXPECT_EQ(curve->getScope(), Parameter::scopeModule) << name;
        EXPECT_TRUE(curve->testFlags(Parameter::flagAutomatable | Parameter::flagExport)) << name;
        // A freshly loaded parameter must stand at its default.
        EXPECT_EQ(curve->getDefault(), curve->getValue()) << name;
    }
    // The presets table gives Drive in percent, while the stored value runs up to 1, so 0.45
    // stands for 45.
    const auto* drive = value<float>(*tree, "Drive");
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->getMaximum(), 1.0f);
    EXPECT_EQ(drive->getValue(), 0.0f);
    EXPECT_EQ(drive->getScope(), Parameter::scopeModule);
    ASSERT_NE(value<bool>(*tree, "Link"), nullptr);
    EXPECT_EQ(value<bool>(*tree, "Link")->getScope(), Parameter::scopeModule);

    // Switches that presets leave alone; Bypass is the host's master bypass.
    for (const char* name : {"Bypass", "Compare"})
    {
        const auto* toggle = value<bool>(*tree, name);
        ASSERT_NE(toggle, nullptr) << name;
        EXPECT_FALSE(toggle->getValue()) << name;
        // The preset test applies programs with the module scope; the plug-in scope keeps these
        // two switches out of that.
        EXPECT_EQ(toggle->getScope(), Parameter::scopePlugin) << name;
        EXPECT_TRUE(toggle->testFlags(Parameter::flagAutomatable)) << name;
    }

    // The preset commands, kept out of programs and the host's list.
    ASSERT_NE(value<int32_t>(*tree, "Favorite"), nullptr);
    // The maximum matches the eight favourite slots that the factory presets file fills.
    EXPECT_EQ(value<int32_t>(*tree, "Favorite")->getMaximum(), 8);
    for (const char* name : {"Favorite", "SelectNextPreset", "SelectPreviousPreset"})
    {
        ASSERT_NE(tree->findParameter(name, 0), nullptr) << name;
        EXPECT_FALSE(tree->findParameter(name, 0)->testFlags(Parameter::flagAutomatable | Parameter::flagExport))
            << name;
    }
    // The current preset goes into the host's state, so a restored session comes back on it.
    ASSERT_NE(tree->findParameter("CurrentProgram", 0), nullptr);
    EXPECT_FALSE(tree->findParameter("CurrentProgram", 0)->testFlags(Parameter::flagAutomatable));
    EXPECT_TRUE(tree->findParameter("CurrentProgram", 0)->testFlags(Parameter::flagExport));

    // The meters: one section of each group for the plug-in to copy per channel, each meter a copy of
    // its own in every section, stored nowhere.
    struct Meter
    {
        const char* section;
        const char* name;
        float maximum;
    };
    // The level meters reach 2, about 6 dB above full scale, so an overload can be shown. The
    // other two stop at 1.
    for (const Meter& meter : {Meter{"Inputs", "InputLevel", 2.0f}, Meter{"Metering", "Attenuation", 1.0f},
                               Meter{"Metering", "TubeActivity", 1.0f}, Meter{"Outputs", "OutputLevel", 2.0f}})
    {
        Settings* section = tree->findSection(meter.section, 0);
        ASSERT_NE(section, nullptr) << meter.section;
        // Looked up in the section and not in the whole tree, so a meter placed elsewhere would
        // not pass.
        const auto* level = value<float>(*section, meter.name);
        ASSERT_NE(level, nullptr) << meter.name;
        EXPECT_EQ(level->getMaximum(), meter.maximum) << meter.name;
        EXPECT_EQ(level->getScope(), Parameter::scopeModule) << meter.name;
        EXPECT_FALSE(level->testFlags(Parameter::flagAutomatable | Parameter::flagExport)) << meter.name;
    }
    // The overload LED compares the output peak in dB with the Peak.
    const auto* outputPeak = value<float>(*tree, "OutputPeak");
    ASSERT_NE(outputPeak, nullptr);
    EXPECT_EQ(outputPeak->getMaximum(), 2.0f);
    EXPECT_EQ(outputPeak->getDisplay().getScaling(), ValueDisplay::decibels);
    // The peak must sit at the root: inside one of the sections above it would be copied for each
    // channel.
    EXPECT_EQ(tree->findSectionOf("OutputPeak", 0), tree.get());
}

TEST(InstalledFiles, TheFactoryPresetsAreAStateDocumentWithTheirOwnFavourites)
{
    const test::LogCapture log(2);
    Dictionary presets;
    File file = installed("Factory Presets.xml");
    ASSERT_TRUE(presets.load(file));
    EXPECT_TRUE(log.texts().empty()) << test::loggedText(log);
    const Dictionary::View info = presets.getElement("info");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->getAttribute("creator"), "Vantrel Limiter");
    EXPECT_EQ(presets.getString("file-format"), "0.7");

    const Dictionary::View programs = presets.getArray("programs");
    ASSERT_TRUE(programs);
    // Counts the nodes named "program"; the checks below hold the array's full size and the number
    // of distinct names against it.
    const uint32_t count = programs->countChildren("program");
    EXPECT_GE(count, 8u);
    // Every node of a list is an entry to the presets library: nothing else goes there.
    EXPECT_EQ(presets.getArraySize("programs"), count);
    EXPECT_EQ(presets.getArraySize("favorites"), 8u);
    std::set<std::string> names;
    // A set drops duplicates, so its size equals the preset count only if no two presets share all
    // seven values.
    std::set<std::vector<float>> settings;
    for (uint32_t i = 0; i < count; ++i)
    {
        const Dictionary::View program = programs->getChild(i, "program");
        names.insert(program->getString("name"));
        const Dictionary::View values = program->findDict("modules/module/parameters");
        ASSERT_TRUE(values) << i;
        std::vector<float> limiter;
        for (const char* name : {"Drive", "Threshold", "Peak", "Knee", "Release", "LookAhead"})
        {
            // Starts outside the permitted range, so a value that was not read also fails the
            // lower bound.
            float v = -1.0f;
            EXPECT_TRUE(values->get(name, v)) << i << " " << name;
            EXPECT_GE(v, 0.0f) << i << " " << name;
            EXPECT_LE(v, 1.0f) << i << " " << name;
            limiter.push_back(v);
        }
        bool link = false;
        EXPECT_TRUE(values->get("Link", link)) << i;
        // The switch joins the six numbers as 0 or 1, so two presets that differ in Link alone
        // still count as different.
        limiter.push_back(link ? 1.0f : 0.0f);
        settings.insert(limiter);
    }
    EXPECT_EQ(names.size(), count);
    EXPECT_EQ(settings.size(), count);

    // A new instance starts on the first preset: it holds the defaults of Settings.xml, exactly.
    Radio owner;
    const auto tree = loadSpecification(&owner);
    ASSERT_TRUE(tree);
    const Dictionary::View first = programs->getChild(0, "program")->findDict("modules/module/parameters");
    for (const char* name : {"Drive", "Threshold", "Peak", "Knee", "Release", "LookAhead"})
    {
        float v = -1.0f;
        EXPECT_TRUE(first->get(name, v)) << name;
        // Compared exactly: both files must spell the value so that it reads as the same float.
        EXPECT_EQ(v, value<float>(*tree, name)->getDefault()) << name;
    }
    // Starts as the opposite of the false that the first preset holds, so a value left unread
    // would show.
    bool link = true;
    EXPECT_TRUE(first->get("Link", link));
    EXPECT_EQ(link, value<bool>(*tree, "Link")->getDefault());

    // Eight slots, each naming a preset of the file, no two the same.
    const Dictionary::View favourites = presets.getArray("favorites");
    ASSERT_TRUE(favourites);
    std::set<uint32_t> held;
    for (uint32_t slot = 0; slot < 8; ++slot)
    {
        // Starts at the count, one past the last preset, so a slot that could not be read also
        // fails the range check.
        uint32_t position = count;
        EXPECT_TRUE(favourites->getAt("index", position, slot)) << slot;
        EXPECT_LT(position, count) << slot;
        held.insert(position);
    }
    // Eight distinct positions mean that no preset fills two slots; this also needs a file of at
    // least eight presets.
    EXPECT_EQ(held.size(), 8u);
}

TEST(InstalledFiles, TheResourceListLoads)
{
    const test::LogCapture log(2);
    Dictionary resources;
    File file = installed("Resources.xml");
    ASSERT_TRUE(resources.load(file));
    const Dictionary::View bitmaps = resources.getArray("bitmaps");
    ASSERT_TRUE(bitmaps);
    EXPECT_TRUE(log.texts().empty()) << test::loggedText(log);

    // Every image of the list is a file of the default skin, and every image the controls file names
    // is on the list.
    std::set<std::string> names;
    // Goes over the children of any kind and skips those that are empty or have no name.
    for (uint32_t i = 0; i < bitmaps->countChildren(); ++i)
        if (const Dictionary::View entry = bitmaps->getChild(i); entry && !entry->getName().empty())
        {
            names.insert(entry->getName());
            EXPECT_TRUE(installed("Images/" + entry->getString("filename")).exists()) << entry->getName();
        }
    EXPECT_GE(names.size(), 5u);
    Dictionary skin;
    File controls = installed("Controls.xml");
    ASSERT_TRUE(skin.load(controls));
    // The controls are searched as text, so references are found at any depth without walking the
    // tree.
    std::string text;
    skin.toString(text);
    for (const std::string key : {"<handle value=\"", "<background value=\""})
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
        {
            const size_t begin = at + key.size();
            // The name runs from behind the key to the next quote. With a handle key of 15
            // characters found at 100, it begins at 115, and "Knob" would end before the quote at
            // 119.
            const std::string name = text.substr(begin, text.find('"', begin) - begin);
            // Values that begin with # are accepted without an entry in the list.
            EXPECT_TRUE(name.front() == '#' || names.count(name)) << name;
        }
}

// Returns nothing because a failed ASSERT leaves the function with a plain return.
void theInstallationValuesFindTheFiles()
{
    test::InstalledProduct product;
    // The install path has to be in place before the mission starts, as the folder looked up below
    // is expected to come from it.
    product.install({{"InstallPath", productResources()}});
    // As the library's entry points do.
    installProductDescription();
    Mission mission;
    mission.start();
    ASSERT_TRUE(mission.isStarted());
    // A start that had to show a message would leave a dialog here, even if it went on afterwards.
    EXPECT_TRUE(test::InstalledProduct::dialogs().empty());
    for (const char* name : {"Settings.xml", "Factory Presets.xml", "Resources.xml", "Controls.xml"})
        EXPECT_TRUE((System::getFolderLocation(System::resourcesFolder) + File(name)).exists()) << name;
}

TEST(InstalledFiles, TheInstallationValuesFindTheFiles)
{
    // Runs in a process of its own, so the product description and the started mission do not
    // carry over into other tests.
    ZEVO_IN_OWN_PROCESS(theInstallationValuesFindTheFiles());
}

} // namespace

/*
 * Checks what a Resources takes from outside: its description document, the preferences and the
 * product's folders. Preferences and folders are read while the object is built, so a test
 * prepares them first; load() then brings in the document. The last test checks that a Resources
 * set for the whole process is found again.
 */
#include "editor/Resources.h"

#include "foundation/File.h"
#include "foundation/Preferences.h"
#include "foundation/System.h"
#include "tests/support/LogCapture.h"
#include "tests/editor/ResourcesFixture.h"
#include "tests/support/MissionFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

using namespace zevo;
using namespace zevo::test;

TEST_F(ResourcesTest, LoadsTheResourcesDescription)
{
    Resources resources;
    EXPECT_EQ(resources.getParent(), nullptr);
    EXPECT_TRUE(resources.load(File(resourcesData() + "/Resources.xml")).isSuccess());
    std::string file;
    EXPECT_TRUE(resources.getDocument().findDict("bitmaps/knob")->get("filename", file));
    EXPECT_EQ(file, "knob.png");
}

TEST_F(ResourcesTest, AFileThatDoesNotLoadIsAnImportFailureAndChangesNothing)
{
    Resources resources;
    ASSERT_TRUE(resources.load(File(resourcesData() + "/Resources.xml")).isSuccess());
    // A document is loaded first so that a failing load has something to damage; its text is
    // compared after each attempt.
    const std::string before = resources.getDocument().toString();

    for (const std::string name : {"Unclosed.xml", "Missing.xml"})
    {
        const File file(resourcesData() + "/" + name);
        const Error error = resources.load(file);
        EXPECT_EQ(error.getCode(), "EIFL") << name;
        EXPECT_NE(error.getMessage().find(file.path()), std::string::npos) << error.getMessage();
        EXPECT_EQ(resources.getDocument().toString(), before) << name;
    }
}

TEST_F(ResourcesTest, FoldersAndSkinComeFromThePreferences)
{
    // A relative SamplesDir is taken below the install folder. The folder under Documents follows
    // the two product names and is listed once it exists; the next test makes none and gets an
    // empty list.
    installed({{"SamplesDir", "Drums"}}, {{"DefaultSkin", "Midnight"}});
    platform::makeFolders(platform::rootPath(platform::Root::Documents) + "/Kelto/Vantrel Limiter");
    // Starts before the object is built, since the constructor writes both lines.
    LogCapture log(2);

    const Resources resources;

    EXPECT_EQ(resources.getSamplesFolder().path(), product_.installFolder() + "/Drums");
    EXPECT_EQ(resources.getSkinName(), "Midnight");
    const std::string documents = platform::rootPath(platform::Root::Documents) + "/Kelto/Vantrel Limiter";
    ASSERT_EQ(resources.getFolders().size(), 1u);
    EXPECT_EQ(resources.getFolders()[0].path(), documents);
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{"Resources::samplesPath = " + product_.installFolder() + "/Drums",
                                        "adding " + documents + " to resources"}));
}

TEST_F(ResourcesTest, DefaultsWithoutPreferences)
{
    const Resources resources;
    EXPECT_EQ(resources.getSamplesFolder().path(), product_.installFolder() + "/Samples");
    EXPECT_EQ(resources.getSkinName(), "default");
    EXPECT_TRUE(resources.getFolders().empty());
    EXPECT_EQ(resources.getSkinCredits().author, "");
}

TEST_F(ResourcesTest, TheProcessCacheIsReachedAsThisClass)
{
    Resources resources;
    EXPECT_EQ(processResources(), nullptr);
    // The former cache is returned and put back before the local object goes out of scope, or the
    // process would keep a pointer to a destroyed one.
    ResourceCache* previous = setResources(&resources);
    EXPECT_EQ(processResources(), &resources);
    setResources(previous);
}

} // namespace

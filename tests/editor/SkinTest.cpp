/*
 * Checks which skins a Resources lists and how one is chosen. The tests write skin folders below
 * the install folder first and build the Resources afterwards. The default skin is the install
 * folder itself and comes first, followed by the folders under Skins. findSkin() and the
 * DefaultSkin preference pick one by uid, and getSkinFile() builds paths inside the chosen one.
 */
#include "editor/Resources.h"
#include "editor/Skin.h"

#include "tests/editor/ResourcesFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace zevo;
using namespace zevo::test;

std::string info(const std::string& entries)
{
    return "<?xml version=\"1.0\" ?>\n<dict>\n<file-format value=\"0.7\" />\n" + entries + "</dict>\n";
}

TEST_F(ResourcesTest, SkinsTakeTheirNamesAndUidsFromInfoOrTheirFolder)
{
    // Without an info.xml, the folder name serves as both name and uid.
    writeFile("Skins/Dark/Controls.xml", "<dict />");
    writeFile("Skins/Night/info.xml", info("<name value=\"Midnight\" />\n<author value=\"Ann\" />\n"
                                           "<url value=\"http://example.org\" />\n"));
    writeFile("Skins/Seven/info.xml", info("<name value=\"Lucky\" />\n<uid value=\"7\" />\n"));
    // The document is left unclosed, so its name x is not used, but the skin is still listed under
    // its folder name.
    writeFile("Skins/Broken/info.xml", "<dict><name value=\"x\"");

    struct Expected
    {
        std::string name, uid, author, url, folder;
    };
    // After the default, the order follows the folders and not the skin names: Night comes before
    // Seven, though Midnight sorts after Lucky. A skin with a name but no uid takes the name as
    // its uid, so Night has the uid Midnight.
    const std::vector<Expected> expected{
        {"default", "default", "", "", product_.installFolder()},
        {"Broken", "Broken", "", "", installed("Skins/Broken")},
        {"Dark", "Dark", "", "", installed("Skins/Dark")},
        {"Midnight", "Midnight", "Ann", "http://example.org", installed("Skins/Night")},
        {"Lucky", "7", "", "", installed("Skins/Seven")},
    };
    Resources resources;
    const std::vector<Skin>& skins = resources.getSkins();
    ASSERT_EQ(skins.size(), expected.size());
    for (size_t i = 0; i < skins.size(); ++i)
    {
        SCOPED_TRACE(expected[i].folder);
        EXPECT_EQ(skins[i].getName(), expected[i].name);
        EXPECT_EQ(skins[i].getUid(), expected[i].uid);
        EXPECT_EQ(skins[i].getAuthor(), expected[i].author);
        EXPECT_EQ(skins[i].getUrl(), expected[i].url);
        EXPECT_EQ(skins[i].getFolder().path(), expected[i].folder);
    }
}

TEST_F(ResourcesTest, TheDefaultSkinKeepsItsNameButMayHaveItsOwnUid)
{
    // The author given here is used for the default skin, the name is not.
    writeFile("info.xml", info("<name value=\"Factory\" />\n<author value=\"Kelto\" />\n"));
    Resources plain;
    EXPECT_EQ(plain.getSkins().front().getName(), "default");
    EXPECT_EQ(plain.getSkins().front().getUid(), "default");
    EXPECT_EQ(plain.getSkinCredits().author, "Kelto");

    writeFile("info.xml", info("<uid value=\"factory-1\" />\n"));
    Resources withUid;
    EXPECT_EQ(withUid.getSkins().front().getName(), "default");
    EXPECT_EQ(withUid.getSkins().front().getUid(), "factory-1");
}

TEST_F(ResourcesTest, FindingASkinFallsBackToTheDefault)
{
    writeFile("Skins/Seven/info.xml", info("<uid value=\"7\" />\n"));
    Resources resources;
    ASSERT_NE(resources.findSkin("7"), nullptr);
    EXPECT_EQ(resources.findSkin("7")->getFolder().path(), installed("Skins/Seven"));
    // Seven is this skin's folder but not its uid, so the search ends at the default.
    EXPECT_EQ(resources.findSkin("Seven")->getName(), "default");
    EXPECT_EQ(resources.findSkin("")->getName(), "default");

    installed({}, {{"DefaultSkin", "7"}});
    Resources chosen;
    EXPECT_EQ(chosen.getSkinName(), "7");
    // No Controls.xml was written for this skin, so the path is made without the file being there.
    // A full path, as in the next check, is put below the skin folder with its directories.
    EXPECT_EQ(chosen.getSkinFile(File("Controls.xml")).path(), installed("Skins/Seven/Controls.xml"));
    EXPECT_EQ(chosen.getSkinFile(File("/elsewhere/Controls.xml")).path(),
              installed("Skins/Seven/elsewhere/Controls.xml"));
}

} // namespace

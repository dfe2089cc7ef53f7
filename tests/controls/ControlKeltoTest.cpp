#include "controls/ControlKelto.h"

#include "editor/PopupMenu.h"
#include "foundation/MiniDumper.h"
#include "platform/Dialogs.h"
#include "platform/Input.h"
#include "tests/controls/ControlFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace zevo;

class MakerLogo : public test::ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        platform::DialogService::instance().reset();
        Editor& editor = openEditor(Rect(0, 0, 200, 100));
        logo_ = new ControlKelto(&editor);
        root_->addChild(logo_);
    }
    void TearDown() override
    {
        platform::DialogService::instance().reset();
        ControlTest::TearDown();
    }
    bool command(int64_t number)
    {
        ControlMessage chosen(nullptr, Control::idMenuCommand, Point(), MessageValue::fromInt64(number));
        return logo_->receive(chosen);
    }
    bool userValue(const std::string& name) const
    {
        bool value = false;
        user_->getBool(name, value);
        return value;
    }
    std::vector<std::string> boxes() const
    {
        std::vector<std::string> texts;
        for (const platform::DialogRequest& request : platform::DialogService::instance().requests())
            texts.push_back(request.text);
        return texts;
    }

    ControlKelto* logo_ = nullptr;
};

TEST_F(MakerLogo, TheContextMenuIsTheTroubleshootingSubmenuAlone)
{
    ASSERT_EQ(getMiniDumper(), nullptr);
    for (bool shown : {false, true})
    {
        user_->setBool("ShowCPUMeters", shown);
        PopupMenu menu(1);
        logo_->showContextMenu(&menu, Point(3, 3));
        EXPECT_EQ(menu.getItemCount(), 0u) << "none of the control base's entries";
        ASSERT_EQ(menu.getSubmenus().size(), 1u);
        ASSERT_EQ(menu.getNative().entries().size(), 1u);
        EXPECT_EQ(menu.getNative().entries()[0].text, "Troubleshooting");
        PopupMenu& troubleshooting = *menu.getSubmenus()[0];
        // No crash dump handler, so nothing to send.
        ASSERT_EQ(troubleshooting.getItemCount(), 1u);
        const PopupMenu::Item& meters = *troubleshooting.getItem(0);
        EXPECT_EQ(meters.text, "Enable CPU meters");
        EXPECT_EQ(meters.id, ControlKelto::menuCpuMeters);
        EXPECT_EQ(meters.owner, static_cast<Radio*>(logo_));
        EXPECT_EQ((meters.flags & PopupMenu::Item::flagChecked) != 0, shown);
    }
}

TEST_F(MakerLogo, TheCommandsSwitchTheUserValues)
{
    EXPECT_TRUE(command(ControlKelto::menuCpuMeters));
    EXPECT_TRUE(userValue("ShowCPUMeters"));
    EXPECT_TRUE(command(ControlKelto::menuCpuMeters));
    EXPECT_FALSE(userValue("ShowCPUMeters"));
    const std::string reopen = "Please close and re-open the plugin window for this change to take effect.";
    EXPECT_EQ(boxes(), (std::vector<std::string>{reopen, reopen}));

    EXPECT_TRUE(command(ControlKelto::menuDiagnostics));
    EXPECT_TRUE(userValue("SubmitDiagnostics"));
    EXPECT_TRUE(command(ControlKelto::menuDiagnostics));
    EXPECT_FALSE(userValue("SubmitDiagnostics"));
    EXPECT_EQ(boxes().size(), 2u) << "no box for the diagnostics";

    // Without a crash dump handler the report command is no command of the logo's.
    const uint64_t cursorChanges = platform::cursorShapeChanges();
    command(ControlKelto::menuCrashReport);
    EXPECT_EQ(platform::cursorShapeChanges(), cursorChanges);
    EXPECT_EQ(boxes().size(), 2u);
}

TEST_F(MakerLogo, WithoutUserPreferencesTheCommandsChangeNothing)
{
    setUserPreferences(nullptr);
    EXPECT_TRUE(command(ControlKelto::menuCpuMeters));
    EXPECT_TRUE(command(ControlKelto::menuDiagnostics));
    setUserPreferences(user_.get());
    EXPECT_FALSE(userValue("ShowCPUMeters"));
    EXPECT_FALSE(userValue("SubmitDiagnostics"));
    PopupMenu menu(1);
    setUserPreferences(nullptr);
    logo_->showContextMenu(&menu, Point());
    setUserPreferences(user_.get());
    ASSERT_EQ(menu.getSubmenus().size(), 1u);
    EXPECT_EQ(menu.getSubmenus()[0]->getItem(0)->flags & PopupMenu::Item::flagChecked, 0);
}

TEST_F(MakerLogo, ACopyIsALogoToo)
{
    logo_->setURL("https://www.kelto.com");
    std::unique_ptr<ControlKelto> copy(logo_->clone());
    EXPECT_EQ(copy->getURL(), "https://www.kelto.com");
    PopupMenu menu(1);
    copy->showContextMenu(&menu, Point());
    EXPECT_EQ(menu.getSubmenus().size(), 1u);
}

} // namespace

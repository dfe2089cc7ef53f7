#include "controls/ControlPresetsPopup.h"

#include "documents/Dictionary.h"
#include "documents/PresetsLibrary.h"
#include "editor/PopupMenu.h"
#include "foundation/Message.h"
#include "foundation/Preferences.h"
#include "platform/Dialogs.h"
#include "platform/NativeMenu.h"
#include "plugin/Plugin.h"
#include "plugin/PluginInfo.h"
#include "tests/controls/ControlFixtures.h"
#include "tests/support/PluginInfoStub.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace zevo;
using platform::DialogAnswer;
using platform::DialogButton;
using platform::DialogKind;
using platform::MenuSnapshot;
using Popup = ControlPresetsPopup;

// The popup with its name entry answered by the test: the texts to confirm, in turn; none left cancels.
class NamedPopup : public ControlPresetsPopup
{
public:
    using ControlPresetsPopup::ControlPresetsPopup;
    std::vector<std::string> answers;
    std::vector<std::string> asked;

protected:
    bool editName(std::string& text) override
    {
        asked.push_back(text);
        if (answers.empty())
            return false;
        text = answers.front();
        answers.erase(answers.begin());
        return true;
    }
};

class PresetsPlugin : public Plugin
{
public:
    using Plugin::Plugin;
    uint32_t getPluginCode() const override { return fourCC("TEST"); }
    void init() override
    {
        Plugin::init();
        for (int32_t slot = 0; slot < 4; ++slot)
            setFavorite(slot, -1);
        setReady(true);
    }
};

class PresetsInfo : public test::PluginInfoStub
{
public:
    Plugin* createPlugin(HostInterface* host, int32_t tag) override { return new PresetsPlugin(host, tag); }
};

std::string dataFile(const std::string& name)
{
    const char* root = std::getenv("ZEVO_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/plugin/" + name;
}

// A plug-in of the test's product with its presets "Drums/Big" (0), "Keys/Soft" (1) and "Lead" (2),
// an editor on it and the popup in the editor.
class PresetsPopup : public test::ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        std::filesystem::copy_file(dataFile("Settings.xml"), product_.installFolder() + "/Settings.xml");
        previousInfo_ = setProductDescription(&info_);
        info_.init();
        plugin_.reset(Plugin::createInstance(nullptr, 0));
        ASSERT_TRUE(plugin_);
        plugin_->renameCurrent("Drums/Big");
        plugin_->duplicatePreset(0, "Keys/Soft");
        plugin_->duplicatePreset(0, "/Lead"); // no folder
        plugin_->setModified(false);
        editor_ = std::make_unique<Editor>(plugin_.get(), plugin_->getFirstModule());
        auto root = std::make_unique<test::PlainControl>(editor_.get(), Rect(0, 0, 300, 200), "special::background");
        root_ = root.get();
        editor_->setRootControl(std::move(root));
        editor_->addControl(root_);
        editor_->open(nullptr, Rect(0, 0, 300, 200));
        popup_ = new NamedPopup(editor_.get(), Rect(20, 30, 120, 20));
        root_->addChild(popup_);
        editor_->addControl(popup_);
        platform::setPopupMenus(&menus_);
        platform::DialogService::instance().reset();
    }
    void TearDown() override
    {
        platform::setPopupMenus(nullptr);
        platform::DialogService::instance().reset();
        editor_.reset();
        plugin_.reset();
        setProductDescription(previousInfo_);
        ControlTest::TearDown();
    }

    bool command(int64_t id)
    {
        ControlMessage message(nullptr, Control::idMenuCommand, Point(), MessageValue::fromInt64(id));
        return popup_->receive(message);
    }
    MenuSnapshot contextMenu()
    {
        PopupMenu menu(1);
        popup_->showContextMenu(&menu, Point());
        return MenuSnapshot::of(menu.getNative(), {0, 0}, nullptr);
    }
    bool clickList()
    {
        WindowMessage down(nullptr, WindowMessage::idLeftDown, editor_.get(), Point(3, 3), MessageValue());
        return popup_->receive(down);
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> all;
        for (int32_t i = 0; i < plugin_->getCount(); ++i)
            all.push_back(plugin_->getPreset(i)->getTitle(Preset::titleFull));
        return all;
    }
    std::string bankPath(const std::string& name) const { return folder_.str() + "/" + name; }

    PresetsInfo info_;
    ProductDescription* previousInfo_ = nullptr;
    std::unique_ptr<Plugin> plugin_;
    NamedPopup* popup_ = nullptr;
    Parameter& gain() const { return *plugin_->getModuleSettings(0)->findParameter("Gain", 0); }

    platform::ScriptedMenus menus_;
    test::TestFolder folder_;
};

TEST_F(PresetsPopup, TheListHoldsTheFoldersFirstAndSelectsThePresetChosen)
{
    plugin_->setFavorite(2, 2);
    plugin_->programChanged(1);
    menus_.answerPath({"Lead (3)"});
    EXPECT_TRUE(clickList());
    ASSERT_EQ(menus_.shown().size(), 1u);
    const MenuSnapshot& list = menus_.shown()[0];
    EXPECT_EQ(list.labels(), (std::vector<std::string>{"Drums", "Keys", "Lead (3)"}));
    EXPECT_FALSE(list.lines[0].checked);
    EXPECT_TRUE(list.lines[1].checked); // the folder of the current preset
    ASSERT_NE(list.find({"Keys", "Soft"}), nullptr);
    EXPECT_TRUE(list.find({"Keys", "Soft"})->checked);
    ASSERT_NE(list.find({"Drums", "Big"}), nullptr);
    EXPECT_FALSE(list.find({"Drums", "Big"})->checked);
    EXPECT_EQ(plugin_->getCurrentIndex(), 2);

    // Dismissed: the current preset stays.
    menus_.answerDismiss();
    clickList();
    EXPECT_EQ(plugin_->getCurrentIndex(), 2);
}

TEST_F(PresetsPopup, TheContextMenuOffersWhatApplies)
{
    using Labels = std::vector<std::string>;
    EXPECT_EQ(contextMenu().labels(), (Labels{"Rename preset", "Save preset as...", "Delete preset",
                                              "Store as favorite", "-", "Preset library"}));
    const MenuSnapshot menu = contextMenu();
    const MenuSnapshot::Line* library = menu.find({"Preset library"});
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->submenu.size(), 4u);
    EXPECT_EQ(library->submenu[0].text, "Load presets from file...");
    EXPECT_EQ(library->submenu[3].text, "Restore factory presets");

    // A modified preset can be reverted; its name shows the mark.
    plugin_->getCurrent()->markModified();
    EXPECT_EQ(contextMenu().labels()[2], "Revert to saved");
    EXPECT_EQ(plugin_->getCurrent()->getTitle(Preset::titleName | Preset::titleModified), "Big*");

    // The favourite slots name their presets; the current one's slot is disabled.
    plugin_->setFavorite(1, 0);
    plugin_->setFavorite(3, 2);
    const MenuSnapshot withFavorites = contextMenu();
    const MenuSnapshot::Line* favorites = withFavorites.find({"Store as favorite"});
    ASSERT_NE(favorites, nullptr);
    ASSERT_EQ(favorites->submenu.size(), 4u);
    EXPECT_EQ(favorites->submenu[0].text, "(1) ");
    EXPECT_EQ(favorites->submenu[1].text, "(2) Big");
    EXPECT_TRUE(favorites->submenu[1].disabled);
    EXPECT_EQ(favorites->submenu[3].text, "(4) Lead");
    EXPECT_FALSE(favorites->submenu[3].disabled);

    // One preset: nothing to delete.
    plugin_->erasePreset(2);
    plugin_->erasePreset(1);
    const Labels one = contextMenu().labels();
    EXPECT_EQ(std::count(one.begin(), one.end(), "Delete preset"), 0);
}

TEST_F(PresetsPopup, RenamingWithAFolderMovesThePreset)
{
    popup_->answers = {"Keys/Big"};
    EXPECT_TRUE(command(Popup::commandRename));
    ASSERT_EQ(popup_->asked.size(), 1u);
    EXPECT_EQ(popup_->asked[0], "Drums/Big"); // the whole title to edit
    EXPECT_EQ(names(), (std::vector<std::string>{"Keys/Big", "Keys/Soft", "Lead"}));
    menus_.answerDismiss();
    clickList();
    const MenuSnapshot& list = menus_.shown().back();
    EXPECT_EQ(list.labels(), (std::vector<std::string>{"Keys", "Lead"}));
    EXPECT_NE(list.find({"Keys", "Big"}), nullptr);

    // Cancelled: the name stays.
    EXPECT_TRUE(command(Popup::commandRename));
    EXPECT_EQ(names()[0], "Keys/Big");
}

TEST_F(PresetsPopup, SaveAsKeepsTheOriginalAsItWasSaved)
{
    const float saved = gain().getFloatValue();
    gain().setFloatValue(saved + 3.0f, 2);
    plugin_->getCurrent()->markModified();

    popup_->answers = {"Drums/Bigger"};
    EXPECT_TRUE(command(Popup::commandSaveAs));
    EXPECT_EQ(popup_->asked.back(), "Drums/Big");
    EXPECT_EQ(names(), (std::vector<std::string>{"Drums/Bigger", "Keys/Soft", "Lead", "Drums/Big"}));
    // The new name is current, with the edited values saved.
    EXPECT_EQ(plugin_->getCurrentIndex(), 0);
    EXPECT_FALSE(plugin_->getCurrent()->isModified());
    EXPECT_FLOAT_EQ(gain().getFloatValue(), saved + 3.0f);
    // The old name still holds what it held when it was saved.
    plugin_->programChanged(3);
    EXPECT_FLOAT_EQ(gain().getFloatValue(), saved);
    plugin_->programChanged(0);
    EXPECT_FLOAT_EQ(gain().getFloatValue(), saved + 3.0f);
}

TEST_F(PresetsPopup, FavouritesDeleteRevertAndCopyOver)
{
    EXPECT_TRUE(command(Popup::favoriteBase + 2));
    EXPECT_EQ(plugin_->getFavorite(2), 0);

    plugin_->programChanged(2);
    EXPECT_TRUE(command(Popup::commandDelete));
    EXPECT_EQ(names(), (std::vector<std::string>{"Drums/Big", "Keys/Soft"}));

    // Copy over: the current preset's contents go to the position, which becomes current.
    plugin_->programChanged(0);
    EXPECT_TRUE(command(Popup::presetBase + 1));
    EXPECT_EQ(plugin_->getCurrentIndex(), 1);
    EXPECT_EQ(plugin_->getPreset(1)->getName(), "Big copy");
    // A position beyond the list does nothing.
    EXPECT_TRUE(command(Popup::presetBase + 9));
    EXPECT_EQ(plugin_->getCount(), 2);

    // Revert takes the saved values back.
    const float saved = gain().getFloatValue();
    gain().setFloatValue(saved + 3.0f, 2);
    plugin_->getCurrent()->store();
    plugin_->getCurrent()->markModified();
    EXPECT_TRUE(command(Popup::commandRevert));
    EXPECT_FLOAT_EQ(gain().getFloatValue(), saved);
    EXPECT_FALSE(plugin_->getCurrent()->isModified());
}

TEST_F(PresetsPopup, SavingABankWritesTheFileAndClearsTheMarks)
{
    auto& dialogs = platform::DialogService::instance();
    plugin_->getCurrent()->markModified();

    // Cancelled: nothing written, the marks stay.
    EXPECT_TRUE(command(Popup::commandSaveBank));
    EXPECT_TRUE(plugin_->isModified());
    ASSERT_EQ(dialogs.requests().size(), 1u);
    const platform::DialogRequest asked = dialogs.requests()[0];
    EXPECT_EQ(asked.kind, DialogKind::SaveFile);
    EXPECT_EQ(asked.title, "Save presets to file");
    ASSERT_EQ(asked.filters.size(), 1u);
    EXPECT_EQ(asked.filters[0].description, "Vantrel Limiter Banks");
    EXPECT_EQ(asked.filters[0].extensions, (std::vector<std::string>{"xml"}));
    EXPECT_NE(asked.initialPath.find("Vantrel Limiter presets"), std::string::npos);

    // Saved as the default presets: the file, the cleared marks and the preference.
    const std::string path = bankPath("mine.xml");
    dialogs.script({DialogButton::Ok, path, 1, 0});
    EXPECT_TRUE(command(Popup::commandSaveDefault));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(plugin_->isModified());
    std::string stored;
    ASSERT_TRUE(getUserPreferences()->getString("DefaultPresets", stored));
    EXPECT_EQ(stored, path);
    EXPECT_EQ(dialogs.requests().back().title, "Save presets as default");
    Dictionary bank;
    File file(path);
    ASSERT_TRUE(bank.load(file));

    // The bank loads again through the plug-in.
    plugin_->erasePreset(2);
    dialogs.script({DialogButton::Ok, path, 1, 0});
    EXPECT_TRUE(command(Popup::commandLoadBank));
    EXPECT_EQ(names(), (std::vector<std::string>{"Drums/Big", "Keys/Soft", "Lead"}));
    EXPECT_EQ(dialogs.requests().back().kind, DialogKind::OpenFile);
    EXPECT_EQ(dialogs.requests().back().title, "Load presets from file");
}

TEST_F(PresetsPopup, UnsavedChangesAreAskedAboutBeforeTheyAreReplaced)
{
    auto& dialogs = platform::DialogService::instance();
    plugin_->getCurrent()->markModified();
    // The headless answer to a question is Cancel: the presets stay as they were.
    for (int64_t id : {Popup::commandRestoreFactory, Popup::commandLoadBank})
    {
        EXPECT_TRUE(command(id));
        EXPECT_EQ(dialogs.requests().back().kind, DialogKind::OkCancel);
        EXPECT_EQ(dialogs.requests().back().text, Popup::unsavedQuestion);
        EXPECT_EQ(names(), (std::vector<std::string>{"Drums/Big", "Keys/Soft", "Lead"}));
    }
    // No other dialog followed the questions.
    EXPECT_EQ(dialogs.requests().size(), 2u);
}

TEST_F(PresetsPopup, BankCommandsLeaveTheMidiAssignmentsAlone)
{
    // The bank commands share their numbers with a bound control's MIDI entries (8 + a controller):
    // they must not reach them.
    popup_->setParameterName("Gain");
    for (int64_t id : {Popup::commandLoadBank, Popup::commandRestoreFactory, Popup::commandSaveBank,
                       Popup::commandSaveDefault})
    {
        plugin_->assignController(int32_t(id - 8), &gain());
        EXPECT_TRUE(command(id));
        EXPECT_EQ(plugin_->getController(&gain()), int32_t(id - 8)) << id;
    }
}

TEST_F(PresetsPopup, RedrawsOnThePluginsNotices)
{
    editor_->idle();
    EXPECT_FALSE(popup_->isDirty());
    plugin_->setModified(true);
    EXPECT_TRUE(popup_->isDirty());
    editor_->idle();
    plugin_->setModified(false);
    EXPECT_TRUE(popup_->isDirty());
}

} // namespace

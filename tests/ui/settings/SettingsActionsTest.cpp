/*
 * Calls SettingsActions on an AppModel made by a ModelRig, whose fake desktop, preferences,
 * prompts, keychain and Mixcloud client record what each action reached. Switches, segment pickers
 * and the name field must change both the model and the stored preference. Buttons must open
 * folders, links, windows or folder panels, reset the takes folder or start an update check.
 * Connecting to Mixcloud passes the app credentials when the keychain holds them. Work the model
 * posts to the rig's executor is seen only after drain or settle.
 */
#include "ui/settings/SettingsActions.h"

#include "fixtures/TestEnvironment.h"
#include "fixtures/model/ModelJobs.h"
#include "fixtures/model/ModelRig.h"
#include "recorder/TolvanePaths.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

namespace {

using Item = SettingsItem;
using Action = SettingsAction;

struct SettingsActionsTest : testing::Test {
    ModelRig rig;
    std::shared_ptr<AppModel> model = rig.make();
    std::vector<std::string> openedWindows;
    // The host forwards window requests to this callback, so the test can read which window ids
    // were asked for.
    SettingsHost host{rig.desktop, [this](const std::string& id) { openedWindows.push_back(id); }};
};

} // namespace

TEST_F(SettingsActionsTest, EverySwitchWritesItsSettingBothWays) {
    const struct {
        Item item;
        bool (AppModel::*read)() const;
        const char* key; ///< the stored preference; none for settings kept elsewhere
    } switches[] = {
        {Item::addToMusic, &AppModel::addToMusic, "addToMusic"},
        {Item::revealAfterTake, &AppModel::revealAfterTake, "revealAfterTake"},
        {Item::mixcloudUnlisted, &AppModel::mixcloudPrivate, "mixcloudPrivate"},
        {Item::autoPick, &AppModel::autoPick, "autoPick"},
        {Item::hotkey, &AppModel::hotkeyEnabled, "hotkeyEnabled"},
        {Item::confirmStop, &AppModel::confirmStop, "confirmStop"},
        {Item::urlControl, &AppModel::allowsURLControl, "allowsURLControl"},
        {Item::trayItem, &AppModel::showsMenuBarItem, "showsMenuBarItem"},
        {Item::deckMotion, &AppModel::deckMotion, "deckMotion"},
        {Item::checksForUpdates, &AppModel::checksForUpdates, "checksForUpdates"},
    };
    for (const auto& s : switches) {
        SCOPED_TRACE(s.key);
        // Each switch is first set to the opposite of its current value and then back, so both
        // true and false get written whatever the default is; the member pointer calls the model's
        // getter.
        for (const bool on : {!((*model).*s.read)(), ((*model).*s.read)()}) {
            SettingsActions::setSwitch(*model, s.item, on);
            EXPECT_EQ(((*model).*s.read)(), on);
            // The stored preference under the switch's key must match too; for some items this key
            // differs from the item's name, such as mixcloudUnlisted storing mixcloudPrivate.
            EXPECT_EQ(rig.preferences->strictBoolean(s.key), on);
        }
    }
}

TEST_F(SettingsActionsTest, PickersAndTheNameFieldWriteTheirSettings) {
    // Segment 1 of the format picker is WAV and segment 0 is CAF.
    SettingsActions::pickSegment(*model, Item::takeFormat, 1);
    EXPECT_EQ(model->format(), TakeFormat::wav);
    SettingsActions::pickSegment(*model, Item::takeFormat, 0);
    EXPECT_EQ(model->format(), TakeFormat::caf);

    model->setTakeCopy(ExportFormat::alac);
    // Segment 3 maps to FLAC and segment 0 to no copy, which is stored as the text "off".
    SettingsActions::pickSegment(*model, Item::takeCopy, 3);
    EXPECT_EQ(model->takeCopy(), ExportFormat::flac) << "picking replaces the Apple Lossless choice";
    SettingsActions::pickSegment(*model, Item::takeCopy, 0);
    EXPECT_EQ(model->takeCopy(), std::nullopt);
    EXPECT_EQ(rig.preferences->text("takeCopy"), "off");
    // Segment 4 lies past the last segment, so the copy stays as it was.
    SettingsActions::pickSegment(*model, Item::takeCopy, 4);
    EXPECT_EQ(model->takeCopy(), std::nullopt) << "no such segment";

    // The stored name follows every edit, including the empty text.
    for (const char* typed : {"D", "DJ", ""}) {
        SettingsActions::editText(*model, Item::djName, typed);
        EXPECT_EQ(rig.preferences->text("djName"), typed);
    }
}

TEST_F(SettingsActionsTest, TheFolderKeyMakesTheFolderAndSaysWhenNoFileManagerOpensIt) {
    // The fake desktop fails every open request with this reason.
    rig.desktop->failure = "nothing answered";
    SettingsActions::press(*model, Action::showTakesFolder, host);
    // Pressing creates the default takes folder before asking the desktop to open it.
    EXPECT_TRUE(std::filesystem::is_directory(TolvanePaths::takes())) << "not there before the first take";
    EXPECT_EQ(rig.desktop->openedFolders, std::vector<std::filesystem::path>{TolvanePaths::takes()});
    // The error reaches the model only through the executor, so the message is checked after
    // draining it.
    rig.executor.drain();
    EXPECT_EQ(model->errorMessage(),
              "No file manager is installed to open ~/Music/Tolvane. Install one, such as Files or Dolphin.");
}

TEST_F(SettingsActionsTest, ButtonsReachTheDesktopTheWindowsAndTheModel) {
    const auto gig = test::freshFolder("Gig") / "Tolvane";
    model->setTakesFolder(gig);
    SettingsActions::press(*model, Action::showTakesFolder, host);
    EXPECT_EQ(rig.desktop->openedFolders, std::vector<std::filesystem::path>{gig});

    // Resetting leaves the gig folder set above and brings back the default path.
    SettingsActions::press(*model, Action::resetTakesFolder, host);
    EXPECT_TRUE(model->takesFolderIsDefault());
    EXPECT_EQ(model->takesFolder(), TolvanePaths::takes());

    SettingsActions::press(*model, Action::readPrivacy, host);
    SettingsActions::press(*model, Action::readTerms, host);
    EXPECT_EQ(rig.desktop->openedURLs,
              (std::vector<std::string>{"https://tolvane.app/privacy/", "https://tolvane.app/terms/"}));

    SettingsActions::press(*model, Action::runSetup, host);
    EXPECT_EQ(openedWindows, std::vector<std::string>{"guide"});

    SettingsActions::press(*model, Action::chooseTakesFolder, host);
    SettingsActions::press(*model, Action::chooseMusicFolder, host);
    // Both choose buttons put up a folder panel; the takes panel starts in the default folder
    // because the folder was reset above.
    ASSERT_EQ(rig.prompts->folderPanels.size(), 2u);
    EXPECT_EQ(rig.prompts->folderPanels[0].directory, TolvanePaths::takes());
    // The answered path becomes the takes folder, which is the first panel's setting.
    rig.prompts->answerFolder(std::filesystem::path("/media/dj/Sets"));
    EXPECT_EQ(model->takesFolder(), "/media/dj/Sets");

    SettingsActions::press(*model, Action::checkForUpdates, host);
    EXPECT_TRUE(model->checkingForUpdates());
}

TEST_F(SettingsActionsTest, ConnectSignsInWithTheStoredAppCredentialsWhenThereAreAny) {
    rig.mixcloud->account = Mixcloud::Account{"token", "dj-one"};
    SettingsActions::press(*model, Action::connectMixcloud, host);
    // The first connect runs with no stored app credentials, so it authorizes with no app and asks
    // the product server for its route. Storing credentials before the second connect makes it
    // pass them directly, and the route count stays at one.
    settle(rig);
    rig.keychain->items[std::string(Mixcloud::appService)] = {"client-id", "client-secret"};
    SettingsActions::press(*model, Action::connectMixcloud, host);
    settle(rig);
    EXPECT_EQ(rig.mixcloud->authorizations, (std::vector<std::optional<Mixcloud::App>>{
                                                std::nullopt, Mixcloud::App{"client-id", "client-secret"}}));
    EXPECT_EQ(rig.mixcloud->routeTimeouts.size(), 1u) << "own credentials do not ask the product server";
}

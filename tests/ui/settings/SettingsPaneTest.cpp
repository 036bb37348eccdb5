/*
 * Tests the settings pane as the settings scene draws it. Each test builds a model from a ModelRig
 * and wraps it in PaneOnInk. It then drives the model through setters, clicks, typed keys or mouse
 * events, looks rows up by SettingsItem, and checks their text, enabled state, palette colours or
 * rendered pixels. render processes pending events before it lays out and draws, so the pane has
 * caught up with the model when it is drawn and saved as an artifact. Two tests change the disk,
 * the autostart entry and the music folder's permissions, and put it back before they end.
 */
#include "ui/settings/SettingsPane.h"

#include "fixtures/PermissionsEnforced.h"
#include "fixtures/TestEnvironment.h"
#include "fixtures/model/ModelJobs.h"
#include "fixtures/model/ModelRig.h"
#include "model/adapters/AutostartLoginItem.h"
#include "platform/files/XdgFolders.h"
#include "ui/bridge/ModelBridge.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/settings/PathLabel.h"
#include "ui/settings/PlainButton.h"
#include "ui/settings/SegmentedPicker.h"
#include "ui/settings/SettingsFit.h"
#include "ui/settings/SettingsRowView.h"
#include "ui/settings/ToggleSwitch.h"
#include "ui/style/Palette.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

namespace {

using Item = SettingsItem;

/** The settings scene's page: the pane 18 pixels in from each side, as wide as the inspector. */
constexpr int pageWidth = 340;
// The pane's expected width is 340 - 2 × 18 = 304, which the music-row test checks.
constexpr int inset = 18;
// A std::string copy, so it can key the fake keychain's items and be compared with its removals
// list.
const std::string accountService(Mixcloud::accountService);

/** The pane as the settings scene draws it: on the ink background, inset, at the inspector's width. */
struct PaneOnInk {
    ManualExecutor clock; // the pane records nothing: its bridge's clock never moves
    ModelBridge bridge;
    QWidget frame;
    SettingsPane* pane;

    // The version defaults to "1.4.2", which the version row shows as "Tolvane 1.4.2" in the first
    // test.
    PaneOnInk(AppModel& model, SettingsHost host, std::optional<std::string> version = "1.4.2")
        : bridge(model, clock) {
        // Without auto-fill the Window colour is not painted, and the corner pixel that the
        // music-row test compares with ink would not be ink.
        frame.setAutoFillBackground(true);
        QPalette palette = frame.palette();
        palette.setColor(QPalette::Window, Palette::ink());
        frame.setPalette(palette);
        auto* layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(inset, inset, inset, inset);
        // The frame owns the pane as its parent. Members are destroyed in reverse order, so the
        // frame and the pane go before the bridge and clock they were built on.
        pane = new SettingsPane(bridge, std::move(host), std::move(version), &frame);
        layout->addWidget(pane);
    }

    /** Lets the pane catch up with the model, then draws it at its full height. */
    QImage render(const std::string& artifact) {
        // Queued updates from the bridge have to reach the pane before its layout is measured.
        QApplication::processEvents();
        const int width = pageWidth;
        // activate makes the layout's geometry current, so heightForWidth answers for the pane's
        // present rows.
        frame.layout()->activate();
        // The height comes from heightForWidth(340), so every section is drawn whole rather than
        // clipped. The first test relies on this for its "more than 900" check.
        const QImage image = renderWidget(frame, QSize(width, frame.heightForWidth(width)));
        saveArtifact(image, artifact);
        return image;
    }
};

// Dereferences the row directly: the item must have a row in the pane's current state.
QString helpOf(const SettingsPane& pane, Item item) {
    return pane.row(item)->help()->text();
}

// Sends only a key press, no release. The text carries the typed character and is empty for
// Backspace.
void type(QLineEdit& field, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&field, &press);
}

} // namespace

TEST(SettingsPane, ShowsItsStatesAndFollowsTheModel) {
    ModelRig rig;
    const auto model = rig.make();
    // The host is built from the rig's desktop and a default-constructed second member.
    PaneOnInk shown(*model, {rig.desktop, {}});
    SettingsPane& pane = *shown.pane;

    const QImage idle = shown.render("settings-default");
    EXPECT_EQ(pane.headers(), (std::vector<QString>{"Recording", "Mixcloud", "Source", "Controls", "App"}));
    EXPECT_EQ(pane.row(Item::takesFolder)->buttons().size(), 2u);
    EXPECT_EQ(pane.row(Item::mixcloudAccount)->title()->text(), "Mixcloud");
    EXPECT_EQ(pane.row(Item::version)->help()->text(), "Tolvane 1.4.2");
    EXPECT_EQ(pane.row(Item::takeCopy)->picker()->selected(), 1) << "AAC by default";
    EXPECT_GT(idle.height(), 900) << "every section at full height";

    // The long middle folder makes the path label elide at the front. The shown text starts with
    // "…" and ends with "/Friday", while path() keeps the whole path with the home folder written
    // as ~.
    model->setTakesFolder(XdgFolders::home() / "Sets" /
                          "A folder with a rather long name that does not fit on one line" / "Friday");
    // After ALAC the copy picker reports no selected segment, as checked further down.
    model->setTakeCopy(ExportFormat::alac);
    shown.render("settings-chosen-folder");
    const auto& folder = *pane.row(Item::takesFolder);
    // The default folder row has two buttons; choosing a folder adds a third, Reset.
    ASSERT_EQ(folder.buttons().size(), 3u);
    EXPECT_EQ(folder.buttons()[2]->text(), "Reset");
    EXPECT_TRUE(folder.path()->shownText().startsWith(QStringLiteral("…")));
    EXPECT_TRUE(folder.path()->shownText().endsWith(QStringLiteral("/Friday")));
    EXPECT_EQ(folder.path()->path(),
              "~/Sets/A folder with a rather long name that does not fit on one line/Friday");
    EXPECT_EQ(pane.row(Item::takeCopy)->picker()->selected(), std::nullopt);

    // With a take running, the format picker, the folder row's first and third buttons and Forget
    // Choices are disabled. The copy picker, the folder row's second button, the auto-pick switch
    // and the DJ name field stay enabled.
    model->setRecorder(RecorderState{});
    QApplication::processEvents();
    EXPECT_FALSE(pane.row(Item::takeFormat)->picker()->isEnabled());
    EXPECT_TRUE(pane.row(Item::takeCopy)->picker()->isEnabled());
    EXPECT_FALSE(folder.buttons()[0]->isEnabled());
    EXPECT_TRUE(folder.buttons()[1]->isEnabled());
    EXPECT_FALSE(folder.buttons()[2]->isEnabled());
    EXPECT_FALSE(pane.row(Item::forgetChoices)->buttons()[0]->isEnabled());
    EXPECT_TRUE(pane.row(Item::autoPick)->toggle()->isEnabled());
    EXPECT_TRUE(pane.row(Item::djName)->field()->isEnabled());
    shown.render("settings-recording");

    // A connected user adds the unlisted row, which starts switched on. Refusing the microphone
    // turns the microphone row's help amber.
    model->setMixcloudUser("dj-one");
    model->setMicrophoneAllowed(false);
    shown.render("settings-mixcloud-connected");
    EXPECT_EQ(pane.row(Item::mixcloudAccount)->title()->text(), "Connected as dj-one");
    ASSERT_NE(pane.row(Item::mixcloudUnlisted), nullptr);
    EXPECT_TRUE(pane.row(Item::mixcloudUnlisted)->toggle()->isChecked());
    EXPECT_EQ(pane.row(Item::microphone)->help()->palette().color(QPalette::WindowText), Palette::amber());

    // Availability is set on the pane itself, not through the model.
    pane.setHotkeyAvailable(false);
    shown.render("settings-hotkey-unavailable");
    EXPECT_TRUE(helpOf(pane, Item::hotkey).contains(QStringLiteral("does not work on this desktop")));
    EXPECT_EQ(pane.row(Item::hotkey)->help()->palette().color(QPalette::WindowText), Palette::amber());
    EXPECT_TRUE(pane.row(Item::hotkey)->toggle()->isEnabled()) << "the switch stays usable";
}

TEST(SettingsPane, ConnectPressedTwiceStartsOneSignInAndWaitsForIt) {
    ModelRig rig;
    // The fake Mixcloud hands back this account once its authorization runs.
    rig.mixcloud->account = Mixcloud::Account{"token", "dj-one"};
    const auto model = rig.make();
    PaneOnInk shown(*model, {rig.desktop, {}});
    SettingsPane& pane = *shown.pane;
    PlainButton* connect = pane.row(Item::mixcloudAccount)->buttons().at(0);
    shown.render("settings-mixcloud-disconnected");

    connect->click();
    // Both clicks reach the model before any redraw, so the button's disabled state cannot be what
    // stops the second one.
    connect->click(); // before the pane has redrawn: the model refuses the second sign-in
    shown.render("settings-mixcloud-connecting");
    EXPECT_FALSE(pane.row(Item::mixcloudAccount)->buttons().at(0)->isEnabled());
    // Exactly one background job is queued: the single sign-in.
    EXPECT_EQ(rig.background->pending(), 1u);

    // settle runs the rig's jobs; processEvents then lets the pane redraw from their result.
    settle(rig);
    QApplication::processEvents();
    // One authorization confirms that the second click started nothing.
    EXPECT_EQ(rig.mixcloud->authorizations.size(), 1u);
    EXPECT_EQ(pane.row(Item::mixcloudAccount)->title()->text(), "Connected as dj-one");
    EXPECT_EQ(pane.row(Item::mixcloudAccount)->buttons().at(0)->text(), "Disconnect");
}

TEST(SettingsPane, DisconnectWithAKeychainThatRefusesKeepsTheAccountAndSaysWhy) {
    ModelRig rig;
    // A stored account makes the pane start connected, so the row's first button disconnects.
    rig.keychain->items[accountService] = {"dj-one", "token"};
    // While this is set, the fake keychain refuses removal with this text, which the row's help
    // quotes inside its own sentence.
    rig.keychain->removalFailure =
        "the keyring could not remove \"Tolvane Mixcloud\": Cannot remove an item from a locked collection";
    const auto model = rig.make();
    PaneOnInk shown(*model, {rig.desktop, {}});
    SettingsPane& pane = *shown.pane;

    pane.row(Item::mixcloudAccount)->buttons().at(0)->click();
    shown.render("settings-disconnect-failed");
    // The removal was tried once, under the account's service.
    EXPECT_EQ(rig.keychain->removals, std::vector<std::string>{accountService});
    EXPECT_EQ(pane.row(Item::mixcloudAccount)->title()->text(), "Connected as dj-one");
    EXPECT_EQ(
        helpOf(pane, Item::mixcloudAccount),
        "Mixcloud is still connected: the keyring could not remove \"Tolvane Mixcloud\": Cannot remove an "
        "item from a locked collection. Unlock the keyring, then press Disconnect again.");
    EXPECT_EQ(pane.row(Item::mixcloudAccount)->help()->palette().color(QPalette::WindowText),
              Palette::amber());

    // With the failure cleared, the second press removes the account.
    rig.keychain->removalFailure.reset();
    pane.row(Item::mixcloudAccount)->buttons().at(0)->click();
    QApplication::processEvents();
    EXPECT_EQ(pane.row(Item::mixcloudAccount)->title()->text(), "Mixcloud");
    // The unlisted row goes away together with the account.
    EXPECT_EQ(pane.row(Item::mixcloudUnlisted), nullptr);
    EXPECT_FALSE(rig.keychain->items.contains(accountService));
}

TEST(SettingsPane, OpenAtLoginWritesTheAutostartEntryAndSpringsBackWhenRefused) {
    // The program lives in a fresh Applications folder. The refusal further down names
    // ~/Applications as the place it must be.
    const auto program = executableFile(freshFolder("Applications") / "Tolvane.AppImage");
    const auto entry = XdgFolders::configHome() / "autostart" / "tolvane.desktop";
    ModelRig rig;
    rig.app->path = program;
    auto services = rig.services();
    // A real AutostartLoginItem replaces the rig's login item, so the switch writes and removes
    // the .desktop file at entry.
    services.loginItem = std::make_shared<AutostartLoginItem>(program);
    // The model is built from the changed services rather than by rig.make.
    const auto model = AppModel::make(services, rig.executor, rig.executor);
    PaneOnInk shown(*model, {rig.desktop, {}});
    ToggleSwitch* login = shown.pane->row(Item::openAtLogin)->toggle();
    EXPECT_FALSE(login->isChecked());

    login->click();
    QApplication::processEvents();
    EXPECT_TRUE(login->isChecked());
    EXPECT_TRUE(std::filesystem::exists(entry));

    login->click();
    QApplication::processEvents();
    EXPECT_FALSE(login->isChecked());
    EXPECT_FALSE(std::filesystem::exists(entry));

    // Removable media is not there at the next login: the model refuses and the switch springs back.
    rig.app->path = "/media/dj/USB/Tolvane.AppImage";
    // The switch flips as soon as it is clicked. The model's refusal arrives only as events are
    // processed, and then the switch flips back.
    login->click();
    EXPECT_TRUE(login->isChecked()) << "as the click left it";
    QApplication::processEvents();
    EXPECT_FALSE(login->isChecked());
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_EQ(model->errorMessage(), "Move Tolvane to ~/Applications first, then turn on Open at Login.");
}

TEST(SettingsPane, TypingTheDjNameStoresEveryEditInTheSameField) {
    ModelRig rig;
    const auto model = rig.make();
    PaneOnInk shown(*model, {rig.desktop, {}});
    QLineEdit* field = shown.pane->row(Item::djName)->field();
    EXPECT_EQ(field->placeholderText(), "None");

    // Each key is paired with the text the preference should hold right after it: "D", "DJ", "D",
    // then empty.
    const struct {
        Qt::Key key;
        QString text;
        const char* stored;
    } keys[] = {{Qt::Key_D, "D", "D"},
                {Qt::Key_J, "J", "DJ"},
                {Qt::Key_Backspace, "", "D"},
                {Qt::Key_Backspace, "", ""}};
    for (const auto& key : keys) {
        // Every key press is checked on its own, so each edit must be stored at once, not only
        // when the field is left.
        type(*field, key.key, key.text);
        QApplication::processEvents();
        EXPECT_EQ(rig.preferences->text("djName"), key.stored);
        // The pointer comparison shows that the pane updated the existing row rather than building
        // a new field on each model change.
        EXPECT_EQ(shown.pane->row(Item::djName)->field(), field) << "the row was not made again";
        EXPECT_EQ(field->text(), key.stored);
    }
}

TEST(SettingsPane, PickingASegmentWritesTheModelAndShowsWhatItKept) {
    ModelRig rig;
    const auto model = rig.make();
    // ALAC is set before the pane exists, so the picker starts with no segment selected.
    model->setTakeCopy(ExportFormat::alac);
    PaneOnInk shown(*model, {rig.desktop, {}});
    SegmentedPicker* copy = shown.pane->row(Item::takeCopy)->picker();
    EXPECT_EQ(copy->selected(), std::nullopt);

    // Segment 3 is FLAC, as the model's answer below confirms. The press and release both land at
    // its centre, which makes one click.
    const QPoint flac = copy->segmentRect(3).center();
    QMouseEvent press(QEvent::MouseButtonPress, flac, copy->mapToGlobal(flac), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, flac, copy->mapToGlobal(flac), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(copy, &press);
    QApplication::sendEvent(copy, &release);
    QApplication::processEvents();
    EXPECT_EQ(model->takeCopy(), ExportFormat::flac);
    EXPECT_EQ(copy->selected(), 3);
}

TEST(SettingsPane, EveryControlIsDrawnWholeInTheColumnInEachStateOfTheMusicRow) {
    for (const auto& state : musicRowStates()) {
        SCOPED_TRACE(state.name);
        ModelRig rig;
        const auto model = rig.make();
        state.arrange(*model);
        PaneOnInk shown(*model, {rig.desktop, {}});
        const QImage image = shown.render(std::string("settings-scene-") + state.name);
        // 340 − 2 × 18 = 304.
        EXPECT_EQ(shown.pane->width(), pageWidth - 2 * inset);
        // misfits lists the controls that are not drawn whole within the pane; an empty list means
        // every control fits.
        EXPECT_EQ(misfits(*shown.pane, *shown.pane), std::vector<std::string>{});

        // The name field's border: grey along its top edge, rounded off at its corners.
        const QLineEdit& field = *shown.pane->row(Item::djName)->field();
        // The image is of the frame, so the field's top-left corner is mapped into frame
        // coordinates before pixels are read.
        const QPoint corner = field.mapTo(&shown.frame, QPoint(0, 0));
        // The middle of the top edge must be the grey border, within a tolerance of 40. The exact
        // corner must still be ink, within 8, because the border is rounded there.
        EXPECT_TRUE(
            sameColour(pixelAt(image, corner.x() + field.width() / 2, corner.y()), Palette::grey(), 40))
            << pixelAt(image, corner.x() + field.width() / 2, corner.y()).name().toStdString();
        EXPECT_TRUE(sameColour(pixelAt(image, corner.x(), corner.y()), Palette::ink(), 8))
            << pixelAt(image, corner.x(), corner.y()).name().toStdString();
    }
}

TEST(SettingsPane, AReadOnlyMusicFolderIsSaidInTheMusicRowAndFits) {
    ModelRig rig;
    const auto model = rig.make();
    model->setTakeCopy(ExportFormat::flac);
    const auto music = XdgFolders::music();
    std::filesystem::create_directories(music);
    // Owner write is taken off the music folder before the pane is built, and given back after the
    // scope ends.
    std::filesystem::permissions(music, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    {
        // The pane is built, drawn and destroyed while PermissionsEnforced is alive.
        PermissionsEnforced enforced;
        PaneOnInk shown(*model, {rig.desktop, {}});
        shown.render("settings-scene-music-read-only");
        EXPECT_EQ(helpOf(*shown.pane, Item::addToMusic).toStdString(),
                  "Tolvane cannot write to your music folder, ~/Music: it is read-only. Make it writable, or "
                  "choose the folder your music player reads.");
        EXPECT_EQ(misfits(*shown.pane, *shown.pane), std::vector<std::string>{});
    }
    std::filesystem::permissions(music, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

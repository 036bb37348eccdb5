/*
 * Tests the actions a take's menu and card start, each run through TakeActions against a model
 * built by ModelRig and the rig's fake players, desktop, prompts and executor. After each action
 * the tests read back what the fakes recorded and the model's playing take, position and error
 * message. Playback covers starting, seeking, pausing and refusals. Desktop verbs are checked for
 * reaching the fake desktop and for turning its failures into the model's own messages. Copying is
 * checked for its clipboard formats and for a tooltip that waits for a focused window.
 */
#include "ui/takes/TakeActions.h"

#include "fixtures/Eventually.h"
#include "ui/takes/TakesRig.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QToolTip>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using test::arrangedTake;
using test::ModelRig;
using Verb = TakeAction::Verb;

// Gives each test a fresh model and two takes lasting 1000 and 2000, so a played fraction maps to
// a round position: 0.25 of the first is 250.
struct ActionsRig {
    ModelRig rig;
    std::shared_ptr<AppModel> model = rig.make();
    Take first = arrangedTake(rig, "/m/mix-1.caf", "2026-09-19T21:04:00Z", 1000);
    Take second = arrangedTake(rig, "/m/mix-2.caf", "2026-09-20T21:04:00Z", 2000);
};

TEST(TakeActions, PlayingFromAPointStartsTheTakeThenSeeks) {
    ActionsRig a;
    TakeActions::playFrom(*a.model, a.first, 0.25);
    EXPECT_EQ(a.model->playing(), a.first);
    EXPECT_EQ(a.model->playbackPosition(), 250);

    // With the same take paused on the deck, playFrom only seeks. It does not restart or open a
    // second player.
    a.model->togglePause();
    TakeActions::playFrom(*a.model, a.first, 0.5);
    EXPECT_EQ(a.model->playbackPosition(), 500) << "on the deck: only the position moves";
    EXPECT_TRUE(a.model->playbackPaused()) << "a paused take stays paused";
    // One open player across both calls shows that the paused take was moved, not reopened.
    EXPECT_EQ(a.rig.players->opened.size(), 1u);

    // Half of the second take's 2000 is 1000. That take replaces the first one on the deck.
    TakeActions::playFrom(*a.model, a.second, 0.5);
    EXPECT_EQ(a.model->playing(), a.second) << "another take replaces it";
    EXPECT_EQ(a.model->playbackPosition(), 1000);
}

// Each case blocks the play in its own way. The first take is already playing at 0.1 of 1000,
// which is 100.
TEST(TakeActions, ARefusedPlayMovesNoOtherTake) {
    const struct {
        const char* name;
        std::function<void(ActionsRig&)> refuse;
    } cases[] = {
        {"a take records",
         [](ActionsRig& a) {
             RecorderState state;
             state.pid = 7;
             a.model->setRecorder(state);
         }},
        {"a take starts", [](ActionsRig& a) { a.model->setStarting(true); }},
        {"the file does not play",
         [](ActionsRig& a) { a.rig.players->files[a.second.url].playFails = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ActionsRig a;
        a.model->play(a.first);
        a.model->seek(0.1);
        c.refuse(a);
        TakeActions::playFrom(*a.model, a.second, 0.9);
        ASSERT_TRUE(a.model->errorMessage()) << "the model says why";
        // A refusal may leave nothing on the deck. If a take remains, it must still be the first
        // at 100, in both the model and the open player.
        if (a.model->playing()) {
            EXPECT_EQ(a.model->playing(), a.first);
            EXPECT_EQ(a.model->playbackPosition(), 100) << "the take on the deck did not jump";
            EXPECT_EQ(a.rig.players->opened.front()->time, 100);
        }
    }
}

TEST(TakeActions, DesktopActionsGoThroughTheDesktopServices) {
    ActionsRig a;
    // In the aggregate initialisers here, the fields are the verb, a file, a page and a format.
    TakeAction mail{Verb::mailFile, "/m/Copies/mix-1.m4a", {}, {}};
    TakeAction page{Verb::openOnMixcloud, {}, "https://www.mixcloud.com/kay/mix-1/", {}};
    TakeAction open;
    open.verb = Verb::openInPlayer;
    TakeAction reveal;
    reveal.verb = Verb::showInFileManager;
    // The open and reveal actions carry no file, so the desktop gets the take's own path,
    // /m/mix-1.caf.
    for (const TakeAction& action : {mail, page, open, reveal})
        TakeActions::perform(action, a.first, *a.model, *a.rig.desktop);
    EXPECT_EQ(a.rig.desktop->mailedFiles, std::vector<std::filesystem::path>{"/m/Copies/mix-1.m4a"});
    EXPECT_EQ(a.rig.desktop->openedURLs, std::vector<std::string>{"https://www.mixcloud.com/kay/mix-1/"});
    EXPECT_EQ(a.rig.desktop->openedFiles, std::vector<std::filesystem::path>{"/m/mix-1.caf"});
    ASSERT_EQ(a.rig.desktop->revealed.size(), 1u);
    EXPECT_EQ(a.rig.desktop->revealed[0], std::vector<std::filesystem::path>{"/m/mix-1.caf"});
}

TEST(TakeActions, ADesktopThatFailsGivesTheModelsMessage) {
    const struct {
        TakeAction action;
        const char* message;
    } cases[] = {
        {{Verb::showInFileManager, {}, {}, {}},
         "No file manager is installed to show mix-1.caf. Install one, such as Files or Dolphin, or open /m "
         "yourself."},
        {{Verb::openInPlayer, {}, {}, {}},
         "No application is set up to open mix-1.caf. Choose one for this kind of file in your desktop's "
         "settings, or open it from /m yourself."},
        {{Verb::mailFile, "/m/Copies/mix-1.m4a", {}, {}},
         "No mail program is set up to attach mix-1.m4a. Attach it to a mail yourself: it is in /m/Copies."},
    };
    for (const auto& c : cases) {
        ActionsRig a;
        // The desktop's failure text appears in none of the expected messages. The model words its
        // own message from the file name and folder.
        a.rig.desktop->failure = "nothing answered";
        TakeActions::perform(c.action, a.first, *a.model, *a.rig.desktop);
        // The failure reaches the model through queued work on the executor, so the queue is
        // drained before the message is read.
        a.rig.executor.drain();
        EXPECT_EQ(a.model->errorMessage(), c.message);
    }
}

/** A shown window that has the focus, as the takes page's window has once a menu is gone. */
struct FocusedWindow {
    QWidget window;
    FocusedWindow() {
        window.show();
        window.activateWindow();
        // Polls, handling pending events, until some window has the focus. If that never happens,
        // the test fails.
        EXPECT_TRUE(test::eventually([] {
            QCoreApplication::processEvents();
            return QGuiApplication::focusWindow() != nullptr;
        }));
    }
};

TEST(TakeActions, CopyFilePutsAFileListOnTheClipboardAndSaysSoEitherWay) {
    ActionsRig a;
    FocusedWindow focused;
    // Clears any tooltip left from earlier, so the visibility check below sees only the one this
    // copy raised.
    QToolTip::hideText();
    TakeActions::perform({Verb::copyFile, "/m/Copies/mix 1.m4a", {}, {}}, a.first, *a.model, *a.rig.desktop);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls()[0].toLocalFile().toStdString(), "/m/Copies/mix 1.m4a");
    // In this clipboard format, the word copy comes first, then a newline and the file URI, with
    // the space percent-encoded as %20.
    EXPECT_EQ(data->data(QStringLiteral("x-special/gnome-copied-files")).toStdString(),
              "copy\nfile:///m/Copies/mix%201.m4a");
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(), "Copied mix 1.m4a. Paste it into a folder, a chat or a mail.");
    EXPECT_FALSE(a.model->errorMessage());

    // holdsFile matches only the exact path listed as a file URL. A null mime-data pointer,
    // another file, or plain text with the same path all count as not holding it.
    EXPECT_TRUE(TakeActions::holdsFile(data, "/m/Copies/mix 1.m4a"));
    EXPECT_FALSE(TakeActions::holdsFile(data, "/m/Copies/mix 2.m4a"));
    EXPECT_FALSE(TakeActions::holdsFile(nullptr, "/m/Copies/mix 1.m4a"));
    QMimeData text;
    text.setText(QStringLiteral("/m/Copies/mix 1.m4a"));
    EXPECT_FALSE(TakeActions::holdsFile(&text, "/m/Copies/mix 1.m4a")) << "what another program left there";

    // A clipboard that refused the copy gives an error naming the file and its folder instead of
    // the tooltip.
    TakeActions::tellCopied(false, "/m/Copies/mix 1.m4a", *a.model);
    EXPECT_EQ(a.model->errorMessage(),
              "The clipboard did not take mix 1.m4a. Copy the file from /m/Copies yourself.");
}

TEST(TakeActions, TheCopiedNoteWaitsUntilTheWindowHasTheFocusBack) {
    ActionsRig a;
    QToolTip::hideText();
    // The test starts with no focused window, as happens while a menu has just closed.
    ASSERT_EQ(QGuiApplication::focusWindow(), nullptr) << "as just after the menu closed";
    TakeActions::tellCopied(true, "/m/Copies/mix 1.m4a", *a.model);
    QCoreApplication::processEvents();
    // A tooltip shown now would vanish when the focus returned, so tellCopied holds it back.
    EXPECT_FALSE(QToolTip::isVisible()) << "the focus coming back would hide it at once";

    FocusedWindow focused;
    // The tooltip appears once FocusedWindow has brought the focus back.
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(), "Copied mix 1.m4a. Paste it into a folder, a chat or a mail.");
}

TEST(TakeActions, ModelActionsReachTheModel) {
    ActionsRig a;
    TakeAction exportAs;
    exportAs.verb = Verb::exportAs;
    exportAs.format = ExportFormat::flac;
    TakeActions::perform(exportAs, a.first, *a.model, *a.rig.desktop);
    // The export does not write at once. It first asks, through the prompts, where to save.
    ASSERT_EQ(a.rig.prompts->savePanels.size(), 1u) << "the model asks where to save";

    TakeAction trash;
    trash.verb = Verb::trash;
    TakeActions::perform(trash, a.first, *a.model, *a.rig.desktop);
    // The trash verb reaches the desktop with the take's own path.
    EXPECT_EQ(a.rig.desktop->trashed, std::vector<std::filesystem::path>{"/m/mix-1.caf"});
}

} // namespace
} // namespace tolvane

// The main window on a model with fakes: what it shows as the model changes, its sizes, the meter
// it holds, what presses of the deck and the key do, the stop question and the message alert.

#include "ui/window/MainWindow.h"

#include "support/Iso8601.h"
#include "ui/controls/LocalDates.h"
#include "ui/controls/StartStopKey.h"
#include "ui/deck/DeckPressArea.h"
#include "ui/deck/DeckRing.h"
#include "ui/inspector/Inspector.h"
#include "ui/platform/AlertDialog.h"
#include "ui/window/ControlsRow.h"
#include "ui/window/DeckHost.h"
#include "ui/window/MainHeader.h"
#include "ui/window/ModeKey.h"
#include "ui/window/WindowRig.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using test::WindowRig;

// The match is on the face title, exact and case-sensitive; nullptr comes back when no key has it.
ModeKey* headerKey(const MainWindow& window, const QString& title) {
    for (ModeKey* key : window.header()->keys())
        if (key->face().title == title)
            return key;
    return nullptr;
}

// A fatal assertion in a void helper returns from the helper only, so the calling test goes on
// after a null dialog. The settle after the click lets the dialog close before the caller checks
// it.
void answer(AlertDialog* dialog, const QString& button) {
    ASSERT_NE(dialog, nullptr);
    for (auto* each : dialog->findChildren<QPushButton*>())
        if (each->text() == button) {
            each->click();
            WindowRig::settle();
            return;
        }
    // Reached only when no button has the asked text.
    FAIL() << "no button " << button.toStdString();
}

// Every label under the dialog, nested ones included, in findChildren order.
QStringList texts(const QDialog& dialog) {
    QStringList shown;
    for (auto* label : dialog.findChildren<QLabel*>())
        shown << label->text();
    return shown;
}

TEST(MainWindow, ShowsTheGuideUntilSetupIsDoneThenTheLayoutsAndTheTakesPage) {
    WindowRig rig(false);
    rig.model->setDidSetup(false);
    MainWindow window(rig.host());
    window.show();
    WindowRig::settle();
    EXPECT_EQ(window.route(), WindowRoute::guide);
    // The guide route has no header at all.
    EXPECT_EQ(window.header(), nullptr);
    EXPECT_GE(window.minimumWidth(), 940);
    EXPECT_GE(window.minimumHeight(), 600);
    // The guide opens at 980×620, above its minimums of 940×600.
    EXPECT_EQ(window.size(), QSize(980, 620));

    rig.model->setDidSetup(true);
    WindowRig::settle();
    EXPECT_EQ(window.route(), WindowRoute::simple);
    EXPECT_EQ(window.size(), QSize(480, 580));
    // The first header key sits at x 22, with nothing of the window's own to its left.
    EXPECT_EQ(headerKey(window, "SETUP")->x(), 22) << "the title bar's buttons are the desktop's, above";
    EXPECT_TRUE(rig.model->listening()) << "finishing setup here begins listening";

    headerKey(window, "ADVANCED")->click();
    WindowRig::settle();
    EXPECT_EQ(window.route(), WindowRoute::advanced);
    EXPECT_NE(window.inspector(), nullptr);
    // The advanced layout widens the window to 920×620.
    EXPECT_EQ(window.size(), QSize(920, 620));

    headerKey(window, "TAKES")->click();
    WindowRig::settle();
    EXPECT_EQ(window.route(), WindowRoute::takes);
    EXPECT_EQ(window.size(), QSize(920, 620)) << "the takes page keeps the layout's size";
    EXPECT_TRUE(headerKey(window, "TAKES")->isChecked());
    EXPECT_FALSE(headerKey(window, "SIMPLE")->isChecked());
    EXPECT_FALSE(headerKey(window, "ADVANCED")->isChecked());

    // Going back from the takes page restores the route and clears showsTakes in the model as
    // well.
    headerKey(window, "ADVANCED")->click();
    WindowRig::settle();
    EXPECT_EQ(window.route(), WindowRoute::advanced);
    EXPECT_FALSE(rig.model->showsTakes());
    headerKey(window, "SETUP")->click();
    // Once setup is done, SETUP asks the host to open the guide, which `opened` records; no settle
    // is needed for it.
    EXPECT_EQ(rig.opened, std::vector<std::string>{"guide"});
}

// The window counts as one meter user while shown: showing twice still counts once, and hiding or
// destroying it releases the meter.
TEST(MainWindow, HoldsTheMeterWhileShown) {
    WindowRig rig;
    auto window = std::make_unique<MainWindow>(rig.host());
    EXPECT_EQ(rig.model->meterUsers(), 0) << "made, not shown";
    window->show();
    EXPECT_EQ(rig.model->meterUsers(), 1);
    window->show();
    EXPECT_EQ(rig.model->meterUsers(), 1) << "one user however often it is shown";
    window->hide();
    EXPECT_EQ(rig.model->meterUsers(), 0);
    window->show();
    EXPECT_EQ(rig.model->meterUsers(), 1);
    // The window is shown here, so destruction alone must give the meter back.
    window.reset();
    EXPECT_EQ(rig.model->meterUsers(), 0);
}

TEST(MainWindow, PressesOpenTheGuideWithoutASourceAndWorkPlaybackWhileATakeIsOnTheDeck) {
    WindowRig bare(false);
    MainWindow lost(bare.host());
    // Without a source the key and a press on the deck each open the guide, and neither starts a
    // take.
    lost.takeKey()->click();
    lost.deck()->ring().pressArea().click();
    EXPECT_EQ(bare.opened, (std::vector<std::string>{"guide", "guide"}));
    EXPECT_FALSE(bare.model->starting());

    WindowRig rig;
    MainWindow window(rig.host());
    const Take take = rig.playTake();
    WindowRig::settle();
    // While the only take plays the ring shows 1; once playback stops it shows 2, the number the
    // next take gets.
    EXPECT_EQ(window.deck()->ring().takeNumber(), 1) << "the only take";
    window.deck()->ring().pressArea().click();
    EXPECT_TRUE(rig.model->playbackPaused()) << "the deck pauses";
    window.takeKey()->click();
    EXPECT_FALSE(rig.model->playing()) << "the key stops playback";
    EXPECT_FALSE(rig.model->starting()) << "and starts no take";
    WindowRig::settle();
    EXPECT_EQ(window.deck()->ring().takeNumber(), 2) << "the next take's number";

    // With nothing playing, the same key now starts recording.
    window.takeKey()->click();
    EXPECT_TRUE(rig.model->starting()) << "now it records";
}

TEST(MainWindow, ThePlaybackDateReadsAsTheTakeCardsInTheUsersLocale) {
    // LC_ALL is kept and restored below; the loop uses only non-fatal checks, so the restore
    // always runs.
    const char* before = std::getenv("LC_ALL");
    const std::string kept = before ? before : "";
    const auto created = *Iso8601::parse("2026-03-14T21:05:09Z");
    for (const char* locale : {"en_US.UTF-8", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        setenv("LC_ALL", locale, 1);
        WindowRig rig;
        MainWindow window(rig.host());
        Take take;
        take.url = "/takes/mix-2026-03-14_21-05-09.caf";
        take.created = created;
        // The file is known to the fake players before play() is called with it.
        rig.rig.players->files[take.url] = {3725};
        rig.model->setTakes({take});
        rig.model->play(take);
        WindowRig::settle();
        const QString date = window.controls()->takeDate()->text();
        // The date must be LocalDates' formatting in the current zone, end with the same time of
        // day as the cards, and have no " at " joining date and time.
        EXPECT_EQ(date, LocalDates::dateAndTime(created, TimeZone::current()));
        EXPECT_TRUE(date.endsWith(LocalDates::timeOfDay(created, TimeZone::current())))
            << "one clock with the cards: " << date.toStdString();
        EXPECT_FALSE(date.contains(" at ")) << date.toStdString();
    }
    if (before)
        setenv("LC_ALL", kept.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST(MainWindow, AsksBeforeStoppingOnlyWhenTheDJWantsIt) {
    WindowRig rig;
    // Asking is turned on before the take starts and the window is made.
    rig.model->setConfirmStop(true);
    rig.startTake();
    MainWindow window(rig.host());
    window.show();
    WindowRig::settle();

    window.takeKey()->click();
    ASSERT_NE(window.stopQuestion(), nullptr);
    EXPECT_TRUE(texts(*window.stopQuestion()).contains("Stop and save this take?"));
    // Keeping on closes the question and leaves the background queue empty: no stop was queued.
    answer(window.stopQuestion(), "Keep Recording");
    EXPECT_EQ(window.stopQuestion(), nullptr);
    EXPECT_EQ(rig.rig.background->pending(), 0u) << "the take goes on";

    rig.pause();
    window.takeKey()->click();
    // The stop is queued on the background executor, and runAll performs it, so the fake recorder
    // counts one stop.
    answer(window.stopQuestion(), "Stop and Save");
    rig.rig.background->runAll();
    EXPECT_EQ(rig.rig.recorder->stops, 1);

    // The take ends by itself while the question is open: the answer starts nothing.
    rig.startTake();
    rig.pause();
    window.takeKey()->click();
    // Clearing the recorder while the question is open stands for the take ending by itself.
    rig.model->setRecorder(std::nullopt);
    answer(window.stopQuestion(), "Stop and Save");
    EXPECT_EQ(rig.rig.background->pending(), 0u);
    EXPECT_FALSE(rig.model->starting());

    rig.model->setConfirmStop(false);
    // The recorder is set again from the fake's running state so there is a take to stop; with
    // asking off, no question opens and the stop count reaches 2.
    rig.model->setRecorder(rig.rig.recorder->running());
    rig.pause();
    window.takeKey()->click();
    EXPECT_EQ(window.stopQuestion(), nullptr);
    rig.rig.background->runAll();
    EXPECT_EQ(rig.rig.recorder->stops, 2) << "stopped at once";
}

TEST(MainWindow, DisablesTheDeckAndTheKeyWhileATakeStartsInBothLayouts) {
    // Both layouts are checked, since a layout change gives the window a new deck.
    for (const bool advanced : {false, true}) {
        WindowRig rig;
        rig.model->setIsAdvanced(advanced);
        MainWindow window(rig.host());
        // starting changes after the window is made, so the window has to follow the model, not
        // read it once.
        rig.model->setStarting(true);
        WindowRig::settle();
        EXPECT_FALSE(window.deck()->isEnabled()) << advanced;
        EXPECT_FALSE(window.takeKey()->isEnabled()) << advanced;
        rig.model->setStarting(false);
        WindowRig::settle();
        EXPECT_TRUE(window.deck()->isEnabled()) << advanced;
        EXPECT_TRUE(window.takeKey()->isEnabled()) << advanced;
    }
}

TEST(MainWindow, ShowsOneMessageAtATimeAndClearsItHoweverTheAlertCloses) {
    WindowRig rig;
    // The error is set before the window exists; its alert appears only when the window is shown.
    rig.model->showError("The takes folder is gone.");
    MainWindow window(rig.host());
    EXPECT_EQ(window.messageAlert(), nullptr) << "not before the window shows";
    window.show();
    ASSERT_NE(window.messageAlert(), nullptr);
    EXPECT_TRUE(texts(*window.messageAlert()).contains("Tolvane needs your attention"));

    // A second message while the alert is open shows in the same alert, and the model keeps the
    // newer message.
    rig.model->showError("The DJM-450 is not connected.");
    WindowRig::settle();
    ASSERT_NE(window.messageAlert(), nullptr);
    EXPECT_TRUE(texts(*window.messageAlert()).contains("The DJM-450 is not connected."));
    EXPECT_EQ(rig.model->errorMessage(), "The DJM-450 is not connected.") << "the newer message stays";

    // OK clears the model's message and drops the alert.
    answer(window.messageAlert(), "OK");
    EXPECT_FALSE(rig.model->errorMessage());
    EXPECT_EQ(window.messageAlert(), nullptr);

    rig.model->showError("Again.");
    WindowRig::settle();
    ASSERT_NE(window.messageAlert(), nullptr);
    // Rejecting the dialog, as Escape or the close button does, clears the message too.
    static_cast<QDialog*>(window.messageAlert())->reject(); // Escape, or the close button
    WindowRig::settle();
    EXPECT_FALSE(rig.model->errorMessage());
}

TEST(MainWindow, TheDeckFollowsTheDesktopsWishForLessMotion) {
    WindowRig rig;
    MainWindow window(rig.host());
    EXPECT_FALSE(window.deck()->ring().reduceMotion());
    // The deck follows the change at once, without a settle.
    rig.motion.set(true);
    EXPECT_TRUE(window.deck()->ring().reduceMotion());
    // A new layout builds a new deck, which must read the setting itself.
    rig.model->setIsAdvanced(true);
    WindowRig::settle();
    EXPECT_TRUE(window.deck()->ring().reduceMotion()) << "a new layout's deck asks again";
}

} // namespace
} // namespace tolvane

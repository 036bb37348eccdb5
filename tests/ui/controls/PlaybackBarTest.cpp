/*
 * Drives the playback bar and the play-last-take button against a BridgeRig model on virtual time.
 * The tests click and key the widgets, then read the model's playback state, and call settleViews
 * before reading the widgets back so the model's changes reach them. Each button's accessible
 * name, help text, enabled state and opacity are checked as the model's takes, playback, starting
 * flag and recorder change.
 */
#include "ui/controls/PlaybackBar.h"
#include "ui/controls/PlayLastTakeButton.h"
#include "ui/controls/Scrubber.h"
#include "ui/controls/ShortClockText.h"
#include "ui/controls/SymbolButton.h"

#include "fixtures/model/SourceRecords.h"
#include "ui/fixtures/BridgeRig.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/fixtures/Pointer.h"
#include "ui/style/Palette.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using test::click;
using test::settleViews;

// Reads the first QLabel child of the bar, which these tests treat as its position text.
QString positionText(const PlaybackBar& bar) {
    return bar.findChild<QLabel*>()->text();
}

/** A model with a two-minute take on the deck, on virtual time. */
struct PlayingRig : test::BridgeRig {
    // The fake player must know the file's 120-second length before the model plays it. The base
    // rig is built before this member, and the constructor plays the take only once it is set.
    Take take = [this] {
        rig.players->files["/takes/mix.caf"] = {120};
        Take take;
        take.url = "/takes/mix.caf";
        take.seconds = 120;
        return take;
    }();

    PlayingRig() { model->play(take); }
};

TEST(PlaybackBar, ItsButtonsAndScrubberDriveThePlayback) {
    PlayingRig playing;
    PlaybackBar bar(playing.bridge);
    bar.resize(360, 20);
    EXPECT_EQ(bar.playButton()->accessibleName(), "Pause");
    EXPECT_EQ(positionText(bar), "0:00 / 2:00");

    click(*bar.playButton());
    EXPECT_TRUE(playing.model->playbackPaused());
    settleViews();
    EXPECT_EQ(bar.playButton()->accessibleName(), "Play");
    EXPECT_EQ(bar.playButton()->symbol(), Symbol::playFill);

    const int width = bar.scrubber()->width();
    // width / 4 is integer division. For a scrubber 300 wide, the click lands at 75, so the
    // model's position must be 120 * 75 / 300 = 30 seconds.
    click(*bar.scrubber(), QPoint(width / 4, 10));
    EXPECT_NEAR(playing.model->playbackPosition(), 120.0 * (width / 4) / width, 1e-9);
    settleViews();
    EXPECT_NEAR(bar.scrubber()->fraction(), static_cast<double>(width / 4) / width, 1e-9);
    EXPECT_TRUE(playing.model->playbackPaused()) << "seeking keeps the pause";
    EXPECT_EQ(positionText(bar),
              QString::fromStdString(shortClockText(playing.model->playbackPosition()) + " / 2:00"));

    EXPECT_EQ(bar.stopButton()->accessibleName(), "Stop Playback");
    EXPECT_EQ(bar.stopButton()->toolTip(), "Stop playback");
    click(*bar.stopButton());
    EXPECT_FALSE(playing.model->playing());
}

TEST(PlaybackBar, TheSpaceBarTogglesPauseWhileTheBarIsShown) {
    PlayingRig playing;
    QWidget window;
    auto* bar = new PlaybackBar(playing.bridge, &window);
    window.resize(360, 40);
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    // Keys go to the window, not the bar, so the bar must catch the space bar from its window.
    // Once the bar is hidden, the space bar no longer toggles the pause.
    const auto space = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(&window, &press);
    };
    space();
    EXPECT_TRUE(playing.model->playbackPaused());
    space();
    EXPECT_FALSE(playing.model->playbackPaused());
    bar->hide();
    space();
    EXPECT_FALSE(playing.model->playbackPaused());
}

TEST(PlaybackBar, RendersItsRow) {
    PlayingRig playing;
    playing.model->seek(0.4);
    PlaybackBar bar(playing.bridge);
    test::saveArtifact(test::renderWidget(bar, QSize(360, 20)), "playback-bar-playing");
    playing.model->togglePause();
    settleViews();
    const QImage paused = test::renderWidget(bar, QSize(360, 20));
    test::saveArtifact(paused, "playback-bar-paused");
    // The play symbol in lime at the leading edge.
    EXPECT_TRUE(test::sameColour(test::pixelAt(paused, 7, 10), Palette::lime(), 8));
}

TEST(PlayLastTakeButton, FollowsTheTakesAndPlaysTheNewest) {
    test::BridgeRig f;
    auto& [rig, model, bridge] = f;
    PlayLastTakeButton button(bridge);
    EXPECT_EQ(button.size(), QSize(34, 34));
    EXPECT_EQ(button.accessibleName(), "Play the Last Take");
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.opacity(), 0.3);
    EXPECT_EQ(button.toolTip(), "No take yet");
    test::saveArtifact(test::renderWidget(button, button.size()), "play-last-take-none");

    // Only the newer take's file is registered with the fake player, and the button must play that
    // take.
    rig.players->files["/takes/new.caf"] = {90};
    Take older;
    older.url = "/takes/old.caf";
    older.created = *Iso8601::parse("2026-03-01T20:00:00Z");
    Take newer;
    newer.url = "/takes/new.caf";
    newer.created = *Iso8601::parse("2026-03-02T20:00:00Z");
    model->setTakes({older, newer});
    settleViews();
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.opacity(), 1);
    EXPECT_EQ(button.toolTip(), "Play the last take on the deck");
    test::saveArtifact(test::renderWidget(button, button.size()), "play-last-take-ready");

    click(button);
    EXPECT_EQ(model->playing(), newer);
    click(button);
    EXPECT_TRUE(model->playbackPaused()) << "pressing it again pauses the take on the deck";

    // Starting disables the button at full opacity, unlike having no take. A running recording
    // disables it too, with its own help text, and a click then starts no playback.
    model->stopPlayback();
    model->setStarting(true);
    settleViews();
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.opacity(), 1) << "starting disables without dimming";
    model->setStarting(false);
    model->setRecorder(test::runningTake("usb-1", "Mixer"));
    settleViews();
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.toolTip(), "Stop the take first");
    click(button);
    EXPECT_FALSE(model->playing());
}

} // namespace
} // namespace tolvane

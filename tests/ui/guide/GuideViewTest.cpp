// The setup guide as a widget on a model with fakes, on virtual time: the walk through the stages,
// the side pages, the meter it holds, the listen stage's detections, finishing and skipping.

#include "ui/guide/GuideView.h"

#include "setup/SetupGuide.h"
#include "ui/controls/SymbolButton.h"
#include "ui/guide/GuideCanvas.h"
#include "ui/guide/GuidePages.h"
#include "ui/guide/GuideRig.h"
#include "ui/guide/GuideSheet.h"
#include "ui/guide/LevelPanel.h"
#include "ui/guide/ListenPanel.h"
#include "ui/guide/PanelKey.h"
#include "ui/guide/PlugPanel.h"
#include "ui/guide/RigPicker.h"
#include "ui/guide/StageSpring.h"
#include "ui/guide/TextLink.h"

#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// Reads each stage mark as 0 when not reached, 1 when reached and 2 when it is also current, so
// {1, 1, 2, 0} means the third stage is showing after the first two.
std::vector<int> reachedMarks(const GuideView& view) {
    std::vector<int> reached;
    for (const auto& mark : view.flow().stageMarks())
        reached.push_back(mark.reached ? (mark.current ? 2 : 1) : 0);
    return reached;
}

TEST(GuideView, WalksEachRigThroughItsCablesToTheLevelAndBack) {
    const struct {
        const char* rig;
        // One entry per cable shown; "app-only" has a single panel with nothing to plug into, and
        // "club" lists none, so its texts go unchecked.
        std::vector<std::pair<std::string, std::string>> cables; ///< the cable's heading, then where it goes
    } cases[] = {
        {"controller-tablet",
         {{SetupGuide::findRig("controller-tablet")->path[1].cable, "USB audio interface"},
          {SetupGuide::findRig("controller-tablet")->path[2].cable, "This computer"}}},
        {"app-only", {{"No cable needed", ""}}},
        {"club", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rig);
        test::GuideRig guide;
        GuideView& view = guide.open();
        ASSERT_NE(view.picker(), nullptr);
        EXPECT_FALSE(view.backKey()->isEnabled());
        EXPECT_EQ(view.backKey()->opacity(), 0);
        EXPECT_EQ(reachedMarks(view), (std::vector<int>{2, 0, 0, 0}));

        guide.pick(c.rig);
        const std::size_t cables = view.flow().cables().size();
        // "club" is left out of the count check because its list of expected texts is empty while
        // its panel still shows once.
        if (std::string(c.rig) != "club") {
            ASSERT_EQ(std::max<std::size_t>(cables, 1), c.cables.size());
        }
        // A rig with no cables still shows one plug panel, so "club" with 0 cables takes one press
        // and "app-only" one.
        for (std::size_t i = 0; i < std::max<std::size_t>(cables, 1); ++i) {
            ASSERT_NE(view.plugPanel(), nullptr);
            EXPECT_NE(view.scene(), nullptr);
            EXPECT_TRUE(view.backKey()->isEnabled());
            if (i < c.cables.size()) {
                EXPECT_EQ(view.plugPanel()->content().heading, c.cables[i].first);
                EXPECT_EQ(view.plugPanel()->content().to.gear, c.cables[i].second);
            }
            // Return presses the default key, as a click does.
            if (i % 2 == 0)
                guide.pressReturn(view.plugPanel());
            else
                guide.press(view.plugPanel()->key());
        }
        ASSERT_NE(view.listenPanel(), nullptr) << "after the last cable";
        EXPECT_EQ(reachedMarks(view), (std::vector<int>{1, 1, 2, 0}));

        guide.select("usb", "DDJ-400");
        // With a source selected, the listen key reads NEXT and moves on to the level stage.
        ASSERT_EQ(view.listenPanel()->key()->title(), "NEXT");
        guide.press(view.listenPanel()->key());
        ASSERT_NE(view.levelPanel(), nullptr);
        EXPECT_EQ(reachedMarks(view), (std::vector<int>{1, 1, 1, 2}));

        // Back walks the same way: the listen stage, then the last cable, cable by cable, the picker.
        guide.press(view.backKey());
        EXPECT_NE(view.listenPanel(), nullptr);
        guide.press(view.backKey());
        ASSERT_NE(view.plugPanel(), nullptr);
        // Back from the listen stage lands on the last cable: 2 cables give index 1, and no cable
        // gives 0. The signed cast keeps 0 − 1 from wrapping round.
        EXPECT_EQ(view.flow().cable(), std::max<std::int64_t>(std::int64_t(cables) - 1, 0));
        // One press for each plug panel leads back to the picker.
        for (std::size_t i = 0; i < std::max<std::size_t>(cables, 1); ++i)
            guide.press(view.backKey());
        ASSERT_NE(view.picker(), nullptr);
        EXPECT_EQ(view.flow().rig()->id, c.rig) << "the rig stays chosen";
        guide.press(view.backKey());
        EXPECT_NE(view.picker(), nullptr) << "Back does nothing on the picker";
        // The guide holds the meter once for its whole life, not once per stage.
        EXPECT_EQ(guide.model->meterUsers(), 1) << "one user whatever the stage";
        EXPECT_EQ(guide.dismissed, 0);
    }
}

TEST(GuideView, OpensOnAGivenRigAndStageAsTheSnapshotsAsk) {
    test::GuideRig guide;
    GuideView& view = guide.open("controller-tablet", 1);
    ASSERT_NE(view.plugPanel(), nullptr);
    EXPECT_EQ(view.plugPanel()->content().to.gear, "USB audio interface");

    test::GuideRig unknown;
    // An unknown rig falls back to the picker, yet the header keeps the stage that was asked for.
    GuideView& picker = unknown.open("no-such-rig", 2);
    EXPECT_NE(picker.picker(), nullptr) << "no rig: the picker shows";
    EXPECT_TRUE(picker.backKey()->isEnabled()) << "while the header shows the stage given";
}

TEST(GuideView, FinishingAfterTheLockStoresTheChoiceAndSetupThenDismisses) {
    test::GuideRig guide;
    GuideView& view = guide.open("controller-mac", 3);
    LevelPanel* level = view.levelPanel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(view.closeKey()->text(), "Skip setup");
    EXPECT_FALSE(level->finishKey()->isVisible());
    EXPECT_EQ(level->content().headline, "NO SOURCE");

    guide.select("usb", "DDJ-400");
    const struct {
        double at;
        float dB;
        bool clipped;
        const char* headline;
    } readings[] = {
        {0.0, -50, false, "PLAY A TRACK"}, {0.5, -20, false, "TURN IT UP"},
        {1.0, -8, false, "HOLD IT THERE"}, {2.0, -3, false, "DOWN A LITTLE"},
        {2.5, -8, true, "TURN IT DOWN"},   {3.0, -8, false, "HOLD IT THERE"},
        {5.0, -30, false, "TURN IT UP"},   {5.5, -8, false, "HOLD IT THERE"},
        {6.5, -8, false, "LEVEL LOCKED"},  {7.0, -60, false, "LEVEL LOCKED"},
    };
    // `now` follows virtual time, so each advance is the gap to the next reading, and `++step`
    // moves the hair so each reading counts as a change.
    double now = 0;
    int step = 0;
    for (const auto& reading : readings) {
        SCOPED_TRACE(reading.at);
        guide.advance(reading.at - now);
        now = reading.at;
        guide.hold(reading.dB, ++step, reading.clipped);
        EXPECT_EQ(level->content().headline, reading.headline);
        // The finish key is visible exactly when the headline reads LEVEL LOCKED, and at no other
        // reading.
        EXPECT_EQ(level->finishKey()->isVisible(), std::string(reading.headline) == "LEVEL LOCKED");
    }

    // Return inside the level panel presses its default key, the finish key.
    guide.pressReturn(level);
    EXPECT_TRUE(guide.model->didSetup());
    EXPECT_EQ(guide.rig.preferences->strictBoolean("didSetup"), std::optional<bool>(true));
    EXPECT_TRUE(guide.model->selectionIsManual()) << "the choice is remembered";
    EXPECT_EQ(guide.dismissed, 1);
    // After setup is done, the close key reads "Close" instead of "Skip setup".
    EXPECT_EQ(view.closeKey()->text(), "Close");
}

TEST(GuideView, SkippingMarksSetupDoneWithoutRememberingASource) {
    test::GuideRig guide;
    GuideView& view = guide.open("controller-mac", 2);
    guide.select("usb", "DDJ-400");
    guide.press(view.closeKey());
    EXPECT_TRUE(guide.model->didSetup());
    // Skipping sets `didSetup` but leaves the selection automatic, with no choice remembered.
    EXPECT_FALSE(guide.model->selectionIsManual());
    EXPECT_EQ(guide.dismissed, 1);
}

// Records the virtual time each time `detecting` turns true; it captures the rig by reference, so
// it has to be built after the rig and so be destroyed before it.
struct DetectionStarts {
    std::vector<double> at;
    Subscription subscription;

    DetectionStarts(test::GuideRig& guide) {
        subscription = guide.model->observe(AppModel::Field::detecting, [this, &guide] {
            if (guide.model->detecting())
                at.push_back(guide.rig.executor.monotonicSeconds());
        });
    }
};

TEST(GuideView, DetectsOnlyWhileTheListenStageShows) {
    test::GuideRig guide;
    DetectionStarts starts(guide);
    GuideView& view = guide.open("app-only", 1);
    // Ten seconds on the cable stage start no detection.
    guide.advance(10);
    EXPECT_TRUE(starts.at.empty()) << "not while the cables show";

    guide.press(view.plugPanel()->key());
    ASSERT_NE(view.listenPanel(), nullptr);
    EXPECT_EQ(view.listenPanel()->key()->title(), "LISTEN AGAIN");
    // Advancing by zero runs the queued start: the key reads LISTENING and is disabled.
    guide.advance(0);
    EXPECT_EQ(view.listenPanel()->key()->title(), "LISTENING");
    EXPECT_FALSE(view.listenPanel()->key()->isEnabled());
    guide.advance(12);
    // Starts come 5.5 s apart: 10, then 10 + 1.5 + 4 = 15.5, then 21, with each detection taking
    // 1.5 s before the 4 s wait.
    EXPECT_EQ(starts.at, (std::vector<double>{10, 15.5, 21})) << "each 4 s after the one before ended";

    // Lets the detection that began at 21 end, so the key can be pressed again.
    guide.advance(1.5);
    guide.press(view.listenPanel()->key());
    EXPECT_EQ(starts.at.size(), 4u) << "LISTEN AGAIN asks at once";
    guide.advance(1.5);

    // Back to the cables and 20 s on: no new start.
    guide.press(view.backKey());
    guide.advance(20);
    EXPECT_EQ(starts.at.size(), 4u) << "leaving the stage stops the loop";

    guide.press(view.plugPanel()->key());
    guide.advance(0.1);
    EXPECT_EQ(starts.at.size(), 5u) << "a fresh listen stage detects at once";
    guide.advance(1.5);
    // Hiding drops the meter user and stops the loop; showing again takes the user back and starts
    // one detection; destroying the view ends both.
    view.hide();
    EXPECT_EQ(guide.model->meterUsers(), 0);
    guide.advance(30);
    EXPECT_EQ(starts.at.size(), 5u) << "nothing runs once the window closed";
    view.show();
    guide.advance(0);
    EXPECT_EQ(guide.model->meterUsers(), 1);
    guide.view.reset();
    guide.advance(30);
    EXPECT_EQ(starts.at.size(), 6u) << "one on showing again, none once the guide is gone";
    EXPECT_EQ(guide.model->meterUsers(), 0);
}

TEST(GuideView, MovesOnByItselfAfterTheSourceIsHeardForMoreThanOneAndAHalfSeconds) {
    test::GuideRig guide;
    GuideView& view = guide.open("app-only", 2);
    guide.select("usb", "DDJ-400");
    ListenPanel* listen = view.listenPanel();
    ASSERT_NE(listen, nullptr);
    EXPECT_EQ(listen->content().status, "Found DDJ-400. It is silent: play something.");
    EXPECT_TRUE(listen->playMark()->isVisible());

    // Trace: -20 is heard at t = 0; -45 at t = 1 breaks the run; -20 again from t = 1.25; at 2.75
    // it has been heard for exactly 1.5 s, so the stage stays; at 2.875 it has been 1.625 s, so
    // the guide moves on.
    guide.hold(-20, 1);
    EXPECT_EQ(listen->content().heading, "Got it");
    guide.advance(1);
    guide.hold(-45, 2);
    EXPECT_EQ(listen->content().heading, "Press play on a track") << "-45 dB is not heard";
    guide.advance(0.25);
    guide.hold(-20, 3);
    guide.advance(1.5);
    guide.hold(-20, 4);
    EXPECT_EQ(view.listenPanel(), listen) << "1.5 s exactly is not more";
    guide.advance(0.125);
    guide.hold(-20, 5);
    EXPECT_NE(view.levelPanel(), nullptr);
}

TEST(GuideView, SidePagesOpenOverAStageAndCloseBackToIt) {
    test::GuideRig guide;
    GuideView& view = guide.open();
    const auto links = view.picker()->links();
    // The second link opens the permissions page; on Linux it shows only Done and Linux's own
    // advice.
    guide.press(links[1]);
    ASSERT_NE(view.sheet(), nullptr);
    EXPECT_EQ(view.sheet()->page(), GuidePage::permissions);
    EXPECT_EQ(view.sheet()->findChildren<QPushButton*>().size(), 1)
        << "Done alone: Linux has no pane to open";
    for (const auto& row : PermissionsPage::rows()) {
        const std::string text = row.text;
        EXPECT_NE(text.find("Linux needs no permission"), std::string::npos) << row.title;
        for (const char* other : {"Mac", "System Settings", "Privacy", "treats every audio input"})
            EXPECT_EQ(text.find(other), std::string::npos) << row.title << ": " << other;
    }
    // The first row, on the microphone, must name what to check on Linux instead.
    const std::string microphone = PermissionsPage::rows()[0].text;
    for (const char* check : {"sound settings", "\"pactl list short sources\"", "sandbox"})
        EXPECT_NE(microphone.find(check), std::string::npos) << "what to check instead: " << check;
    guide.press(view.sheet()->doneButton());
    EXPECT_EQ(view.sheet(), nullptr);

    guide.press(links[0]);
    ASSERT_NE(view.sheet(), nullptr);
    EXPECT_EQ(view.sheet()->page(), GuidePage::basics);
    // Escape closes a side page as Done does, leaving the picker under it.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view.sheet(), &escape);
    guide.settle();
    EXPECT_EQ(view.sheet(), nullptr);
    EXPECT_NE(view.picker(), nullptr) << "the stage under it stays";
}

TEST(GuideView, StagesComeInOnTheSpringUnlessMotionIsReduced) {
    // The spring starts at 0 and ends within 0.005 of 1 after its length in seconds.
    EXPECT_EQ(StageSpring::position(0), 0);
    EXPECT_NEAR(StageSpring::position(StageSpring::seconds), 1, 0.005);

    test::GuideRig moving;
    moving.open(std::nullopt, 0, true);
    moving.pick("controller-mac");
    // Moving, the stage's container gets an effect to come in on; still, it gets none.
    EXPECT_NE(moving.view->plugPanel()->parentWidget()->graphicsEffect(), nullptr);

    test::GuideRig still;
    still.open();
    still.pick("controller-mac");
    EXPECT_EQ(still.view->plugPanel()->parentWidget()->graphicsEffect(), nullptr);
}

TEST(RigPicker, TilesInRowsOfThreeAndFourEachNamedByItsTitleAndLitAlone) {
    test::GuideRig guide;
    GuideView& view = guide.open();
    const auto& tiles = view.picker()->tiles();
    // Seven tiles: 0 to 2 share the first row, 3 to 6 the second, and the first row's tiles are
    // wider.
    ASSERT_EQ(tiles.size(), 7u);
    EXPECT_EQ(tiles[0]->y(), tiles[2]->y());
    EXPECT_LT(tiles[2]->y(), tiles[3]->y());
    EXPECT_EQ(tiles[3]->y(), tiles[6]->y());
    EXPECT_GT(tiles[0]->width(), tiles[3]->width());
    EXPECT_EQ(tiles[1]->accessibleName().toStdString(), SetupGuide::rigs()[1].title);

    // Entering tile 4 lights it, and no other tile is lit.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(tiles[4], &enter);
    for (std::size_t i = 0; i < tiles.size(); ++i)
        EXPECT_EQ(tiles[i]->hovered(), i == 4);
}

} // namespace
} // namespace tolvane

/*
 * Checks TakeCardState, which gathers from the model what one take's card shows. This covers the
 * deck, lengths, colours, play and Mixcloud keys with their help texts, and export and playback
 * fractions. Each case prepares a fresh model, optionally turns off the process-wide liveServices
 * switch, builds the state in UTC and compares every field. ClipReading and playedFraction are
 * checked on their own: the first for its text, colour and help from an overview, the second for
 * holding a position within 0 and 1.
 */
#include "ui/takes/TakeCardState.h"

#include "support/LiveServices.h"
#include "ui/style/Palette.h"
#include "ui/takes/TakesRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace tolvane {
namespace {

using test::arrangedTake;
using test::ModelRig;
using test::overviewWith;
using test::utc;

/** Turns the process-wide switch off for one test, as the snapshot renderer does. */
struct ServicesOff {
    // Restores the switch to true, not to whatever value it held before.
    ServicesOff() { liveServices = false; }
    ~ServicesOff() { liveServices = true; }
};

RecorderState recording() {
    // A recorder state with a pid, which the model treats as a take being recorded, so the play
    // key is disabled.
    RecorderState state;
    state.pid = 4242;
    state.path = "/m/mix-now.caf";
    return state;
}

TEST(TakeCardState, StatesShowWhatTheModelHolds) {
    struct Expected {
        bool onDeck;
        const char* length;
        QColor headline;
        bool pauses;
        bool playEnabled;
        const char* playHelp;
        bool mixcloudKey;
        bool mixcloudEnabled;
        std::optional<double> progress;
        std::optional<double> played;
    };
    const struct {
        const char* name;
        std::function<void(ModelRig&, AppModel&, const Take&)> arrange;
        bool servicesOn;
        Expected expected;
    } cases[] = {
        {"idle",
         [](ModelRig&, AppModel&, const Take&) {},
         true,
         {false, "0:32:34", Palette::chalk(), false, true, "Play on the deck", true, true, {}, {}}},
        {"recording",
         [](ModelRig&, AppModel& model, const Take&) { model.setRecorder(recording()); },
         true,
         {false, "0:32:34", Palette::chalk(), false, false, "Stop the take first", true, true, {}, {}}},
        {"playing",
         [](ModelRig&, AppModel& model, const Take& take) {
             // The default take lasts 1954 s, shown as 0:32:34. Seeking to 0.25 lands at 488.5 s,
             // which the card shows as 0:08:08, and played is 488.5 / 1954.
             model.play(take);
             model.seek(0.25);
         },
         true,
         {true,
          "0:08:08 / 0:32:34",
          Palette::lime(),
          true,
          true,
          "Play on the deck",
          true,
          true,
          {},
          488.5 / 1954}},
        {"paused",
         [](ModelRig&, AppModel& model, const Take& take) {
             // Pausing right after play leaves the position at 0, so played is 0.0. pauses is
             // false, since the take is on the deck but not running.
             model.play(take);
             model.togglePause();
         },
         true,
         {true, "0:00:00 / 0:32:34", Palette::lime(), false, true, "Play on the deck", true, true, {}, 0.0}},
        {"exporting",
         [](ModelRig&, AppModel& model, const Take& take) {
             // An export of this take at 0.4 shows as progress 0.4 and disables the Mixcloud key.
             model.setExporting({{take.url, 0.4}});
         },
         true,
         {false, "0:32:34", Palette::chalk(), false, true, "Play on the deck", true, false, 0.4, {}}},
        {"posted",
         [](ModelRig&, AppModel& model, const Take&) {
             // A stored page for the take hides the Mixcloud key and fills mixcloudPage instead.
             model.setMixcloudPages({{"mix-1.caf", "https://www.mixcloud.com/kay/mix-1/"}});
         },
         true,
         {false, "0:32:34", Palette::chalk(), false, true, "Play on the deck", false, true, {}, {}}},
        {"services off",
         [](ModelRig&, AppModel&, const Take&) {},
         false,
         {false, "0:32:34", Palette::chalk(), false, true, "Play on the deck", false, true, {}, {}}},
        {"sample",
         [](ModelRig&, AppModel& model, const Take&) { model.setIsSample(true); },
         false,
         {false, "0:32:34", Palette::chalk(), false, true, "Play on the deck", true, true, {}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelRig rig;
        const auto model = rig.make();
        const Take take = arrangedTake(rig, "/m/mix-1.caf");
        c.arrange(rig, *model, take);
        // Emplaced after arrange and destroyed at the end of the iteration, so the switch is off
        // only while this case's state is built and checked.
        std::optional<ServicesOff> off;
        if (!c.servicesOn)
            off.emplace();
        const auto state = TakeCardState::of(*model, take, utc());
        const Expected& e = c.expected;
        // The date and time come from the default take made by arrangedTake, rendered in UTC.
        // U+202F is a narrow no-break space before PM.
        EXPECT_EQ(state.date.toStdString(), "SAT, SEP 19");
        EXPECT_EQ(state.time.toStdString(), "9:04\u202fPM");
        EXPECT_EQ(state.onDeck, e.onDeck);
        EXPECT_EQ(state.length.toStdString(), e.length);
        EXPECT_EQ(state.headline, e.headline);
        EXPECT_EQ(state.pauses, e.pauses);
        EXPECT_EQ(state.playEnabled, e.playEnabled);
        EXPECT_EQ(state.playHelp.toStdString(), e.playHelp);
        EXPECT_EQ(state.showsMixcloudKey, e.mixcloudKey);
        EXPECT_EQ(state.mixcloudEnabled, e.mixcloudEnabled);
        EXPECT_EQ(state.progress, e.progress);
        EXPECT_EQ(state.played, e.played);
        // A page is present exactly when the key is hidden and services are on. With services off,
        // the key is hidden and there is no page.
        EXPECT_EQ(state.mixcloudPage.has_value(), !e.mixcloudKey && c.servicesOn);
    }
}

TEST(TakeCardState, MixcloudKeyHelpNamesTheAccount) {
    ModelRig rig;
    const auto model = rig.make();
    const Take take = arrangedTake(rig, "/m/mix-1.caf");
    EXPECT_EQ(TakeCardState::of(*model, take, utc()).mixcloudHelp.toStdString(),
              "Connect Mixcloud, then post this take");
    // Once an account is known, the help text names it instead of asking to connect.
    model->setMixcloudUser("kay");
    EXPECT_EQ(TakeCardState::of(*model, take, utc()).mixcloudHelp.toStdString(), "Post to Mixcloud as kay");
}

TEST(TakeCardState, ClipReadingFollowsTheOverview) {
    const struct {
        std::optional<TakeOverview> overview;
        const char* text;
        QColor colour;
        const char* help;
    } cases[] = {
        {std::nullopt, "READING", Palette::grey(), ""},
        {overviewWith(), "NO CLIPPING", Palette::green(), ""},
        {overviewWith({12}, 3), "CLIPPED IN 1 PLACE", Palette::red(),
         "3 samples reached 0 dB. Turn the master down until the peaks sit in the lime zone."},
        {overviewWith({12, 13, 400}, 12345), "CLIPPED IN 3 PLACES", Palette::red(),
         "12,345 samples reached 0 dB. Turn the master down until the peaks sit in the lime zone."},
    };
    for (const auto& c : cases) {
        // With no overview, the reading is still in progress and shows grey. Zero clips shows
        // green. Clip counts above 999 use a thousands separator, as in 12,345.
        const auto reading = ClipReading::of(c.overview);
        EXPECT_EQ(reading.text.toStdString(), c.text);
        EXPECT_EQ(reading.colour, c.colour) << c.text;
        EXPECT_EQ(reading.help.toStdString(), c.help);
    }
}

TEST(TakeCardState, PlayedFractionIsHeldWithinTheShape) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double position;
        double length;
        double played;
    } cases[] = {
        {30, 120, 0.25}, {0.5, 0.5, 0.5}, {0.5, 0, 0.5}, {130, 120, 1.0},
        {-3, 120, 0.0},  {nan, 120, 0.0}, {5, nan, 1.0},
    };
    // 30 of 120 gives 0.25. Positions past the end give 1, negative positions give 0, a NaN
    // position gives 0 and a NaN length gives 1, so a NaN never reaches the drawing.
    for (const auto& c : cases)
        EXPECT_EQ(playedFraction(c.position, c.length), c.played) << c.position << " of " << c.length;
}

} // namespace
} // namespace tolvane

/*
 * Checks the level coach that guides a player toward the lime zone, and the knob gauge that draws
 * it. advice() maps a selected flag and meter levels to one LevelAdvice. tick() feeds readings
 * over monotonic time so that held() climbs toward 1 and locks after three seconds in the zone;
 * CoachRun drives that sequence on a ManualExecutor. Once locked, advice() and content() report
 * the lock whatever the input. The gauge tests pin the segment counts and tones, the angle scale,
 * and the chevrons that sweep over the knob.
 */
#include "ui/guide/LevelCoach.h"

#include "setup/SetupGuide.h"
#include "support/ManualExecutor.h"
#include "ui/guide/KnobGauge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tolvane {
namespace {

// Only the third field, streamed as holdLeft in failure messages, carries the level under test;
// the others sit at -60 so they never decide the advice.
MeterLevels peakAt(float dB, bool clipped = false) {
    return {-60, -60, dB, -60, clipped};
}

// The rows pin each boundary from both sides: -45.1 is silent but -45 is quiet, -13.01 is quiet
// but -13 is good, and -4.5 is good but -4.49 is hot. A clip flag wins over a good peak, and an
// unselected source wins over everything. A good level on the fourth field alone still counts, and
// a NaN peak reads as silent.
TEST(LevelCoach, AdviceByPeakSourceAndClipLatch) {
    const struct {
        bool selected;
        MeterLevels levels;
        LevelAdvice advice;
    } cases[] = {
        {false, peakAt(-8), LevelAdvice::noSource},
        {true, peakAt(-8, true), LevelAdvice::clipping},
        {true, peakAt(-45.1f), LevelAdvice::silent},
        {true, peakAt(-45), LevelAdvice::quiet},
        {true, peakAt(-13.01f), LevelAdvice::quiet},
        {true, peakAt(-13), LevelAdvice::good},
        {true, peakAt(-4.5f), LevelAdvice::good},
        {true, peakAt(-4.49f), LevelAdvice::hot},
        {true, {-60, -60, -60, -8, false}, LevelAdvice::good},
        {true, peakAt(std::nanf("")), LevelAdvice::silent},
    };
    ManualExecutor clock;
    const LevelCoach coach(clock);
    for (const auto& c : cases)
        EXPECT_EQ(coach.advice(c.selected, c.levels), c.advice) << c.levels.holdLeft << " " << c.selected;
}

/**
    Feeds the coach readings at the given monotonic times, giving `held` after each and where it
    locked. The wall clock is stepped back an hour before each reading: the hold does not see it.
*/
struct CoachRun {
    ManualExecutor clock;
    LevelCoach coach{clock};
    std::vector<double> helds;
    int lockedAt = -1;

    // clock.advance takes a step, so subtracting the current monotonic time turns each absolute
    // reading time into the step that reaches it; reading times must not decrease.
    CoachRun(std::initializer_list<std::pair<double, MeterLevels>> readings, bool selected = true) {
        for (const auto& [time, levels] : readings) {
            clock.advance(time - clock.monotonicSeconds());
            // Stepping the wall clock back an hour before each tick shows that the hold runs on
            // monotonic time only.
            clock.setNow(clock.now() - std::chrono::hours(1));
            // tick() returns true on the reading that locks; lockedAt keeps the index of the first
            // such reading, and -1 means it never locked.
            if (coach.tick(selected, levels) && lockedAt < 0)
                lockedAt = int(helds.size());
            helds.push_back(coach.held());
        }
    }
};

TEST(LevelCoach, LocksAfterThreeSecondsInTheZoneCountingTheQuietBand) {
    // In the zone at 0 s, held is 0; at 2 s it is 2/3 of the three seconds. The quiet reading at 3
    // s neither raises nor resets held, so at 4 s the stretch since 0 s is four seconds, held
    // reaches 1 and that reading locks.
    const CoachRun quietCounts({{0, peakAt(-8)}, {2, peakAt(-8)}, {3, peakAt(-20)}, {4, peakAt(-8)}});
    EXPECT_EQ(quietCounts.helds, (std::vector<double>{0, 2.0 / 3, 2.0 / 3, 1}));
    EXPECT_EQ(quietCounts.lockedAt, 3) << "the first reading back in the zone locks";

    // From 10 s to 13 s is exactly three seconds, and both zone edges, -13 and -4.5, count as in
    // the zone, so the second reading locks.
    const CoachRun exactlyThree({{10, peakAt(-13)}, {13, peakAt(-4.5f)}});
    EXPECT_EQ(exactlyThree.lockedAt, 1);

    // The hot reading at 2 s clears held, and the good reading at 2.5 s starts a fresh stretch, so
    // at 5 s held is 2.5/3 and nothing locks.
    const CoachRun hotResets({{0, peakAt(-8)}, {2, peakAt(-4.49f)}, {2.5, peakAt(-8)}, {5, peakAt(-8)}});
    EXPECT_EQ(hotResets.helds, (std::vector<double>{0, 0, 0, 2.5 / 3}));
    EXPECT_EQ(hotResets.lockedAt, -1);

    // A silent peak and a clip reset the same way: the good reading at 4 s starts again from zero.
    for (const auto& reset : {peakAt(-45.1f), peakAt(-8, true)}) {
        const CoachRun run({{0, peakAt(-8)}, {2, reset}, {4, peakAt(-8)}});
        EXPECT_EQ(run.helds, (std::vector<double>{0, 0, 0})) << reset.holdLeft << " " << reset.clipped;
    }
    // With no source selected, good readings never open a stretch, so inZoneSince stays empty.
    const CoachRun noSource({{0, peakAt(-8)}, {4, peakAt(-8)}}, false);
    EXPECT_EQ(noSource.lockedAt, -1);
    EXPECT_FALSE(noSource.coach.inZoneSince());
}

TEST(LevelCoach, StaysLockedWithItsHoldFull) {
    // 3.5 s in the zone is past the three seconds, so held would pass 1 without a cap.
    CoachRun run({{0, peakAt(-8)}, {3.5, peakAt(-8)}});
    ASSERT_TRUE(run.coach.locked());
    EXPECT_EQ(run.coach.held(), 1) << "held never passes 1";
    // After the lock, tick() returns false even for an unselected clipping reading, and advice()
    // answers locked.
    EXPECT_FALSE(run.coach.tick(false, peakAt(0, true))) << "locks once";
    EXPECT_EQ(run.coach.advice(false, peakAt(0, true)), LevelAdvice::locked);
    EXPECT_EQ(run.coach.held(), 1);

    const Rig& club = *SetupGuide::findRig("club");
    // The locked content ignores the clipping reading and takes knob and levelControl straight
    // from the rig.
    const auto locked = run.coach.content(club, false, peakAt(0, true));
    EXPECT_EQ(locked.headline, "LEVEL LOCKED");
    EXPECT_EQ(locked.headlineTone, Tone::lime);
    EXPECT_EQ(locked.explanation, "One track sits in the lime zone, so a blend of two has room.");
    EXPECT_TRUE(locked.showsFinish);
    EXPECT_EQ(locked.knob, club.knob);
    EXPECT_EQ(locked.levelControl, club.levelControl);

    // A fresh coach with no readings gives the coaching content: -2 dB is above -4.5, so the
    // advice is hot.
    const auto coaching = CoachRun({}).coach.content(club, true, peakAt(-2));
    EXPECT_EQ(coaching.advice, LevelAdvice::hot);
    EXPECT_EQ(coaching.headline, "DOWN A LITTLE");
    EXPECT_EQ(coaching.explanation,
              "Play the loudest part of a track. Turn this control until the needle holds "
              "in the lime zone for three seconds.");
    EXPECT_FALSE(coaching.showsFinish) << "no key before the lock";
}

// Each advice has one look: a headline, a tone and a chevron direction, +1 up, -1 down and 0 none.
// The spoken value is the headline in title case.
TEST(LevelAdvice, HeadlinesColoursAndChevrons) {
    const struct {
        LevelAdvice advice;
        const char* headline;
        Tone tone;
        int chevrons;
        const char* spoken;
    } cases[] = {
        {LevelAdvice::noSource, "NO SOURCE", Tone::chalk, 0, "No Source"},
        {LevelAdvice::silent, "PLAY A TRACK", Tone::chalk, 0, "Play A Track"},
        {LevelAdvice::quiet, "TURN IT UP", Tone::chalk, +1, "Turn It Up"},
        {LevelAdvice::good, "HOLD IT THERE", Tone::lime, 0, "Hold It There"},
        {LevelAdvice::hot, "DOWN A LITTLE", Tone::amber, -1, "Down A Little"},
        {LevelAdvice::clipping, "TURN IT DOWN", Tone::red, -1, "Turn It Down"},
        {LevelAdvice::locked, "LEVEL LOCKED", Tone::lime, 0, "Level Locked"},
    };
    for (const auto& c : cases) {
        const auto& look = LevelAdvices::look(c.advice);
        EXPECT_EQ(look.headline, c.headline);
        EXPECT_EQ(look.tone, c.tone) << c.headline;
        EXPECT_EQ(look.chevrons, c.chevrons) << c.headline;
        EXPECT_EQ(LevelAdvices::accessibilityValue(c.advice), c.spoken);
        // runs() matches whether the look has chevrons only with nullopt and false. A second
        // argument of 1.0, or a true third argument, makes it false for every advice.
        EXPECT_EQ(KnobGauge::runs(c.advice, std::nullopt, false), c.chevrons != 0) << c.headline;
        EXPECT_FALSE(KnobGauge::runs(c.advice, 1.0, false));
        EXPECT_FALSE(KnobGauge::runs(c.advice, std::nullopt, true));
    }
}

TEST(KnobGauge, ScaleSegmentsAndZone) {
    const struct {
        double level;
        int lit;
        double degrees;
    } cases[] = {
        {-60, 0, 135}, {-75, 0, 135}, {-30, 11, 202.5}, {-13, 27, std::nan("")}, {-4.5, 38, std::nan("")},
        {0, 44, 405},  {6, 44, 405}};
    for (const auto& c : cases) {
        int lit = 0;
        for (int i = 0; i < KnobGauge::segmentCount; ++i)
            lit += KnobGauge::segmentLit(i, c.level);
        EXPECT_EQ(lit, c.lit) << c.level;
        if (!std::isnan(c.degrees)) {
            EXPECT_DOUBLE_EQ(KnobGauge::degrees(KnobGauge::fraction(c.level)), c.degrees) << c.level;
        }
    }

    // The tone counts sum to 44, the segment count, and the last segment, index 43, is red.
    std::map<Tone, int> tones;
    for (int i = 0; i < KnobGauge::segmentCount; ++i)
        ++tones[KnobGauge::segmentTone(i)];
    EXPECT_EQ(tones,
              (std::map<Tone, int>{{Tone::green, 31}, {Tone::lime, 9}, {Tone::amber, 3}, {Tone::red, 1}}));
    EXPECT_EQ(KnobGauge::segmentTone(43), Tone::red);

    const double toRadians = std::numbers::pi / 180;
    EXPECT_NEAR(KnobGauge::zoneStartDegrees() * toRadians, 5.24776872843395, 1e-12);
    EXPECT_NEAR(KnobGauge::zoneEndDegrees() * toRadians, 6.388232311533995, 1e-12);
}

TEST(KnobGauge, ChevronsSweepOverTheKnobByDirection) {
    EXPECT_TRUE(KnobGauge::chevrons(LevelAdvice::good, 1).empty());

    // Reduced motion draws them still at 0: the first one is invisible.
    const auto still =
        KnobGauge::chevrons(LevelAdvice::quiet, KnobGauge::chevronTime(std::nullopt, true, 77));
    ASSERT_EQ(still.size(), 3u);
    // Tips sit 16.8 degrees apart, which is 0.12 of a 140-degree sweep starting at 200. Each
    // opacity is the sine of pi times the chevron's place along the sweep, so the first one, at
    // place 0, is invisible.
    const double tips[] = {200, 216.8, 233.6};
    const double opacities[] = {0, std::sin(0.12 * std::numbers::pi), std::sin(0.24 * std::numbers::pi)};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(still[k].tipDegrees, tips[k], 1e-9);
        EXPECT_NEAR(still[k].opacity, opacities[k], 1e-9);
        // The arm sits 0.17 radians, about 9.74 degrees, behind the tip; turning down flips the
        // sign.
        EXPECT_NEAR(still[k].armDegrees - still[k].tipDegrees, -0.17 * 180 / std::numbers::pi, 1e-9)
            << "turning up, the arms trail counter-clockwise";
    }

    // A quarter second later: up moves clockwise, down counter-clockwise (wrapping into the sweep).
    const auto up = KnobGauge::chevrons(LevelAdvice::quiet, 0.25);
    const auto down = KnobGauge::chevrons(LevelAdvice::hot, 0.25);
    // After 0.25 s the up chevron is 0.225 of the way along the sweep, at 231.5 degrees. The down
    // one mirrors it at 1 - 0.225 = 0.775, or 308.5 degrees.
    EXPECT_NEAR(up[0].tipDegrees, 200 + 140 * 0.225, 1e-9);
    EXPECT_NEAR(down[0].tipDegrees, 200 + 140 * 0.775, 1e-9);
    EXPECT_NEAR(down[0].armDegrees - down[0].tipDegrees, 0.17 * 180 / std::numbers::pi, 1e-9);
    // chevronTime returns a given time as it is, and otherwise the clock value passed, 77 here.
    EXPECT_EQ(KnobGauge::chevronTime(2.0, false, 77), 2.0);
    EXPECT_EQ(KnobGauge::chevronTime(std::nullopt, false, 77), 77);
}

} // namespace
} // namespace tolvane

/*
 * Checks how each deck state maps to a caption and to spinning and arm-down flags. It then drives
 * DeckMotion by hand and DeckMoving through a ManualExecutor clock. DeckMotion::step takes a time
 * in seconds, a spin target, an arm target and an instant flag, and eases speed, arm and
 * accumulated turns. DeckMoving steps the motion from advanceFrame, and a settle it asks for
 * pauses the layer only after frameDrawn.
 */
#include "ui/deck/DeckMotion.h"
#include "ui/deck/DeckMoving.h"
#include "ui/deck/DeckStateDisplay.h"

#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tolvane {
namespace {

const DeckState recording{DeckState::Recording{SystemTime{}}};
const DeckState playing{DeckState::Playing{30, 120, false}};
// Paused differs from playing only in its last flag; the table below shows that this stops the
// spin but keeps the arm down.
const DeckState paused{DeckState::Playing{30, 120, true}};
const DeckState listening{DeckState::Listening{}};
const DeckState ready{DeckState::Ready{}};

TEST(DeckStateDisplay, EachStateHasItsWordAndItsMotion) {
    const struct {
        DeckState state;
        const char* caption;
        bool spinning;
        bool armDown;
    } cases[] = {
        {recording, "REC", true, true},
        {playing, "PLAYBACK", true, true},
        {paused, "PAUSED", false, true},
        {DeckState{DeckState::NoSource{}}, "SETUP", false, false},
        {listening, "LISTENING", false, false},
        {ready, "READY", false, false},
        {DeckState{DeckState::Starting{}}, "STARTING", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeckStateDisplay::caption(c.state), QString::fromLatin1(c.caption));
        EXPECT_EQ(DeckStateDisplay::isSpinning(c.state), c.spinning) << c.caption;
        EXPECT_EQ(DeckStateDisplay::isArmDown(c.state), c.armDown) << c.caption;
    }
}

TEST(DeckMotion, TheFirstStepMovesNothing) {
    DeckMotion motion;
    // With no earlier time there is no interval, so the first step only records last and sets the
    // arm target; speed, arm, turns and the trail stay 0.
    motion.step(100, true, true, false);
    EXPECT_EQ(motion.turns(), 0);
    EXPECT_EQ(motion.speed(), 0);
    EXPECT_EQ(motion.arm(), 0);
    EXPECT_EQ(motion.armTarget(), 1);
    EXPECT_EQ(motion.last(), 100);
    for (std::size_t i = 0; i < DeckMotion::trailLength; ++i)
        ASSERT_EQ(motion.trail(i), 0);
}

TEST(DeckMotion, StepsEaseTowardsTheTargetsAndAdvanceAtMostATenth) {
    DeckMotion motion;
    motion.step(0, true, true, false);
    motion.step(3, true, true, false); // three seconds later: only 0.1 s counts
    // The speed moves dt/0.35 of the way to 5/9; with dt clamped to 0.1 that is about 0.159. The
    // turns then grow by dt times the new speed, and the arm by 0.1/0.22 of its way to 1.
    EXPECT_NEAR(motion.speed(), 5.0 / 9 * 0.1 / 0.35, 1e-12);
    EXPECT_NEAR(motion.turns(), 0.1 * 5.0 / 9 * 0.1 / 0.35, 1e-12);
    EXPECT_NEAR(motion.arm(), 0.1 / 0.22, 1e-12);
    EXPECT_EQ(motion.trail(DeckMotion::trailLength - 1), motion.turns());
    EXPECT_EQ(motion.trail(DeckMotion::trailLength - 2), 0);

    // Running down eases with the longer time constant, whichever way the speed moves.
    const double before = motion.speed();
    motion.step(3.05, false, false, false);
    // Here dt is 0.05, under the clamp, so the speed loses 0.05/0.9, about 5.6 %, of itself.
    EXPECT_NEAR(motion.speed(), before - before * 0.05 / 0.9, 1e-12);
}

TEST(DeckMotion, AClockThatGoesBackStepsNothingButIsTakenAsTheLastTime) {
    DeckMotion motion;
    motion.step(10, true, true, true);
    const double turns = motion.turns();
    // From 10 back to 9 the interval is negative, so nothing advances, yet 9 becomes the reference
    // for the next step.
    motion.step(9, true, true, false);
    EXPECT_EQ(motion.turns(), turns);
    EXPECT_EQ(motion.last(), 9);
}

TEST(DeckMotion, InstantStepsJumpToTheTargetsButTheTurnsStillFollowTime) {
    DeckMotion eased, instant;
    // Frames 0 to 48 at 24 a second span 2 s. The first step moves nothing, so 48 intervals of
    // 1/24 at the full 5/9 give the instant motion 2 × 5/9 turns.
    for (int frame = 0; frame <= 48; ++frame) {
        eased.step(frame / 24.0, true, true, false);
        instant.step(frame / 24.0, true, true, true);
    }
    EXPECT_EQ(instant.speed(), 5.0 / 9);
    EXPECT_EQ(instant.arm(), 1);
    EXPECT_LT(eased.speed(), 5.0 / 9);
    // Each eased step closes about 12 % of the gap, since (1/24)/0.35 ≈ 0.119, so 48 of them leave
    // the speed well under 1 % short.
    EXPECT_GT(eased.speed(), 5.0 / 9 * 0.99);
    EXPECT_NEAR(instant.turns(), 2 * 5.0 / 9, 1e-9);
}

class DeckMovingTest : public testing::Test {
protected:
    ManualExecutor clock;
    std::shared_ptr<DeckMotion> motion = std::make_shared<DeckMotion>();
    DeckMoving moving{motion, clock};

    /** Frames at 24 a second until the layer settles; how many it took, or -1 within `limit`. */
    int framesUntilSettled(int limit) {
        // Each frame advances the virtual clock by one frame interval, steps at the new time and
        // reports the frame drawn. The loop returns the first frame after which the layer is
        // paused.
        for (int frame = 1; frame <= limit; ++frame) {
            clock.advance(DeckMoving::frameInterval);
            moving.advanceFrame(clock.monotonicSeconds());
            moving.frameDrawn();
            if (moving.paused())
                return frame;
        }
        return -1;
    }
};

TEST_F(DeckMovingTest, AStoppedTakeRunsDownAndThenTheFrameClockPauses) {
    moving.setInputs(recording, std::nullopt, false);
    EXPECT_EQ(framesUntilSettled(24 * 5), -1) << "a recording deck never settles";
    EXPECT_GT(motion->speed(), 0.55);

    moving.setInputs(ready, std::nullopt, false);
    // Ready asks for neither spin nor arm, so both ease to rest; by the time the layer pauses,
    // both are under their settle limits.
    const int frames = framesUntilSettled(24 * 30);
    ASSERT_GT(frames, 0);
    EXPECT_LT(motion->speed(), DeckMoving::settleSpeed);
    EXPECT_LT(motion->arm(), DeckMoving::settleArm);
    // The speed decays by e every 0.9 s: from 5/9 to 0.0005 takes about 6.3 s.
    EXPECT_NEAR(frames / 24.0, 0.9 * std::log(5.0 / 9 / 0.0005), 0.2);
}

TEST_F(DeckMovingTest, ASettleTakesEffectOnlyOnceTheFrameIsDrawn) {
    moving.setInputs(ready, std::nullopt, false);
    // At time 0 this is the first step, which moves nothing, so the motion is already at rest and
    // this frame asks to settle.
    moving.advanceFrame(0);
    EXPECT_FALSE(moving.paused());
    moving.frameDrawn();
    EXPECT_TRUE(moving.paused());
}

TEST_F(DeckMovingTest, AStateThatAsksForMotionWakesASettledLayerAndDropsAPendingSettle) {
    moving.setInputs(ready, std::nullopt, false);
    moving.advanceFrame(0);
    moving.frameDrawn();
    ASSERT_TRUE(moving.settled());
    // A state that spins unpauses a settled layer at once, without waiting for a frame.
    moving.setInputs(recording, std::nullopt, false);
    EXPECT_FALSE(moving.paused());

    // A take that starts between a frame that asked to settle and its drawing keeps the deck moving.
    moving.setInputs(ready, std::nullopt, true);
    moving.advanceFrame(1); // instant: at rest at once, so this frame asks to settle
    moving.setInputs(recording, std::nullopt, true);
    moving.frameDrawn();
    EXPECT_FALSE(moving.paused());
}

TEST_F(DeckMovingTest, ListeningNeverSettlesEvenAtRest) {
    moving.setInputs(listening, std::nullopt, true);
    EXPECT_EQ(framesUntilSettled(24 * 10), -1);
    EXPECT_EQ(motion->speed(), 0);
}

TEST_F(DeckMovingTest, PausingLetsThePlatterRunDownWithTheArmOnTheRecord) {
    moving.setInputs(playing, std::nullopt, false);
    framesUntilSettled(24 * 3);
    moving.setInputs(paused, std::nullopt, false);
    const int frames = framesUntilSettled(24 * 30);
    // Only the spin runs down, at the 0.9 s constant, so settling takes over 5 s while the arm
    // stays within settleArm of 1.
    EXPECT_GT(frames, 24 * 5);
    EXPECT_NEAR(motion->arm(), 1, DeckMoving::settleArm);
}

TEST_F(DeckMovingTest, APosePrerollsTheMotionOnceAndNeverSettles) {
    // A pose leaves the layer paused. The next advanceFrame jumps arm and speed to the posed
    // values whatever the state, and later frames step nothing.
    moving.setInputs(ready, 1.0, false);
    EXPECT_TRUE(moving.paused());
    moving.advanceFrame(0);
    EXPECT_EQ(motion->arm(), 1);
    EXPECT_EQ(motion->armTarget(), 1);
    EXPECT_EQ(motion->speed(), 5.0 / 9);
    const auto last = motion->last();
    clock.advance(1);
    moving.advanceFrame(clock.monotonicSeconds());
    EXPECT_EQ(motion->last(), last) << "posed already: no further steps";

    moving.setInputs(ready, 0.0, false);
    moving.advanceFrame(clock.monotonicSeconds());
    EXPECT_EQ(motion->arm(), 0);
    EXPECT_EQ(motion->speed(), 0);
    EXPECT_FALSE(moving.settled());
}

// Motion off, the deck is drawn only as often as the clock's tenths change; the platter still
// turns at its speed and the trail behind the groove keeps one entry a frame, as the groove reads it.
TEST_F(DeckMovingTest, WithReducedMotionTheLayerIsDrawnTenTimesASecondOnTheFramesTrail) {
    moving.setInputs(recording, std::nullopt, true);
    EXPECT_EQ(moving.drawInterval(), 0.1);
    moving.advanceFrame(clock.monotonicSeconds());
    for (int tenth = 0; tenth < 20; ++tenth) {
        clock.advance(0.1);
        // Each tenth spans more than one frame interval, yet the trail gains one entry per
        // frameInterval of time. Consecutive entries differ by nominalSpeed × frameInterval, as
        // the loop below checks.
        moving.advanceFrame(clock.monotonicSeconds());
    }
    const double perFrame = DeckMotion::nominalSpeed * DeckMoving::frameInterval;
    for (std::size_t i = DeckMotion::trailLength - 40; i < DeckMotion::trailLength; ++i)
        ASSERT_NEAR(motion->trail(i) - motion->trail(i - 1), perFrame, 1e-9) << i;
    // Twenty tenths make 2 s, so the turns come to about twice nominalSpeed, lagging by at most
    // one frame.
    EXPECT_NEAR(motion->turns(), DeckMotion::nominalSpeed * 2, perFrame * 1.01) << "at most a frame behind";

    moving.setInputs(recording, std::nullopt, false);
    EXPECT_EQ(moving.drawInterval(), DeckMoving::frameInterval);
}

} // namespace
} // namespace tolvane

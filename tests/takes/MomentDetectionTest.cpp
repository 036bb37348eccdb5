/*
 * Tests moment detection on hand-built level histories: stretches of steady power, silence and
 * optional wobble, turned into BlockLevels of 10 ms blocks. Separate tests drive each stage:
 * silence finding, clip grouping, drop finding and rise finding. Others drive detect, which
 * combines clip runs with the history into moments sorted by start. Each case places a known
 * change at a known time and compares kind, start and duration within a tolerance. The tables
 * therefore also pin down the thresholds and caps that the default Options give, such as the 30 s
 * span of a long jump.
 */
#include "takes/MomentDetection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace tolvane;
using namespace tolvane::MomentDetection;

namespace {

using Kind = Moment::Kind;

/** A level history built from stretches of steady level, 10 ms per block. */
struct History {
    // Mean power per block on a linear scale; -20 dB is 0.01.
    std::vector<double> power;
    // Peak amplitude per block. A steady sine at power p peaks at sqrt(2p), capped at 1; for
    // example, about 0.141 at -20 dB.
    std::vector<float> peak;

    /** A steady tone at `db` of power, peaking as a sine would unless told otherwise. */
    History& hold(double seconds, double db, std::optional<float> peakLevel = {}) {
        const double p = std::pow(10, db / 10);
        // One second is 100 blocks. Rounding keeps 1.99 s at exactly 199 blocks.
        const auto blocks = static_cast<std::size_t>(std::llround(seconds * 100));
        power.insert(power.end(), blocks, p);
        peak.insert(peak.end(), blocks,
                    peakLevel.value_or(static_cast<float>(std::min(1.0, std::sqrt(2 * p)))));
        return *this;
    }
    /** Each 100 ms step up to `db` louder or softer, as music is; the same on every run. */
    History& wobble(double db) {
        // The fixed seed makes the offsets the same on every run.
        std::uint32_t state = 12345;
        for (std::size_t a = 0; a < power.size(); a += 10) {
            state = state * 1664525u + 1013904223u;
            // The top 24 bits of the state, scaled into [0, 1) and then into [-db, db]. Each
            // offset applies to ten blocks, which is 100 ms.
            const double offset = (static_cast<double>(state >> 8) / (1 << 24) * 2 - 1) * db;
            const double gain = std::pow(10, offset / 10);
            for (auto k = a; k < std::min(a + 10, power.size()); ++k) {
                power[k] *= gain;
                // Peaks are amplitudes, so they scale by the square root of the power gain.
                peak[k] *= static_cast<float>(std::sqrt(gain));
            }
        }
        return *this;
    }
    // Silent blocks have zero power and zero peak.
    History& silence(double seconds) {
        const auto blocks = static_cast<std::size_t>(std::llround(seconds * 100));
        power.insert(power.end(), blocks, 0);
        peak.insert(peak.end(), blocks, 0);
        return *this;
    }
    // Blocks are 0.01 s long. The total defaults to the length of all blocks, but it can be
    // shorter to model a take that ends inside its last block.
    BlockLevels levels(std::optional<double> totalSeconds = {}) const {
        return BlockLevels::build(power, peak, 0.01,
                                  totalSeconds.value_or(static_cast<double>(power.size()) * 0.01));
    }
};

// Builds a bare Moment for tests that pass drops in or sort moments; all other fields keep their
// defaults.
Moment moment(Kind kind, double start, double duration = 0) {
    Moment m;
    m.kind = kind;
    m.start = start;
    m.duration = duration;
    return m;
}

struct Expected {
    Kind kind;
    double start;
    double duration;
};

// Writes every found moment's id and duration into the trace, so a wrong count shows what was
// detected. Then it compares the moments one by one, in order.
void expectMoments(const std::vector<Moment>& moments, const std::vector<Expected>& expected,
                   const std::string& name, double tolerance = 0.05) {
    std::string found = name + ", found:";
    for (const auto& m : moments)
        found += " " + m.id() + " for " + std::to_string(m.duration) + " s";
    SCOPED_TRACE(found);
    ASSERT_EQ(moments.size(), expected.size()) << name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(moments[i].kind, expected[i].kind) << name << " #" << i;
        EXPECT_NEAR(moments[i].start, expected[i].start, tolerance) << name << " #" << i;
        EXPECT_NEAR(moments[i].duration, expected[i].duration, tolerance) << name << " #" << i;
    }
}

} // namespace

// Silence is judged at -50 dB over at least 2 s: exactly 200 silent blocks are enough, 199 are
// not. A block whose peak equals the -50 dB amplitude is not silent, but one just below it is,
// even though its power is -70 dB in both cases. A silence that runs to the end is cut at the
// take's 3.995 s, giving 2.995 s. One loud block between two silences keeps them apart.
TEST(MomentDetection, Silences) {
    const float amplitude = std::pow(10.0f, -50.0f / 20.0f);
    const struct {
        const char* name;
        History history;
        std::optional<double> total;
        std::vector<TakeAnalysis::Run> silences;
    } cases[] = {
        {"200 silent blocks", History().hold(1, -20).silence(2).hold(1, -20), {}, {{1, 2}}},
        {"199 silent blocks", History().hold(1, -20).silence(1.99).hold(1, -20), {}, {}},
        {"quiet but not silent", History().hold(1, -20).hold(3, -70, amplitude).hold(1, -20), {}, {}},
        {"just below the amplitude",
         History().hold(1, -20).hold(3, -70, std::nextafter(amplitude, 0.0f)),
         {},
         {{1, 3}}},
        {"silent from the start", History().silence(2.5).hold(1, -20), {}, {{0, 2.5}}},
        {"silence to the end stops at the take's end",
         History().hold(1, -20).silence(3),
         3.995,
         {{1, 2.995}}},
        {"two silences", History().silence(2).hold(0.01, -20).silence(2), {}, {{0, 2}, {2.01, 2}}},
    };
    for (const auto& c : cases) {
        const auto found = findSilences(c.history.levels(c.total), -50, 2);
        ASSERT_EQ(found.size(), c.silences.size()) << c.name;
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(found[i].start, c.silences[i].start, 1e-9) << c.name;
            EXPECT_NEAR(found[i].duration, c.silences[i].duration, 1e-9) << c.name;
        }
    }
}

// Clip runs closer than the group gap merge. The first pair ends at 10.0 and the next run starts
// at 11.99, giving one moment from 9.5 to 12.0 with 0.51 s clipped, while a gap of exactly 2.0 s
// splits them. The chained runs are 1.4 s apart and then 2.8 s apart, so the first three form a
// 3.2 s moment with 0.4 s clipped.
TEST(MomentDetection, ClipRunsGroupIntoMoments) {
    const auto levels = History().hold(20, -10).levels();
    const Options options;
    const struct {
        const char* name;
        std::vector<TakeAnalysis::Run> runs;
        std::vector<Expected> moments;
        std::vector<double> clippedSeconds;
    } cases[] = {
        {"none", {}, {}, {}},
        {"within the group gap", {{9.5, 0.5}, {11.99, 0.01}}, {{Kind::clip, 9.5, 2.5}}, {0.51}},
        {"exactly the group gap apart",
         {{9.5, 0.5}, {12.0, 0.01}},
         {{Kind::clip, 9.5, 0.5}, {Kind::clip, 12, 0.01}},
         {0.5, 0.01}},
        {"chained",
         {{1, 0.1}, {2.5, 0.1}, {4, 0.2}, {7, 0.1}},
         {{Kind::clip, 1, 3.2}, {Kind::clip, 7, 0.1}},
         {0.4, 0.1}},
    };
    for (const auto& c : cases) {
        const auto moments = groupClipMoments(levels, c.runs, options);
        expectMoments(moments, c.moments, c.name, 1e-9);
        for (std::size_t i = 0; i < moments.size() && i < c.clippedSeconds.size(); ++i)
            EXPECT_NEAR(moments[i].clippedSeconds, c.clippedSeconds[i], 1e-12) << c.name;
    }
}

// With default options, a 5 dB drop is not reported but a 7 dB drop is. A drop of 1 s is too
// short, while 2 s is enough. A change lasting 40 s is reported as a 30 s jump. A drop running to
// the end is a jump when 90 s remain and nothing when 50 s remain. A 5 s rise ends about 0.07 s
// late. A rise 2 s after a silence is not reported, while one 4 s after is. Nothing is reported
// when everything is below -50 dB.
TEST(MomentDetection, DropsAndRises) {
    const struct {
        const char* name;
        History history;
        std::vector<Expected> moments;
    } cases[] = {
        {"steady level", History().hold(45, -20), {}},
        {"10 dB down for 5 s", History().hold(20, -20).hold(5, -30).hold(20, -20), {{Kind::drop, 20, 5}}},
        {"7 dB down for 5 s", History().hold(20, -20).hold(5, -27).hold(20, -20), {{Kind::drop, 20, 5}}},
        {"5 dB down is too shallow", History().hold(20, -20).hold(5, -25).hold(20, -20), {}},
        {"down for 1 s is too short", History().hold(20, -20).hold(1, -30).hold(20, -20), {}},
        {"down for 2 s", History().hold(20, -20).hold(2, -30).hold(20, -20), {{Kind::drop, 20, 2}}},
        // Coming back to where it was ends the over-long drop; going clearly past it is a jump.
        {"down for 40 s", History().hold(20, -20).hold(40, -30).hold(19, -20), {{Kind::jump, 20, 30}}},
        {"down for 40 s, then up past where it was",
         History().hold(20, -20).hold(40, -30).hold(19, -10),
         {{Kind::jump, 20, 30}, {Kind::jump, 60, 19}}},
        {"down to the end, 90 s before it", History().hold(20, -20).hold(90, -30), {{Kind::jump, 20, 30}}},
        {"down to the end, 50 s before it", History().hold(20, -20).hold(50, -30), {}},
        {"10 dB up for 5 s", History().hold(20, -20).hold(5, -10).hold(20, -20), {{Kind::jump, 20, 5.07}}},
        {"up for 1 s is too short", History().hold(20, -20).hold(1, -10).hold(20, -20), {}},
        {"up for 40 s", History().hold(20, -20).hold(40, -10).hold(5, -20), {{Kind::jump, 20, 30}}},
        {"rise 2 s after a silence",
         History().hold(20, -20).silence(3).hold(2, -20).hold(5, -10).hold(10, -20),
         {{Kind::silence, 20, 3}}},
        {"rise 4 s after a silence",
         History().hold(20, -20).silence(3).hold(4, -20).hold(5, -10).hold(10, -20),
         {{Kind::silence, 20, 3}, {Kind::jump, 27, 5.07}}},
        {"shorter than a second", History().hold(0.5, -20).hold(0.4, -40), {}},
        {"everything below -50 dB",
         History().hold(20, -60, 0.01f).hold(5, -80, 0.01f).hold(20, -60, 0.01f),
         {}},
    };
    for (const auto& c : cases)
        expectMoments(detect(c.history.levels(), {}, Options()).moments, c.moments, c.name, 0.1);
}

TEST(MomentDetection, DropEdgesAreRefinedBetweenBlocks) {
    // The smoothed level falls linearly over 41 blocks centred on block 2000; it meets the midpoint
    // between the reference and the level during the drop halfway, at the boundary of blocks 1999/2000.
    const auto drops = findDrops(History().hold(20, -20).hold(5, -30).hold(20, -20).levels(), Options(), {});
    ASSERT_EQ(drops.size(), 1u);
    // A tolerance of 0.006 s is under one 10 ms block, so the edges must fall between block times
    // rather than on whole blocks.
    EXPECT_NEAR(drops[0].start, 20.0, 0.006);
    EXPECT_NEAR(drops[0].start + drops[0].duration, 25.0, 0.006);
}

TEST(MomentDetection, LevelsAroundAMoment) {
    // The 40 s drop becomes a 30 s jump. Its level after is measured past the 30 s span, still
    // inside the drop, so the change reads about -10 dB. A -30 dB sine peaks at 10·log10(2·10^-3),
    // about -27 dB.
    const auto result = detect(History().hold(20, -20).hold(40, -30).hold(19, -20).levels(), {}, Options());
    ASSERT_EQ(result.moments.size(), 1u);
    const auto& jump = result.moments[0];
    ASSERT_TRUE(jump.levelBeforeDB && jump.levelAfterDB);
    EXPECT_NEAR(*jump.levelBeforeDB, -20, 0.1);
    EXPECT_NEAR(jump.levelDuringDB, -30, 0.1);
    EXPECT_NEAR(*jump.levelAfterDB, -30, 0.1) << "measured after the 30 s span, still inside the drop";
    EXPECT_NEAR(jump.peakDB, 10 * std::log10(2 * std::pow(10, -3.0)), 0.01); // a sine's peak at -30 dB
    EXPECT_NEAR(*jump.changeDB(), -10, 0.2);
    EXPECT_EQ(jump.clippedSeconds, 0);

    // A clip at the very start has nothing before it; a silence to the end has nothing after it.
    const auto edges = detect(History().hold(5, -20).silence(3).levels(), {{0, 0.5}}, Options());
    ASSERT_EQ(edges.moments.size(), 2u);
    EXPECT_EQ(edges.moments[0].kind, Kind::clip);
    EXPECT_FALSE(edges.moments[0].levelBeforeDB);
    EXPECT_NEAR(*edges.moments[0].levelAfterDB, -20, 1e-4);
    EXPECT_EQ(edges.moments[1].kind, Kind::silence);
    EXPECT_FALSE(edges.moments[1].levelAfterDB);
    // A silence reports -120 dB as both its level and its peak.
    EXPECT_EQ(edges.moments[1].levelDuringDB, -120);
    EXPECT_EQ(edges.moments[1].peakDB, -120);
}

// The drop is first measured alone. Silences that only touch its start or end leave it reported,
// while an overlap of just 1 ms removes it.
TEST(MomentDetection, DropsOverlappingASilenceAreLeftOut) {
    const auto levels = History().hold(20, -20).hold(5, -30).hold(20, -20).levels();
    const auto alone = findDrops(levels, Options(), {});
    ASSERT_EQ(alone.size(), 1u);
    const double start = alone[0].start, end = alone[0].start + alone[0].duration;
    const struct {
        const char* name;
        TakeAnalysis::Run silence;
        bool reported;
    } cases[] = {
        {"ends where the drop starts", {start - 2, 2}, true},
        {"ends just inside the drop", {start - 2, 2.001}, false},
        {"starts where the drop ends", {end, 2}, true},
        {"starts just inside the drop", {end - 0.001, 2}, false},
        {"inside the drop", {start + 1, 2}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findDrops(levels, Options(), {c.silence}).size(), c.reported ? 1u : 0u) << c.name;
}

// A silence or drop that ends 2 s before the rise suppresses it, and one that ends 4 s before does
// not. A silence starting exactly at the rise does not suppress it either.
TEST(MomentDetection, RisesAreBlockedOnlyWithinContextAfterASpan) {
    const auto levels = History().hold(20, -20).hold(5, -10).hold(20, -20).levels();
    const auto alone = findRises(levels, Options(), {}, {});
    ASSERT_EQ(alone.size(), 1u);
    const double start = alone[0].start;
    const struct {
        const char* name;
        std::vector<TakeAnalysis::Run> silences;
        std::vector<Moment> drops;
        bool reported;
    } cases[] = {
        {"silence ending 2 s before", {{start - 4, 2}}, {}, false},
        {"silence ending 4 s before", {{start - 6, 2}}, {}, true},
        {"drop ending 2 s before", {}, {moment(Kind::drop, start - 4, 2)}, false},
        {"drop ending 4 s before", {}, {moment(Kind::drop, start - 6, 2)}, true},
        {"silence starting at the rise", {{start, 2}}, {}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findRises(levels, Options(), c.silences, c.drops).size(), c.reported ? 1u : 0u) << c.name;
}

// findDrops reports the 40 s drop as a jump. When that drop is passed in, the return to -20 dB is
// no rise; without it, findRises reports one.
TEST(MomentDetection, ARiseBackToTheLevelBeforeAGivenDropIsNoMoment) {
    const auto levels = History().hold(20, -20).hold(40, -30).hold(19, -20).levels();
    const auto drops = findDrops(levels, Options(), {});
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].kind, Kind::jump);
    EXPECT_EQ(findRises(levels, Options(), {}, {}).size(), 1u) << "without the drop, the way back is a rise";
    EXPECT_TRUE(findRises(levels, Options(), {}, drops).empty());
}

TEST(MomentDetection, OrderByStartKeepsTheAssemblyOrderOnTies) {
    const auto history = History().hold(10, -20).silence(3).hold(5, -20);
    const auto levels = history.levels();
    // Block 1000 starts at 10.0 s, where the silence begins. A clip there ties with the silence,
    // and detect lists the clip first.
    const double silenceStart = levels.blockSeconds() * 1000;
    const auto result = detect(levels, {{2, 0.01}, {silenceStart, 0.01}}, Options());
    ASSERT_EQ(result.moments.size(), 3u);
    EXPECT_EQ(result.moments[0].kind, Kind::clip);
    EXPECT_EQ(result.moments[0].start, 2);
    EXPECT_EQ(result.moments[1].kind, Kind::clip);
    EXPECT_EQ(result.moments[2].kind, Kind::silence);
    EXPECT_EQ(result.moments[1].start, result.moments[2].start);
    ASSERT_EQ(result.silences.size(), 1u);

    // Sorting is stable: the three moments at 5 s keep their given order behind the drop at 3 s.
    const auto sorted = sortMomentsByStart(
        {moment(Kind::jump, 5), moment(Kind::drop, 3), moment(Kind::silence, 5), moment(Kind::clip, 5)});
    const Kind kinds[] = {Kind::drop, Kind::jump, Kind::silence, Kind::clip};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(sorted[i].kind, kinds[i]);
}

TEST(MomentDetection, OneLevelChangeDoesNotHideTheNextOnes) {
    const struct {
        const char* name;
        History history;
        std::vector<Expected> moments;
    } cases[] = {
        {"a drop, then a rise",
         History().hold(150, -24).hold(10, -39).hold(40, -24).hold(10, -16).hold(90, -24),
         {{Kind::drop, 150, 10}, {Kind::jump, 200, 10}}},
        {"the same after a short burst",
         History().hold(60, -24).hold(3, -9).hold(87, -24).hold(10, -39).hold(40, -24).hold(10, -16).hold(
             90, -24),
         {{Kind::jump, 60, 3}, {Kind::drop, 150, 10}, {Kind::jump, 200, 10}}},
        {"a drop that never comes back, then a deeper one",
         History().hold(100, -20).hold(100, -28).hold(5, -40).hold(95, -28),
         {{Kind::jump, 100, 30}, {Kind::drop, 200, 5}}},
        {"a rise that never comes back, then a higher one",
         History().hold(60, -24).hold(90, -16).hold(5, -6).hold(145, -16),
         {{Kind::jump, 60, 30}, {Kind::jump, 150, 5}}},
    };
    // A rise ends where the smoothed level falls back under its threshold, up to 0.2 s late.
    for (const auto& c : cases)
        expectMoments(detect(c.history.levels(), {}, Options()).moments, c.moments, c.name, 0.25);
}

// Places ten changes against a -24 dB base over 2400 s, each ending before the next starts. wobble
// then adds up to ±1.5 dB every 100 ms across the whole take. The 45 s and 40 s spans are expected
// as 30 s jumps, and every start and duration must hold within 1 s.
TEST(MomentDetection, EveryPlacedChangeIsFoundInALongTake) {
    const struct {
        double start, seconds, db;
        Expected moment;
    } changes[] = {
        {120, 5, -12, {Kind::jump, 120, 5}},     {300, 8, -36, {Kind::drop, 300, 8}},
        {480, 20, -16, {Kind::jump, 480, 20}},   {700, 45, -34, {Kind::jump, 700, 30}},
        {900, 2.5, -10, {Kind::jump, 900, 2.5}}, {1100, 4, -40, {Kind::drop, 1100, 4}},
        {1300, 40, -14, {Kind::jump, 1300, 30}}, {1600, 12, -33, {Kind::drop, 1600, 12}},
        {1800, 6, -15, {Kind::jump, 1800, 6}},   {2000, 25, -38, {Kind::drop, 2000, 25}},
    };
    History history;
    std::vector<Expected> expected;
    double at = 0;
    for (const auto& change : changes) {
        // hold(change.start - at) fills the base level from the end of the previous change up to
        // the next one.
        history.hold(change.start - at, -24).hold(change.seconds, change.db);
        at = change.start + change.seconds;
        expected.push_back(change.moment);
    }
    history.hold(2400 - at, -24).wobble(1.5);
    expectMoments(detect(history.levels(), {}, Options()).moments, expected, "long take", 1.0);
}

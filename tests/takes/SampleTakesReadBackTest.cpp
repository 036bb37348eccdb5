// Sample takes as the rest of the takes library sees them: listed, scanned, logged and reviewed.

#include "takes/PracticeLog.h"
#include "takes/ReviewRequest.h"
#include "takes/SampleTakes.h"
#include "takes/TakeOverview.h"
#include "takes/TakeScanner.h"
#include "takes/Takes.h"

#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace tolvane;

namespace {

// Pairs each listed take with its scan result, so tests can compare the listing's metadata with
// what the scan measured.
struct Scanned {
    Take take;
    TakeScanner::Result result;
};

/** The standard sample takes written in UTC, listed and scanned, in plan order. */
std::vector<Scanned> scanStandardTakes() {
    // A fresh folder keeps other files out of the listing, and writing in UTC makes the expected
    // creation times exact.
    const auto folder = test::freshFolder();
    const auto files = SampleTakes::write(SampleTakes::standard(), folder, TimeZone::utc());
    const auto listed = Takes::list(folder);
    std::vector<Scanned> scanned;
    // Walks the written files in plan order and finds each one by url in the listing, which may
    // order them differently. A file missing from the listing fails the test and is skipped, so
    // the size checks below fail too.
    for (const auto& file : files) {
        const auto take = std::ranges::find(listed, file, &Take::url);
        EXPECT_NE(take, listed.end()) << file;
        if (take != listed.end())
            scanned.push_back({*take, TakeScanner::compute(file, TakeAnalysis::Options(), 600)});
    }
    return scanned;
}

const std::vector<Scanned>& standardTakes() {
    // The static runs the write and scan once, and every test below reads the same three results.
    static const auto scanned = scanStandardTakes();
    return scanned;
}

/** Whether `second` lies within `slack` seconds of a planned change of level: a breakdown's or gap's edges.
 */
bool nearPlannedChange(const SampleTakes::Layout& layout, double second, double slack) {
    // A track's edges are the start and end of its breakdown and the start and end of the gap that
    // follows the track. A track with neither adds no edges.
    for (const auto& track : layout.tracks) {
        std::vector<double> edges;
        if (track.breakdown)
            edges = {double(track.breakdown->first),
                     double(track.breakdown->first + track.breakdown->second)};
        if (track.gap > 0) {
            edges.push_back(double(track.start + track.length));
            edges.push_back(double(track.start + track.length + track.gap));
        }
        for (const double edge : edges)
            if (std::fabs(second - edge) <= slack)
                return true;
    }
    return false;
}

} // namespace

TEST(SampleTakesReadBack, ListedLikeRecordedTakes) {
    const auto& scanned = standardTakes();
    ASSERT_EQ(scanned.size(), 3u);
    // Plans are ordered newest first, so the creation times descend.
    const char* starts[] = {"2026-09-25T22:10:04Z", "2026-09-23T20:35:41Z", "2026-09-19T21:05:17Z"};
    for (std::size_t i = 0; i < scanned.size(); ++i) {
        const auto& take = scanned[i].take;
        EXPECT_EQ(take.created, Iso8601::parse(starts[i])) << take.url;
        // The listed length equals the plan's whole seconds exactly, and the scan reports the same
        // length as the listing.
        EXPECT_EQ(take.seconds, double(SampleTakes::standard()[i].seconds));
        EXPECT_EQ(take.sampleRate, SampleTakes::rate);
        EXPECT_EQ(take.channels, 2);
        EXPECT_EQ(scanned[i].result.analysis.seconds, take.seconds);
    }
}

TEST(SampleTakesReadBack, ThePlannedClipsAreFoundWhereTheyWerePlanned) {
    const auto& scanned = standardTakes();
    ASSERT_EQ(scanned.size(), 3u);
    // Only the second plan has clips. Its overview reports them at these three positions, and the
    // overview and the analysis agree on 1292 clipped samples.
    EXPECT_EQ(scanned[1].result.overview.clips, (std::vector<std::int64_t>{132, 294, 456}));
    EXPECT_EQ(scanned[1].result.overview.clippedSamples, 1292);
    EXPECT_EQ(scanned[1].result.analysis.clippedSamples, 1292);
    // Computing the overview on its own with the same 600 gives the same result as the combined
    // scan.
    EXPECT_EQ(TakeOverview::compute(scanned[1].take.url, 600), scanned[1].result.overview);
    for (const std::size_t clean : {0u, 2u}) {
        EXPECT_TRUE(scanned[clean].result.overview.clips.empty());
        EXPECT_EQ(scanned[clean].result.analysis.clipMoments(), 0);
    }

    const auto ranges = SampleTakes::clippedRanges(SampleTakes::standard()[1]);
    std::vector<TakeAnalysis::Moment> clips;
    for (const auto& moment : scanned[1].result.analysis.moments)
        if (moment.kind == TakeAnalysis::Moment::Kind::clip)
            clips.push_back(moment);
    ASSERT_EQ(clips.size(), ranges.size());
    // Each clip moment is matched to its planned frame range: its start must lie within 0.002 s
    // and its end within 0.01 s.
    for (std::size_t k = 0; k < clips.size(); ++k) {
        // Full scale falls on three of every seven frames of the range, from its first frame on.
        EXPECT_NEAR(clips[k].start, double(ranges[k].first) / SampleTakes::rate, 0.002) << k;
        EXPECT_NEAR(clips[k].start + clips[k].duration, double(ranges[k].second) / SampleTakes::rate, 0.01)
            << k;
    }
}

TEST(SampleTakesReadBack, EverySecondHasItsPlannedLevel) {
    const auto& scanned = standardTakes();
    ASSERT_EQ(scanned.size(), 3u);
    for (std::size_t p = 0; p < scanned.size(); ++p) {
        const auto& plan = SampleTakes::standard()[p];
        const auto layout = SampleTakes::layout(plan);
        const auto& measured = scanned[p].result.analysis.rmsDB;
        // The scan gives exactly one measured level per second of the layout.
        ASSERT_EQ(measured.size(), layout.levels.size());

        // The synthesis scales one waveform by the planned level, so the measured power level sits
        // a fixed distance from the planned level's decibels in every second, breaks and fades too.
        std::vector<double> offsets;
        for (std::size_t t = 0; t < measured.size(); ++t)
            offsets.push_back(double(measured[t]) - 20 * std::log10(layout.levels[t]));
        auto sorted = offsets;
        std::ranges::sort(sorted);
        // The middle value of the sorted offsets is the reference, so a few outlying seconds
        // cannot shift it. Every other second must then lie within 0.3 dB of it.
        const double typical = sorted[sorted.size() / 2];
        // Seconds holding any clipped frame are exempt from the offset check.
        std::set<std::size_t> clippedSeconds;
        for (const auto& [first, end] : SampleTakes::clippedRanges(plan))
            for (auto f = first; f < end; ++f)
                clippedSeconds.insert(std::size_t(f / 1000));
        for (std::size_t t = 0; t < offsets.size(); ++t) {
            if (!clippedSeconds.contains(t)) {
                EXPECT_NEAR(offsets[t], typical, 0.3) << "plan " << p << ", second " << t;
            }
        }

        // The scan reports no change of level that was not planned.
        for (const auto& moment : scanned[p].result.analysis.moments) {
            // Clips were checked against their planned ranges above, so only the other kinds must
            // lie near a planned edge.
            if (moment.kind == TakeAnalysis::Moment::Kind::clip)
                continue;
            // Either end of the moment may match, because a change can be reported as starting at
            // one planned edge or ending at another.
            EXPECT_TRUE(nearPlannedChange(layout, moment.start, 5) ||
                        nearPlannedChange(layout, moment.start + moment.duration, 5))
                << "plan " << p << ": " << toString(moment.kind) << " at " << moment.start;
        }
    }
}

TEST(SampleTakesReadBack, PractisedAndReviewed) {
    const auto& scanned = standardTakes();
    ASSERT_EQ(scanned.size(), 3u);
    PracticeLog log;
    // Entries are recorded newest first, but the log returns them oldest first, so the second
    // entry is the take with three clips.
    for (const auto& take : scanned)
        log.record(PracticeEntry(take.take, take.result.analysis));
    ASSERT_EQ(log.entries().size(), 3u);
    EXPECT_EQ(log.entries().front().take, "mix-2026-09-19_21-05-17.caf");
    EXPECT_EQ(log.entries()[1].clips, 3);

    // Monday weeks: the 23rd and 25th of September 2026 against the 19th.
    const auto comparison = log.weekly(*Iso8601::parse("2026-09-26T12:00:00Z"), Calendar(TimeZone::utc(), 2));
    EXPECT_EQ(comparison.thisWeek.takes, 2);
    EXPECT_EQ(comparison.thisWeek.seconds, 3734 + 2890);
    EXPECT_EQ(comparison.lastWeek.takes, 1);
    // This week holds the only clips, so clips per hour is not better.
    EXPECT_EQ(comparison.clipsPerHour()->better, false);

    // A limit of 2 keeps two of the three planned clips, which outweigh any other moment in this
    // take. Each facts sentence states the take's length.
    const ReviewRequest request(scanned[1].result.analysis, 2);
    ASSERT_EQ(request.moments.size(), 2u);
    for (const auto& item : request.moments) {
        EXPECT_EQ(item.kind, TakeAnalysis::Moment::Kind::clip);
        EXPECT_TRUE(item.facts.find("of a 2890.0 s take, the signal hits full scale for") !=
                    std::string::npos)
            << item.facts;
    }
    // There is one batch per kept moment.
    EXPECT_EQ(request.batches().size(), 2u);
}

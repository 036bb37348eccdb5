/*
 * Checks that SegmentedAac::split cuts a take into consecutive segments that start on whole
 * frames. Each wanted length is rounded up to whole frames, and any remainder is folded into the
 * last segment; the read ranges are widened by the run-in and run-out frames but clamped to the
 * take.
 */
#include "takes/SegmentedAac.h"

#include <gtest/gtest.h>

using namespace tolvane;

TEST(SegmentedAac, SplitsOnWholeAacFramesWithRunsInsideTheTake) {
    // With 100000 frames and a wanted 10000, the length rounds to 10240: eight full segments end
    // at 81920 and the last takes 18080. With 2^21 − 1 frames and 2^20 there is one segment, since
    // a second would fall short of a full length.
    const struct {
        std::int64_t frames;
        std::int64_t segmentFrames;
        std::size_t segments;
        std::int64_t length; ///< of every segment but the last, which takes the rest
    } cases[] = {
        {100000, 16384, 6, 16384},
        {3 * (1 << 20) + 5, 1 << 20, 3, 1 << 20},
        {(1 << 21) - 1, 1 << 20, 1, 0},
        {1 << 21, 1 << 20, 2, 1 << 20},
        {100000, 10000, 9, 10240}, // rounded up to whole frames
        {0, 16384, 1, 0},
    };
    for (const auto& c : cases) {
        const auto segments = SegmentedAac::split(c.frames, c.segmentFrames);
        ASSERT_EQ(segments.size(), c.segments) << c.frames << " / " << c.segmentFrames;
        std::int64_t next = 0;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const auto& s = segments[i];
            EXPECT_EQ(s.start, next);
            EXPECT_EQ(s.start % SegmentedAac::frameLength, 0);
            EXPECT_EQ(s.end - s.start, i + 1 < segments.size() ? c.length : c.frames - s.start);
            EXPECT_EQ(s.readFrom, std::max<std::int64_t>(s.start - SegmentedAac::runInFrames, 0));
            EXPECT_EQ(s.readTo, std::min(s.end + SegmentedAac::runOutFrames, c.frames));
            next = s.end;
        }
        EXPECT_EQ(next, c.frames);
        if (segments.size() > 1) {
            // The last segment absorbs any remainder short of a full length, so it spans at least
            // one length and less than two.
            EXPECT_GE(segments.back().end - segments.back().start, c.length);
            EXPECT_LT(segments.back().end - segments.back().start, 2 * c.length);
        }
    }
}

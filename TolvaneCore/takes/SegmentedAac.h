#pragma once

#include "platform/files/PcmReader.h"
#include "platform/media/M4aMuxer.h"

#include <cstdint>
#include <functional>
#include <stop_token>
#include <vector>

namespace tolvane {

/**
    AAC for a long take, encoded in independent segments on several threads and joined into one
    stream without a seam.

    AAC frames overlap their neighbours, and an encoder adapts to what it heard before, so a segment
    cannot simply start cold where the last one ended. Each segment's encoder is fed a little more
    than its segment: a run-in before it and a run-out after it, on the same grid of AAC frames as
    the whole take. Of its packets the join keeps those whose time falls inside the segment, so every
    kept packet was encoded with the signal on both sides of it, as a single encoder would have seen
    it; only the encoder's bit-rate bookkeeping starts afresh. The first segment keeps the priming
    packet, the last the encoder's tail.

    encode() blocks its caller, who writes the packets in order while worker threads encode.
*/
struct SegmentedAac {
    /** AAC's frame: segment bounds fall on multiples of it. */
    static constexpr std::int64_t frameLength = 1024;
    /**
        The run-in before each segment: long enough for a fresh encoder's rate control to settle, which
        takes a dozen frames; until then it spends fewer bits than a running one.
    */
    static constexpr std::int64_t runInFrames = 32 * frameLength;
    /** The run-out after each segment: past the encoder's look-ahead and the overlap of its last frame. */
    static constexpr std::int64_t runOutFrames = 8 * frameLength;

    /** One segment: the frames it keeps, and the frames its encoder reads. */
    struct Segment {
        std::int64_t start = 0;    ///< first frame kept
        std::int64_t end = 0;      ///< one past the last frame kept
        std::int64_t readFrom = 0; ///< `start` less the run-in, not before the take's start
        std::int64_t readTo = 0;   ///< `end` plus the run-out, not past the take's end

        bool operator==(const Segment&) const = default;
    };

    /**
        A take of `frames` frames cut into segments of `segmentFrames` (rounded up to whole AAC
        frames), the last one taking the rest: one segment when the take spans fewer than two.
    */
    static std::vector<Segment> split(std::int64_t frames, std::int64_t segmentFrames);

    /**
        Encodes the segments (in order, covering the take) on `threads` workers, each with a reader
        of its own made from `take`, and writes the joined packets to `muxer` on the caller's thread.
        `done` is called on the caller's thread with the frames encoded so far, never decreasing.
        Stops with ExportCancelled when `stop` is asked; passes on the first error of any worker
        (AudioFileError, AudioWriteError) once every worker has ended.
    */
    static void encode(const PcmReader& take, const std::vector<Segment>& segments, int threads,
                       M4aMuxer& muxer, const std::function<void(std::int64_t)>& done, std::stop_token stop);
};

} // namespace tolvane

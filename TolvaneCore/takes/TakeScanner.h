#pragma once

#include "takes/LoudnessMeter.h"
#include "takes/TakeAnalysis.h"
#include "takes/TakeOverview.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

namespace tolvane {

/**
    Reads a take once, front to back, and makes its analysis and its overview from that one read:
    10 ms blocks of power and peak, runs of clipped samples, the integrated loudness, and the
    overview slices; at the end the block levels, the silences and the moments.

    `analyze` and `compute` drive a whole scan. Two threads of the scan's own decode alternate
    chunks of the file, another runs the loudness filter, and the caller's thread measures the blocks
    and the overview; each part works through the same 65536-frame chunks in file order, so the
    result is the same as that of one thread doing it all (`Threads::one`). `analyze` checks its stop
    token before every read and throws ScanCancelled; `compute` never stops early. Both block the
    caller: run them off the main thread. Errors: AudioFileError from the reader,
    std::invalid_argument for options an analysis cannot use, ScanCancelled.

    A scanner value is the state of one scan, fed by one thread at a time; its three parts (blocks,
    loudness, overview) may each be fed on a thread of their own.
*/
class TakeScanner {
public:
    using Options = TakeAnalysis::Options;

    struct Result {
        TakeAnalysis analysis;
        TakeOverview overview;
    };

    enum class Threads { one, several };

    /** The frames each read asks for; the block sums depend on where chunks begin, so it is fixed. */
    static constexpr std::int64_t readFrames = 65536;

    /** A scan of `url` on the caller's thread and helpers, cancellable before every read. */
    static Result analyze(const std::filesystem::path& url, const Options& options,
                          std::int64_t overviewSlices, std::stop_token stop);
    /** The same scan, never cancelled. */
    static Result compute(const std::filesystem::path& url, const Options& options,
                          std::int64_t overviewSlices);
    /** The scan with the choice of threads; `stop` may be a token that never stops. */
    static Result scan(const std::filesystem::path& url, const Options& options, std::int64_t overviewSlices,
                       Threads threads, std::stop_token stop);

    /**
        An empty scan of a stream with these facts; `totalFrames` spreads the overview's slices.
        Throws AudioFileError when the rate is not above 0 or there is no channel, and
        std::invalid_argument for options whose frame, block or step counts do not fit 64 bits.
    */
    TakeScanner(const std::filesystem::path& url, double sampleRate, std::int64_t channels,
                std::int64_t totalFrames, const Options& options, std::int64_t overviewSlices);

    /** Feeds the next chunk to all three parts, in the order overview, loudness, blocks. */
    void add(const float* const* channels, std::int64_t frames);
    /** The block powers, peaks and clip runs of the next chunk. */
    void addToBlocks(const float* const* channels, std::int64_t frames);
    void addToLoudness(const float* const* channels, std::int64_t frames) {
        loudness_->feed(channels, frames);
    }
    void addToOverview(const float* const* channels, std::int64_t frames) {
        overview_.add(channels, channels_, frames);
    }

    /** The analysis and the overview of everything fed; the scanner is used up. */
    Result finish() &&;

    std::int64_t blockFrames() const { return framer_.period; }
    std::int64_t clipGapFrames() const { return clipGapFrames_; }

private:
    /** Counts the clipped samples of a piece frame by frame and extends the clip runs. */
    void followClips(const float* const* channels, std::int64_t offset, std::int64_t count);

    double sampleRate_;
    std::int64_t channels_;
    Options options_;
    std::int64_t clipGapFrames_ = 0;
    Framer framer_;
    double blockSum_ = 0;
    float blockPeak_ = 0;
    std::vector<double> power_;
    std::vector<float> peak_;
    std::vector<std::pair<std::int64_t, std::int64_t>> clipRuns_;
    std::optional<std::pair<std::int64_t, std::int64_t>> openRun_;
    std::int64_t clippedSamples_ = 0;
    std::int64_t frame_ = 0;
    std::optional<LoudnessMeter> loudness_;
    TakeOverview::Builder overview_;
};

} // namespace tolvane

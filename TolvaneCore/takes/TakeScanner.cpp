#include "takes/TakeScanner.h"

#include "platform/files/PcmReader.h"
#include "support/Rounding.h"
#include "support/VectorMath.h"
#include "takes/BlockLevels.h"
#include "takes/MomentDetection.h"
#include "takes/ScanCancelled.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace tolvane {
namespace {

/**
    Chunks read ahead of the slower of the two consumers, 1.4 s of audio each at 48 kHz: enough for
    each thread to ride out a moment without a processor on a busy machine.
*/
constexpr std::int64_t chunksInFlight = 8;

/** Whether `value` becomes a count that fits 64 bits. */
bool fitsCount(double value) {
    return std::isfinite(value) && std::fabs(value) < 9.2e18;
}

void checkOptions(const TakeAnalysis::Options& o, double sampleRate, double blockSeconds) {
    const bool finite = std::isfinite(o.silenceDB) && std::isfinite(o.minSilence) &&
                        std::isfinite(o.dropDB) && std::isfinite(o.minDrop) && std::isfinite(o.maxDrop) &&
                        std::isfinite(o.clipGap) && std::isfinite(o.clipGroup) && std::isfinite(o.context) &&
                        std::isfinite(o.outro);
    if (!finite)
        throw std::invalid_argument("analysis options must be finite numbers");
    if (!fitsCount(o.clipGap * sampleRate) || !fitsCount(o.maxDrop / blockSeconds) ||
        !fitsCount(o.context / (10 * blockSeconds)))
        throw std::invalid_argument("analysis options too large for this sample rate");
}

/** One chunk of the stream, one buffer per channel. */
struct Chunk {
    std::vector<std::vector<float>> samples;
    std::vector<float*> pointers;
    std::int64_t frames = 0;

    Chunk(std::int64_t channels, std::int64_t capacity)
        : samples(static_cast<std::size_t>(channels),
                  std::vector<float>(static_cast<std::size_t>(capacity))) {
        for (auto& channel : samples)
            pointers.push_back(channel.data());
    }
};

/**
    Reads the chunks in order, cancellable before every read, and hands each to its consumer; the
    one-thread scan and every stage of the threaded one read through it.
*/
class ChunkSource {
public:
    ChunkSource(PcmReader& reader, std::stop_token stop) : reader_(reader), stop_(std::move(stop)) {
        capacity_ = std::clamp<std::int64_t>(reader.facts().frames, 1, TakeScanner::readFrames);
    }

    std::int64_t capacity() const { return capacity_; }

    /** Fills `chunk` with the next frames; false at the end. Throws ScanCancelled and read errors. */
    bool next(Chunk& chunk) {
        const auto length = reader_.facts().frames;
        if (read_ >= length)
            return false;
        if (stop_.stop_requested())
            throw ScanCancelled();
        chunk.frames = reader_.read(chunk.pointers.data(), std::min(capacity_, length - read_));
        read_ += chunk.frames;
        return chunk.frames > 0;
    }

private:
    PcmReader& reader_;
    std::stop_token stop_;
    std::int64_t capacity_ = 1;
    std::int64_t read_ = 0;
};

/**
    A ring of chunks between one reading thread and two consumers that each take every chunk in
    order. A slot is read into again only once both consumers are done with it. Whatever ends the
    scan early (a read error, a cancellation, a consumer's failure) wakes every party.
*/
class ChunkPipeline {
public:
    static constexpr int blocks = 0;
    static constexpr int loudness = 1;

    ChunkPipeline(ChunkSource& source, std::int64_t channels) : source_(source) {
        for (std::int64_t i = 0; i < chunksInFlight; ++i)
            slots_.emplace_back(channels, source.capacity());
    }

    void produce() {
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                freed_.wait(lock, [&] {
                    return stopped_ || published_ - std::min(done_[0], done_[1]) < chunksInFlight;
                });
                if (stopped_)
                    return;
            }
            Chunk& chunk = slots_[static_cast<std::size_t>(published_ % chunksInFlight)];
            bool more = false;
            try {
                more = source_.next(chunk);
            } catch (...) {
                stop(std::current_exception());
                return;
            }
            std::lock_guard lock(mutex_);
            if (more)
                ++published_;
            else
                ended_ = true;
            filled_.notify_all();
            if (!more)
                return;
        }
    }

    /** The consumer's next chunk, or null once the stream has ended or the scan has stopped. */
    const Chunk* next(int consumer) {
        std::unique_lock lock(mutex_);
        filled_.wait(lock, [&] { return stopped_ || ended_ || done_[consumer] < published_; });
        if (stopped_ || done_[consumer] == published_)
            return nullptr;
        return &slots_[static_cast<std::size_t>(done_[consumer] % chunksInFlight)];
    }

    void done(int consumer) {
        std::lock_guard lock(mutex_);
        ++done_[consumer];
        freed_.notify_one();
    }

    /** Ends the scan early; the first failure is the one reported. */
    void stop(std::exception_ptr failure) {
        std::lock_guard lock(mutex_);
        if (!failure_)
            failure_ = failure;
        stopped_ = true;
        filled_.notify_all();
        freed_.notify_all();
    }

    /** Once every thread has finished: rethrows what stopped the scan, if anything did. */
    void rethrow() const {
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    ChunkSource& source_;
    std::vector<Chunk> slots_;
    std::mutex mutex_;
    std::condition_variable filled_; ///< the consumers wait here for a chunk
    std::condition_variable freed_;  ///< the reader waits here for a free slot
    std::int64_t published_ = 0;
    std::int64_t done_[2] = {0, 0};
    bool ended_ = false;
    bool stopped_ = false;
    std::exception_ptr failure_;
};

void scanOnOneThread(TakeScanner& scanner, ChunkSource& source, std::int64_t channels) {
    Chunk chunk(channels, source.capacity());
    while (source.next(chunk))
        scanner.add(chunk.pointers.data(), chunk.frames);
}

/**
    Reading, the loudness filter and the block and overview work each on a thread; false, with
    nothing read, when the helper threads cannot be started.
*/
bool scanOnThreads(TakeScanner& scanner, ChunkSource& source, std::int64_t channels) {
    ChunkPipeline pipeline(source, channels);
    const auto consume = [&](int consumer, auto&& work) {
        try {
            while (const Chunk* chunk = pipeline.next(consumer)) {
                work(*chunk);
                pipeline.done(consumer);
            }
        } catch (...) {
            pipeline.stop(std::current_exception());
        }
    };
    std::jthread filter, reader;
    try {
        filter = std::jthread([&] {
            consume(ChunkPipeline::loudness,
                    [&](const Chunk& c) { scanner.addToLoudness(c.pointers.data(), c.frames); });
        });
        reader = std::jthread([&] { pipeline.produce(); });
    } catch (const std::system_error&) {
        pipeline.stop(nullptr);
        return false;
    }
    consume(ChunkPipeline::blocks, [&](const Chunk& c) {
        scanner.addToOverview(c.pointers.data(), c.frames);
        scanner.addToBlocks(c.pointers.data(), c.frames);
    });
    filter.join();
    reader.join();
    pipeline.rethrow();
    return true;
}

} // namespace

TakeScanner::TakeScanner(const std::filesystem::path& url, double sampleRate, std::int64_t channels,
                         std::int64_t totalFrames, const Options& options, std::int64_t overviewSlices)
    : sampleRate_(sampleRate), channels_(channels), options_(options),
      overview_(totalFrames, overviewSlices) {
    if (!(sampleRate > 0) || !std::isfinite(sampleRate) || channels < 1)
        throw AudioFileError("cannot read " + url.string() + ": it has no sample rate or no channels");
    loudness_ = LoudnessMeter::make(channels, sampleRate);
    if (!loudness_)
        throw AudioFileError("cannot read " + url.string() + ": no loudness meter for its format");
    framer_ = {std::max<std::int64_t>(1, Rounding::toCount(sampleRate / 100)), 0};
    checkOptions(options, sampleRate, static_cast<double>(framer_.period) / sampleRate);
    clipGapFrames_ = static_cast<std::int64_t>(sampleRate * options.clipGap);
}

void TakeScanner::add(const float* const* channels, std::int64_t frames) {
    addToOverview(channels, frames);
    addToLoudness(channels, frames);
    addToBlocks(channels, frames);
}

void TakeScanner::addToBlocks(const float* const* channels, std::int64_t frames) {
    const double blockSamples = static_cast<double>(framer_.period * channels_);
    for (const auto& piece : framer_.split(frames)) {
        bool clipped = false;
        for (std::int64_t c = 0; c < channels_; ++c) {
            const float* samples = channels[c] + piece.offset;
            const float s = VectorMath::sumOfSquares(samples, piece.count);
            const float m = VectorMath::largestMagnitude(samples, piece.count);
            blockPeak_ = std::max(blockPeak_, m);
            blockSum_ += static_cast<double>(s);
            clipped = clipped || m >= TakeOverview::clipLevel;
        }
        if (clipped)
            followClips(channels, piece.offset, piece.count);
        if (piece.completes) {
            power_.push_back(blockSum_ / blockSamples);
            peak_.push_back(blockPeak_);
            blockSum_ = 0;
            blockPeak_ = 0;
        }
    }
    frame_ += frames;
}

void TakeScanner::followClips(const float* const* channels, std::int64_t offset, std::int64_t count) {
    for (std::int64_t f = offset; f < offset + count; ++f) {
        bool clipped = false;
        for (std::int64_t c = 0; c < channels_; ++c) {
            if (std::fabs(channels[c][f]) >= TakeOverview::clipLevel) {
                ++clippedSamples_;
                clipped = true;
            }
        }
        if (!clipped)
            continue;
        const std::int64_t a = frame_ + f;
        if (!openRun_) {
            openRun_ = {a, a + 1};
        } else if (a - openRun_->second <= clipGapFrames_) {
            openRun_->second = a + 1;
        } else {
            clipRuns_.push_back(*openRun_);
            openRun_ = {a, a + 1};
        }
    }
}

TakeScanner::Result TakeScanner::finish() && {
    if (framer_.fill > 0) {
        power_.push_back(blockSum_ / static_cast<double>(framer_.fill * channels_));
        peak_.push_back(blockPeak_);
    }
    if (openRun_)
        clipRuns_.push_back(*openRun_);

    const auto levels = BlockLevels::build(std::move(power_), std::move(peak_),
                                           static_cast<double>(framer_.period) / sampleRate_,
                                           static_cast<double>(frame_) / sampleRate_);
    TakeAnalysis analysis;
    analysis.seconds = static_cast<double>(frame_) / sampleRate_;
    analysis.sampleRate = sampleRate_;
    analysis.channels = channels_;
    for (const auto& [a, b] : clipRuns_)
        analysis.clips.push_back(
            {static_cast<double>(a) / sampleRate_, static_cast<double>(b - a) / sampleRate_});
    auto found = MomentDetection::detect(levels, analysis.clips, options_);
    auto seconds = levels.secondLevels();
    analysis.rmsDB = std::move(seconds.rmsDB);
    analysis.peakDB = std::move(seconds.peakDB);
    analysis.clippedSamples = clippedSamples_;
    analysis.silences = std::move(found.silences);
    analysis.loudness = loudness_->integratedLoudness();
    analysis.moments = std::move(found.moments);
    return {std::move(analysis), overview_.finish()};
}

TakeScanner::Result TakeScanner::scan(const std::filesystem::path& url, const Options& options,
                                      std::int64_t overviewSlices, Threads threads, std::stop_token stop) {
    PcmReader reader(url);
    const auto& facts = reader.facts();
    TakeScanner scanner(url, facts.sampleRate, facts.channels, facts.frames, options, overviewSlices);
    ChunkSource source(reader, std::move(stop));
    if (threads == Threads::one || !scanOnThreads(scanner, source, facts.channels))
        scanOnOneThread(scanner, source, facts.channels);
    return std::move(scanner).finish();
}

TakeScanner::Result TakeScanner::analyze(const std::filesystem::path& url, const Options& options,
                                         std::int64_t overviewSlices, std::stop_token stop) {
    return scan(url, options, overviewSlices, Threads::several, std::move(stop));
}

TakeScanner::Result TakeScanner::compute(const std::filesystem::path& url, const Options& options,
                                         std::int64_t overviewSlices) {
    return scan(url, options, overviewSlices, Threads::several, {});
}

} // namespace tolvane

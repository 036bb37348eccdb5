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
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace tolvane {
namespace {

/**
    Chunks read ahead of the slower of the two consumers, 1.4 s of audio each at 48 kHz: eight of
    them let each thread ride out a moment without a processor on a busy machine. A file of many
    channels gets fewer, so the ring stays within a few megabytes where it can.
*/
std::int64_t chunksInFlight(std::int64_t channels, std::int64_t capacity) {
    constexpr std::int64_t ringBytes = 8 << 20;
    const auto chunkBytes = channels * capacity * static_cast<std::int64_t>(sizeof(float));
    return std::clamp<std::int64_t>(ringBytes / std::max<std::int64_t>(chunkBytes, 1), 2, 8);
}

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
    Reads chunk k of the stream: the frames from k × `capacity` on, up to the length the first
    reader's header gave. Cancellable before every read. A chunk that comes back short ends the
    stream, so every way of reading it sees the same chunks.
*/
class ChunkSource {
public:
    ChunkSource(PcmReader& reader, std::int64_t length, std::stop_token stop)
        : reader_(reader), length_(length),
          capacity_(std::clamp<std::int64_t>(length, 1, TakeScanner::readFrames)), stop_(std::move(stop)) {}

    std::int64_t capacity() const { return capacity_; }
    std::int64_t expected(std::int64_t k) const {
        return std::clamp<std::int64_t>(length_ - k * capacity_, 0, capacity_);
    }

    /** Fills `chunk` with chunk `k`; its frames, 0 past the end. Throws ScanCancelled and read errors. */
    std::int64_t read(std::int64_t k, Chunk& chunk) {
        const auto want = expected(k);
        if (want == 0)
            return chunk.frames = 0;
        if (stop_.stop_requested())
            throw ScanCancelled();
        if (reader_.position() != k * capacity_)
            reader_.seek(k * capacity_);
        chunk.frames = reader_.read(chunk.pointers.data(), want);
        // A float take may hold infinities or NaNs, which would make every level after them unusable.
        for (float* samples : chunk.pointers)
            VectorMath::clipNonFinite(samples, chunk.frames);
        return chunk.frames;
    }

private:
    PcmReader& reader_;
    std::int64_t length_;
    std::int64_t capacity_;
    std::stop_token stop_;
};

/**
    A ring of chunks between the reading threads, each decoding every second chunk, and two
    consumers that each take every chunk in order. A chunk is handed on only once those before it
    are; a slot is read into again only once both consumers are done with it. Whatever ends the scan
    early (a read error, a cancellation, a consumer's failure) wakes every party.
*/
class ChunkPipeline {
public:
    static constexpr int blocks = 0;
    static constexpr int loudness = 1;

    ChunkPipeline(std::int64_t channels, std::int64_t capacity)
        : inFlight_(chunksInFlight(channels, capacity)), ready_(static_cast<std::size_t>(inFlight_), false) {
        for (std::int64_t i = 0; i < inFlight_; ++i)
            slots_.emplace_back(channels, capacity);
    }

    /** Reads chunks `first`, `first` + `step`, … through `source` until the stream ends. */
    void produce(ChunkSource& source, std::int64_t first, std::int64_t step) {
        for (std::int64_t k = first;; k += step) {
            {
                std::unique_lock lock(mutex_);
                freed_.wait(lock, [&] {
                    return stopped_ ||
                           (started_ && (k >= end_ || k - std::min(done_[0], done_[1]) < inFlight_));
                });
                if (stopped_ || k >= end_)
                    return;
            }
            Chunk& chunk = slot(k);
            std::int64_t n = 0;
            try {
                n = source.read(k, chunk);
            } catch (...) {
                stop(std::current_exception());
                return;
            }
            std::lock_guard lock(mutex_);
            if (n < source.expected(k) || n == 0) {
                end_ = std::min(end_, n == 0 ? k : k + 1);
                freed_.notify_all();
            }
            if (n > 0)
                ready_[static_cast<std::size_t>(k % inFlight_)] = true;
            while (published_ < end_ && ready_[static_cast<std::size_t>(published_ % inFlight_)]) {
                ready_[static_cast<std::size_t>(published_ % inFlight_)] = false;
                ++published_;
            }
            filled_.notify_all();
            if (n < source.expected(k) || n == 0)
                return;
        }
    }

    /** Lets the readers begin, once every thread of the scan is there. */
    void start() {
        std::lock_guard lock(mutex_);
        started_ = true;
        freed_.notify_all();
    }

    /** The consumer's next chunk, or null once the stream has ended or the scan has stopped. */
    const Chunk* next(int consumer) {
        std::unique_lock lock(mutex_);
        filled_.wait(lock,
                     [&] { return stopped_ || done_[consumer] < published_ || done_[consumer] >= end_; });
        if (stopped_ || done_[consumer] >= published_)
            return nullptr;
        return &slot(done_[consumer]);
    }

    void done(int consumer) {
        std::lock_guard lock(mutex_);
        ++done_[consumer];
        freed_.notify_all();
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
    Chunk& slot(std::int64_t k) { return slots_[static_cast<std::size_t>(k % inFlight_)]; }

    std::int64_t inFlight_;
    std::vector<Chunk> slots_;
    std::vector<bool> ready_; ///< read, waiting for the chunks before it
    std::mutex mutex_;
    std::condition_variable filled_;                              ///< the consumers wait here for a chunk
    std::condition_variable freed_;                               ///< the readers wait here for a free slot
    std::int64_t published_ = 0;                                  ///< chunks handed to the consumers
    std::int64_t end_ = std::numeric_limits<std::int64_t>::max(); ///< the first chunk past the stream
    std::int64_t done_[2] = {0, 0};
    bool started_ = false;
    bool stopped_ = false;
    std::exception_ptr failure_;
};

void scanOnOneThread(TakeScanner& scanner, ChunkSource& source, std::int64_t channels) {
    Chunk chunk(channels, source.capacity());
    for (std::int64_t k = 0;; ++k) {
        const auto n = source.read(k, chunk);
        if (n > 0)
            scanner.add(chunk.pointers.data(), n);
        if (n == 0 || n < source.expected(k))
            return;
    }
}

/**
    Two threads decoding alternate chunks, one running the loudness filter and the caller's doing
    the blocks and the overview; false, with nothing read, when the helper threads cannot be started.
*/
bool scanOnThreads(TakeScanner& scanner, PcmReader& reader, ChunkSource& first, std::int64_t length,
                   std::stop_token stop) {
    const auto channels = reader.facts().channels;
    std::unique_ptr<PcmReader> secondReader;
    try {
        secondReader = PcmReader::another(reader);
    } catch (const AudioFileError&) {
        return false;
    }
    ChunkSource second(*secondReader, length, std::move(stop));
    ChunkPipeline pipeline(channels, first.capacity());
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
    std::jthread filter, even, odd;
    try {
        filter = std::jthread([&] {
            consume(ChunkPipeline::loudness,
                    [&](const Chunk& c) { scanner.addToLoudness(c.pointers.data(), c.frames); });
        });
        even = std::jthread([&] { pipeline.produce(first, 0, 2); });
        odd = std::jthread([&] { pipeline.produce(second, 1, 2); });
    } catch (const std::system_error&) {
        pipeline.stop(nullptr);
        return false;
    }
    pipeline.start();
    consume(ChunkPipeline::blocks, [&](const Chunk& c) {
        scanner.addToOverview(c.pointers.data(), c.frames);
        scanner.addToBlocks(c.pointers.data(), c.frames);
    });
    filter.join();
    even.join();
    odd.join();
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
    const auto facts = reader.facts();
    TakeScanner scanner(url, facts.sampleRate, facts.channels, facts.frames, options, overviewSlices);
    ChunkSource source(reader, facts.frames, stop);
    if (threads == Threads::one || !scanOnThreads(scanner, reader, source, facts.frames, stop))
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

/*
 * Encodes a take's segments in parallel and writes the joined packets in order. Workers take
 * segment indices from a shared counter and encode each segment with a fresh encoder over its
 * run-in and run-out. They trim the packets and leave them in that segment's slot of
 * Shared::finished. The calling thread waits on the condition variable, writes finished slots
 * strictly in index order to the muxer, and reports progress. The first stored exception, a stop
 * request or Shared::abandon ends the workers, and Workers' destructor joins them on every exit
 * from encode.
 */
#include "takes/SegmentedAac.h"

#include "takes/ExportCancelled.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace tolvane {
namespace {

using Packets = std::vector<M4aEncoder::Packet>;

/** Frames read and encoded at a time by each worker. */
constexpr std::int64_t chunkFrames = 32768;

/** What the workers and the writing caller share. */
struct Shared {
    // Guards nextSegment, finished, encodedFrames and error. `abandon` is atomic and is read
    // without the lock.
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t nextSegment = 0;
    // Filled by a worker when its segment is done and emptied by the caller once written. Segment
    // i+1 is never written before segment i.
    std::vector<std::optional<Packets>> finished; ///< per segment, until written
    std::int64_t encodedFrames = 0;
    std::exception_ptr error;
    std::atomic<bool> abandon{false}; ///< raised on the first error and when the caller leaves
};

/** Ends the workers on every way out of encode(): all are told first, then all are joined. */
struct Workers {
    Shared& shared;
    std::vector<std::thread> threads;

    // Every thread is told to stop before the first join, so no join waits on a worker that has
    // not yet seen the flag.
    ~Workers() {
        shared.abandon = true;
        for (auto& thread : threads)
            thread.join();
    }
};

/** The frames of [from, to) that also lie in [start, end). */
std::int64_t overlap(std::int64_t from, std::int64_t to, std::int64_t start, std::int64_t end) {
    // For example, [0, 32768) against [30000, 70000) shares 2768 frames; ranges that do not touch
    // give 0.
    return std::max<std::int64_t>(0, std::min(to, end) - std::max(from, start));
}

/** The packets of the segment's own frames, their times moved from the encoder's start to the take's. */
Packets keptPackets(Packets packets, const SegmentedAac::Segment& segment, bool first, bool last) {
    Packets kept;
    for (auto& packet : packets) {
        // The encoder counts time from the first frame it was fed. Adding `readFrom` puts packets
        // on the take's timeline. The first segment also keeps packets before `start`, and the
        // last keeps those at or after `end`.
        packet.pts += segment.readFrom;
        if ((first || packet.pts >= segment.start) && (last || packet.pts < segment.end))
            kept.push_back(std::move(packet));
    }
    return kept;
}

void encodeSegment(PcmReader& reader, const std::vector<SegmentedAac::Segment>& segments, std::size_t index,
                   Shared& shared, const std::stop_token& stop, std::vector<std::vector<float>>& buffers) {
    const auto& segment = segments[index];
    const auto& facts = reader.facts();
    M4aEncoder encoder(M4aEncoder::Codec::aac, static_cast<int>(facts.channels), facts.sampleRate);
    std::vector<float*> channels;
    for (auto& buffer : buffers)
        channels.push_back(buffer.data());

    Packets packets;
    reader.seek(segment.readFrom);
    std::int64_t position = segment.readFrom;
    // The final chunk's kept frames are counted only together with the finished packets. Progress
    // therefore reaches a segment's full length only once the segment can be written.
    std::int64_t held = 0; // the last chunk's frames count once the segment is handed over
    while (position < segment.readTo) {
        // Checked between chunks. Returning here leaves this segment's slot empty, and the caller
        // stops on the error or stop request.
        if (stop.stop_requested() || shared.abandon)
            return;
        const auto n = reader.read(channels.data(), std::min(chunkFrames, segment.readTo - position));
        // A read of zero frames before `readTo` means the file is shorter than its header says.
        if (n == 0)
            throw AudioFileError("the take ended at frame " + std::to_string(position) +
                                 ", before the length its header gives");
        encoder.encode(channels.data(), n, packets);
        // Only frames inside [start, end) count toward progress, so run-ins and run-outs read
        // twice are not counted twice. Across all segments, the counts add up to the take's
        // frames.
        const auto kept = overlap(position, position + n, segment.start, segment.end);
        position += n;
        if (position < segment.readTo) {
            std::lock_guard lock(shared.mutex);
            shared.encodedFrames += kept;
        } else {
            held = kept;
        }
        shared.changed.notify_one();
    }
    encoder.flush(packets);
    auto kept = keptPackets(std::move(packets), segment, index == 0, index + 1 == segments.size());
    {
        std::lock_guard lock(shared.mutex);
        shared.finished[index] = std::move(kept);
        shared.encodedFrames += held;
    }
    shared.changed.notify_one();
}

void work(const PcmReader& take, const std::vector<SegmentedAac::Segment>& segments, Shared& shared,
          const std::stop_token& stop) {
    try {
        // Each worker reads through its own reader, and its per-channel buffers of chunkFrames
        // floats are reused for every chunk.
        const auto reader = PcmReader::another(take);
        std::vector<std::vector<float>> buffers(static_cast<std::size_t>(reader->facts().channels),
                                                std::vector<float>(static_cast<std::size_t>(chunkFrames)));
        for (;;) {
            std::size_t index = 0;
            {
                std::lock_guard lock(shared.mutex);
                // Indices are handed out under the lock, each one once and in increasing order.
                // The counter may pass the segment count; those workers then return.
                index = shared.nextSegment++;
            }
            if (index >= segments.size() || shared.abandon || stop.stop_requested())
                return;
            encodeSegment(*reader, segments, index, shared, stop, buffers);
        }
    } catch (...) {
        {
            std::lock_guard lock(shared.mutex);
            // Only the first error is kept; later ones are dropped.
            if (!shared.error)
                shared.error = std::current_exception();
        }
        shared.abandon = true;
        shared.changed.notify_one();
    }
}

std::int64_t roundUp(std::int64_t value, std::int64_t step) {
    // Rounds up to a multiple of `step`: 5000 with a step of 1024 gives 5120.
    return (value + step - 1) / step * step;
}

} // namespace

std::vector<SegmentedAac::Segment> SegmentedAac::split(std::int64_t frames, std::int64_t segmentFrames) {
    // For example, 100000 frames with segments of 30000: the length becomes 30720 and there are 3
    // segments, [0, 30720), [30720, 61440) and [61440, 100000). The second segment reads from 0,
    // because 30720 − 32768 is negative.
    const auto length = roundUp(std::max<std::int64_t>(segmentFrames, 1), frameLength);
    // A take shorter than one segment length still gets one segment, covering [0, frames).
    const auto count = std::max<std::int64_t>(frames / length, 1);
    std::vector<Segment> segments;
    for (std::int64_t i = 0; i < count; ++i) {
        Segment segment;
        segment.start = i * length;
        segment.end = i + 1 == count ? frames : (i + 1) * length;
        segment.readFrom = std::max<std::int64_t>(segment.start - runInFrames, 0);
        segment.readTo = std::min(segment.end + runOutFrames, frames);
        segments.push_back(segment);
    }
    return segments;
}

void SegmentedAac::encode(const PcmReader& take, const std::vector<Segment>& segments, int threads,
                          M4aMuxer& muxer, const std::function<void(std::int64_t)>& done,
                          std::stop_token stop) {
    Shared shared;
    shared.finished.resize(segments.size());
    // Wakes the caller when the export is cancelled while every worker is deep in a chunk.
    const std::stop_callback wake(stop, [&shared] {
        // The notify is made under the mutex, so it cannot fall between the caller's check of the
        // predicate and its wait.
        std::lock_guard lock(shared.mutex);
        shared.changed.notify_all();
    });
    // Declared after `shared` and `wake`, so its destructor joins the workers before either of
    // them is destroyed.
    Workers workers{shared, {}};
    for (int i = 0; i < std::max(threads, 1); ++i)
        workers.threads.emplace_back([&] { work(take, segments, shared, stop); });

    std::size_t written = 0;
    std::int64_t reported = 0;
    // The lock is held except while packets go to the muxer and while `done` runs, so workers can
    // keep storing results meanwhile.
    std::unique_lock lock(shared.mutex);
    while (written < segments.size()) {
        shared.changed.wait(lock, [&] {
            // The caller wakes for an error, a stop request, the next segment in order becoming
            // ready, or a change in progress.
            return shared.error || stop.stop_requested() || shared.finished[written] ||
                   shared.encodedFrames != reported;
        });
        if (shared.error || stop.stop_requested())
            break;
        while (written < segments.size() && shared.finished[written]) {
            // The slot is moved out and cleared under the lock, then written unlocked.
            const Packets packets = std::move(*shared.finished[written]);
            shared.finished[written].reset();
            ++written;
            lock.unlock();
            for (const auto& packet : packets)
                muxer.write(packet);
            lock.lock();
        }
        if (shared.encodedFrames != reported) {
            reported = shared.encodedFrames;
            lock.unlock();
            if (done)
                done(reported);
            lock.lock();
        }
    }
    // Read under the lock before the lock is released.
    const auto error = shared.error;
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
    // Leaving the loop early without an error means a stop was requested. The workers are joined
    // by `workers` as this throws.
    if (written < segments.size())
        throw ExportCancelled();
}

} // namespace tolvane

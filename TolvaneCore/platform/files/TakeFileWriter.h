#pragma once

#include "platform/files/FrameRing.h"
#include "platform/files/TakeFormat.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <semaphore.h>
#include <stdexcept>
#include <string>
#include <thread>

struct sf_private_tag;

namespace tolvane {

/**
    Writes one take file: 24-bit integer samples in a CAF or WAV container, fed with interleaved
    32-bit float frames. The real-time audio thread hands frames over with write(), which only
    copies them into a ring of a few seconds made when the file is created; a thread of the
    writer's own takes them from there to disk. Samples outside [−1, 1] are clipped, not wrapped.

    The writer thread sleeps until a quarter of the ring is filled or the header is due, and then
    writes all that is queued in large pieces. The header is brought up to date at least once a
    second while frames arrive, so when the process dies the file still reads back with all but
    about its last second.

    Threads: write() from one producer thread only (the audio thread); limitReached()
    and failedWrites() from any thread; close() and the destructor from the owner
    once the producer has stopped for good. Not copyable.
*/
class TakeFileWriter {
public:
    /** The file could not be created; what() says why in libsndfile's or the system's words. */
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    /** Sizes that a container can hold; CAF has none worth naming. */
    static std::uint64_t dataByteLimit(TakeFormat format);

    /**
        Creates the file at `path` and starts the writer thread; a file that is there already is
        never opened, let alone emptied (Error, "File exists"). `chunkFrames` is
        the most frames the producer hands over in one write(); the ring holds at least two such
        chunks. `dataBytes` caps the sample data; it defaults to the container's own limit.
        Throws Error.
    */
    TakeFileWriter(const std::filesystem::path& path, TakeFormat format, int channels, double sampleRate,
                   std::int64_t chunkFrames, std::optional<std::uint64_t> dataBytes = std::nullopt);
    ~TakeFileWriter();
    TakeFileWriter(const TakeFileWriter&) = delete;
    TakeFileWriter& operator=(const TakeFileWriter&) = delete;

    /**
        Audio thread: queues `frames` interleaved frames. False, and nothing queued, when the ring
        is full or the frames would carry the file past its size limit. Never blocks or allocates.
    */
    bool write(const float* interleaved, std::int64_t frames) noexcept;

    /**
        The file is close to its size limit: less than ten seconds of audio still fit. The owner
        should end the take now, while every frame it delivered is still in the file.
    */
    bool limitReached() const noexcept { return limitReached_.load(std::memory_order_relaxed); }

    /** Disk writes that failed on the writer thread; the frames they carried are not in the file. */
    std::int64_t failedWrites() const noexcept { return failedWrites_.load(std::memory_order_relaxed); }

    /** Writes what is queued, brings the header up to date and closes the file. Idempotent. */
    void close();

    /** The frames a finished take file holds by its header; nothing when it cannot be read. */
    static std::optional<std::int64_t> frameCount(const std::filesystem::path& path);

private:
    struct SoundFileCloser {
        void operator()(sf_private_tag* file) const noexcept;
    };
    /** An open libsndfile handle with its descriptor, both closed (the header written) when it ends. */
    using SoundFile = std::unique_ptr<sf_private_tag, SoundFileCloser>;

    /**
        The writer thread's wake-up call: a semaphore, since posting one never blocks and is
        allowed on the audio thread. Not copyable.
    */
    class WakeUp {
    public:
        WakeUp() noexcept;
        ~WakeUp();
        WakeUp(const WakeUp&) = delete;
        WakeUp& operator=(const WakeUp&) = delete;

        void post() noexcept;
        /** Sleeps until a post, or until `deadline` has passed. */
        void waitUntil(std::chrono::steady_clock::time_point deadline) noexcept;

    private:
        sem_t semaphore_;
    };

    void run();
    bool drain();

    SoundFile file_;
    FrameRing ring_;
    std::size_t pieceFrames_; ///< a worthwhile amount to write at once; also what wakes the writer
    std::unique_ptr<std::uint8_t[]> packed_; ///< one piece as the file holds it; the writer thread's
    std::int64_t limitFrames_;               ///< frames the size limit allows
    std::int64_t reserveFrames_;             ///< frames kept in hand once limitReached() is raised
    std::int64_t acceptedFrames_ = 0;        ///< producer only
    std::atomic<bool> limitReached_{false};
    std::atomic<std::int64_t> failedWrites_{0};

    WakeUp wake_;
    std::atomic<bool> wakePosted_{false}; ///< a post is on its way, so the producer need not post again
    std::atomic<bool> closing_{false};
    std::thread thread_;
};

} // namespace tolvane

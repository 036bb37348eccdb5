#include "platform/files/TakeFileWriter.h"

#include "platform/files/Pcm24.h"

#include "support/ErrnoText.h"
#include "support/UniqueFd.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <system_error>
#include <time.h>

namespace tolvane {
namespace {

using WriterClock = std::chrono::steady_clock;

// Four seconds of slack between the audio thread and the disk.
constexpr double ringSeconds = 4;
// A quarter of the ring, more than a second of audio: at a device's pace the header's second
// comes first, and a producer that runs ahead still finds three quarters free while the disk
// catches up. Either way the writer wakes rarely and writes in large pieces.
constexpr std::size_t piecesPerRing = 4;
// Ten seconds of audio is far more than an owner polling once a second needs to end a take.
constexpr double reserveSeconds = 10;
// Room for the container's own chunks before the sample data.
constexpr std::uint64_t headerAllowance = 64 * 1024;
// Twice a second, so a take of a process that dies reads back with all but at most its last second
// even when the disk is slow to take a drain.
constexpr auto headerInterval = std::chrono::milliseconds(500);

/**
    libsndfile takes the descriptor over: since 1.0.31 it closes it when opening fails, whatever
    it was told, so a caller that kept it would close it a second time, perhaps after another
    thread had been given the same number.
*/
SNDFILE* openSoundFile(UniqueFd fd, int mode, SF_INFO& info) {
    return sf_open_fd(fd.release(), mode, &info, SF_TRUE);
}

int sndfileFormat(TakeFormat format) {
    // Little-endian in both containers, so the samples are packed once, by us, for either; CAF
    // marks the order in its description and every reader of it follows that.
    const int type = format == TakeFormat::wav ? SF_FORMAT_WAV : SF_FORMAT_CAF;
    return type | SF_FORMAT_PCM_24 | SF_ENDIAN_LITTLE;
}

std::size_t ringFrames(double sampleRate, std::int64_t chunkFrames) {
    const auto seconds = static_cast<std::size_t>(std::max(sampleRate, 0.0) * ringSeconds);
    return std::max(seconds, 2 * static_cast<std::size_t>(std::max<std::int64_t>(chunkFrames, 1)));
}

} // namespace

void TakeFileWriter::SoundFileCloser::operator()(sf_private_tag* file) const noexcept {
    sf_close(file);
}

TakeFileWriter::WakeUp::WakeUp() noexcept {
    // Cannot fail: the semaphore is private to this process and starts at 0.
    sem_init(&semaphore_, 0, 0);
}

TakeFileWriter::WakeUp::~WakeUp() {
    sem_destroy(&semaphore_);
}

void TakeFileWriter::WakeUp::post() noexcept {
    sem_post(&semaphore_); // an atomic add, and a futex wake only while the writer sleeps
}

void TakeFileWriter::WakeUp::waitUntil(WriterClock::time_point deadline) noexcept {
    // The steady clock is CLOCK_MONOTONIC, so its time points serve the semaphore as they are.
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch());
    timespec until{};
    until.tv_sec = static_cast<time_t>(since.count() / 1'000'000'000);
    until.tv_nsec = static_cast<long>(since.count() % 1'000'000'000);
    while (sem_clockwait(&semaphore_, CLOCK_MONOTONIC, &until) != 0 && errno == EINTR) {
    }
}

std::uint64_t TakeFileWriter::dataByteLimit(TakeFormat format) {
    // RIFF sizes are 32 bits wide: the whole file must stay below 4 GiB.
    if (format == TakeFormat::wav)
        return std::numeric_limits<std::uint32_t>::max() - headerAllowance;
    return std::numeric_limits<std::int64_t>::max();
}

TakeFileWriter::TakeFileWriter(const std::filesystem::path& path, TakeFormat format, int channels,
                               double sampleRate, std::int64_t chunkFrames,
                               std::optional<std::uint64_t> dataBytes)
    : ring_(static_cast<std::size_t>(std::max(channels, 1)), ringFrames(sampleRate, chunkFrames)),
      pieceFrames_(ring_.capacityFrames() / piecesPerRing),
      packed_(std::make_unique<std::uint8_t[]>(pieceFrames_ * ring_.channels() * Pcm24::bytesPerSample)) {
    const std::uint64_t frameBytes =
        static_cast<std::uint64_t>(Pcm24::bytesPerSample * std::max(channels, 1));
    limitFrames_ = static_cast<std::int64_t>(
        std::min<std::uint64_t>(dataBytes.value_or(dataByteLimit(format)), dataByteLimit(format)) /
        frameBytes);
    reserveFrames_ = static_cast<std::int64_t>(std::max(sampleRate, 0.0) * reserveSeconds);

    // Exclusive: a take never overwrites a file, not even one made after its name was chosen.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd)
        throw Error(errnoText(errno));
    SF_INFO info{};
    info.samplerate = static_cast<int>(std::lround(sampleRate));
    info.channels = channels;
    info.format = sndfileFormat(format);
    file_.reset(openSoundFile(std::move(fd), SFM_WRITE, info));
    if (!file_)
        throw Error(sf_strerror(nullptr));
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error& error) {
        throw Error(error.what());
    }
}

TakeFileWriter::~TakeFileWriter() {
    close();
}

bool TakeFileWriter::write(const float* interleaved, std::int64_t frames) noexcept {
    if (frames <= 0)
        return frames == 0;
    if (frames > limitFrames_ - acceptedFrames_) {
        limitReached_.store(true, std::memory_order_relaxed);
        return false;
    }
    if (!ring_.push(interleaved, static_cast<std::size_t>(frames)))
        return false;
    acceptedFrames_ += frames;
    if (limitFrames_ - acceptedFrames_ < reserveFrames_)
        limitReached_.store(true, std::memory_order_relaxed);
    // Pairs with the fence in run(): either the writer sees these frames when it drains, or this
    // sees that it has taken the last post and posts again.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (ring_.queuedFrames() >= pieceFrames_ && !wakePosted_.exchange(true))
        wake_.post();
    return true;
}

void TakeFileWriter::close() {
    if (thread_.joinable()) {
        closing_.store(true);
        wake_.post();
        thread_.join();
    }
    file_.reset(); // writes the header and closes the descriptor
}

void TakeFileWriter::run() {
    auto headerDue = WriterClock::now() + headerInterval;
    bool headerBehind = false;
    for (;;) {
        wake_.waitUntil(headerDue);
        wakePosted_.store(false);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        // Read before draining: the producer has stopped for good by then, so this drain is the last.
        const bool closing = closing_.load();
        headerBehind = drain() || headerBehind;
        if (closing)
            return; // closing the file writes the header
        const auto now = WriterClock::now();
        if (now < headerDue)
            continue;
        if (headerBehind)
            sf_command(file_.get(), SFC_UPDATE_HEADER_NOW, nullptr, 0);
        headerBehind = false;
        headerDue = now + headerInterval;
    }
}

bool TakeFileWriter::drain() {
    // What the ring holds now and no more, so the header keeps its turn under load; in pieces, so
    // the producer gets room back while a long backlog is written.
    std::size_t left = ring_.queuedFrames();
    const bool wrote = left > 0;
    while (left > 0) {
        const FrameRing::Span span = ring_.readable();
        const std::size_t piece = std::min({span.frames, left, pieceFrames_});
        // Packed here and written raw in one call: libsndfile's own conversion goes 8 KiB at a time.
        const std::size_t samples = piece * ring_.channels();
        Pcm24::packLittleEndian(span.samples, samples, packed_.get());
        const auto bytes = static_cast<sf_count_t>(samples * Pcm24::bytesPerSample);
        if (sf_write_raw(file_.get(), packed_.get(), bytes) != bytes)
            failedWrites_.fetch_add(1, std::memory_order_relaxed);
        ring_.release(piece);
        left -= piece;
    }
    return wrote;
}

std::optional<std::int64_t> TakeFileWriter::frameCount(const std::filesystem::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return std::nullopt;
    SF_INFO info{};
    const SoundFile file(openSoundFile(std::move(fd), SFM_READ, info));
    if (!file)
        return std::nullopt;
    return info.frames;
}

} // namespace tolvane

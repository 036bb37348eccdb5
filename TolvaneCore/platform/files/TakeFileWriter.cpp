#include "platform/files/TakeFileWriter.h"

#include "support/ErrnoText.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <system_error>
#include <time.h>
#include <unistd.h>

namespace tolvane {
namespace {

constexpr int bytesPerSample = 3;
// Four seconds of slack between the audio thread and the disk, and never less than two of the
// largest chunks the capture hands over at once.
constexpr double ringSeconds = 4;
constexpr std::size_t ringMinimumFrames = 2 * 16384;
// Ten seconds of audio is far more than an owner polling once a second needs to end a take.
constexpr double reserveSeconds = 10;
// Room for the container's own chunks before the sample data.
constexpr std::uint64_t headerAllowance = 64 * 1024;
// Twice a second, so that a header is never more than about a second behind the data.
constexpr auto headerInterval = std::chrono::milliseconds(500);
constexpr auto pollInterval = std::chrono::milliseconds(5);
constexpr std::size_t writeSliceFrames = 16384;

int openForWriting(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw TakeFileWriter::Error(TakeFileWriter::Error::Step::create, errnoText(errno));
    return fd;
}

int sndfileFormat(TakeFileWriter::Container container) {
    const int type = container == TakeFileWriter::Container::wav ? SF_FORMAT_WAV : SF_FORMAT_CAF;
    return type | SF_FORMAT_PCM_24;
}

} // namespace

std::uint64_t TakeFileWriter::dataByteLimit(Container container) {
    // RIFF sizes are 32 bits wide: the whole file must stay below 4 GiB.
    if (container == Container::wav)
        return std::numeric_limits<std::uint32_t>::max() - headerAllowance;
    return std::numeric_limits<std::int64_t>::max();
}

TakeFileWriter::TakeFileWriter(const std::filesystem::path& path, Container container, int channels,
                               double sampleRate, std::optional<std::uint64_t> dataBytes)
    : ring_(static_cast<std::size_t>(std::max(channels, 1)),
            std::max(ringMinimumFrames, static_cast<std::size_t>(std::max(sampleRate, 0.0) * ringSeconds))) {
    const std::uint64_t frameBytes = static_cast<std::uint64_t>(bytesPerSample * std::max(channels, 1));
    limitFrames_ = static_cast<std::int64_t>(
        std::min<std::uint64_t>(dataBytes.value_or(dataByteLimit(container)), dataByteLimit(container)) /
        frameBytes);
    reserveFrames_ = static_cast<std::int64_t>(std::max(sampleRate, 0.0) * reserveSeconds);

    fd_ = openForWriting(path);
    SF_INFO info{};
    info.samplerate = static_cast<int>(std::lround(sampleRate));
    info.channels = channels;
    info.format = sndfileFormat(container);
    file_ = sf_open_fd(fd_, SFM_WRITE, &info, SF_FALSE);
    if (file_ == nullptr) {
        const std::string status = sf_strerror(nullptr);
        ::close(fd_);
        throw Error(Error::Step::create, status);
    }
    // Without clipping libsndfile wraps samples beyond full scale round to the opposite sign.
    if (sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE) != SF_TRUE) {
        sf_close(file_);
        ::close(fd_);
        throw Error(Error::Step::clientFormat, "libsndfile does not clip float samples");
    }
    sem_init(&wake_, 0, 0);
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error& error) {
        // Out of threads: give the file back instead of leaking it with a half-made writer.
        sem_destroy(&wake_);
        sf_close(file_);
        ::close(fd_);
        throw Error(Error::Step::create, error.what());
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
    if (ring_.queuedFrames() >= ring_.capacityFrames() / 2 && !wakePosted_.exchange(true))
        sem_post(&wake_); // async-signal-safe: an atomic add, and a wake only when the writer sleeps
    return true;
}

void TakeFileWriter::close() {
    if (!thread_.joinable())
        return;
    closing_.store(true);
    sem_post(&wake_);
    thread_.join();
    sem_destroy(&wake_);
    sf_close(file_);
    file_ = nullptr;
    ::close(fd_);
    fd_ = -1;
}

void TakeFileWriter::run() {
    auto lastHeader = std::chrono::steady_clock::now();
    bool headerBehind = false;
    for (;;) {
        const bool wrote = drain();
        headerBehind = headerBehind || wrote;
        const auto now = std::chrono::steady_clock::now();
        if (headerBehind && now - lastHeader >= headerInterval) {
            sf_command(file_, SFC_UPDATE_HEADER_NOW, nullptr, 0);
            lastHeader = now;
            headerBehind = false;
        }
        if (wrote)
            continue;
        if (closing_.load() && ring_.queuedFrames() == 0)
            return;
        timespec until{};
        clock_gettime(CLOCK_MONOTONIC, &until);
        until.tv_nsec += std::chrono::nanoseconds(pollInterval).count();
        if (until.tv_nsec >= 1'000'000'000) {
            until.tv_sec += 1;
            until.tv_nsec -= 1'000'000'000;
        }
        sem_clockwait(&wake_, CLOCK_MONOTONIC, &until);
        wakePosted_.store(false);
    }
}

bool TakeFileWriter::drain() {
    // What the ring holds now and no more, so the header keeps its turn under load; in slices, so
    // the producer gets room back while a long backlog is written.
    std::size_t left = ring_.queuedFrames();
    const bool wrote = left > 0;
    while (left > 0) {
        const FrameRing::Span span = ring_.readable();
        const std::size_t slice = std::min({span.frames, left, writeSliceFrames});
        const auto frames = static_cast<sf_count_t>(slice);
        if (sf_writef_float(file_, span.samples, frames) != frames)
            failedWrites_.fetch_add(1, std::memory_order_relaxed);
        ring_.release(slice);
        left -= slice;
    }
    return wrote;
}

std::optional<std::int64_t> TakeFileWriter::frameCount(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    SF_INFO info{};
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    std::optional<std::int64_t> frames;
    if (file != nullptr) {
        frames = info.frames;
        sf_close(file);
    }
    ::close(fd);
    return frames;
}

} // namespace tolvane

/*
 * Reads audio through libsndfile's virtual I/O, with Source as the byte layer. Source reads with
 * pread at an explicit position into a 64 KiB buffer, so readers on duplicated descriptors never
 * disturb a shared file offset. read() takes libsndfile's interleaved floats and splits them into
 * one buffer per channel, with a four-frame path for stereo. An errno kept by Source is preferred
 * over libsndfile's text whenever a failure is worded.
 */
#include "platform/files/PcmReader.h"

#include "support/ErrnoText.h"
#include "support/UniqueFd.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {

/**
    libsndfile asks for 8 KiB at a time; this serves those asks from 64 KiB reads, so a two-hour
    take costs 32,000 system calls instead of a quarter of a million. Larger reads gain nothing
    more: the buffer would drop out of the processor's cache before libsndfile copies from it, and
    a reader that skips ahead would throw more of it away.
*/
struct PcmReader::Source {
    static constexpr std::size_t bufferBytes = 64 << 10;

    UniqueFd fd;
    // The byte libsndfile reads next; seek() may place it past the end, where reads return
    // nothing.
    sf_count_t position = 0;
    std::vector<char> buffer;
    // bufferStart and bufferLength mark the file bytes the buffer holds; a length of 0 means that
    // it holds none.
    sf_count_t bufferStart = 0;
    sf_count_t bufferLength = 0;
    int error = 0; ///< errno of the first failed read

    sf_count_t length() const {
        struct stat info {};
        // A failing fstat counts as an empty file.
        return ::fstat(fd.get(), &info) == 0 ? static_cast<sf_count_t>(info.st_size) : 0;
    }

    /** pread until `count` bytes or the end of the file; −1 on an error. */
    sf_count_t readAt(char* into, sf_count_t count, sf_count_t offset) {
        sf_count_t done = 0;
        while (done < count) {
            const ssize_t n =
                ::pread(fd.get(), into + done, static_cast<std::size_t>(count - done), offset + done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = errno;
                return -1;
            }
            // A zero return is the end of the file, so a short count tells the caller that the
            // file ended.
            if (n == 0)
                break;
            done += n;
        }
        return done;
    }

    sf_count_t read(char* into, sf_count_t count) {
        sf_count_t done = 0;
        while (done < count) {
            // Example: with bytes 0 to 65535 buffered, an ask for 8192 bytes at position 8192
            // copies bytes 8192 to 16383 without a system call.
            if (position >= bufferStart && position < bufferStart + bufferLength) {
                const auto take = std::min(count - done, bufferStart + bufferLength - position);
                std::memcpy(into + done, buffer.data() + (position - bufferStart),
                            static_cast<std::size_t>(take));
                done += take;
                position += take;
                continue;
            }
            // When 64 KiB or more is still wanted, it is read straight into the caller's memory,
            // skipping the copy through the buffer.
            if (count - done >= static_cast<sf_count_t>(bufferBytes)) {
                const auto n = readAt(into + done, count - done, position);
                if (n <= 0)
                    break;
                done += n;
                position += n;
                continue;
            }
            // Refills the buffer from position; only the first refill allocates. At the end of the
            // file readAt returns 0 and the loop ends with a short count.
            buffer.resize(bufferBytes);
            bufferStart = position;
            bufferLength = 0;
            const auto n = readAt(buffer.data(), static_cast<sf_count_t>(bufferBytes), position);
            if (n <= 0)
                break;
            bufferLength = n;
        }
        return done;
    }

    sf_count_t seek(sf_count_t offset, int whence) {
        sf_count_t base = 0;
        if (whence == SEEK_CUR)
            base = position;
        else if (whence == SEEK_END)
            base = length();
        // A target before byte 0 is refused and position stays as it was. Any other whence counts
        // from 0, and SEEK_END uses the size at this moment: seek(-100, SEEK_END) on 1000 bytes
        // gives 900.
        if (offset < -base)
            return -1;
        position = base + offset;
        return position;
    }
};

namespace {

PcmReader::Source& sourceOf(void* user) {
    return *static_cast<PcmReader::Source*>(user);
}

// Each callback gets its Source back from the user pointer given to sf_open_virtual. The lambdas
// capture nothing, so they convert to the plain function pointers the struct holds.
SF_VIRTUAL_IO virtualIO() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* user) { return sourceOf(user).length(); };
    io.seek = [](sf_count_t offset, int whence, void* user) { return sourceOf(user).seek(offset, whence); };
    io.read = [](void* into, sf_count_t count, void* user) {
        return sourceOf(user).read(static_cast<char*>(into), count);
    };
    io.tell = [](void* user) { return sourceOf(user).position; };
    return io;
}

using Quad = float __attribute__((vector_size(16)));
using QuadIndex = std::int32_t __attribute__((vector_size(16)));

/** The common case, four frames at a time: it runs over every sample of a take. */
void splitStereo(const float* in, float* left, float* right, std::int64_t frames) {
    std::int64_t f = 0;
    for (; f + 4 <= frames; f += 4) {
        Quad a, b;
        std::memcpy(&a, in + 2 * f, sizeof a);
        std::memcpy(&b, in + 2 * f + 4, sizeof b);
        // Indices 0 to 3 pick from a and 4 to 7 from b. With a = L0 R0 L1 R1 and b = L2 R2 L3 R3,
        // the indices 0, 2, 4, 6 give L0 L1 L2 L3.
        const Quad l = __builtin_shuffle(a, b, QuadIndex{0, 2, 4, 6});
        const Quad r = __builtin_shuffle(a, b, QuadIndex{1, 3, 5, 7});
        std::memcpy(left + f, &l, sizeof l);
        std::memcpy(right + f, &r, sizeof r);
    }
    // Handles the last one to three frames when the count is not a multiple of four.
    for (; f < frames; ++f) {
        left[f] = in[2 * f];
        right[f] = in[2 * f + 1];
    }
}

std::string named(const std::filesystem::path& path) {
    return path.string();
}

/** Opens a regular file without waiting: a pipe with nobody writing would block a plain open. */
UniqueFd openRegularFile(const std::filesystem::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd)
        throw AudioFileError("cannot open " + named(path) + ": " + errnoText(errno));
    struct stat info {};
    // A FIFO, device or folder is refused here. Only after this check is O_NONBLOCK cleared, so
    // that later reads wait as usual.
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        throw AudioFileError("cannot open " + named(path) + ": it is not a regular file");
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

} // namespace

// A rate of 0 or less gives 0 seconds rather than a division by it.
double PcmReader::Facts::seconds() const {
    return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0;
}

PcmReader::PcmReader(const std::filesystem::path& path) : PcmReader(path, openRegularFile(path)) {}

std::unique_ptr<PcmReader> PcmReader::another(const PcmReader& other) {
    // Duplicates the open descriptor instead of opening the path again, so the new reader sees the
    // same file even if the path was renamed or replaced since.
    UniqueFd fd(::fcntl(other.source_->fd.get(), F_DUPFD_CLOEXEC, 0));
    if (!fd)
        throw AudioFileError("cannot open " + named(other.path_) + " again: " + errnoText(errno));
    return std::unique_ptr<PcmReader>(new PcmReader(other.path_, std::move(fd)));
}

PcmReader::PcmReader(const std::filesystem::path& path, UniqueFd fd)
    : path_(path), source_(std::make_unique<Source>()) {
    // The descriptor must be in Source before sf_open_virtual, which reads the header through it
    // at once.
    source_->fd = std::move(fd);
    SF_VIRTUAL_IO io = virtualIO();
    SF_INFO info{};
    file_ = sf_open_virtual(&io, SFM_READ, &info, source_.get());
    if (file_ == nullptr) {
        // A pread errno explains the failure better than libsndfile's generic text, so it is used
        // first.
        const std::string why = source_->error ? errnoText(source_->error) : sf_strerror(nullptr);
        throw AudioFileError("cannot open " + named(path) + " as audio: " + why);
    }
    facts_.sampleRate = info.samplerate;
    facts_.channels = info.channels;
    // A negative frame count from libsndfile is taken as 0.
    facts_.frames = std::max<sf_count_t>(info.frames, 0);
    // libsndfile leaves a file it opened for reading at the start of its samples.
    facts_.lengthUnknown = facts_.frames == 0 && source_->length() > source_->position;
}

PcmReader::~PcmReader() {
    if (file_ != nullptr)
        sf_close(file_);
}

void PcmReader::seek(std::int64_t frame) {
    // position_ changes only after the seek succeeds; a failure leaves it at the old frame.
    if (sf_seek(file_, frame, SEEK_SET) < 0) {
        const std::string why = source_->error ? errnoText(source_->error) : sf_strerror(file_);
        throw AudioFileError("cannot read " + named(path_) + " from frame " + std::to_string(frame) + ": " +
                             why);
    }
    position_ = frame;
}

std::optional<PcmReader::Facts> PcmReader::probe(const std::filesystem::path& path) noexcept {
    try {
        // The temporary reader closes its file on return; any exception, bad_alloc included,
        // becomes nothing.
        return PcmReader(path).facts();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::int64_t PcmReader::read(float* const* channels, std::int64_t frames) {
    const auto count = facts_.channels;
    if (frames <= 0 || count <= 0)
        return 0;
    // The scratch buffer only grows, so repeated reads of one size allocate once: 4096 stereo
    // frames need 8192 floats.
    const auto samples = static_cast<std::size_t>(frames * count);
    if (interleaved_.size() < samples)
        interleaved_.resize(samples);
    const auto got = static_cast<std::int64_t>(sf_readf_float(file_, interleaved_.data(), frames));
    // Checked after every call, because libsndfile may return a short count after the byte layer
    // failed. Source::error is never cleared, so once a read has failed every later read throws
    // too.
    if (source_->error != 0)
        throw AudioFileError("cannot read " + named(path_) + ": " + errnoText(source_->error));
    // got may fall short of frames at the end of the file; only got frames are written to each
    // channel.
    position_ += got;
    if (count == 2) {
        splitStereo(interleaved_.data(), channels[0], channels[1], got);
        return got;
    }
    for (std::int64_t c = 0; c < count; ++c) {
        // Channel c starts at sample c and repeats every count samples: with three channels, frame
        // 2 of channel 1 is sample 7.
        const float* in = interleaved_.data() + c;
        float* out = channels[c];
        for (std::int64_t f = 0; f < got; ++f)
            out[f] = in[f * count];
    }
    return got;
}

} // namespace tolvane

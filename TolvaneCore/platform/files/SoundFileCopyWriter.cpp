#include "platform/files/SoundFileCopyWriter.h"

#include "support/ErrnoText.h"

#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {

/**
    libsndfile words a failed write as "System error : …" with the reason in the process locale;
    writing through our own calls keeps the errno, which the user reads in English.
*/
struct SoundFileCopyWriter::Sink {
    UniqueFd fd;
    int error = 0;

    sf_count_t fail() {
        if (error == 0)
            error = errno;
        return -1;
    }

    sf_count_t write(const char* from, sf_count_t count) {
        sf_count_t done = 0;
        while (done < count) {
            const ssize_t n = ::write(fd.get(), from + done, static_cast<std::size_t>(count - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                fail();
                break;
            }
            done += n;
        }
        return done;
    }

    /** libsndfile hardly reads back what it writes; one read call serves it, short or not. */
    sf_count_t read(char* into, sf_count_t count) {
        ssize_t n = 0;
        do
            n = ::read(fd.get(), into, static_cast<std::size_t>(count));
        while (n < 0 && errno == EINTR);
        return n < 0 ? fail() : static_cast<sf_count_t>(n);
    }

    sf_count_t seek(sf_count_t offset, int whence) {
        const off_t at = ::lseek(fd.get(), static_cast<off_t>(offset), whence);
        return at < 0 ? fail() : static_cast<sf_count_t>(at);
    }

    sf_count_t length() const {
        struct stat info {};
        return ::fstat(fd.get(), &info) == 0 ? static_cast<sf_count_t>(info.st_size) : -1;
    }
};

namespace {

using Step = CopyWriter::Error::Step;

/** libsndfile spreads libFLAC's levels 0 to 8 over 0 to 1: 0.5 is level 4. */
constexpr double flacCompression = 0.5;

SoundFileCopyWriter::Sink& sinkOf(void* user) {
    return *static_cast<SoundFileCopyWriter::Sink*>(user);
}

SF_VIRTUAL_IO virtualIO() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* user) { return sinkOf(user).length(); };
    io.seek = [](sf_count_t offset, int whence, void* user) { return sinkOf(user).seek(offset, whence); };
    io.read = [](void* into, sf_count_t count, void* user) {
        return sinkOf(user).read(static_cast<char*>(into), count);
    };
    io.write = [](const void* from, sf_count_t count, void* user) {
        return sinkOf(user).write(static_cast<const char*>(from), count);
    };
    io.tell = [](void* user) { return sinkOf(user).seek(0, SEEK_CUR); };
    return io;
}

int sndfileFormat(SoundFileCopyWriter::Container container) {
    const int type = container == SoundFileCopyWriter::Container::wav ? SF_FORMAT_WAV : SF_FORMAT_FLAC;
    return type | SF_FORMAT_PCM_24;
}

} // namespace

SoundFileCopyWriter::SoundFileCopyWriter(const std::filesystem::path& path, Container container, int channels,
                                         double sampleRate)
    : sink_(std::make_unique<Sink>()), channels_(channels) {
    // Exclusive: a file already there is never opened, let alone emptied.
    sink_->fd.reset(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!sink_->fd)
        throw Error(Step::create, errnoText(errno));
    SF_VIRTUAL_IO io = virtualIO();
    SF_INFO info{};
    info.samplerate = static_cast<int>(std::lround(sampleRate));
    info.channels = channels;
    info.format = sndfileFormat(container);
    file_ = sf_open_virtual(&io, SFM_WRITE, &info, sink_.get());
    if (file_ == nullptr)
        throw Error(Step::create, sink_->error != 0 ? errnoText(sink_->error) : sf_strerror(nullptr));
    // Without clipping libsndfile wraps samples beyond full scale round to the opposite sign.
    if (sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE) != SF_TRUE) {
        sf_close(file_);
        file_ = nullptr;
        throw Error(Step::format, "libsndfile does not clip float samples");
    }
    if (container == Container::flac) {
        // libFLAC's level 4 rather than its default 5: files within half a percent of the size, made
        // a sixth faster, which keeps a copy as quick as FFmpeg's own encoder at its default.
        double level = flacCompression;
        sf_command(file_, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    }
}

SoundFileCopyWriter::~SoundFileCopyWriter() {
    if (file_ != nullptr)
        sf_close(file_);
}

std::string SoundFileCopyWriter::failure() const {
    return sink_->error != 0 ? errnoText(sink_->error) : sf_strerror(file_);
}

void SoundFileCopyWriter::write(const float* const* channels, std::int64_t frames) {
    if (file_ == nullptr)
        throw Error(Step::write, "the file is closed");
    const auto samples = static_cast<std::size_t>(frames * channels_);
    if (interleaved_.size() < samples)
        interleaved_.resize(samples);
    for (int c = 0; c < channels_; ++c) {
        const float* in = channels[c];
        float* out = interleaved_.data() + c;
        for (std::int64_t f = 0; f < frames; ++f)
            out[f * channels_] = in[f];
    }
    if (sf_writef_float(file_, interleaved_.data(), frames) != frames || sink_->error != 0)
        throw Error(Step::write, failure());
}

void SoundFileCopyWriter::finish() {
    if (file_ == nullptr)
        throw Error(Step::finish, "the file is closed");
    // The encoder's last block and the final header go out as libsndfile closes the file, and a
    // failure there may not show in its result.
    const int status = sf_close(file_);
    file_ = nullptr;
    if (sink_->error != 0)
        throw Error(Step::finish, errnoText(sink_->error));
    if (status != 0)
        throw Error(Step::finish, sf_error_number(status));
    if (::fsync(sink_->fd.get()) != 0)
        throw Error(Step::finish, errnoText(errno));
    // A close that fails can mean lost data (NFS reports write errors there).
    if (::close(sink_->fd.release()) != 0)
        throw Error(Step::finish, errnoText(errno));
}

} // namespace tolvane

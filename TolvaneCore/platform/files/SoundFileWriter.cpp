#include "platform/files/SoundFileWriter.h"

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
struct SoundFileWriter::Sink {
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

using Step = AudioWriteError::Step;

/** libsndfile spreads libFLAC's levels 0 to 8 over 0 to 1: 0.5 is level 4. */
constexpr double flacCompression = 0.5;

SoundFileWriter::Sink& sinkOf(void* user) {
    return *static_cast<SoundFileWriter::Sink*>(user);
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

int sndfileFormat(SoundFileWriter::Format format) {
    switch (format) {
    case SoundFileWriter::Format::wav24:
        return SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    case SoundFileWriter::Format::flac24:
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    case SoundFileWriter::Format::caf16:
        break;
    }
    return SF_FORMAT_CAF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
}

} // namespace

SoundFileWriter::SoundFileWriter(const std::filesystem::path& path, Format format, int channels,
                                 double sampleRate, Existing existing)
    : sink_(std::make_unique<Sink>()), channels_(channels) {
    // When told to refuse, a file already there is never opened, let alone emptied.
    const int creation = existing == Existing::refuse ? O_EXCL : O_TRUNC;
    sink_->fd.reset(::open(path.c_str(), O_RDWR | O_CREAT | creation | O_CLOEXEC, 0666));
    if (!sink_->fd)
        throw AudioWriteError(Step::create, errnoText(errno));
    SF_VIRTUAL_IO io = virtualIO();
    SF_INFO info{};
    info.samplerate = static_cast<int>(std::lround(sampleRate));
    info.channels = channels;
    info.format = sndfileFormat(format);
    file_ = sf_open_virtual(&io, SFM_WRITE, &info, sink_.get());
    if (file_ == nullptr)
        throw AudioWriteError(Step::create,
                              sink_->error != 0 ? errnoText(sink_->error) : sf_strerror(nullptr));
    // Without clipping libsndfile wraps float samples beyond full scale round to the opposite sign.
    if (sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE) != SF_TRUE) {
        sf_close(file_);
        file_ = nullptr;
        throw AudioWriteError(Step::format, "libsndfile does not clip float samples");
    }
    if (format == Format::flac24) {
        // libFLAC's level 4 rather than its default 5: files within half a percent of the size, made
        // a sixth faster, which keeps a copy as quick as FFmpeg's own encoder at its default.
        double level = flacCompression;
        sf_command(file_, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    }
}

SoundFileWriter::~SoundFileWriter() {
    if (file_ != nullptr)
        sf_close(file_);
}

std::string SoundFileWriter::failure() const {
    return sink_->error != 0 ? errnoText(sink_->error) : sf_strerror(file_);
}

void SoundFileWriter::check(std::int64_t written, std::int64_t frames) {
    if (written != frames || sink_->error != 0)
        throw AudioWriteError(Step::write, failure());
}

void SoundFileWriter::write(const float* const* channels, std::int64_t frames) {
    if (file_ == nullptr)
        throw AudioWriteError(Step::write, "the file is closed");
    const auto samples = static_cast<std::size_t>(frames * channels_);
    if (interleaved_.size() < samples)
        interleaved_.resize(samples);
    for (int c = 0; c < channels_; ++c) {
        const float* in = channels[c];
        float* out = interleaved_.data() + c;
        for (std::int64_t f = 0; f < frames; ++f)
            out[f * channels_] = in[f];
    }
    check(sf_writef_float(file_, interleaved_.data(), frames), frames);
}

void SoundFileWriter::write(const std::int16_t* interleaved, std::int64_t frames) {
    if (file_ == nullptr)
        throw AudioWriteError(Step::write, "the file is closed");
    check(sf_writef_short(file_, interleaved, frames), frames);
}

void SoundFileWriter::finish() {
    if (file_ == nullptr)
        throw AudioWriteError(Step::finish, "the file is closed");
    // The encoder's last block and the final header go out as libsndfile closes the file, and a
    // failure there may not show in its result.
    const int status = sf_close(file_);
    file_ = nullptr;
    if (sink_->error != 0)
        throw AudioWriteError(Step::finish, errnoText(sink_->error));
    if (status != 0)
        throw AudioWriteError(Step::finish, sf_error_number(status));
    if (::fsync(sink_->fd.get()) != 0)
        throw AudioWriteError(Step::finish, errnoText(errno));
    // A close that fails can mean lost data (NFS reports write errors there).
    if (::close(sink_->fd.release()) != 0)
        throw AudioWriteError(Step::finish, errnoText(errno));
}

} // namespace tolvane

/*
 * Wraps libsndfile around a descriptor that this class opens and closes itself. The constructor
 * truncates an existing file and passes the descriptor with SF_FALSE, so libsndfile leaves it
 * open. close() finishes libsndfile first and then the descriptor, and the destructor calls
 * close() and swallows its Error.
 */
#include "platform/files/Pcm16CafWriter.h"

#include "support/ErrnoText.h"

#include <sndfile.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tolvane {

Pcm16CafWriter::Pcm16CafWriter(const std::filesystem::path& path, int channels, int sampleRate) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
        throw Error(errnoText(errno));
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
    file_ = sf_open_fd(fd_, SFM_WRITE, &info, SF_FALSE);
    if (file_ == nullptr) {
        // The message is taken before the descriptor is closed, since close could alter the error
        // state.
        const Error error(sf_strerror(nullptr));
        ::close(fd_);
        throw error;
    }
}

Pcm16CafWriter::~Pcm16CafWriter() {
    try {
        close();
    } catch (const Error&) {
    }
}

void Pcm16CafWriter::write(const std::int16_t* interleaved, std::int64_t frames) {
    if (file_ == nullptr)
        throw Error("the file is closed");
    if (sf_writef_short(file_, interleaved, frames) != frames)
        throw Error(sf_strerror(file_));
}

void Pcm16CafWriter::close() {
    if (file_ == nullptr)
        return;
    // libsndfile writes the final header when it closes; a failure there leaves a damaged file.
    const int status = sf_close(file_);
    // Cleared before either error is thrown, so a second close() returns at once and never closes
    // a handle twice.
    file_ = nullptr;
    const bool closed = ::close(fd_) == 0;
    const int closeError = errno;
    fd_ = -1;
    // libsndfile's failure is reported ahead of the descriptor's; both handles are released either
    // way.
    if (status != 0)
        throw Error(sf_error_number(status));
    if (!closed)
        throw Error(errnoText(closeError));
}

} // namespace tolvane

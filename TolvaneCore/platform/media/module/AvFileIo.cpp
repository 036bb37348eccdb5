/*
 * Builds an AVIO context whose callbacks make system calls on the caller's descriptor. This object
 * is the opaque pointer the callbacks get back. Only the read or the write callback is set, by
 * mode, and seek is always set. A failed call records its errno once and returns FFmpeg's code for
 * it.
 */
#include "platform/media/module/AvFileIo.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cerrno>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

// Large enough that a copy of an hour costs a few thousand system calls.
constexpr int bufferBytes = 256 << 10;

AvFileIo& ioOf(void* opaque) {
    return *static_cast<AvFileIo*>(opaque);
}

} // namespace

AvFileIo::AvFileIo(int fd, Mode mode) : fd_(fd) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(bufferBytes));
    if (buffer == nullptr)
        throw std::bad_alloc();
    const bool writing = mode == Mode::write;
    context_ = avio_alloc_context(buffer, bufferBytes, writing ? 1 : 0, this, writing ? nullptr : &readPacket,
                                  writing ? &writePacket : nullptr, &seek);
    if (context_ == nullptr) {
        av_free(buffer);
        throw std::bad_alloc();
    }
}

AvFileIo::~AvFileIo() {
    // The context may have replaced the buffer it was given, so the one it holds now is the one
    // freed.
    av_freep(&context_->buffer);
    avio_context_free(&context_);
}

int AvFileIo::failed() {
    const int error = errno;
    if (error_ == 0)
        error_ = error;
    return AVERROR(error);
}

// Retries reads that a signal interrupted. A read of zero bytes is end of file, which is reported
// as AVERROR_EOF.
int AvFileIo::readPacket(void* opaque, std::uint8_t* buffer, int size) {
    auto& io = ioOf(opaque);
    ssize_t n = 0;
    do
        n = ::read(io.fd_, buffer, static_cast<std::size_t>(size));
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return io.failed();
    return n == 0 ? AVERROR_EOF : static_cast<int>(n);
}

int AvFileIo::writePacket(void* opaque, std::uint8_t* buffer, int size) {
    auto& io = ioOf(opaque);
    // Loops until all size bytes are out, because write may take fewer. EINTR counts as zero bytes
    // written and the write is retried.
    for (int done = 0; done < size;) {
        const ssize_t n = ::write(io.fd_, buffer + done, static_cast<std::size_t>(size - done));
        if (n < 0 && errno != EINTR)
            return io.failed();
        done += static_cast<int>(std::max<ssize_t>(n, 0));
    }
    return size;
}

std::int64_t AvFileIo::seek(void* opaque, std::int64_t offset, int whence) {
    auto& io = ioOf(opaque);
    // AVSEEK_FORCE is stripped because it is not a whence. AVSEEK_SIZE asks for the file's length
    // rather than a move.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) {
        struct stat info {};
        return ::fstat(io.fd_, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(io.fd_, static_cast<off_t>(offset), whence);
    return at < 0 ? io.failed() : at;
}

} // namespace tolvane

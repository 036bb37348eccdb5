#pragma once

#include <cstdint>

struct AVIOContext;

namespace tolvane {

/**
    FFmpeg's byte I/O over a file descriptor of ours, so that FFmpeg never opens a path itself:
    no protocol is read out of a file name, and the file is the one the caller opened (created new,
    checked to be a regular file). Keeps the errno of the first system call that failed, which
    FFmpeg's own codes would blur.

    The descriptor stays the caller's; it must outlive this. One thread at a time; not copyable.
*/
class AvFileIo {
public:
    enum class Mode { read, write };

    /** Throws std::bad_alloc when FFmpeg cannot allocate the context. */
    AvFileIo(int fd, Mode mode);
    ~AvFileIo();
    AvFileIo(const AvFileIo&) = delete;
    AvFileIo& operator=(const AvFileIo&) = delete;

    AVIOContext* context() const { return context_; }
    /** errno of the first failed read, write or seek; 0 when none failed. */
    int error() const { return error_; }

private:
    /** Keeps errno when it is the first failure; FFmpeg's code for it. */
    int failed();
    static int readPacket(void* opaque, std::uint8_t* buffer, int size);
    static int writePacket(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);

    int fd_;
    int error_ = 0;
    AVIOContext* context_ = nullptr;
};

} // namespace tolvane

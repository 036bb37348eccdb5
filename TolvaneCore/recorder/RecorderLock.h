#pragma once

#include "support/UniqueFd.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tolvane {

/**
    The exclusive lock a live recorder holds on its lock file for as long as its take runs. The
    lock belongs to the open descriptor: whoever keeps the object keeps the lock, and the system
    drops it when the holder ends it or exits, a crash included. The file stays on disk, empty.

    A lock held by a recorder is told from a lock file that cannot be used: the file is opened
    without following a link and without waiting on a pipe, and anything but a regular file there
    is refused, so a planted file never counts as a running recorder nor makes the tool create a
    link's target. take() never waits; the probes take the lock for an instant when it is free. Any
    thread may call. Movable, not copyable.
*/
class RecorderLock {
public:
    /**
        Creates the file's folder when missing, opens the file (created 0644, close-on-exec) and
        locks it exclusively without waiting. None when the lock is held elsewhere. Throws
        std::runtime_error naming the file when it cannot be opened or locked (std::system_error
        with the system's reason) or is not a regular file.
    */
    static std::optional<RecorderLock> take(const std::filesystem::path& file);
    /** Whether the lock is held elsewhere; throws as take() does. */
    static bool isHeld(const std::filesystem::path& file);
    /**
        Whether the lock is held by the process `pid`, as the system's table of locks names it:
        the one test that allows signalling a recorder. False for a free lock, another holder, or a
        file that cannot be used; never throws.
    */
    static bool isHeldBy(const std::filesystem::path& file, std::int32_t pid) noexcept;

    ~RecorderLock();
    RecorderLock(RecorderLock&&) noexcept = default;
    RecorderLock& operator=(RecorderLock&&) noexcept;
    RecorderLock(const RecorderLock&) = delete;
    RecorderLock& operator=(const RecorderLock&) = delete;

    int descriptor() const { return descriptor_.get(); }

private:
    explicit RecorderLock(UniqueFd descriptor) : descriptor_(std::move(descriptor)) {}
    void unlock() noexcept;

    UniqueFd descriptor_;
};

} // namespace tolvane

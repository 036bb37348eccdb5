#pragma once

#include "support/UniqueFd.h"

#include <filesystem>
#include <optional>

namespace tolvane {

/**
    The exclusive lock a live recorder holds on its lock file for as long as its take runs. The
    lock belongs to the open descriptor: whoever keeps the object keeps the lock, and the system
    drops it when the holder ends it or exits, a crash included. The file stays on disk, empty.

    take() never waits; isHeld() takes the lock for an instant when it is free. Any thread may call
    either. Movable, not copyable.
*/
class RecorderLock {
public:
    /**
        Creates the file's folder when missing, opens the file (created 0644, close-on-exec) and
        locks it exclusively without waiting. None when it cannot be opened or is locked elsewhere.
    */
    static std::optional<RecorderLock> take(const std::filesystem::path& file);
    /** True when take() gives none: the lock is held elsewhere, or the file cannot be opened. */
    static bool isHeld(const std::filesystem::path& file);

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

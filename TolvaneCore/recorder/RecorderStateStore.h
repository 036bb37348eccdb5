#pragma once

#include "recorder/RecorderState.h"
#include "support/FileIO.h"

#include <filesystem>
#include <optional>

namespace tolvane {

/**
    Reads and writes the recorder's state files and answers which recorder runs now. Stateless;
    any thread may call. The application polls running() every half second on its main thread:
    one small read, one kill(), one look at the process table and one lock attempt.
*/
struct RecorderStateStore {
    /**
        The state in recorder.json when its recorder is alive and is the process holding the lock;
        none otherwise. A stale file (dead pid, a pid reused by another process, a free lock or one
        held by another process, a lock file that cannot be opened) counts as none and is left
        alone: running() never removes or changes a file, and never throws.
    */
    static std::optional<RecorderState> running();
    /**
        The state in the file at `path`; none when it is missing, unreadable, not a regular file,
        over 1 MiB or does not decode. Never waits on a pipe; never throws.
    */
    static std::optional<RecorderState> read(const std::filesystem::path& path);
    /**
        Creates the folder of `path`, encodes the state and replaces the file atomically, so a
        reader sees the old file or the new one, never half of one. Each step's failure is thrown
        as it comes (std::filesystem::filesystem_error, JsonError, std::system_error); the old
        file is then untouched. The recorder's once-a-second rewrites need not reach the disk.
    */
    static void write(const RecorderState& state, const std::filesystem::path& path,
                      FileIO::Durability durability = FileIO::Durability::flushed);
    /** Removes recorder.json; a failure, a missing file among them, is ignored. */
    static void clear();

    /** What claimEndOfTake() found for a take. */
    enum class Claim {
        claimed,       ///< a take of the application's: its end-of-take work is the caller's now
        claimedBefore, ///< a take of the application's whose work was taken on already
        unmarked,      ///< no take the application marked: one of the terminal recorder, or older
    };
    /**
        Takes on the end-of-take work of the take at `path` once, across runs and processes. The
        application marks each take it starts in app-take.json (RecorderClient::start); a claim
        renames that file to app-take-done.json, and of callers racing for it only one rename
        succeeds. The mark moves before the work is done, so a caller that dies during the work
        leaves it undone rather than have it done twice. Never throws.
    */
    static Claim claimEndOfTake(const std::string& path);
};

} // namespace tolvane

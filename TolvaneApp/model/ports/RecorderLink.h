#pragma once

#include "platform/files/TakeFormat.h"
#include "recorder/RecorderState.h"
#include "recorder/RecorderStateStore.h"
#include "sources/SourceRef.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace tolvane {

/**
    The model's link to the recorder tool, which records takes in a process of its own: the state
    files it polls and the tool's start and stop (the core's RecorderStateStore and RecorderClient).
    running() and read() are quick, never throw and never change a file; the model calls them on
    the executor, and claimEndOfTake() too, which moves one small file. start() and stop() block the calling
   thread and are run on the BackgroundRunner; they throw CaptureError with the words the user reads.
   Implementations are thread-safe.
*/
class RecorderLink {
public:
    virtual ~RecorderLink() = default;

    /** The take of a live recorder that holds the lock, or nothing. */
    virtual std::optional<RecorderState> running() = 0;
    /** The state stored in a file such as "last-take.json"; nothing when it is missing or does not decode. */
    virtual std::optional<RecorderState> read(const std::filesystem::path& file) = 0;
    /**
        Launches the tool on the source (channels 1-based; none: its default channels) writing to
        `output`, and waits until it has published its state, which it returns, marked as the
        application's take whose end-of-take work is still to do. Throws CaptureError
        "already recording: " + the running take's path when a recorder runs, and the tool's reason
        when it did not come up.
    */
    virtual RecorderState start(const SourceRef& source, const std::optional<std::vector<int>>& channels,
                                TakeFormat format, const std::optional<std::filesystem::path>& output) = 0;
    /**
        Asks a running tool to end its take and waits for it up to the time-out; gives the final
        state of that take, or nothing when no recorder runs. Throws CaptureError "the recorder (pid
        …) is still finalizing …" when the tool is still alive at the deadline.
    */
    virtual std::optional<RecorderState> stop(double timeoutSeconds) = 0;
    /**
        Takes on the end-of-take work of the ended take at `path`: claimed once across runs and
        processes for a take start() marked (RecorderStateStore::claimEndOfTake). Never throws.
    */
    virtual RecorderStateStore::Claim claimEndOfTake(const std::string& path) = 0;
};

} // namespace tolvane

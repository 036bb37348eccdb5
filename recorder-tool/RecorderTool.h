#pragma once

#include "ToolArguments.h"
#include "capture/SourceCapture.h"
#include "recorder/RecorderLock.h"
#include "recorder/RecorderState.h"
#include "recorder/SleepGuard.h"
#include "support/LoopExecutor.h"
#include "support/UniqueFd.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tolvane {

class StopSignals;

/**
    One run of the recorder tool: finds its source before it makes anything, takes the recorder
    lock, opens and starts the source into the take file, keeps the computer awake, publishes
    recorder.json and rewrites it with the current statistics after the first second and then
    every five, and ends the take on SIGINT or SIGTERM or by itself when it can no longer record
    well. Then it closes the take, writes last-take.json and only then gives the lock back.

    The capture lives on the tool's own loop (a LoopExecutor): opening, the one-second checks, the
    capture's device callbacks and the end all run there. The thread that calls run() only waits
    for stop signals and for the end. Not copyable.
*/
class RecorderTool {
public:
    /** When the tool ends a take by itself. The defaults are those of real takes. */
    struct Limits {
        /** "input-stalled" once no frame has arrived for this long. */
        double stallSeconds = 5;
        /** "disk-full" once the take's disk has less free space than this… */
        std::uint64_t freeSpaceFloor = 64 * 1024 * 1024;
        /** …or than this many seconds of the take's audio, whichever is more. */
        double freeSpaceSeconds = 10;
        /** A smaller cap on a WAV take's sample data than the format's own; none: the format's. */
        std::optional<std::uint64_t> wavDataBytes;

        /**
            The defaults, tightened by the test settings TOLVANE_TEST_WAV_LIMIT_BYTES and
            TOLVANE_TEST_FREE_SPACE_FLOOR_BYTES; neither can loosen them. Throws
            ToolArguments::Error for a value that is not a whole number of bytes.
        */
        static Limits fromEnvironment();
    };

    RecorderTool(ToolArguments arguments, Limits limits);
    ~RecorderTool();
    RecorderTool(const RecorderTool&) = delete;
    RecorderTool& operator=(const RecorderTool&) = delete;

    /** Records one take; the exit status: 0 after a take, 1 when none could start. */
    int run(StopSignals& signals);

private:
    void begin();
    void tick();
    void finish(std::optional<std::string> endedBecause);
    void fail(const std::string& reason);
    void end(int status);
    std::optional<std::string> endReason(const CaptureStats& stats);
    std::uint64_t freeSpaceFloor() const;

    ToolArguments arguments_;
    Limits limits_;
    std::optional<SourceRef> source_;                 ///< found before the lock is taken
    std::optional<std::filesystem::path> madeFolder_; ///< the outermost folder this run made for the take
    std::optional<RecorderLock> lock_;
    UniqueFd ended_; ///< readable once the take has ended and last-take.json is written
    std::atomic<int> status_{1};

    // The loop's own; the loop ends after them.
    LoopExecutor loop_;
    std::unique_ptr<SourceCapture> capture_;
    std::unique_ptr<SleepGuard> sleepGuard_;
    RecorderState state_;
    TimerHandle ticks_;
    std::int64_t lastFrames_ = 0;
    std::int64_t checks_ = 0;
    double lastGrowth_ = 0; ///< monotonic seconds when the frame count last grew
    bool finished_ = false;
    bool toldUpdateFailure_ = false;
};

} // namespace tolvane

#pragma once

#include "takes/ExportFormat.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>

namespace tolvane {

/**
    Copies of a take in a delivery format: the name a copy gets, whether a file already holds AAC,
    and the export itself, which streams the take through the format's encoder into a hidden working
    file beside the destination and renames it into place once it is complete.

    An export blocks its caller from start to end: run it off the main thread. The take is only ever
    read, by a helper thread a chunk ahead of the encoder. Until the rename, a file already at the
    destination stays as it was; a failed or cancelled export removes its working file and leaves
    nothing else behind. A long AAC export may encode independent segments of the take on several
    threads and join them without a seam; the progress callback is still called on the caller's
    thread only.

    Errors: CaptureError with the words the user reads (for a destination that is the take, a take
    that cannot be opened or read, a copy that cannot be created, encoded, written or finished);
    std::system_error when the finished copy cannot be renamed into place; ExportCancelled. Stateless;
    any number of exports may run at once.
*/
struct TakeExporter {
    using Progress = std::function<void(double)>;

    enum class Threads { one, several };

    struct Options {
        /** Asked before every read; a stopped export throws ExportCancelled. */
        std::stop_token stop;
        Threads threads = Threads::several;
        /**
            The length of the segments a long AAC export encodes on their own, rounded up to whole
            AAC frames; an AAC export takes the segmented road only when the take spans at least two.
        */
        std::int64_t segmentFrames = 1 << 20;
    };

    /** How an export encodes: on the caller's thread, or in independent segments on several threads. */
    struct Plan {
        std::int64_t segments = 1;
        int threads = 1;

        bool segmented() const { return segments > 1; }
    };

    /** Frames read and written at a time; progress is reported after each. */
    static constexpr std::int64_t chunkFrames = 32768;
    /** The most sample bytes a WAV copy may hold: a little below the 4 GiB its sizes can express. */
    static constexpr std::int64_t wavByteLimit = 4'000'000'000;

    /**
        The take's file name without its extension, with " lossless" added for Apple Lossless (so it
        never takes the AAC copy's name) or else " export" when the take already has the format's
        extension (in any case), and the format's extension: "mix.m4a" for "mix.caf" as AAC,
        "mix lossless.m4a" as Apple Lossless, "mix export.wav" for "mix.WAV" as WAV.
    */
    static std::string suggestedName(const std::filesystem::path& take, ExportFormat format);

    /** The file opens as audio and holds AAC; false for anything else, a missing file included. */
    static bool isAAC(const std::filesystem::path& file);

    /**
        Writes the take at `take` to `destination` in `format`, at the take's own rate and channel
        count, replacing a file already there once the copy is complete. `progress` (may be empty)
        receives the written fraction after each chunk, never decreasing and never above 1; a take
        of no frames is exported without any progress call. Errors as above.
    */
    static void exportTake(const std::filesystem::path& take, const std::filesystem::path& destination,
                           ExportFormat format, const Progress& progress, const Options& options);
    /** The same with the default options. */
    static void exportTake(const std::filesystem::path& take, const std::filesystem::path& destination,
                           ExportFormat format, const Progress& progress = {});

    /** How exportTake() encodes a take of `frames` frames in `format` with `options` on this computer. */
    static Plan plan(ExportFormat format, std::int64_t frames, const Options& options);
};

} // namespace tolvane

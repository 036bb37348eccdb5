#pragma once

#include "support/Calendar.h"
#include "support/TimeZone.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace tolvane {

/**
    Synthetic take files with the shape of a DJ set: tracks of two to four minutes at slowly
    drifting levels, short breakdowns, quieter gaps between some tracks, a fade-in and a fade-out,
    and clipped places at planned points. They are named and dated like recorded takes, so the
    takes page, the overview and the analysis can be shown and checked without recording.

    Everything follows from the plans: the same plans always give the same files, on every machine.
    The files are CAF, 16-bit PCM, 2 equal channels at 1000 frames per second. Writing blocks on
    the disk; the functions keep no state and any thread may call them.
*/
struct SampleTakes {
    /** One sample take. */
    struct Plan {
        DateComponents start; ///< wall-clock start in the zone given to the writer
        std::int64_t seconds = 0;
        std::int64_t clips = 0; ///< planned clipped places; only the first three fall inside a take
        std::uint64_t seed = 0;

        bool operator==(const Plan&) const = default;
    };

    /** One track as a plan lays it out, in seconds from the start of the take. */
    struct Track {
        std::int64_t start = 0;
        std::int64_t length = 0;
        double base = 0; ///< the level the track drifts around, 0.56 to 0.84
        /** Start and length of the breakdown drawn for the track, which may lie past the take's end. */
        std::optional<std::pair<std::int64_t, std::int64_t>> breakdown;
        std::int64_t gap = 0; ///< seconds of quieter audio drawn after the track; 0 for none

        bool operator==(const Track&) const = default;
    };

    /** The shape of a plan: its tracks and one linear level per second, before and after the fades. */
    struct Layout {
        std::vector<Track> tracks;
        std::vector<double> laidOut;
        std::vector<double> levels;
    };

    /** Frames per second of sample take files. */
    static constexpr double rate = 1000.0;

    /** The three plans the program writes: a long clean set, one with three clips, a short one. */
    static const std::vector<Plan>& standard();

    /**
        Writes one file per plan into `folder` (made with its parents when missing), named and dated
        in `timeZone` like a recorded take begun at the plan's start, and returns their paths in
        plan order. Each file is written beside its place and renamed there once complete
        (OutputFile): an existing file of the same name is replaced, a link of that name is
        replaced itself and never written through, and a pipe, device or socket there is refused
        with a CaptureError. The modification date is the start: Linux keeps no settable creation
        date, and the takes listing dates a file by the earlier of the two. Negative seconds or
        clips count as 0.

        Errors end the writing at the plan concerned; earlier files stay. CaptureError for a start
        the calendar has no date for, or a file that cannot be created or written (it stays as far
        as it was written); std::filesystem::filesystem_error or std::system_error from the folder
        and the file's date.
    */
    static std::vector<std::filesystem::path>
    write(const std::vector<Plan>& plans, const std::filesystem::path& folder, const TimeZone& timeZone);

    /** The tracks and levels `plan` lays out. */
    static Layout layout(const Plan& plan);
    /**
        The frames [first, end) of the planned clipped places that can fall inside the take, in
        order: at most the first three, since every later one lies past the take's end.
    */
    static std::vector<std::pair<std::int64_t, std::int64_t>> clippedRanges(const Plan& plan);
};

} // namespace tolvane

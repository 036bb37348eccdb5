#pragma once

#include <cstdint>
#include <optional>

namespace tolvane {

/**
    Whether a process id stands for a live process, when that process started, and the one guarded
    way to signal the recorder. The start time is what tells a live recorder from a later process
    that was given the same pid. Stateless; any thread may call.
*/
namespace ProcessLiveness {

/** False below 1; else true unless kill(pid, 0) fails with ESRCH (another user's process exists too). */
bool exists(std::int32_t pid);
/** The same decision from a kill() result and its error number. */
bool exists(int killResult, int error);

/**
    The kernel's boot time in whole seconds since 1970 (/proc/stat's "btime"). It is worked out
    from the wall clock, so it moves whenever the wall clock is stepped.
*/
std::optional<std::int64_t> bootTime();

/**
    When the process started, in seconds since 1970 (UTC), from the process table: boot time plus
    the process's start in clock ticks. None when there is no such process, it is a zombie (it has
    ended; only its exit status waits for its parent) or the table cannot be read.
*/
std::optional<double> startTime(std::int32_t pid);
/** The same, measured from the boot time `bootTime`: a start that no step of the clock moves. */
std::optional<double> startTime(std::int32_t pid, std::int64_t bootTime);

/**
    Sends `signal` to `pid`. Throws CaptureError "refusing to signal pid N" for a pid below 2 (0
    and -1 would reach whole process groups, 1 is init), and "cannot signal the recorder (pid N): "
    with the system's reason when kill() fails.
*/
void signal(std::int32_t pid, int signal);

} // namespace ProcessLiveness
} // namespace tolvane

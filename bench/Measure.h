#pragma once

#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace tolvane::bench {

/** One measured run. */
struct Measured {
    double seconds = 0;
    double cpuSeconds = 0; ///< all threads, user and system: the work, whatever else runs
    long peakKiB = 0;
};

/** Processor time and sleeps of a process or thread, from getrusage() or wait4(). */
struct Usage {
    double seconds = 0; ///< user and system
    long sleeps = 0;    ///< voluntary context switches: each one a sleep, and so a later wake-up

    static Usage from(const rusage& usage);
    /** `who` is RUSAGE_SELF (the process, ended threads included) or RUSAGE_THREAD. */
    static Usage of(int who);
    Usage operator-(const Usage& other) const { return {seconds - other.seconds, sleeps - other.sleeps}; }
};

/** Runs `work` in a child process, so its peak memory stands apart; its wall time, processor time and peak.
 */
Measured inChild(const std::function<void()>& work);

/**
    Runs a program found on the PATH with `arguments` (the first is its name) and its output thrown
    away; nothing when it is not installed or fails.
*/
std::optional<Measured> runProgram(const std::vector<std::string>& arguments);

/** The fastest of `rounds` runs, with the largest peak memory of them; nothing when a run gave nothing. */
std::optional<Measured> best(int rounds, const std::function<std::optional<Measured>()>& run);

/** Seconds on the monotonic clock. */
double monotonicSeconds();

/** The run-queue lengths of the last 1, 5 and 15 minutes: other work on the machine skews the times. */
std::string loadAverage();

/** A new empty folder in TMPDIR for a benchmark's files; exits when none can be made. */
std::string scratchFolder(const std::string& name);

} // namespace tolvane::bench

/*
 * Times benchmark work. inChild forks and runProgram spawns, and both reap the child through
 * waitFor. The wall time runs from a steady-clock reading taken before the child is created, and
 * the processor time and peak memory come from wait4's resource usage for that child. best repeats
 * a run and keeps the fastest of them; the other helpers read the clock and the load average, and
 * make scratch folders.
 */
#include "Measure.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace tolvane::bench {
namespace {

double secondsOf(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

/** Waits for `child`; its figures when it exited with 0. */
std::optional<Measured> waitFor(pid_t child, std::chrono::steady_clock::time_point start) {
    int status = 0;
    // wait4 fills this with the usage of the reaped child, so its figures leave out the parent's
    // own work.
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    // A run killed by a signal or ending with a nonzero code gives nothing, so a crashed run
    // cannot pass for a fast one.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return Measured{std::chrono::duration<double>(end - start).count(),
                    secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime), usage.ru_maxrss};
}

} // namespace

Usage Usage::from(const rusage& usage) {
    return {secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime), usage.ru_nvcsw};
}

Usage Usage::of(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return from(usage);
}

Measured inChild(const std::function<void()>& work) {
    // Flushed before fork so that text still buffered is not written a second time when the child
    // flushes its copy of the buffer.
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        // The child leaves with _exit, which skips the stdio flush and atexit handlers, so the
        // work's output is flushed here by hand.
        std::fflush(stdout);
        ::_exit(0);
    }
    const auto measured = waitFor(child, start);
    if (!measured)
        std::printf("  (the measured child failed)\n");
    // A failed child still gives a value, all zeros, after the note above.
    return measured.value_or(Measured{});
}

std::optional<Measured> runProgram(const std::vector<std::string>& arguments) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawnp takes non-const char pointers, so the arguments are copied into strings that
    // can be changed; argv points into these, and they must live until the spawn has returned.
    std::vector<std::string> texts = arguments;
    std::vector<char*> argv;
    for (auto& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    // The file actions are destroyed whether or not the spawn succeeded.
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return std::nullopt;
    return waitFor(child, start);
}

// Runs of 2.0 s at 100 KiB and 1.5 s at 80 KiB give 1.5 s with 100 KiB; one round that gives
// nothing drops the whole result.
std::optional<Measured> best(int rounds, const std::function<std::optional<Measured>()>& run) {
    std::optional<Measured> result;
    long peak = 0;
    for (int r = 0; r < rounds; ++r) {
        const auto m = run();
        if (!m)
            return std::nullopt;
        if (!result || m->seconds < result->seconds)
            result = m;
        peak = std::max(peak, m->peakKiB);
    }
    if (result)
        result->peakKiB = peak;
    return result;
}

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string loadAverage() {
    std::FILE* file = std::fopen("/proc/loadavg", "r");
    if (file == nullptr)
        return "unknown";
    char text[64] = {};
    const bool read = std::fgets(text, sizeof text, file) != nullptr;
    std::fclose(file);
    std::string load = read ? text : "unknown";
    // The first three fields only.
    std::size_t end = 0;
    // Given "0.52 0.48 0.40 1/200 1234", the spaces are found at 4, then 9 (searching from 5),
    // then 14 (from 10), which leaves "0.52 0.48 0.40"; with fewer spaces end becomes npos and the
    // whole text is kept.
    for (int field = 0; field < 3 && end != std::string::npos; ++field)
        end = load.find(' ', end + (field > 0));
    return load.substr(0, end);
}

std::string scratchFolder(const std::string& name) {
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp replaces the trailing XXXXXX in place, so pattern becomes the path of the folder it
    // made.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tolvane-bench-" + name + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

} // namespace tolvane::bench

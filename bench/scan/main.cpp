// The take scan on a two-hour 48 kHz stereo 24-bit CAF: the time to decode it with libsndfile
// alone, the time of the full analysis (on its threads and on one), their ratio, and the time of
// ffmpeg's EBU R128 scan of the same file, each the best of three runs. Each measurement runs in a
// child process so its peak memory can be told apart; a ten-minute take shows how that memory
// grows with the take. Prints figures only; other work on the machine skews them.

#include "takes/TakeScanner.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <numbers>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int rate = 48000;
constexpr int channels = 2;
constexpr int rounds = 3;
constexpr sf_count_t chunk = 65536;

/**
    A stand-in for a DJ set: noise shaped by a beat and a slow swell, a quiet passage every ten
    minutes, a few seconds of silence and a few clipped bars.
*/
void writeTake(const std::filesystem::path& path, double seconds) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        std::exit(1);
    }
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const auto frames = static_cast<sf_count_t>(seconds * rate);
    std::vector<float> buffer(static_cast<std::size_t>(chunk * channels));
    std::uint32_t state = 12345;
    for (sf_count_t at = 0; at < frames; at += chunk) {
        const auto n = std::min(chunk, frames - at);
        for (sf_count_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(at + i) / rate;
            const double beat = 0.55 + 0.45 * std::fabs(std::sin(std::numbers::pi * 2 * t));
            const double swell = 0.7 + 0.3 * std::sin(2 * std::numbers::pi * t / 300);
            const double minute = std::fmod(t, 600);
            double gain = beat * swell * 0.4;
            if (minute >= 300 && minute < 320)
                gain *= 0.2; // a breakdown
            if (minute >= 400 && minute < 403)
                gain = 0; // a silence
            if (minute >= 500 && minute < 502)
                gain = 1.5 * beat; // clipped
            for (int c = 0; c < channels; ++c) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                const double noise = static_cast<double>(state) / 4294967296.0 * 2 - 1;
                buffer[static_cast<std::size_t>(i * channels + c)] = static_cast<float>(gain * noise);
            }
        }
        sf_writef_float(file, buffer.data(), n);
    }
    sf_close(file);
}

struct Measured {
    double seconds = 0;
    double cpuSeconds = 0; ///< all threads, user and system: the work, whatever else runs
    long peakKiB = 0;
};

double secondsOf(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

/** Runs `work` in a child process; its wall time, processor time and peak resident memory. */
Measured inChild(const std::function<void()>& work) {
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        std::fflush(stdout);
        ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::printf("  (the measured child failed)\n");
    return {std::chrono::duration<double>(end - start).count(),
            secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime), usage.ru_maxrss};
}

Measured best(const std::function<void()>& work) {
    Measured result{1e30, 0, 0};
    for (int r = 0; r < rounds; ++r) {
        const auto m = inChild(work);
        if (m.seconds < result.seconds) {
            result.seconds = m.seconds;
            result.cpuSeconds = m.cpuSeconds;
        }
        result.peakKiB = std::max(result.peakKiB, m.peakKiB);
    }
    return result;
}

void decodeOnly(const std::filesystem::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        std::_Exit(1);
    std::vector<float> buffer(static_cast<std::size_t>(chunk * info.channels));
    double sink = 0;
    while (const auto n = sf_readf_float(file, buffer.data(), chunk))
        sink += buffer[static_cast<std::size_t>(n - 1)];
    sf_close(file);
    if (std::isnan(sink))
        std::_Exit(2);
}

void analyse(const std::filesystem::path& path, tolvane::TakeScanner::Threads threads, bool report) {
    const auto result = tolvane::TakeScanner::scan(path, {}, 600, threads, {});
    if (report)
        std::printf("  analysis: %.1f s, %.2f LUFS, %zu clip runs, %zu silences, %zu moments\n",
                    result.analysis.seconds, result.analysis.loudness.value_or(NAN),
                    result.analysis.clips.size(), result.analysis.silences.size(),
                    result.analysis.moments.size());
}

/** ffmpeg's loudness scan with its output thrown away; nothing when ffmpeg is not installed. */
std::optional<double> ffmpegSeconds(const std::filesystem::path& path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args{"ffmpeg", "-nostdin", "-hide_banner", "-i",   path.string(),
                                  "-af",    "ebur128",  "-f",           "null", "-"};
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int failed = posix_spawnp(&child, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return std::nullopt;
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/** The run-queue lengths of the last 1, 5 and 15 minutes: other work on the machine skews the times. */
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
    for (int field = 0; field < 3 && end != std::string::npos; ++field)
        end = load.find(' ', end + (field > 0));
    return load.substr(0, end);
}

/** The block lists an analysis keeps while it finishes: power, peak, prefix sums and smoothed power. */
double perBlockMiB(double seconds) {
    const double blocks = seconds * 100;
    return blocks * (8 + 4 + 8 + 8) / (1 << 20);
}

} // namespace

int main() {
    const auto tmp = std::getenv("TMPDIR");
    std::string pattern =
        (std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / "tolvane-bench-scan-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path folder = pattern;
    const auto longTake = folder / "mix-two-hours.caf";
    const auto shortTake = folder / "mix-ten-minutes.caf";

    std::printf("writing a two-hour and a ten-minute 48 kHz stereo 24-bit CAF into %s\n", folder.c_str());
    writeTake(longTake, 7200);
    writeTake(shortTake, 600);
    std::printf("  %.0f MB and %.0f MB\n", std::filesystem::file_size(longTake) / 1e6,
                std::filesystem::file_size(shortTake) / 1e6);

    std::printf("load average before measuring: %s\n", loadAverage().c_str());
    using Threads = tolvane::TakeScanner::Threads;
    inChild([&] { analyse(longTake, Threads::several, true); });
    const auto decode = best([&] { decodeOnly(longTake); });
    const auto full = best([&] { analyse(longTake, Threads::several, false); });
    const auto serial = best([&] { analyse(longTake, Threads::one, false); });
    const auto fullShort = best([&] { analyse(shortTake, Threads::several, false); });
    std::optional<double> ffmpeg;
    for (int r = 0; r < rounds; ++r)
        if (const auto seconds = ffmpegSeconds(longTake))
            ffmpeg = std::min(ffmpeg.value_or(*seconds), *seconds);

    std::printf("two-hour take, best of %d, page cache warm, load average %s\n", rounds,
                loadAverage().c_str());
    const auto row = [](const char* name, const Measured& m) {
        std::printf("  %-26s %7.2f s   processor %5.2f s   peak %6.1f MiB\n", name, m.seconds, m.cpuSeconds,
                    m.peakKiB / 1024.0);
    };
    row("libsndfile decode only", decode);
    row("full analysis", full);
    row("full analysis, one thread", serial);
    std::printf("  analysis / decode           %7.2f x   (target at most 2)\n",
                full.seconds / decode.seconds);
    if (ffmpeg) {
        std::printf("  ffmpeg -af ebur128          %7.2f s\n", *ffmpeg);
        std::printf("  ffmpeg / analysis           %7.2f x   (target at least 5)\n", *ffmpeg / full.seconds);
    } else {
        std::printf("  ffmpeg -af ebur128          not measured: ffmpeg is not installed or failed\n");
    }
    std::printf("memory\n");
    std::printf("  ten-minute take analysis peak %6.1f MiB\n", fullShort.peakKiB / 1024.0);
    std::printf("  growth from ten minutes to two hours %6.1f MiB; per-block lists grow by %.1f MiB\n",
                (full.peakKiB - fullShort.peakKiB) / 1024.0, perBlockMiB(7200) - perBlockMiB(600));

    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}

// The take scan on a two-hour 48 kHz stereo 24-bit CAF: the time to decode it with libsndfile
// alone, the time of the full analysis (on its threads and on one), their ratio, and the time of
// ffmpeg's EBU R128 scan of the same file, each the best of three runs. Each measurement runs in a
// child process so its peak memory can be told apart; a ten-minute take shows how that memory
// grows with the take. Prints figures only; other work on the machine skews them.

#include "Measure.h"
#include "StandInTake.h"
#include "takes/TakeScanner.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace tolvane::bench;

constexpr int rate = standInRate;
constexpr int channels = 2;
constexpr int rounds = 3;
constexpr sf_count_t chunk = 65536;

/**
    A stand-in for a DJ set: noise shaped by a beat and a slow swell, a quiet passage every ten
    minutes, a few seconds of silence and a few clipped bars.
*/
void writeTake(const std::filesystem::path& path, double seconds) {
    StandInNoise noise(12345);
    writeStandInTake(path, seconds, [&](std::int64_t index, float* frame) {
        const double t = static_cast<double>(index) / rate;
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
            frame[c] = static_cast<float>(gain * noise.next());
        }
    });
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

/** The block lists an analysis keeps while it finishes: power, peak, prefix sums and smoothed power. */
double perBlockMiB(double seconds) {
    const double blocks = seconds * 100;
    return blocks * (8 + 4 + 8 + 8) / (1 << 20);
}

} // namespace

int main() {
    const std::filesystem::path folder = scratchFolder("scan");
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
    const auto bestInChild = [](const std::function<void()>& work) {
        return *best(rounds, [&] { return std::optional(inChild(work)); });
    };
    const auto decode = bestInChild([&] { decodeOnly(longTake); });
    const auto full = bestInChild([&] { analyse(longTake, Threads::several, false); });
    const auto serial = bestInChild([&] { analyse(longTake, Threads::one, false); });
    const auto fullShort = bestInChild([&] { analyse(shortTake, Threads::several, false); });
    const auto ffmpeg = best(rounds, [&] {
        return runProgram({"ffmpeg", "-nostdin", "-hide_banner", "-i", longTake.string(), "-af", "ebur128",
                           "-f", "null", "-"});
    });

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
        std::printf("  ffmpeg -af ebur128          %7.2f s\n", ffmpeg->seconds);
        std::printf("  ffmpeg / analysis           %7.2f x   (target at least 5)\n",
                    ffmpeg->seconds / full.seconds);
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

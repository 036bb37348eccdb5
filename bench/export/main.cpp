// Exports a ten-minute 48 kHz stereo 24-bit take to each delivery format and prints the time of each
// beside the same conversion by the ffmpeg program with the same settings, the best of three runs,
// ours and the program's taking turns. AAC is exported twice: on one thread, and on the road a copy
// after a take takes, which on several cores encodes segments of the take on their own threads; the
// output says which road each export took. Then the seams of the segmented AAC are measured against
// the take: how well the copy matches the take across each join, next to one encoder's copy in the
// same places and to the differences elsewhere. Prints figures only; other work on the machine skews
// the times, so the load average is printed with them.

#include "Measure.h"
#include "StandInTake.h"
#include "takes/SegmentedAac.h"
#include "takes/TakeExporter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace tolvane;
using namespace tolvane::bench;
namespace fs = std::filesystem;

constexpr int rounds = 3;
constexpr double takeSeconds = 600;

/**
    A stand-in for a DJ set at 124 beats a minute: a decaying kick on every beat, a bass line, a
    chord that changes every eight bars, off-beat hats of noise and a little hiss, slightly
    different in each channel.
*/
void writeTake(const fs::path& path) {
    StandInNoise noise(2024);
    const double beat = 60.0 / 124;
    const double bassNotes[] = {55.0, 55.0, 65.4, 49.0};
    const double chords[][3] = {{220.0, 261.6, 329.6}, {196.0, 246.9, 293.7}, {174.6, 220.0, 261.6}};
    writeStandInTake(path, takeSeconds, [&](std::int64_t index, float* frame) {
        const double t = static_cast<double>(index) / standInRate;
        const double sinceBeat = std::fmod(t, beat);
        const double sinceOffBeat = std::fmod(t + beat / 2, beat);
        const auto bar = static_cast<std::int64_t>(t / (4 * beat));
        const double kick =
            0.45 * std::sin(2 * std::numbers::pi * 55 * sinceBeat) * std::exp(-18 * sinceBeat);
        const double bass = 0.12 * std::sin(2 * std::numbers::pi * bassNotes[bar % 4] * t);
        const double hat = 0.07 * noise.next() * std::exp(-60 * sinceOffBeat);
        for (int c = 0; c < 2; ++c) {
            double pad = 0;
            for (const double note : chords[(bar / 8) % 3])
                pad += 0.05 * std::sin(2 * std::numbers::pi * note * (1 + 0.001 * c) * t);
            frame[c] = static_cast<float>(kick + bass + pad + hat + 0.005 * noise.next());
        }
    });
}

std::string road(ExportFormat format, std::int64_t frames, const TakeExporter::Options& options) {
    const auto plan = TakeExporter::plan(format, frames, options);
    if (!plan.segmented())
        return "one thread";
    return std::to_string(plan.segments) + " segments on " + std::to_string(plan.threads) + " threads";
}

struct Case {
    const char* name;
    ExportFormat format;
    TakeExporter::Threads threads;
    std::vector<std::string> ffmpegCodec; ///< the program's options for the same conversion
};

struct Result {
    std::optional<Measured> ours;
    std::optional<Measured> program;
};

Result measure(const Case& c, const TakeExporter::Options& options, const fs::path& take,
               const fs::path& ours, const fs::path& theirs) {
    Result result;
    for (int r = 0; r < rounds; ++r) {
        const auto mine = inChild([&] {
            try {
                TakeExporter::exportTake(take, ours, c.format, {}, options);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "%s: %s\n", c.name, error.what());
                std::_Exit(1);
            }
        });
        std::vector<std::string> arguments{"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", take.string()};
        arguments.insert(arguments.end(), c.ffmpegCodec.begin(), c.ffmpegCodec.end());
        arguments.push_back(theirs.string());
        const auto program = runProgram(arguments);
        if (mine.seconds > 0 && (!result.ours || mine.seconds < result.ours->seconds))
            result.ours = mine;
        if (program && (!result.program || program->seconds < result.program->seconds))
            result.program = program;
    }
    return result;
}

/** The file decoded by the ffmpeg program to interleaved 32-bit floats in `raw`; false when it fails. */
bool decode(const fs::path& file, const fs::path& raw) {
    return runProgram(
               {"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", file.string(), "-f", "f32le", raw.string()})
        .has_value();
}

/** How one decoded copy compares with the take over one stretch of audio. */
struct Match {
    double signal = 0;
    double error = 0;
    double largestError = 0; ///< the largest difference of one sample

    void add(float take, float copy) {
        const double difference = static_cast<double>(copy) - take;
        signal += static_cast<double>(take) * take;
        error += difference * difference;
        largestError = std::max(largestError, std::fabs(difference));
    }
    void add(const Match& other) {
        signal += other.signal;
        error += other.error;
        largestError = std::max(largestError, other.largestError);
    }
    double snr() const { return 10 * std::log10(signal / std::max(error, 1e-30)); }
};

/** Windows of one kind (around the seams, or elsewhere), for the one-thread and the segmented copy. */
struct Windows {
    Match one, segmented;
    double worstOne = 1e9, worstSegmented = 1e9;
    std::vector<double> differences; ///< segmented less one thread, dB, per window

    void add(const Match& oneHere, const Match& segmentedHere) {
        one.add(oneHere);
        segmented.add(segmentedHere);
        worstOne = std::min(worstOne, oneHere.snr());
        worstSegmented = std::min(worstSegmented, segmentedHere.snr());
        differences.push_back(segmentedHere.snr() - oneHere.snr());
    }
    double meanDifference() const {
        double sum = 0;
        for (const double d : differences)
            sum += d;
        return sum / static_cast<double>(differences.size());
    }
    /** The difference that only one window in a hundred falls below. */
    double lowDifference() const {
        auto sorted = differences;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 100];
    }
};

double dbfs(double amplitude) {
    return 20 * std::log10(std::max(amplitude, 1e-12));
}

/**
    Compares the decoded one-thread and segmented copies with the take in windows of 2048 frames,
    laid so that every seam lies in the middle of one: a seam that clicked, dropped or repeated audio
    would show as a window far worse than its neighbours and than one encoder's copy there.
*/
void measureSeams(const fs::path& folder, const fs::path& take, const fs::path& one,
                  const fs::path& segmented, std::int64_t frames) {
    const auto takeRaw = folder / "take.raw";
    const auto oneRaw = folder / "one.raw";
    const auto segmentedRaw = folder / "segmented.raw";
    if (!decode(take, takeRaw) || !decode(one, oneRaw) || !decode(segmented, segmentedRaw)) {
        std::printf("  not measured: the ffmpeg program could not decode the copies\n");
        return;
    }
    std::vector<bool> seamAt(static_cast<std::size_t>(frames / 1024 + 2), false);
    for (const auto& segment : SegmentedAac::split(frames, TakeExporter::Options{}.segmentFrames))
        if (segment.start > 0)
            seamAt[static_cast<std::size_t>(segment.start / 1024)] = true;

    constexpr std::size_t window = 2 * 2048; // samples, two channels
    std::ifstream takeIn(takeRaw, std::ios::binary), oneIn(oneRaw, std::ios::binary),
        segmentedIn(segmentedRaw, std::ios::binary);
    // Windows begin 1024 frames in, so that every later multiple of 2048 frames lies mid-window.
    for (auto* in : {&takeIn, &oneIn, &segmentedIn})
        in->seekg(1024 * 2 * sizeof(float));
    std::vector<float> a(window), b(window), c(window);
    const auto read = [](std::ifstream& in, std::vector<float>& into) {
        return static_cast<bool>(in.read(reinterpret_cast<char*>(into.data()),
                                         static_cast<std::streamsize>(into.size() * sizeof(float))));
    };
    Windows seams, elsewhere;
    for (std::int64_t middle = 2048; middle + 1024 <= frames; middle += 2048) {
        if (!read(takeIn, a) || !read(oneIn, b) || !read(segmentedIn, c))
            break;
        Match oneHere, segmentedHere;
        for (std::size_t i = 0; i < window; ++i) {
            oneHere.add(a[i], b[i]);
            segmentedHere.add(a[i], c[i]);
        }
        (seamAt[static_cast<std::size_t>(middle / 1024)] ? seams : elsewhere).add(oneHere, segmentedHere);
    }
    if (seams.differences.empty() || elsewhere.differences.size() < 100) {
        std::printf("  not measured: the copy has no seams\n");
        return;
    }
    Match oneAll = seams.one, segmentedAll = seams.segmented;
    oneAll.add(elsewhere.one);
    segmentedAll.add(elsewhere.segmented);
    std::printf("  %zu seams, one mid-window in windows of 2048 frames; signal to error against the take,\n"
                "  one thread | segmented:\n",
                seams.differences.size());
    std::printf("    whole copy                  %6.2f | %6.2f dB\n", oneAll.snr(), segmentedAll.snr());
    std::printf("    windows at the seams        %6.2f | %6.2f dB, worst %6.2f | %6.2f dB\n", seams.one.snr(),
                seams.segmented.snr(), seams.worstOne, seams.worstSegmented);
    std::printf("    windows elsewhere           %6.2f | %6.2f dB, worst %6.2f | %6.2f dB\n",
                elsewhere.one.snr(), elsewhere.segmented.snr(), elsewhere.worstOne, elsewhere.worstSegmented);
    std::printf("  segmented less one thread, per window: at the seams mean %+.2f dB, lowest %+.2f dB;\n"
                "    elsewhere mean %+.2f dB, lowest of 99 in 100 %+.2f dB\n",
                seams.meanDifference(), *std::min_element(seams.differences.begin(), seams.differences.end()),
                elsewhere.meanDifference(), elsewhere.lowDifference());
    std::printf("  largest error of one sample, one thread | segmented: at the seams %.1f | %.1f dBFS,\n"
                "    elsewhere %.1f | %.1f dBFS\n",
                dbfs(seams.one.largestError), dbfs(seams.segmented.largestError),
                dbfs(elsewhere.one.largestError), dbfs(elsewhere.segmented.largestError));
}

} // namespace

int main() {
    const fs::path folder = scratchFolder("export");
    const auto take = folder / "mix-ten-minutes.caf";
    std::printf("writing a ten-minute 48 kHz stereo 24-bit CAF into %s\n", folder.c_str());
    writeTake(take);
    const auto frames = static_cast<std::int64_t>(takeSeconds * standInRate);
    std::printf("  %.0f MB\n", static_cast<double>(fs::file_size(take)) / 1e6);
    std::printf("load average before measuring: %s\n", loadAverage().c_str());

    const std::vector<std::string> aac{"-c:a", "aac", "-b:a", "256k"};
    const Case cases[] = {
        {"WAV, 24-bit", ExportFormat::wav, TakeExporter::Threads::one, {"-c:a", "pcm_s24le"}},
        {"FLAC", ExportFormat::flac, TakeExporter::Threads::one, {"-c:a", "flac", "-sample_fmt", "s32"}},
        {"Apple Lossless", ExportFormat::alac, TakeExporter::Threads::one, {"-c:a", "alac"}},
        {"AAC, one thread", ExportFormat::aac, TakeExporter::Threads::one, aac},
        {"AAC, copy after a take", ExportFormat::aac, TakeExporter::Threads::several, aac},
    };
    std::printf("\nten-minute take, best of %d, page cache warm; ours | the ffmpeg program\n", rounds);
    std::printf("  %-23s %-27s %8s %8s %8s | %8s %8s %8s | %s\n", "", "road", "seconds", "cpu", "MB",
                "seconds", "cpu", "MB", "program / ours");
    fs::path aacOne, aacSegmented;
    for (const auto& c : cases) {
        const auto extension = std::string(fileExtension(c.format));
        const auto ours = folder / (std::string("ours-") + c.name + "." + extension);
        const auto theirs = folder / (std::string("program-") + c.name + "." + extension);
        TakeExporter::Options options;
        options.threads = c.threads;
        const auto result = measure(c, options, take, ours, theirs);
        if (!result.ours) {
            std::printf("  %-23s the export failed\n", c.name);
            continue;
        }
        const auto megabytes = [](const fs::path& path) {
            std::error_code error;
            const auto size = fs::file_size(path, error);
            return error ? 0.0 : static_cast<double>(size) / 1e6;
        };
        std::printf("  %-23s %-27s %8.2f %8.2f %8.1f", c.name, road(c.format, frames, options).c_str(),
                    result.ours->seconds, result.ours->cpuSeconds, megabytes(ours));
        if (result.program)
            std::printf(" | %8.2f %8.2f %8.1f | %.2f x\n", result.program->seconds,
                        result.program->cpuSeconds, megabytes(theirs),
                        result.program->seconds / result.ours->seconds);
        else
            std::printf(" | the ffmpeg program is not installed or failed\n");
        if (c.format == ExportFormat::aac)
            (c.threads == TakeExporter::Threads::one ? aacOne : aacSegmented) = ours;
    }
    std::printf(
        "  (ours flushes each copy to disk before it renames it into place; the program does neither;\n"
        "   WAV and FLAC are libsndfile and libFLAC against FFmpeg's own encoders)\n");
    std::printf("load average after measuring: %s\n", loadAverage().c_str());

    std::printf("\nseams of the segmented AAC copy\n");
    TakeExporter::Options several;
    if (!TakeExporter::plan(ExportFormat::aac, frames, several).segmented())
        std::printf("  not measured: this computer encodes AAC on one thread\n");
    else if (!aacOne.empty() && !aacSegmented.empty())
        measureSeams(folder, take, aacOne, aacSegmented, frames);

    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}

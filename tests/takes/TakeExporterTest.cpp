/*
 * Tests TakeExporter, which copies a recorded take into WAV, FLAC, ALAC or AAC files. Each test
 * writes a take with the audio helpers into a fresh folder, exports it, and judges the result from
 * outside: ffprobe and ffmpeg report codecs, rates and decoded samples, while folder listings and
 * byte reads show what was left behind. The options choose one thread, or several threads with
 * short segments; plan() tells when this machine would not split an AAC export, and such cases are
 * skipped. Failure tests compare the exact CaptureError text. Cancellation goes through a stop
 * token and must end in ExportCancelled.
 */
#include "takes/TakeExporter.h"

#include "capture/CaptureError.h"
#include "fixtures/AudioFiles.h"
#include "fixtures/FfmpegReader.h"
#include "fixtures/FileSizeLimit.h"
#include "fixtures/PermissionsEnforced.h"
#include "fixtures/TestEnvironment.h"
#include "support/FileIO.h"
#include "takes/ExportCancelled.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <sys/stat.h>
#include <thread>

using namespace tolvane;
using test::AudioFormat;
namespace fs = std::filesystem;
namespace ffmpeg = test::FfmpegReader;

namespace {

// Every path that reaches the take must be refused with exactly this text.
constexpr const char* overwriteMessage =
    "the export would overwrite the take itself. Choose another name or folder.";

// Skips a test that needs ffmpeg and ffprobe to inspect the copy; tests that only check files and
// errors run without them.
#define SKIP_WITHOUT_FFMPEG()                                                                                \
    do {                                                                                                     \
        if (!ffmpeg::installed())                                                                            \
            GTEST_SKIP() << "ffmpeg and ffprobe are not installed (scripts/deps installs them)";             \
    } while (false)

// Gives the names in a folder as a set, so tests can compare what an export left behind regardless
// of listing order.
std::set<std::string> entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A missing file reads as a marker text, so a failed comparison shows a readable value instead of
// an empty optional.
std::string bytesOf(const fs::path& path) {
    return FileIO::readAll(path).value_or("<missing>");
}

/** A short take: 440 Hz at a quarter of full scale. */
test::Signal quarterTone(int channels, std::int64_t frames, double rate) {
    return test::tone(channels, frames, rate, 440, 0.25f);
}

// Each call gets a fresh folder, so takes from different cases never meet; the default format is
// 24-bit CAF.
fs::path writeTake(const test::Signal& signal, double rate, const std::string& name = "mix.caf",
                   AudioFormat format = AudioFormat::caf24) {
    const auto path = test::freshFolder("takes") / name;
    test::writeAudio(path, signal, rate, format);
    return path;
}

// Encodes on a single thread, which every non-segmented case uses.
TakeExporter::Options oneThread() {
    TakeExporter::Options options;
    options.threads = TakeExporter::Threads::one;
    return options;
}

/** Several threads with segments short enough that a few seconds of audio span many. */
TakeExporter::Options inSegments() {
    TakeExporter::Options options;
    options.threads = TakeExporter::Threads::several;
    options.segmentFrames = 16384;
    return options;
}

/** The message of the CaptureError that the export throws; a test failure when it throws none. */
std::string failureOf(const fs::path& take, const fs::path& destination, ExportFormat format,
                      const TakeExporter::Options& options = oneThread()) {
    // Passes no progress callback. Any exception other than CaptureError escapes and fails the
    // test on its own.
    try {
        TakeExporter::exportTake(take, destination, format, {}, options);
    } catch (const CaptureError& error) {
        return error.what();
    }
    ADD_FAILURE() << "the export of " << take << " to " << destination << " did not fail";
    return {};
}

// Root mean square over samples [from, to); callers always pass a non-empty range.
double rms(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

/** The signal-to-error ratio of `decoded` against `original` over samples [from, to), in dB. */
double snr(const std::vector<float>& original, const std::vector<float>& decoded, std::size_t from,
           std::size_t to) {
    double signal = 0, error = 0;
    for (std::size_t i = from; i < to; ++i) {
        signal += static_cast<double>(original[i]) * original[i];
        error +=
            (static_cast<double>(decoded[i]) - original[i]) * (static_cast<double>(decoded[i]) - original[i]);
    }
    // The error is floored at 1e-30, so an exact copy gives a large finite ratio instead of a
    // division by zero.
    return 10 * std::log10(signal / std::max(error, 1e-30));
}

// Lays samples out frame by frame, channel after channel, so index i here and in a decoded copy
// hold the same sample.
std::vector<float> interleaved(const test::Signal& signal) {
    std::vector<float> samples;
    for (std::size_t f = 0; f < signal[0].size(); ++f)
        for (const auto& channel : signal)
            samples.push_back(channel[f]);
    return samples;
}

} // namespace

// The suggestion keeps the take's stem and swaps in the format's extension, comparing extensions
// without regard to case and replacing only the part after the last dot. When that would give back
// the take's own name, " export" is added. ALAC always adds " lossless", so it never shares a name
// with an AAC copy, since both use .m4a. A name without an extension just gains one.
TEST(TakeExporter, SuggestsTheTakesNameWithTheFormatsExtension) {
    const struct {
        const char* take;
        ExportFormat format;
        const char* name;
    } cases[] = {
        {"/m/mix-2026-03-14_21-05-09.caf", ExportFormat::wav, "mix-2026-03-14_21-05-09.wav"},
        {"/m/mix-2026-03-14_21-05-09.caf", ExportFormat::flac, "mix-2026-03-14_21-05-09.flac"},
        {"/m/mix-2026-03-14_21-05-09.caf", ExportFormat::alac, "mix-2026-03-14_21-05-09 lossless.m4a"},
        {"/m/mix-2026-03-14_21-05-09.caf", ExportFormat::aac, "mix-2026-03-14_21-05-09.m4a"},
        {"/m/mix-2026-03-14_21-05-09.wav", ExportFormat::wav, "mix-2026-03-14_21-05-09 export.wav"},
        {"/m/mix-2026-03-14_21-05-09.wav", ExportFormat::flac, "mix-2026-03-14_21-05-09.flac"},
        {"x.WAV", ExportFormat::wav, "x export.wav"},
        {"x.M4a", ExportFormat::alac, "x lossless.m4a"},
        {"x.M4a", ExportFormat::aac, "x export.m4a"},
        {"x.flac", ExportFormat::flac, "x export.flac"},
        {"x", ExportFormat::wav, "x.wav"},
        {"set.one.caf", ExportFormat::aac, "set.one.m4a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TakeExporter::suggestedName(c.take, c.format), c.name) << c.take;
    // For each kind of take, every format must suggest a different name, so copies made in one
    // folder never overwrite each other.
    for (const char* take : {"mix.caf", "mix.wav", "mix.m4a"}) {
        std::set<std::string> names;
        for (const auto format : allExportFormats)
            names.insert(TakeExporter::suggestedName(take, format));
        EXPECT_EQ(names.size(), allExportFormats.size())
            << "each format's copy of " << take << " has its own name";
    }
}

// Pairs a lossless format with the codec name ffprobe should report for its copy.
struct LosslessCase {
    ExportFormat format;
    const char* codec; ///< as ffprobe names it
};

// Listed by what they are, not their bytes: those hold pointers, and test names must not change.
void PrintTo(const LosslessCase& c, std::ostream* out) {
    *out << toString(c.format);
}

class LosslessCopies : public testing::TestWithParam<LosslessCase> {};

// Samples within full scale must survive exactly, and samples beyond it must clip to the 24-bit
// extremes.
TEST_P(LosslessCopies, HoldEveryTwentyFourBitSampleAndClipWhatLiesBeyondFullScale) {
    SKIP_WITHOUT_FFMPEG();
    // Full scale, beyond it, the smallest steps, and what 24 bits store for each.
    const std::pair<float, std::int32_t> edges[] = {
        {1.0f, 8388607},
        {-1.0f, -8388608},
        {1.5f, 8388607},
        {-1.5f, -8388608},
        {40.0f, 8388607},
        {-40.0f, -8388608},
        {8388607 / 8388608.0f, 8388607},
        {-8388607 / 8388608.0f, -8388607},
        {1 / 8388608.0f, 1},
        {-1 / 8388608.0f, -1},
        {0.0f, 0},
    };
    // Not a whole number of chunks or codec frames, so the last of each is short.
    const std::int64_t frames = 50021;
    test::Signal signal = test::silence(2, frames);
    std::vector<std::vector<std::int32_t>> stored(2, std::vector<std::int32_t>(frames));
    // A fixed seed keeps the random samples the same in every run.
    std::mt19937 random(11);
    std::uniform_int_distribution<std::int32_t> any24(-8388608, 8388607);
    for (std::size_t c = 0; c < 2; ++c)
        for (std::int64_t f = 0; f < frames; ++f) {
            // The edges at the start of the left channel and at the end of the right one.
            const auto edge = c == 0 ? f : frames - 1 - f;
            // The eleven edge values fill the first frames of the left channel and the last frames
            // of the right one, so both the first and the last chunk carry edges.
            if (edge < static_cast<std::int64_t>(std::size(edges))) {
                signal[c][f] = edges[edge].first;
                stored[c][f] = edges[edge].second;
            } else {
                // Each value is drawn as an integer first and then divided by 2^23. A float holds
                // every 24-bit value exactly, so the expected integer is known without rounding.
                stored[c][f] = any24(random);
                signal[c][f] = static_cast<float>(stored[c][f]) / 8388608.0f;
            }
        }
    // The take is stored as floats, so values beyond ±1 reach the exporter unclipped.
    const auto take = writeTake(signal, 44100, "mix.caf", AudioFormat::cafFloat);
    const auto copy = test::freshFolder("copies") / TakeExporter::suggestedName(take, GetParam().format);

    // Uses the default options and no progress callback.
    TakeExporter::exportTake(take, copy, GetParam().format);

    const auto facts = ffmpeg::probe(copy);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->codec, GetParam().codec);
    EXPECT_EQ(facts->sampleRate, 44100);
    EXPECT_EQ(facts->channels, 2);
    // The copy must keep 24 bits per sample, not widen or narrow them.
    EXPECT_EQ(facts->bitsPerRawSample, 24);
    // The decoded integers carry the 24-bit value shifted up eight bits, which is v * 256. Only
    // the first five mismatches are reported, to keep the log short.
    const auto decoded = ffmpeg::decodeIntegers(copy);
    ASSERT_EQ(decoded.size(), static_cast<std::size_t>(2 * frames));
    std::int64_t wrong = 0;
    for (std::int64_t f = 0; f < frames; ++f)
        for (std::size_t c = 0; c < 2; ++c)
            if (decoded[2 * f + c] != stored[c][f] * 256 && ++wrong <= 5)
                ADD_FAILURE() << "frame " << f << " channel " << c << ": " << decoded[2 * f + c] / 256.0
                              << " instead of " << stored[c][f];
    EXPECT_EQ(wrong, 0);
}

// Names each instance by its format's text instead of an index.
INSTANTIATE_TEST_SUITE_P(Formats, LosslessCopies,
                         testing::Values(LosslessCase{ExportFormat::wav, "pcm_s24le"},
                                         LosslessCase{ExportFormat::flac, "flac"},
                                         LosslessCase{ExportFormat::alac, "alac"}),
                         [](const auto& info) { return std::string(toString(info.param.format)); });

// Holds a channel count and rate for an AAC take, and whether it is encoded on several threads in
// segments.
struct AacCase {
    const char* name;
    int channels;
    double rate;
    bool segmented;
};

void PrintTo(const AacCase& c, std::ostream* out) {
    *out << c.name;
}

class AacCopies : public testing::TestWithParam<AacCase> {};

TEST_P(AacCopies, DecodeToTheTakesLengthAndLevelInStep) {
    SKIP_WITHOUT_FFMPEG();
    const auto& p = GetParam();
    // Three seconds plus 77 frames, for example 3 * 48000 + 77 = 144077, so the length is not a
    // whole number of 1024-sample AAC frames.
    const auto frames = static_cast<std::int64_t>(3 * p.rate) + 77;
    const auto options = p.segmented ? inSegments() : oneThread();
    // plan() reports whether this length would actually be split. On one core it would not, and
    // the segmented case would test nothing new.
    if (p.segmented && !TakeExporter::plan(ExportFormat::aac, frames, options).segmented())
        GTEST_SKIP() << "this computer has a single core: AAC is encoded on one thread";
    const auto signal = quarterTone(p.channels, frames, p.rate);
    const auto take = writeTake(signal, p.rate);
    const auto copy = test::freshFolder("copies") / "mix.m4a";

    TakeExporter::exportTake(take, copy, ExportFormat::aac, {}, options);

    const auto facts = ffmpeg::probe(copy);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->codec, "aac");
    EXPECT_EQ(facts->sampleRate, static_cast<int>(p.rate));
    EXPECT_EQ(facts->channels, p.channels);
    const auto decoded = ffmpeg::decodeFloats(copy);
    const auto original = interleaved(signal);
    // The priming is cut by the file's edit list; the last frame may be padded up to a whole frame.
    ASSERT_GE(decoded.size(), original.size());
    // At most one 1024-sample AAC frame per channel of padding may follow the take's own samples.
    EXPECT_LT(decoded.size(), original.size() + 1024u * p.channels);
    // The level must match within 0.1 dB: 20·log10 of the RMS ratio must stay near 0.
    EXPECT_NEAR(20 * std::log10(rms(decoded, 0, original.size()) / rms(original, 0, original.size())), 0,
                0.1);
    // Shifted by even a single frame, the tone would differ by more: the copy is in step with the take
    // all along, seams between segments included. The first windows hold the tone's abrupt onset,
    // which AAC smears.
    const std::size_t window = 2048u * p.channels;
    // Windows of 2048 frames, skipping the first two; each window must keep a signal-to-error
    // ratio above 28 dB.
    for (std::size_t from = 2 * window; from + window <= original.size(); from += window)
        ASSERT_GT(snr(original, decoded, from, from + window), 28) << "at frame " << from / p.channels;
}

// Mono at 44.1 kHz and stereo at 48 kHz, each encoded both on one thread and in segments.
INSTANTIATE_TEST_SUITE_P(Takes, AacCopies,
                         testing::Values(AacCase{"Stereo48k", 2, 48000, false},
                                         AacCase{"Mono44k", 1, 44100, false},
                                         AacCase{"StereoInSegments", 2, 48000, true},
                                         AacCase{"MonoInSegments", 1, 44100, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TakeExporter, SegmentedAacDecodesLikeOneEncoderWouldHaveWritten) {
    SKIP_WITHOUT_FFMPEG();
    // Four seconds at 48 kHz is 192000 frames; with 16384-frame segments, the loop below checks
    // the eleven multiples of 16384 that fall inside.
    const std::int64_t frames = 48000 * 4;
    if (!TakeExporter::plan(ExportFormat::aac, frames, inSegments()).segmented())
        GTEST_SKIP() << "this computer has a single core: AAC is encoded on one thread";
    const auto signal = test::noise(2, frames, 0.3f);
    const auto take = writeTake(signal, 48000);
    const auto folder = test::freshFolder("copies");

    TakeExporter::exportTake(take, folder / "one.m4a", ExportFormat::aac, {}, oneThread());
    TakeExporter::exportTake(take, folder / "segments.m4a", ExportFormat::aac, {}, inSegments());

    const auto one = ffmpeg::decodeFloats(folder / "one.m4a");
    const auto segments = ffmpeg::decodeFloats(folder / "segments.m4a");
    // The joined segments must decode to exactly as many samples as one encoder's output.
    ASSERT_EQ(segments.size(), one.size());
    const auto original = interleaved(signal);
    // Noise is as hard as audio gets for AAC; the joined stream codes it as well as one encoder, at the
    // seams and everywhere else.
    EXPECT_NEAR(snr(original, segments, 0, original.size()), snr(original, one, 0, original.size()), 0.3);
    for (std::int64_t seam = 16384; seam < frames; seam += 16384) {
        // 1024 frames on each side of the seam, doubled to index interleaved stereo samples.
        const auto from = static_cast<std::size_t>(2 * (seam - 1024));
        const auto to = static_cast<std::size_t>(2 * (seam + 1024));
        // Near each seam, the segmented copy may be at most 1.5 dB worse than the single-thread
        // one.
        EXPECT_GT(snr(original, segments, from, to), snr(original, one, from, to) - 1.5)
            << "seam at " << seam;
    }
}

// Holds a format and whether it is encoded in segments; the name labels the test instance.
struct ProgressCase {
    const char* name;
    ExportFormat format;
    bool segmented;
};

void PrintTo(const ProgressCase& c, std::ostream* out) {
    *out << c.name;
}

class ExportProgress : public testing::TestWithParam<ProgressCase> {};

TEST_P(ExportProgress, RisesAfterEachChunkAndEndsAtOne) {
    const auto& p = GetParam();
    // Three seconds and five frames, so the last chunk is short.
    const std::int64_t frames = 48000 * 3 + 5;
    const auto options = p.segmented ? inSegments() : oneThread();
    if (p.segmented && !TakeExporter::plan(p.format, frames, options).segmented())
        GTEST_SKIP() << "this computer has a single core: AAC is encoded on one thread";
    const auto take = writeTake(quarterTone(2, frames, 48000), 48000);
    // Progress must be reported on the calling thread, even when segments are encoded on other
    // threads.
    const auto thread = std::this_thread::get_id();
    std::vector<double> calls;

    // The destination's extension is not matched against the format; "mix.x" is accepted for every
    // format.
    TakeExporter::exportTake(
        take, test::freshFolder("copies") / "mix.x", p.format,
        [&](double fraction) {
            EXPECT_EQ(std::this_thread::get_id(), thread);
            calls.push_back(fraction);
        },
        options);

    // There must be at least two calls, never falling, the first above 0 and the last exactly 1.
    ASSERT_GE(calls.size(), 2u);
    for (std::size_t i = 1; i < calls.size(); ++i)
        EXPECT_LE(calls[i - 1], calls[i]) << "call " << i;
    EXPECT_GT(calls.front(), 0);
    EXPECT_EQ(calls.back(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Roads, ExportProgress,
                         testing::Values(ProgressCase{"Wav", ExportFormat::wav, false},
                                         ProgressCase{"Flac", ExportFormat::flac, false},
                                         ProgressCase{"AppleLossless", ExportFormat::alac, false},
                                         ProgressCase{"Aac", ExportFormat::aac, false},
                                         ProgressCase{"AacInSegments", ExportFormat::aac, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A take of zero frames still yields a file, and progress is never reported, not even a final 1.
TEST(TakeExporter, AnEmptyTakeGivesAnEmptyCopyWithoutProgress) {
    for (const auto format : allExportFormats) {
        const auto take = writeTake(test::silence(2, 0), 48000);
        const auto copy = test::freshFolder("copies") / TakeExporter::suggestedName(take, format);
        int calls = 0;
        TakeExporter::exportTake(take, copy, format, [&](double) { ++calls; });
        EXPECT_TRUE(fs::exists(copy)) << toString(format);
        EXPECT_EQ(calls, 0) << toString(format);
    }
}

TEST(TakeExporter, ReplacesAnOlderCopy) {
    const auto take = writeTake(quarterTone(2, 4800, 48000), 48000);
    const auto copy = test::freshFolder("copies") / "mix.flac";
    // The earlier file is replaced. Afterwards the folder holds only the new FLAC, which starts
    // with its "fLaC" marker, so no temporary file is left over.
    FileIO::writeAtomically(copy, "an older copy");

    TakeExporter::exportTake(take, copy, ExportFormat::flac);

    EXPECT_EQ(bytesOf(copy).substr(0, 4), "fLaC");
    EXPECT_EQ(entries(copy.parent_path()), std::set<std::string>{"mix.flac"});
}

// olderCopy puts a placeholder file at the destination before the export starts.
struct CancelCase {
    const char* name;
    ExportFormat format;
    bool segmented;
    bool olderCopy;
};

void PrintTo(const CancelCase& c, std::ostream* out) {
    *out << c.name;
}

class CancelledExports : public testing::TestWithParam<CancelCase> {};

TEST_P(CancelledExports, LeaveNoCopyBehindAndAnOlderOneAsItWas) {
    const auto& p = GetParam();
    const std::int64_t frames = 48000 * 4;
    const auto options = p.segmented ? inSegments() : oneThread();
    if (p.segmented && !TakeExporter::plan(p.format, frames, options).segmented())
        GTEST_SKIP() << "this computer has a single core: AAC is encoded on one thread";
    // Four seconds of noise need several chunks, so the first progress call comes well before the
    // end.
    const auto take = writeTake(test::noise(2, frames, 0.5f), 48000);
    const auto takeBytes = bytesOf(take);
    const auto folder = test::freshFolder("copies");
    const auto copy = folder / TakeExporter::suggestedName(take, p.format);
    if (p.olderCopy)
        FileIO::writeAtomically(copy, "an older copy");
    const auto before = entries(folder);

    // The first progress call asks to stop. The exporter must notice, throw ExportCancelled, and
    // leave the folder, any older copy and the take exactly as they were.
    std::stop_source stop;
    auto cancelling = options;
    cancelling.stop = stop.get_token();
    double last = 0;
    EXPECT_THROW(TakeExporter::exportTake(
                     take, copy, p.format,
                     [&](double fraction) {
                         last = fraction;
                         stop.request_stop();
                     },
                     cancelling),
                 ExportCancelled);

    // The last reported fraction lies strictly between 0 and 1: some work was done, but not all of
    // it.
    EXPECT_GT(last, 0);
    EXPECT_LT(last, 1);
    EXPECT_EQ(entries(folder), before);
    if (p.olderCopy) {
        EXPECT_EQ(bytesOf(copy), "an older copy");
    }
    EXPECT_EQ(bytesOf(take), takeBytes);
}

INSTANTIATE_TEST_SUITE_P(Midway, CancelledExports,
                         testing::Values(CancelCase{"Wav", ExportFormat::wav, false, false},
                                         CancelCase{"FlacOverAnOlderCopy", ExportFormat::flac, false, true},
                                         CancelCase{"AppleLossless", ExportFormat::alac, false, false},
                                         CancelCase{"AacInSegmentsOverAnOlderCopy", ExportFormat::aac, true,
                                                    true}),
                         [](const auto& info) { return std::string(info.param.name); });

// With a token already stopped, the export ends before anything is created in the folder.
TEST(TakeExporter, AnExportStoppedBeforeItStartsWritesNothing) {
    const auto take = writeTake(quarterTone(2, 4800, 48000), 48000);
    const auto folder = test::freshFolder("copies");
    std::stop_source stop;
    stop.request_stop();
    auto options = oneThread();
    options.stop = stop.get_token();
    EXPECT_THROW(TakeExporter::exportTake(take, folder / "mix.wav", ExportFormat::wav, {}, options),
                 ExportCancelled);
    EXPECT_TRUE(entries(folder).empty());
}

TEST(TakeExporter, RefusesToWriteOntoTheTakeByAnyName) {
    const auto take = writeTake(quarterTone(2, 4800, 48000), 48000, "mix.wav", AudioFormat::wav24);
    const auto folder = take.parent_path();
    const auto takeBytes = bytesOf(take);
    // A symbolic link, a hard link and a linked folder give other names for the same file, and the
    // exporter must see through each one.
    fs::create_symlink(take, folder / "link.wav");
    fs::create_hard_link(take, folder / "hard.wav");
    const auto linkedFolder = test::freshFolder() / "folder-link";
    fs::create_directory_symlink(folder, linkedFolder);
    // Plain, ".", ".." and every linked form of the take's path must all be refused with the same
    // message.
    const fs::path destinations[] = {
        take,
        folder / "." / "mix.wav",
        folder / ".." / folder.filename() / "mix.wav",
        folder / "link.wav",
        folder / "hard.wav",
        linkedFolder / "mix.wav",
    };
    for (const auto& destination : destinations)
        EXPECT_EQ(failureOf(take, destination, ExportFormat::wav), overwriteMessage) << destination;
    // The take is untouched, and nothing beyond the two links was added next to it.
    EXPECT_EQ(bytesOf(take), takeBytes);
    EXPECT_EQ(entries(folder), (std::set<std::string>{"mix.wav", "link.wav", "hard.wav"}));
}

TEST(TakeExporter, CopiesThatCannotBeCreatedSayWhy) {
    const auto take = writeTake(quarterTone(2, 4800, 48000), 48000);
    const auto readOnly = test::freshFolder("read-only");
    // The owner may list and enter this folder but not create files in it.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    const struct {
        fs::path destination;
        ExportFormat format;
        const char* message;
    } cases[] = {
        {readOnly / "mix.wav", ExportFormat::wav, "cannot create mix.wav: Permission denied"},
        {readOnly / "mix.m4a", ExportFormat::aac, "cannot create mix.m4a: Permission denied"},
        {test::freshFolder() / "Copies" / "mix.flac", ExportFormat::flac,
         "cannot create mix.flac: No such file or directory"},
    };
    // The cases run while test::PermissionsEnforced is in scope. Each message names only the file
    // and the system's error, and the third case is a folder that does not exist.
    const test::PermissionsEnforced enforced;
    for (const auto& c : cases) {
        EXPECT_EQ(failureOf(take, c.destination, c.format), c.message);
        EXPECT_FALSE(fs::exists(c.destination));
    }
    // Failed attempts leave nothing behind in the read-only folder.
    EXPECT_TRUE(entries(readOnly).empty());
}

TEST(TakeExporter, TakesThatCannotBeReadAreNamed) {
    const auto folder = test::freshFolder("takes");
    test::writeAudio(folder / "unfinished.wav", quarterTone(2, 48000, 48000), 48000, AudioFormat::wav24);
    // The recorder died before it first brought the header up to date: the samples are there, the
    // length is not.
    test::rewriteWavDataSize(folder / "unfinished.wav", 0);
    // A .caf file that holds only text.
    FileIO::writeAtomically(folder / "notes.caf", "not audio at all");
    const struct {
        const char* take;
        const char* message;
    } cases[] = {
        {"missing.caf", "cannot open missing.caf"},
        {"notes.caf", "cannot open notes.caf"},
        {"unfinished.wav", "cannot read the length of unfinished.wav"},
    };
    // Every format reports the same message for each unreadable take, and nothing is created among
    // the copies.
    for (const auto format : allExportFormats)
        for (const auto& c : cases) {
            const auto copies = test::freshFolder("copies");
            EXPECT_EQ(failureOf(folder / c.take, copies / "mix.copy", format), c.message) << toString(format);
            EXPECT_TRUE(entries(copies).empty());
        }
}

// A 1000 Hz rate for AAC and nine channels for ALAC are refused before any file is written, with a
// message naming the format.
TEST(TakeExporter, FormatsThatCannotTakeTheTakeSaySo) {
    const struct {
        int channels;
        double rate;
        ExportFormat format;
        const char* message;
    } cases[] = {
        {1, 1000, ExportFormat::aac, "cannot convert to AAC, 256 kbps on this computer"},
        {9, 48000, ExportFormat::alac, "cannot convert to Apple Lossless on this computer"},
    };
    for (const auto& c : cases) {
        const auto take = writeTake(test::silence(c.channels, 4800), c.rate);
        const auto copies = test::freshFolder("copies");
        EXPECT_EQ(failureOf(take, copies / "mix.m4a", c.format), c.message);
        EXPECT_TRUE(entries(copies).empty());
    }
}

TEST(TakeExporter, AFullDiskLeavesTheOlderCopyAsItWas) {
    for (const auto format : allExportFormats) {
        const auto take = writeTake(test::noise(2, 48000 * 3, 0.5f), 48000);
        const auto folder = test::freshFolder("copies");
        const auto copy = folder / TakeExporter::suggestedName(take, format);
        FileIO::writeAtomically(copy, "an older copy");
        std::string message;
        {
            // While this limit object lives, files cannot grow past 48 KiB, so writing three
            // seconds of noise fails partway.
            const test::FileSizeLimit limit(48 * 1024);
            message = failureOf(take, copy, format, inSegments());
        }
        // Depending on the format, the failure surfaces during a write or when the copy is
        // finished.
        EXPECT_TRUE(message.starts_with("write error: File too large") ||
                    message == "cannot finish " + copy.filename().string() + ": File too large")
            << toString(format) << ": " << message;
        // The older copy keeps its bytes, and no partial file is left beside it.
        EXPECT_EQ(bytesOf(copy), "an older copy");
        EXPECT_EQ(entries(folder), std::set<std::string>{copy.filename().string()});
    }
}

TEST(TakeExporter, WavCopiesStopShortOfFourBillionBytes) {
    // Two channels of 24 bits: 666,666,667 frames are 4,000,000,002 bytes. The takes are sparse files
    // whose headers give these lengths; an accepted export is cancelled after its first chunk.
    const struct {
        std::uint32_t frames;
        ExportFormat format;
        bool accepted;
    } cases[] = {
        {666'666'667, ExportFormat::wav, false},
        {666'666'667, ExportFormat::flac, true},
        {666'666'666, ExportFormat::wav, true},
    };
    for (const auto& c : cases) {
        const auto take = writeTake(test::silence(2, 16), 48000, "long.wav", AudioFormat::wav24);
        // The header claims c.frames frames of 6 bytes each, 2 channels × 3 bytes. The file is
        // then resized so the 16 real frames' 96 bytes become c.frames × 6 bytes.
        test::rewriteWavDataSize(take, c.frames * 6);
        fs::resize_file(take, fs::file_size(take) - 16 * 6 + std::uintmax_t{c.frames} * 6);
        const auto copies = test::freshFolder("copies");
        std::stop_source stop;
        auto options = oneThread();
        options.stop = stop.get_token();
        // An accepted export is stopped at its first progress call and ends in ExportCancelled; a
        // refused one throws CaptureError first.
        try {
            TakeExporter::exportTake(
                take, copies / "long.copy", c.format, [&](double) { stop.request_stop(); }, options);
            ADD_FAILURE() << c.frames << " frames: the export ran to its end";
        } catch (const ExportCancelled&) {
            EXPECT_TRUE(c.accepted) << c.frames << " frames as " << toString(c.format);
        } catch (const CaptureError& error) {
            EXPECT_FALSE(c.accepted) << c.frames << " frames as " << toString(c.format) << ": "
                                     << error.what();
            EXPECT_STREQ(
                error.what(),
                "this take is longer than a WAV file can hold. Export it as FLAC or Apple Lossless.");
        }
        // Neither outcome leaves a file among the copies.
        EXPECT_TRUE(entries(copies).empty());
    }
}

TEST(TakeExporter, TellsAacFromEverythingElse) {
    SKIP_WITHOUT_FFMPEG();
    const auto take = writeTake(quarterTone(2, 9600, 48000), 48000);
    const auto folder = test::freshFolder("copies");
    TakeExporter::exportTake(take, folder / "aac.m4a", ExportFormat::aac);
    TakeExporter::exportTake(take, folder / "alac.m4a", ExportFormat::alac);
    TakeExporter::exportTake(take, folder / "copy.flac", ExportFormat::flac);
    // Each of the following must read as not AAC: text, a playlist naming the AAC copy, a named
    // pipe whose reader would block, a folder, and a missing path.
    FileIO::writeAtomically(folder / "text.m4a", "not audio at all");
    // A playlist pointing elsewhere: a probe that followed it would reach out of the file.
    FileIO::writeAtomically(folder / "playlist.m4a", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n" +
                                                         (folder / "aac.m4a").string() +
                                                         "\n#EXT-X-ENDLIST\n");
    ASSERT_EQ(::mkfifo((folder / "pipe.m4a").c_str(), 0600), 0);
    fs::create_directory(folder / "folder.m4a");
    const struct {
        const char* name;
        bool aac;
    } cases[] = {
        {"aac.m4a", true},       {"alac.m4a", false}, {"copy.flac", false},  {"text.m4a", false},
        {"playlist.m4a", false}, {"pipe.m4a", false}, {"folder.m4a", false}, {"missing.m4a", false},
    };
    // Only the real AAC copy counts; ALAC shares the .m4a extension but must read as not AAC.
    for (const auto& c : cases)
        EXPECT_EQ(TakeExporter::isAAC(folder / c.name), c.aac) << c.name;
}

/*
 * Checks TakeScanner against synthetic takes written as float WAV files into fresh folders. It
 * covers block and clip-gap sizes per rate, silence and clip runs, per-second levels, non-finite
 * samples, cancellation and refused input. Most tests go through the local scan helper, which
 * returns both an analysis and an overview. The central rule is that a scan on several threads,
 * which sees the take in 65536-frame chunks, must equal the one-thread scan at every chunk edge.
 * miniatureSet packs every feature the scanner looks for into one twelve-second signal.
 */
#include "takes/TakeScanner.h"

#include "fixtures/AudioFiles.h"
#include "fixtures/TestEnvironment.h"
#include "platform/files/AudioFileError.h"
#include "takes/LoudnessMeter.h"
#include "takes/ScanCancelled.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>

using namespace tolvane;
using Threads = TakeScanner::Threads;
using Span = TakeAnalysis::Run;

namespace {

// Each call writes into a fresh folder, so takes written within one test never overwrite each
// other.
std::filesystem::path writeTake(const test::Signal& signal, double rate, const char* name = "take.wav") {
    const auto path = test::freshFolder() / name;
    test::writeAudio(path, signal, rate, test::AudioFormat::wavFloat);
    return path;
}

// Default options, the 600 every test here passes, and a default stop token, which can never be
// stopped.
TakeScanner::Result scan(const std::filesystem::path& path, Threads threads = Threads::several) {
    return TakeScanner::scan(path, {}, 600, threads, {});
}

/** Sets a stretch of every channel to `value`; `count` frames from `start`. */
void fill(test::Signal& signal, std::int64_t start, std::int64_t count, float value) {
    for (auto& channel : signal)
        std::fill(channel.begin() + start, channel.begin() + start + count, value);
}

/** A set in miniature: music, a breakdown, a dead stretch, clips, and a loud return. */
test::Signal miniatureSet(int channels, double rate) {
    // Twelve seconds of noise: 4 to 6 s is cut to a tenth, 6 to 8.5 s is zeroed, and everything
    // from 10 s on is raised 2.5-fold.
    const auto frames = static_cast<std::int64_t>(rate * 12);
    auto signal = test::noise(channels, frames, 0.3f);
    const auto at = [&](double seconds) { return static_cast<std::int64_t>(seconds * rate); };
    for (auto& channel : signal)
        for (std::int64_t f = at(4); f < at(6); ++f)
            channel[f] *= 0.1f;
    fill(signal, at(6), at(2.5), 0.0f);
    // Five full-scale samples, each in channel f % channels. The clips 30 frames apart join one
    // run, while the one 5000 frames later lies beyond the 2400-frame gap at 48 kHz and starts
    // another. Frames 65535 and 65536 sit on either side of the first chunk edge, so the threaded
    // scan must join a run across chunks.
    for (const auto f : {at(9), at(9) + 30, at(9) + 5000, std::int64_t{65535}, std::int64_t{65536}})
        signal[f % channels][f] = -1.0f;
    for (auto& channel : signal)
        for (std::int64_t f = at(10); f < frames; ++f)
            channel[f] *= 2.5f;
    return signal;
}

} // namespace

// A zero-frame take still reports the header's rate and channel count, but it has no loudness at
// all.
TEST(TakeScanner, EmptyTakeHasAnEmptyAnalysis) {
    const auto result = scan(writeTake(test::silence(2, 0), 48000));
    const auto& a = result.analysis;
    EXPECT_EQ(a.seconds, 0);
    EXPECT_EQ(a.sampleRate, 48000);
    EXPECT_EQ(a.channels, 2);
    EXPECT_TRUE(a.rmsDB.empty() && a.peakDB.empty() && a.clips.empty() && a.silences.empty() &&
                a.moments.empty());
    EXPECT_EQ(a.clippedSamples, 0);
    EXPECT_FALSE(a.loudness);
    EXPECT_EQ(result.overview, (TakeOverview{{0.0f}, {}, 0}));
}

TEST(TakeScanner, BlocksAndClipGapFollowTheRate) {
    struct Case {
        double rate;
        std::int64_t blockFrames;
        std::int64_t clipGapFrames;
    };
    for (const auto& c :
         {Case{44100, 441, 2205}, Case{48000, 480, 2400}, Case{22050, 221, 1102}, Case{50, 1, 2}}) {
        const TakeScanner scanner("take.wav", c.rate, 2, 0, {}, 600);
        EXPECT_EQ(scanner.blockFrames(), c.blockFrames) << c.rate;
        EXPECT_EQ(scanner.clipGapFrames(), c.clipGapFrames) << c.rate;
    }
}

TEST(TakeScanner, SilenceEdgesLieOnBlockBoundariesOfTheRate) {
    // At 22.05 kHz a block is 221 frames: the first block wholly inside the silence begins at frame
    // 22100, 100 blocks in.
    auto signal = test::noise(1, 22050 * 4, 0.5f);
    fill(signal, 22050, 22050 * 3, 0.0f);
    const auto a = scan(writeTake(signal, 22050)).analysis;
    ASSERT_EQ(a.silences.size(), 1u);
    EXPECT_DOUBLE_EQ(a.silences[0].start, 100 * 221 / 22050.0);
    // The silence runs to the take's end, although 88200 frames is no whole number of 221-frame
    // blocks.
    EXPECT_DOUBLE_EQ(a.silences[0].end(), 4.0);
}

TEST(TakeScanner, PartBlockAtTheEndIsItsOwnMean) {
    // 1000 frames at 44.1 kHz: two blocks of 441 and a part block of 118, all at one level.
    auto signal = test::silence(2, 1000);
    fill(signal, 0, 1000, 0.5f);
    const auto a = scan(writeTake(signal, 44100)).analysis;
    EXPECT_DOUBLE_EQ(a.seconds, 1000 / 44100.0);
    // rmsDB holds one value per second, so this short take has one. A constant 0.5 gives both an
    // RMS and a peak of about -6.02 dB.
    ASSERT_EQ(a.rmsDB.size(), 1u);
    EXPECT_NEAR(a.rmsDB[0], 20 * std::log10(0.5), 1e-4);
    EXPECT_NEAR(a.peakDB[0], 20 * std::log10(0.5), 1e-4);
}

TEST(TakeScanner, ClipRunsAndClippedSamples) {
    struct Clip {
        std::int64_t frame;
        int channel; ///< 2: both channels
        float value;
    };
    struct Case {
        const char* name;
        std::vector<Clip> clips;
        std::int64_t clippedSamples;
        std::vector<std::pair<std::int64_t, std::int64_t>> runs; ///< frames [start, end)
    };
    // The clip level lies between 0.99899 and 0.9995 and applies to negative samples too.
    // clippedSamples counts per channel, while runs count frames, so one frame clipped in both
    // channels gives 2 samples and a one-frame run. Clips 2205 unclipped frames apart, the gap at
    // 44.1 kHz, join into one run over frames 1000 to 3207. An infinity counts as a clip, and a
    // NaN counts as nothing.
    const std::vector<Case> cases{
        {"one sample in one channel", {{500, 0, 0.9995f}}, 1, {{500, 501}}},
        {"one frame in both channels", {{500, 2, 0.9995f}}, 2, {{500, 501}}},
        {"2205 unclipped frames between", {{1000, 0, 1.0f}, {3206, 1, 1.0f}}, 2, {{1000, 3207}}},
        {"2206 unclipped frames between",
         {{1000, 0, 1.0f}, {3207, 1, 1.0f}},
         2,
         {{1000, 1001}, {3207, 3208}}},
        {"just below the level", {{500, 0, 0.99899f}}, 0, {}},
        {"negative full scale", {{500, 1, -1.0f}}, 1, {{500, 501}}},
        {"at the very end", {{9999, 2, 1.0f}}, 2, {{9999, 10000}}},
        {"an infinity", {{500, 0, std::numeric_limits<float>::infinity()}}, 1, {{500, 501}}},
        {"a NaN, no level at all", {{500, 2, std::numeric_limits<float>::quiet_NaN()}}, 0, {}},
    };
    for (const auto& c : cases) {
        auto signal = test::silence(2, 10000);
        fill(signal, 0, 10000, 0.1f);
        for (const auto& clip : c.clips)
            for (int channel = 0; channel < 2; ++channel)
                if (clip.channel == 2 || clip.channel == channel)
                    signal[channel][clip.frame] = clip.value;
        const auto a = scan(writeTake(signal, 44100)).analysis;
        EXPECT_EQ(a.clippedSamples, c.clippedSamples) << c.name;
        std::vector<Span> runs;
        for (const auto& [start, end] : c.runs)
            runs.push_back({start / 44100.0, (end - start) / 44100.0});
        EXPECT_EQ(a.clips, runs) << c.name;
    }
}

// The same set is written once with a non-finite sample at three frames and once with the value it
// should read as. Both thread counts must match the second file. Frame 65536 starts the second
// chunk and already holds a clip in channel 0, and frame 336000 lies in the dead stretch.
TEST(TakeScanner, SamplesThatAreNotFiniteGiveTheAnalysisOfFullScaleOrSilence) {
    constexpr float infinity = std::numeric_limits<float>::infinity();
    const struct {
        float sample;
        float readAs;
    } cases[] = {{infinity, 1.0f}, {-infinity, -1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases) {
        auto broken = miniatureSet(2, 48000);
        auto clipped = broken;
        for (const std::int64_t frame : {std::int64_t{1000}, std::int64_t{65536}, std::int64_t{48000 * 7}}) {
            broken[0][frame] = c.sample;
            clipped[0][frame] = c.readAs;
        }
        const auto expected = scan(writeTake(clipped, 48000)).analysis;
        for (const auto threads : {Threads::one, Threads::several}) {
            const auto result = scan(writeTake(broken, 48000), threads);
            EXPECT_EQ(result.analysis, expected) << c.sample;
            // JSON has no form for infinity or NaN, so serializing both results shows that none
            // reached a stored value.
            EXPECT_NO_THROW(Json::compact(JsonValue(result.analysis))) << "an analysis that can be cached";
            EXPECT_NO_THROW(Json::compact(JsonValue(result.overview)));
        }
    }
}

// At 48 kHz, 480-frame blocks fit the silence from 4 s to 7 s exactly, so it comes out as start 4
// and length 3. Second 5 lies wholly inside it and reads -120 dB.
TEST(TakeScanner, FindsTheSilencesAndMomentsOfTheTake) {
    const double rate = 48000;
    auto signal = test::noise(2, static_cast<std::int64_t>(rate * 10), 0.3f);
    fill(signal, static_cast<std::int64_t>(rate * 4), static_cast<std::int64_t>(rate * 3), 0.0f);
    const auto a = scan(writeTake(signal, rate)).analysis;

    EXPECT_EQ(a.silences, (std::vector<Span>{{4.0, 3.0}}));
    ASSERT_FALSE(a.moments.empty());
    const auto silence = std::find_if(a.moments.begin(), a.moments.end(), [](const auto& m) {
        return m.kind == TakeAnalysis::Moment::Kind::silence;
    });
    ASSERT_NE(silence, a.moments.end());
    EXPECT_DOUBLE_EQ(silence->start, 4.0);
    EXPECT_EQ(a.rmsDB.size(), 10u);
    EXPECT_EQ(a.rmsDB[5], -120.0f);
}

class TakeScannerChannels : public testing::TestWithParam<int> {};

TEST_P(TakeScannerChannels, ThreadedScanEqualsTheOneThreadScan) {
    const double rate = 48000;
    const auto signal = miniatureSet(GetParam(), rate);
    const auto path = writeTake(signal, rate);

    const auto one = scan(path, Threads::one);
    const auto several = scan(path, Threads::several);
    EXPECT_EQ(several.analysis, one.analysis);
    EXPECT_EQ(several.overview, one.overview);

    // The parts see every sample in 65536-frame chunks: the overview as computed alone, the
    // loudness as a meter fed those chunks.
    EXPECT_EQ(one.overview, TakeOverview::compute(path, 600));
    // A separate meter is fed the same 65536-frame chunks, the last one short. It must give
    // exactly the scan's loudness, since the comparison has no tolerance.
    auto meter = LoudnessMeter::make(GetParam(), rate);
    std::vector<const float*> pointers(signal.size());
    for (std::size_t at = 0; at < signal[0].size(); at += 65536) {
        for (std::size_t c = 0; c < signal.size(); ++c)
            pointers[c] = signal[c].data() + at;
        meter->feed(pointers.data(),
                    static_cast<std::int64_t>(std::min<std::size_t>(65536, signal[0].size() - at)));
    }
    ASSERT_TRUE(one.analysis.loudness);
    EXPECT_EQ(one.analysis.loudness, meter->integratedLoudness());
    // These checks ensure that the equality above does not hold merely because both scans found
    // nothing.
    EXPECT_FALSE(one.analysis.clips.empty());
    EXPECT_FALSE(one.analysis.silences.empty());
}

INSTANTIATE_TEST_SUITE_P(, TakeScannerChannels, testing::Values(1, 2, 3));

// Frame counts run from one frame to just below, at and just past chunk edges. Only the last
// sample is full scale, so a count of exactly one clipped sample shows that the final part chunk
// was read.
TEST(TakeScanner, ThreadedScanEqualsTheOneThreadScanAtEveryChunkEdge) {
    struct Case {
        int channels;
        std::int64_t frames;
    };
    // Twenty-four channels fill the smallest ring the threads share: two chunks.
    for (const auto& c : {Case{2, 1}, Case{2, 65535}, Case{2, 65536}, Case{2, 65537}, Case{2, 3 * 65536},
                          Case{2, 3 * 65536 + 1}, Case{24, 5 * 65536 + 7}}) {
        auto signal = test::noise(c.channels, c.frames, 0.4f);
        signal[0][c.frames - 1] = 1.0f;
        const auto path = writeTake(signal, 44100);
        const auto one = scan(path, Threads::one);
        const auto several = scan(path, Threads::several);
        EXPECT_EQ(several.analysis, one.analysis) << c.channels << " × " << c.frames;
        EXPECT_EQ(several.overview, one.overview) << c.channels << " × " << c.frames;
        EXPECT_DOUBLE_EQ(one.analysis.seconds, c.frames / 44100.0);
        EXPECT_EQ(one.analysis.clippedSamples, 1);
    }
}

// The stop is requested before any call, so both scan modes and analyze must throw. compute takes
// no token and completes on the same file.
TEST(TakeScanner, CancelledScanThrowsItsOwnError) {
    const auto path = writeTake(miniatureSet(2, 48000), 48000);
    std::stop_source stop;
    stop.request_stop();
    for (const auto threads : {Threads::one, Threads::several})
        EXPECT_THROW(TakeScanner::scan(path, {}, 600, threads, stop.get_token()), ScanCancelled);
    EXPECT_THROW(TakeScanner::analyze(path, {}, 600, stop.get_token()), ScanCancelled);
    EXPECT_NO_THROW(TakeScanner::compute(path, {}, 600));
}

TEST(TakeScanner, RefusesFilesThatAreNotAudioAndUnusableOptions) {
    const auto folder = test::freshFolder();
    std::ofstream(folder / "notes.wav") << "not audio";
    EXPECT_THROW(TakeScanner::compute(folder / "notes.wav", {}, 600), AudioFileError);
    EXPECT_THROW(TakeScanner::compute(folder / "missing.wav", {}, 600), AudioFileError);

    const auto path = writeTake(test::noise(1, 4800, 0.5f), 48000);
    // Starts from default options and breaks one field, so each case tests a single option that is
    // not finite or lies far outside range.
    const auto with = [](auto change) {
        TakeAnalysis::Options options;
        change(options);
        return options;
    };
    for (const auto& options :
         {with([](auto& o) { o.minSilence = NAN; }), with([](auto& o) { o.silenceDB = INFINITY; }),
          with([](auto& o) { o.clipGap = 1e300; }), with([](auto& o) { o.maxDrop = 1e300; }),
          with([](auto& o) { o.context = -1e300; })})
        EXPECT_THROW(TakeScanner::compute(path, options, 600), std::invalid_argument);
}

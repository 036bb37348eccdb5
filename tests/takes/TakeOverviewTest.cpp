/*
 * Tests TakeOverview, a peak per slice of a take together with the slices that clip and a count of
 * clipped samples. The Builder takes chunks of per-channel sample pointers through add() and
 * produces the overview with finish(). compute() does the same for a file, and load() adds a JSON
 * cache named from the take's stem and byte size. The build helper drives the Builder as a file
 * reader would, so builder tests compare against values traced by hand, while file tests compare
 * against build or compute.
 */
#include "takes/TakeOverview.h"

#include "fixtures/AudioFiles.h"
#include "fixtures/TestEnvironment.h"
#include "platform/files/AudioFileError.h"
#include "recorder/TolvanePaths.h"
#include "support/FileIO.h"
#include "takes/Takes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace tolvane;

namespace {

/** Feeds `signal` to a builder in chunks of `chunk` frames. */
TakeOverview build(const test::Signal& signal, std::int64_t total, std::int64_t slices,
                   std::int64_t chunk = 65536) {
    // Each channel's pointer moves to the chunk's start. The last chunk is shorter when frames is
    // not a multiple of chunk.
    TakeOverview::Builder builder(total, slices);
    const auto frames = static_cast<std::int64_t>(signal[0].size());
    std::vector<const float*> pointers(signal.size());
    for (std::int64_t at = 0; at < frames; at += chunk) {
        for (std::size_t c = 0; c < signal.size(); ++c)
            pointers[c] = signal[c].data() + at;
        builder.add(pointers.data(), static_cast<std::int64_t>(signal.size()), std::min(chunk, frames - at));
    }
    return builder.finish();
}

/** A mono signal whose frame i has magnitude (i + 1) / 100, so each slice's peak names its last frame. */
test::Signal rising(std::int64_t frames) {
    // Signs alternate, so the peaks must come from magnitudes, not signed values.
    test::Signal signal = test::silence(1, frames);
    for (std::int64_t i = 0; i < frames; ++i)
        signal[0][i] = (i % 2 ? -1.0f : 1.0f) * static_cast<float>(i + 1) / 100.0f;
    return signal;
}

// A take that Takes cannot describe fails the test and yields a default Take.
Take takeAt(const std::filesystem::path& path) {
    auto take = Takes::describe(path);
    EXPECT_TRUE(take) << path;
    return take.value_or(Take{});
}

} // namespace

TEST(TakeOverviewBuilder, SlicesTileTheFramesAndKeepTheirPeaks) {
    // Ten frames in three slices: frames 0-2, 3-5 and 6-9.
    EXPECT_EQ(build(rising(10), 10, 3).peaks, (std::vector<float>{0.03f, 0.06f, 0.10f}));
    // More slices than frames: one per frame.
    EXPECT_EQ(build(rising(4), 4, 10).peaks, (std::vector<float>{0.01f, 0.02f, 0.03f, 0.04f}));
    // No slices asked for, or fewer than none: one slice.
    EXPECT_EQ(build(rising(4), 4, 0).peaks, std::vector<float>{0.04f});
    EXPECT_EQ(build(rising(4), 4, -5).peaks, std::vector<float>{0.04f});
    // Frames past the announced total count in no slice; missing frames leave their slices at 0.
    EXPECT_EQ(build(rising(10), 5, 5).peaks, (std::vector<float>{0.01f, 0.02f, 0.03f, 0.04f, 0.05f}));
    // Eight frames in four slices is two frames per slice. Only four frames arrive, so they fill
    // slices 0 and 1.
    EXPECT_EQ(build(rising(4), 8, 4).peaks, (std::vector<float>{0.02f, 0.04f, 0.0f, 0.0f}));
}

TEST(TakeOverviewBuilder, StreamWithoutFramesHasOneEmptySlice) {
    // A total of zero counts as one frame, which gives one slice holding 0, no clips and no
    // clipped samples.
    const TakeOverview::Builder builder(0, 600);
    EXPECT_EQ(builder.total(), 1);
    EXPECT_EQ(builder.slices(), 1);
    EXPECT_EQ(builder.finish(), (TakeOverview{{0.0f}, {}, 0}));
}

TEST(TakeOverviewBuilder, CountsClippedSamplesPerChannelAndSlicesOnce) {
    // The largest float below clipLevel.
    const float belowClip = std::nextafter(TakeOverview::clipLevel, 0.0f);
    test::Signal signal = test::silence(2, 40);
    signal[0][1] = TakeOverview::clipLevel; // slice 0: exactly at the level clips
    signal[0][12] = belowClip;              // slice 1: just below does not
    signal[0][25] = -1.0f;                  // slice 2: both channels of one frame
    signal[1][25] = 1.0f;
    signal[1][33] = 1.5f; // slice 3: beyond full scale clips, its peak reads 1
    signal[1][34] = 0.9995f;

    const auto overview = build(signal, 40, 4);
    // Slice 2 peaks at 1.0 from the -1 sample. In slice 3 the 1.5 sample is held at 1.0.
    EXPECT_EQ(overview.peaks, (std::vector<float>{TakeOverview::clipLevel, belowClip, 1.0f, 1.0f}));
    // Each clipping slice is listed once. The count is per channel sample: 1 in slice 0, 2 in
    // slice 2, and 2 in slice 3, where 0.9995 also reaches the clip level.
    EXPECT_EQ(overview.clips, (std::vector<std::int64_t>{0, 2, 3}));
    EXPECT_EQ(overview.clippedSamples, 5);
}

TEST(TakeOverviewBuilder, ChunkingDoesNotChangeTheOverview) {
    auto signal = test::noise(2, 150001, 0.8f);
    for (std::size_t i = 0; i < signal[0].size(); i += 7919)
        signal[i % 2][i] = 0.9999f;
    const auto whole = build(signal, 150001, 600, 150001);
    EXPECT_EQ(whole.clips.empty(), false);
    // Chunks of one frame, of 1000 frames and of the default size must each give the same overview
    // as one whole chunk.
    for (const std::int64_t chunk : {1, 1000, 65536})
        EXPECT_EQ(build(signal, 150001, 600, chunk), whole) << chunk;
}

TEST(TakeOverviewBuilder, HeaderClaimingAnAbsurdLengthDoesNotOverflow) {
    // Slice arithmetic multiplies before dividing; a corrupt header may claim almost 2^63 frames.
    const std::int64_t total = 9'000'000'000'000'000'000;
    // With 600 slices over nine quintillion frames, all 1000 real frames fall in slice 0, and
    // every other slice stays at 0.
    const auto overview = build(rising(1000), total, 600);
    ASSERT_EQ(overview.peaks.size(), 600u);
    EXPECT_EQ(overview.peaks[0], 1.0f); // magnitudes up to 10, held at full scale
    EXPECT_EQ(overview.peaks[1], 0.0f);
    // Slice 0 clips because magnitudes reach 1 from frame 99 onward.
    EXPECT_EQ(overview.clips, std::vector<std::int64_t>{0});
}

TEST(TakeOverview, ComputeReadsTheFileOnce) {
    const auto path = test::freshFolder() / "take.wav";
    auto signal = test::noise(2, 100000, 0.5f);
    signal[1][77777] = -1.0f;
    // Float WAV stores samples exactly, so compute and build see the same values, and a missing
    // file throws AudioFileError.
    test::writeAudio(path, signal, 48000, test::AudioFormat::wavFloat);

    EXPECT_EQ(TakeOverview::compute(path, 600), build(signal, 100000, 600));
    EXPECT_THROW(TakeOverview::compute(path.parent_path() / "missing.wav", 600), AudioFileError);
}

TEST(TakeOverview, JsonHasTheThreeKeysAndReadsBackExactly) {
    const TakeOverview overview{{0.1f, 0.33333334f, 1.0f}, {2}, 7};
    const auto json = JsonValue(overview);
    // Keys are written in sorted order, and floats in their shortest decimal form.
    EXPECT_EQ(Json::compact(json), R"({"clippedSamples":7,"clips":[2],"peaks":[0.1,0.33333334,1.0]})");
    EXPECT_EQ(json.get<TakeOverview>(), overview);

    // Unknown keys are ignored on reading, while each of the three keys is required.
    auto extra = json;
    extra["slices"] = 3;
    EXPECT_EQ(extra.get<TakeOverview>(), overview);
    for (const char* key : {"peaks", "clips", "clippedSamples"}) {
        auto missing = json;
        missing.erase(key);
        EXPECT_THROW(missing.get<TakeOverview>(), JsonError) << key;
    }
}

TEST(TakeOverview, CacheNameIsTheTakeNameAndSize) {
    Take take;
    take.url = "/music/Tolvane/mix-2026-03-14_21-05-09.caf";
    take.bytes = 123456789;
    // The cache file is the take's stem, a dash and its byte size, as JSON in the given folder.
    EXPECT_EQ(TakeOverview::cacheURL(take, "/support/Overviews"),
              "/support/Overviews/mix-2026-03-14_21-05-09-123456789.json");
    // The default folder is Overviews inside the support folder.
    EXPECT_EQ(TakeOverview::cacheFolder(), TolvanePaths::support() / "Overviews");
}

TEST(TakeOverview, LoadComputesOnceThenServesTheCache) {
    const auto path = test::freshFolder() / "mix-load.caf";
    test::writeAudio(path, test::noise(2, 48000, 0.5f), 48000, test::AudioFormat::caf24);
    const auto take = takeAt(path);
    const auto cache = TakeOverview::cacheURL(take, TakeOverview::cacheFolder());

    // The first load computes with 600 slices and writes the compact JSON to the cache.
    const auto computed = TakeOverview::load(take);
    EXPECT_EQ(computed, TakeOverview::compute(path, 600));
    EXPECT_EQ(FileIO::readAll(cache).value_or(""), Json::compact(JsonValue(computed)));

    // A valid cache is served as it is, even with another slice count.
    const TakeOverview other{{0.5f, 0.25f}, {1}, 3};
    FileIO::writeAtomically(cache, Json::compact(JsonValue(other)));
    EXPECT_EQ(TakeOverview::load(take), other);
}

TEST(TakeOverview, UnusableCacheIsRecomputedAndReplaced) {
    const auto path = test::freshFolder() / "mix-unusable.caf";
    test::writeAudio(path, test::noise(1, 20000, 0.5f), 48000, test::AudioFormat::caf24);
    const auto take = takeAt(path);
    const auto cache = TakeOverview::cacheURL(take, TakeOverview::cacheFolder());
    const auto expected = TakeOverview::compute(path, 600);
    // The cache folder is made first, so each bad file can be written into it.
    std::filesystem::create_directories(cache.parent_path());

    // Empty text, broken JSON, an empty object, a missing key, a non-number peak and an array are
    // each recomputed, and the cache is overwritten with the good JSON.
    for (const std::string bad : {"", "{not json", "{}", R"({"peaks":[0.5],"clips":[]})",
                                  R"({"peaks":["loud"],"clips":[],"clippedSamples":0})", "[1,2,3]"}) {
        FileIO::writeAtomically(cache, bad);
        EXPECT_EQ(TakeOverview::load(take), expected) << bad;
        EXPECT_EQ(FileIO::readAll(cache).value_or(""), Json::compact(JsonValue(expected))) << bad;
    }
}

TEST(TakeOverview, TakeThatChangedSizeGetsANewCacheAndTheOldOneStays) {
    const auto path = test::freshFolder() / "mix-grows.caf";
    test::writeAudio(path, test::noise(2, 10000, 0.5f), 48000, test::AudioFormat::caf24);
    const auto before = takeAt(path);
    TakeOverview::load(before);
    // Writing more frames changes the byte size, so the take gets a new cache name, and the first
    // cache is not deleted.
    test::writeAudio(path, test::noise(2, 30000, 0.5f), 48000, test::AudioFormat::caf24);
    const auto after = takeAt(path);
    TakeOverview::load(after);

    const auto folder = TakeOverview::cacheFolder();
    EXPECT_TRUE(std::filesystem::exists(TakeOverview::cacheURL(before, folder)));
    EXPECT_TRUE(std::filesystem::exists(TakeOverview::cacheURL(after, folder)));
}

TEST(TakeOverview, CacheThatCannotBeStoredStillGivesTheOverview) {
    const auto path = test::freshFolder() / "mix-unstored.caf";
    test::writeAudio(path, test::noise(2, 10000, 0.5f), 48000, test::AudioFormat::caf24);
    const auto take = takeAt(path);
    // The support folder is a file: no cache folder can be made inside it.
    std::filesystem::remove_all(TolvanePaths::support());
    std::filesystem::create_directories(TolvanePaths::support().parent_path());
    // A plain file now sits where the support folder should be.
    std::ofstream(TolvanePaths::support()) << "in the way";

    // load still returns the computed overview when storing it fails.
    EXPECT_EQ(TakeOverview::load(take), TakeOverview::compute(path, 600));
    // Removes the blocking file, so later tests can create the support folder again.
    std::filesystem::remove(TolvanePaths::support());
}

TEST(TakeOverview, LoadOfAFileThatIsNotAudioThrowsAndStoresNothing) {
    const auto path = test::freshFolder() / "notes.caf";
    std::ofstream(path) << "not audio";
    Take take;
    take.url = path;
    // The size is set by hand to the nine characters written.
    take.bytes = 9;

    // The read error escapes load, and no cache file is written for the failed take.
    EXPECT_THROW(TakeOverview::load(take), AudioFileError);
    EXPECT_FALSE(std::filesystem::exists(TakeOverview::cacheURL(take, TakeOverview::cacheFolder())));
}

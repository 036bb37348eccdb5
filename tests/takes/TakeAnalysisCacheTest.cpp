/*
 * Tests TakeAnalysisCache. It returns a take's analysis from a JSON file named after the take's
 * file name, byte size and a version; otherwise it scans the take with TakeScanner, stores the
 * analysis and also stores the TakeOverview when none is cached. The helpers write short noise
 * takes with one silence in them and read the stored JSON back for comparison. The tests cover
 * unusable, unreadable and unstorable caches, and failed or cancelled scans that store nothing.
 * They also fork processes that write or read one cache file at once, and those readers must see
 * only whole files, with no dot-named temporaries left behind.
 */
#include "takes/TakeAnalysisCache.h"

#include "fixtures/AudioFiles.h"
#include "fixtures/TestEnvironment.h"
#include "platform/files/AudioFileError.h"
#include "recorder/TolvanePaths.h"
#include "support/FileIO.h"
#include "takes/ScanCancelled.h"
#include "takes/Takes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>

using namespace tolvane;

namespace {

/** A take of a few seconds with a silence in it, named `name` in a fresh folder. */
Take writeTake(const std::string& name, std::int64_t frames = 48000 * 4) {
    const auto path = test::freshFolder() / name;
    auto signal = test::noise(2, frames, 0.3f);
    // Silences each channel from a quarter of the take for at most two seconds: the default
    // four-second take is silent from second 1 to 3, a 60-second take from 15 to 17.
    for (auto& channel : signal)
        std::fill(channel.begin() + frames / 4,
                  channel.begin() + frames / 4 + std::min<std::int64_t>(frames / 2, 48000 * 2), 0.0f);
    test::writeAudio(path, signal, 48000, test::AudioFormat::caf24);
    auto take = Takes::describe(path);
    EXPECT_TRUE(take);
    // A take that cannot be described falls back to an empty Take after the failed expectation.
    return take.value_or(Take{});
}

std::filesystem::path analysisFile(const Take& take) {
    return TakeAnalysisCache::cacheURL(take, TakeAnalysisCache::cacheFolder());
}

std::filesystem::path overviewFile(const Take& take) {
    return TakeOverview::cacheURL(take, TakeOverview::cacheFolder());
}

TakeAnalysis freshAnalysis(const Take& take) {
    // Runs the same scan as load, directly, so tests can compare the cache against it.
    return TakeScanner::compute(take.url, {}, 600).analysis;
}

std::optional<TakeAnalysis> stored(const Take& take) {
    const auto text = FileIO::readAll(analysisFile(take));
    if (!text)
        return std::nullopt;
    // Returns nullopt only when the file cannot be read; text that does not parse is not caught
    // here.
    return Json::parse(*text).get<TakeAnalysis>();
}

/** Entries of a folder whose names begin with a dot: what an interrupted atomic write would leave. */
int leftovers(const std::filesystem::path& folder) {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        n += entry.path().filename().string().front() == '.';
    return n;
}

} // namespace

TEST(TakeAnalysisCache, CacheNameIsTheTakeNameSizeAndVersion) {
    Take take;
    take.url = "/music/Tolvane/mix-2026-03-14_21-05-09.caf";
    take.bytes = 123456789;
    // The cache name joins the take's stem, its byte size 123456789 and v1; the take itself need
    // not exist.
    EXPECT_EQ(TakeAnalysisCache::cacheURL(take, "/support/Analyses"),
              "/support/Analyses/mix-2026-03-14_21-05-09-123456789-v1.json");
    EXPECT_EQ(TakeAnalysisCache::cacheFolder(), TolvanePaths::support() / "Analyses");
}

TEST(TakeAnalysisCache, LoadScansOnceAndStoresTheAnalysisAndTheOverview) {
    const auto take = writeTake("mix-once.caf");
    const auto analysis = TakeAnalysisCache::load(take);

    // The cached result must equal a direct scan of the same file.
    EXPECT_EQ(analysis, freshAnalysis(take));
    EXPECT_EQ(analysis.silences.size(), 1u);
    EXPECT_EQ(stored(take), analysis);
    // The overview file holds the compact JSON of an overview computed with the same argument 600.
    EXPECT_EQ(FileIO::readAll(overviewFile(take)),
              Json::compact(JsonValue(TakeOverview::compute(take.url, 600))));

    // From now on the cache answers, whatever it holds.
    TakeAnalysis other;
    other.seconds = 1;
    other.sampleRate = 8000;
    other.channels = 1;
    // After the cache is replaced with an unrelated analysis, load returns that content without
    // rescanning.
    FileIO::writeAtomically(analysisFile(take), Json::compact(JsonValue(other)));
    EXPECT_EQ(TakeAnalysisCache::load(take), other);
}

TEST(TakeAnalysisCache, TakeWhoseNameIsNotTextIsCachedUnderItsOwnBytes) {
    // The bytes 0xFF 0xFE are not valid UTF-8; the cache name must keep them unchanged.
    const auto take = writeTake("mix-\xff\xfe.caf");
    const auto analysis = TakeAnalysisCache::load(take);
    EXPECT_EQ(analysisFile(take).filename().string(),
              "mix-\xff\xfe-" + std::to_string(take.bytes) + "-v1.json");
    EXPECT_EQ(stored(take), analysis);
    EXPECT_TRUE(std::filesystem::exists(overviewFile(take)));
}

TEST(TakeAnalysisCache, UnusableCacheIsRescannedAndReplaced) {
    const auto take = writeTake("mix-unusable.caf");
    const auto expected = freshAnalysis(take);
    std::filesystem::create_directories(TakeAnalysisCache::cacheFolder());
    auto unknownKind = JsonValue(expected);
    // An otherwise valid analysis whose moment has a kind the parser does not accept.
    unknownKind["moments"][0]["kind"] = "applause";

    // Empty text, an empty object, truncated JSON, non-UTF-8 bytes with a NUL (hence the explicit
    // length 3), and the unknown kind must each cause a rescan whose result overwrites the bad
    // file.
    for (const std::string& bad : {std::string(), std::string("{}"), std::string("{\"seconds\":"),
                                   std::string("\xff\xfe\x00", 3), Json::compact(unknownKind)}) {
        FileIO::writeAtomically(analysisFile(take), bad);
        EXPECT_EQ(TakeAnalysisCache::load(take), expected) << bad;
        EXPECT_EQ(stored(take), expected) << bad;
    }
}

TEST(TakeAnalysisCache, ExistingOverviewCacheIsLeftAlone) {
    const auto take = writeTake("mix-overview.caf");
    // An overview unlike any computed one, so a recompute would be noticed.
    const TakeOverview earlier{{0.5f}, {}, 0};
    std::filesystem::create_directories(TakeOverview::cacheFolder());
    FileIO::writeAtomically(overviewFile(take), Json::compact(JsonValue(earlier)));

    TakeAnalysisCache::load(take);
    // load stores the overview only when its file is absent.
    EXPECT_EQ(TakeOverview::load(take), earlier);
}

TEST(TakeAnalysisCache, CacheThatCannotBeReadOrStoredStillGivesTheAnalysis) {
    const auto take = writeTake("mix-in-the-way.caf");
    const auto expected = freshAnalysis(take);
    // A folder where the cache file belongs can be neither read as a file nor replaced.
    std::filesystem::create_directories(analysisFile(take));
    std::vector<std::string> dropped;
    const auto note = [&](const std::string& why) { dropped.push_back(why); };
    EXPECT_EQ(TakeAnalysisCache::load(take, {}, note), expected);
    // The callback receives one message, for the failed analysis store; the overview store
    // succeeds and adds none.
    ASSERT_EQ(dropped.size(), 1u) << "a dropped write is told, the overview's stored";
    EXPECT_TRUE(dropped[0].starts_with("cannot store " + analysisFile(take).string() + ": ")) << dropped[0];

    // A support folder that is a file: no cache folder can be made.
    std::filesystem::remove_all(TolvanePaths::support());
    // With the support path a plain file, no cache folder can be created, yet load still returns
    // the scan result.
    std::ofstream(TolvanePaths::support()) << "in the way";
    EXPECT_EQ(TakeAnalysisCache::load(take), expected);
    // Removed so later tests can create the support folder again.
    std::filesystem::remove(TolvanePaths::support());
}

TEST(TakeAnalysisCache, AFloatTakeWithAnInfiniteSampleIsScannedOnce) {
    const auto path = test::freshFolder() / "mix-infinite.caf";
    auto signal = test::noise(2, 48000 * 3, 0.3f);
    // One infinite sample in the right channel, one second in; the float CAF keeps it as written.
    signal[1][48000] = std::numeric_limits<float>::infinity();
    test::writeAudio(path, signal, 48000, test::AudioFormat::cafFloat);
    const auto take = Takes::describe(path);
    ASSERT_TRUE(take);

    std::vector<std::string> dropped;
    const auto analysis =
        TakeAnalysisCache::load(*take, {}, [&](const std::string& why) { dropped.push_back(why); });
    // gtest evaluates the streamed message only on failure, so front() is called only when dropped
    // is non-empty.
    EXPECT_TRUE(dropped.empty()) << dropped.front();
    EXPECT_EQ(stored(*take), analysis) << "the analysis is cached";
    // The infinite sample counts as exactly one clipped sample, and peaks stay at or below 0 dB
    // instead of becoming infinite.
    EXPECT_EQ(analysis.clippedSamples, 1);
    for (const float db : analysis.peakDB)
        EXPECT_LE(db, 0.0f) << "clipped at full scale";
}

TEST(TakeAnalysisCache, FailedOrCancelledScanStoresNothing) {
    const auto take = writeTake("mix-cancelled.caf");
    std::stop_source stop;
    // Stop is requested before load starts, so the scan throws ScanCancelled and nothing is
    // stored.
    stop.request_stop();
    EXPECT_THROW(TakeAnalysisCache::load(take, stop.get_token()), ScanCancelled);
    EXPECT_FALSE(std::filesystem::exists(analysisFile(take)));
    EXPECT_FALSE(std::filesystem::exists(overviewFile(take)));

    Take notAudio = take;
    // The copy keeps the real take's byte size, so its cache name differs only by the stem.
    notAudio.url = take.url.parent_path() / "notes.caf";
    std::ofstream(notAudio.url) << "not audio";
    EXPECT_THROW(TakeAnalysisCache::load(notAudio), AudioFileError);
    EXPECT_FALSE(std::filesystem::exists(analysisFile(notAudio)));
}

TEST(TakeAnalysisCache, ProcessesAnalysingOneTakeAtOnceLeaveWholeFiles) {
    // Long enough that the scans overlap; each process scans and writes both caches itself.
    const auto take = writeTake("mix-shared.caf", 48000 * 60);
    const auto expected = freshAnalysis(take);
    constexpr int processes = 4;
    // Each round clears both cache folders so that every child scans and writes both files itself.
    for (int round = 0; round < 3; ++round) {
        std::filesystem::remove_all(TakeAnalysisCache::cacheFolder());
        std::filesystem::remove_all(TakeOverview::cacheFolder());
        std::vector<pid_t> children;
        for (int i = 0; i < processes; ++i) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            // The child reports through its exit code, and any exception counts as failure; _exit
            // skips the atexit handlers and stdio flushing inherited from the test process.
            if (child == 0) {
                bool same = false;
                try {
                    same = TakeAnalysisCache::load(take) == expected;
                } catch (...) {
                }
                ::_exit(same ? 0 : 1);
            }
            children.push_back(child);
        }
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        // Whichever child wrote last, the stored files must be complete and equal to a single
        // scan.
        EXPECT_EQ(stored(take), expected) << "round " << round;
        EXPECT_EQ(TakeOverview::load(take), TakeOverview::compute(take.url, 600)) << "round " << round;
        EXPECT_EQ(leftovers(TakeAnalysisCache::cacheFolder()), 0);
        EXPECT_EQ(leftovers(TakeOverview::cacheFolder()), 0);
    }
}

TEST(TakeAnalysisCache, ReaderNeverSeesAHalfWrittenFile) {
    const auto take = writeTake("mix-watched.caf", 48000 * 30);
    const auto result = TakeScanner::compute(take.url, {}, 600);
    const auto url = analysisFile(take);
    std::vector<pid_t> writers;
    for (int i = 0; i < 3; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Each of three writers saves the same result 100 times to the same path.
            for (int k = 0; k < 100; ++k)
                TakeAnalysisCache::save(result, take, url);
            ::_exit(0);
        }
        writers.push_back(child);
    }
    int reads = 0;
    // Reads continue until every writer is reaped; a reaped writer's pid is set to 0 so it is not
    // waited on twice.
    for (std::size_t running = writers.size(); running > 0;) {
        // Before the first save lands the file may be missing, which readAll reports as no value,
        // and the read is skipped.
        if (const auto text = FileIO::readAll(url)) {
            ++reads;
            TakeAnalysis seen;
            ASSERT_NO_THROW(seen = Json::parse(*text).get<TakeAnalysis>())
                << "a reader found " << text->size() << " bytes";
            // Every read must parse to the full analysis, never a torn mix of writes.
            ASSERT_EQ(seen, result.analysis);
        }
        for (auto& writer : writers)
            if (writer > 0 && ::waitpid(writer, nullptr, WNOHANG) == writer) {
                writer = 0;
                --running;
            }
    }
    // At least one read must have found the file, or the checks above proved nothing.
    EXPECT_GT(reads, 0);
    EXPECT_EQ(leftovers(TakeAnalysisCache::cacheFolder()), 0);
}

/*
 * Tests RecorderState: its JSON form, reading it back through RecorderStateStore, and isRunning().
 * Keys are written sorted, dates as ISO 8601 in whole seconds, and optional fields only when
 * present. Reading rejects a document that lacks a required key or has a key of the wrong type or
 * range. For a live pid, the constructor fills processStart and bootTime from the process table.
 * isRunning() matches the stored start to within a millisecond, judged against the boot time it is
 * given, so a step of the wall clock during a take still matches.
 */
#include "recorder/RecorderState.h"

#include "fixtures/ChildProcess.h"
#include "fixtures/TestEnvironment.h"
#include "recorder/ProcessLiveness.h"
#include "recorder/RecorderStateStore.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tolvane;

namespace {

// One fixed start time, parsed once, so states and their round trips compare equal.
const SystemTime march14 = *Iso8601::parse("2026-03-14T20:05:09Z");

// Every optional field is set, so writing and reading this state covers the whole document.
RecorderState fullState() {
    RecorderState state(4242, "/home/dj/Music/Tolvane/mix-2026-03-14_21-05-09.wav", "app:org.mixxx.Mixxx",
                        "Mixxx", {3, 4}, TakeFormat::wav, march14);
    CaptureStats stats;
    stats.sampleRate = 48000;
    stats.channels = 2;
    stats.frames = 96000;
    stats.peak = 0.5f;
    stats.writeErrors = 0;
    stats.fileFrames = 96000;
    state.stats = stats;
    state.processStart = 1773518709.125;
    state.bootTime = 1773500000;
    state.endedBecause = "disk-full";
    return state;
}

// Goes through a file, because read() takes a path.
std::optional<RecorderState> decoded(const std::string& text) {
    const auto file = test::freshFolder() / "recorder.json";
    FileIO::writeAtomically(file, text);
    return RecorderStateStore::read(file);
}

/** A valid document with `key` replaced by `value`, or left out when `value` is empty. */
std::string withKey(const std::string& key, const std::string& value) {
    JsonValue json = Json::parse(R"({"pid": 4242, "path": "/t/a.caf", "deviceUID": "usb-ddj",
        "deviceName": "DDJ-400", "channels": [1, 2], "format": "caf", "startedAt": "2026-03-14T20:05:09Z"})");
    if (value.empty())
        json.erase(key);
    else
        json[key] = Json::parse(value);
    return json.dump();
}

} // namespace

TEST(RecorderState, WritesPrettySortedJsonWithIsoDatesAndOnlyThePresentOptionals) {
    const std::string text = Json::pretty(JsonValue(fullState()));
    const JsonValue json = Json::parse(text);
    EXPECT_EQ(json["startedAt"], "2026-03-14T20:05:09Z");
    EXPECT_EQ(json["format"], "wav");
    EXPECT_EQ(json["channels"], JsonValue({3, 4}));
    // A fractional processStart is written without losing precision.
    EXPECT_EQ(json["processStart"], 1773518709.125);
    EXPECT_EQ(json["bootTime"], 1773500000);
    EXPECT_EQ(json["stats"]["frames"], 96000);
    EXPECT_NE(text.find('\n'), std::string::npos);
    // Keys come in alphabetical order: channels before deviceName, endedBecause before format.
    EXPECT_LT(text.find("\"channels\""), text.find("\"deviceName\""));
    EXPECT_LT(text.find("\"endedBecause\""), text.find("\"format\""));

    RecorderState bare = fullState();
    bare.stats.reset();
    bare.processStart.reset();
    bare.bootTime.reset();
    bare.endedBecause.reset();
    const JsonValue written = JsonValue(bare);
    for (const char* key : {"stats", "processStart", "bootTime", "endedBecause"})
        EXPECT_FALSE(written.contains(key)) << key;
    // The seven required keys remain: pid, path, deviceUID, deviceName, channels, format and
    // startedAt.
    EXPECT_EQ(written.size(), 7u);
}

TEST(RecorderState, ReadsBackEveryField) {
    const auto read = decoded(Json::pretty(JsonValue(fullState())));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pid, 4242);
    EXPECT_EQ(read->path, "/home/dj/Music/Tolvane/mix-2026-03-14_21-05-09.wav");
    EXPECT_EQ(read->deviceUID, "app:org.mixxx.Mixxx");
    EXPECT_EQ(read->deviceName, "Mixxx");
    EXPECT_EQ(read->channels, (std::vector<std::int64_t>{3, 4}));
    EXPECT_EQ(read->format, TakeFormat::wav);
    EXPECT_EQ(read->startedAt, march14);
    ASSERT_TRUE(read->stats);
    EXPECT_EQ(read->stats->frames, 96000);
    EXPECT_EQ(read->stats->fileFrames, 96000);
    EXPECT_EQ(read->processStart, 1773518709.125);
    EXPECT_EQ(read->bootTime, 1773500000);
    EXPECT_EQ(read->endedBecause, "disk-full");
}

TEST(RecorderState, OlderFilesLoadAndDamagedOnesCountAsNoState) {
    // The base document has no optional keys, and the unknown key added to it is ignored.
    const auto minimal = decoded(withKey("window", R"({"x": 1})"));
    ASSERT_TRUE(minimal) << "unknown keys are ignored";
    EXPECT_FALSE(minimal->stats);
    EXPECT_FALSE(minimal->processStart);
    EXPECT_FALSE(minimal->bootTime);
    EXPECT_FALSE(minimal->endedBecause);
    // null for an optional key counts as absent.
    EXPECT_TRUE(decoded(withKey("processStart", "null")));

    for (const char* key : {"pid", "path", "deviceUID", "deviceName", "channels", "format", "startedAt"})
        EXPECT_FALSE(decoded(withKey(key, ""))) << "without " << key;

    // Each pair breaks one rule: pid must be a 32-bit integer (2147483648 is one past the
    // largest), channels an array of integers, format a known lowercase name, startedAt a string
    // without fractional seconds, stats complete, processStart a number, bootTime whole and
    // endedBecause a string.
    const std::pair<const char*, const char*> wrong[] = {
        {"pid", R"("4242")"},
        {"pid", "42.5"},
        {"pid", "2147483648"},
        {"pid", "true"},
        {"path", "7"},
        {"channels", "2"},
        {"channels", R"([1, "2"])"},
        {"channels", "[1.5]"},
        {"format", R"("mp3")"},
        {"format", R"("CAF")"},
        {"startedAt", R"("2026-03-14T20:05:09.250Z")"},
        {"startedAt", R"("yesterday")"},
        {"startedAt", "1773518709"},
        {"stats", R"({"frames": 1})"},
        {"processStart", R"("1773518709.1")"},
        {"bootTime", "1773500000.5"},
        {"endedBecause", "1"},
    };
    for (const auto& [key, value] : wrong)
        EXPECT_FALSE(decoded(withKey(key, value))) << key << " = " << value;

    // Empty text, text that is not JSON, a non-object, an empty object and a truncated object all
    // read as nothing.
    for (const char* text : {"", "not json", "[]", "{}", R"({"pid": 4242)"})
        EXPECT_FALSE(decoded(text)) << text;
    EXPECT_FALSE(RecorderStateStore::read(test::freshFolder() / "missing.json"));
}

TEST(RecorderState, TakesItsProcessStartFromTheProcessTable) {
    const RecorderState own(::getpid(), "/t/a.caf", "usb-ddj", "DDJ-400", {1, 2}, TakeFormat::caf, march14);
    // A live pid gets its start and boot time from the process table.
    EXPECT_EQ(own.processStart, ProcessLiveness::startTime(::getpid()));
    EXPECT_EQ(own.bootTime, ProcessLiveness::bootTime());
    EXPECT_FALSE(own.endedBecause);
    EXPECT_TRUE(own.isRunning());

    const RecorderState gone(test::endedPid(), "/t/a.caf", "usb-ddj", "DDJ-400", {1, 2}, TakeFormat::caf,
                             march14);
    // A reaped pid has no start to read, so both optionals stay empty and the state is not
    // running.
    EXPECT_FALSE(gone.processStart);
    EXPECT_FALSE(gone.bootTime);
    EXPECT_FALSE(gone.isRunning());
}

TEST(RecorderState, IsRunningOnlyForTheSameLiveProcess) {
    const double started = *ProcessLiveness::startTime(::getpid());
    struct Case {
        const char* what;
        std::int32_t pid;
        std::optional<double> processStart;
        bool running;
    };
    // The tolerance lies between 0.9 and 2 ms: a difference of 0.0009 s still matches, 0.002 s
    // does not; pid 1 and pid 0 never count, even with a start time.
    const Case cases[] = {
        {"this process", ::getpid(), started, true},
        {"within a millisecond", ::getpid(), started + 0.0009, true},
        {"another start time: the pid was reused", ::getpid(), started - 0.002, false},
        {"no start time stored", ::getpid(), std::nullopt, false},
        {"pid 1", 1, ProcessLiveness::startTime(1), false},
        {"pid 0", 0, started, false},
    };
    for (const Case& c : cases) {
        // Only pid and processStart are set; other fields keep their defaults.
        RecorderState state;
        state.pid = c.pid;
        state.processStart = c.processStart;
        EXPECT_EQ(state.isRunning(), c.running) << c.what;
    }
}

TEST(RecorderState, AClockStepDuringTheTakeLeavesTheRecorderRunning) {
    // The current boot time, which each check below shifts by a step.
    const auto boot = ProcessLiveness::bootTime();
    ASSERT_TRUE(boot);
    const RecorderState own(::getpid(), "/t/a.caf", "usb-ddj", "DDJ-400", {1, 2}, TakeFormat::caf, march14);
    const auto reread = decoded(Json::pretty(JsonValue(own)));
    ASSERT_TRUE(reread);
    // A network time sync steps the wall clock, and the kernel's boot time with it, by whole seconds.
    for (const std::int64_t step : {0, 1, -1, 3600, -86400}) {
        // isRunning takes the current boot time as an argument, so a step can be simulated without
        // changing the clock.
        EXPECT_TRUE(own.isRunning(*boot + step)) << step;
        EXPECT_TRUE(reread->isRunning(*boot + step)) << step << " s, read back from the file";
    }

    RecorderState reused = own;
    *reused.processStart -= 2;
    // A start 2 s earlier is still rejected when the boot time moves by 2 s.
    EXPECT_FALSE(reused.isRunning(*boot + 2)) << "a step does not make another process's start match";

    // A file of an older build has no boot time: it is measured from the boot time now.
    RecorderState older = own;
    older.bootTime.reset();
    // Without a stored boot time, the start is compared against the current boot time as it
    // stands, so a one-second step already breaks the match.
    EXPECT_TRUE(older.isRunning(*boot));
    EXPECT_FALSE(older.isRunning(*boot + 1));
}

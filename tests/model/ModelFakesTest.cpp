// The fakes stand in for real services in every model test; these tests hold them to the rules
// the real services keep, so a model test cannot pass against a fake that contradicts them.

#include "model/adapters/SystemAudioCatalogue.h"

#include "fixtures/model/FakeAudioCatalogue.h"
#include "fixtures/model/FakeRecorderLink.h"
#include "fixtures/model/FakeTakesLibrary.h"
#include "platform/audio/sim/SimAudioSystem.h"
#include "sources/AudioHardware.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

namespace {

// Only the url and the creation time vary between takes; the other fields are fixed, so any order
// the library gives can come only from those two.
Take take(std::filesystem::path url, std::int64_t createdSeconds) {
    return Take{std::move(url), SystemTime(std::chrono::seconds(createdSeconds)), 1000, 60, 48000, 2};
}

// Returns bare file names, so the expected order can be written without the folder in front of
// each entry.
std::vector<std::string> names(const std::vector<Take>& takes) {
    std::vector<std::string> result;
    for (const auto& take : takes)
        result.push_back(take.url.filename().string());
    return result;
}

// Runs the call and returns the CaptureError's message. A call that throws nothing gives "no
// refusal", so the comparison prints a readable mismatch. Any other exception type escapes and
// fails the test.
std::string refusal(const std::function<void()>& call) {
    try {
        call();
    } catch (const CaptureError& error) {
        return error.what();
    }
    return "no refusal";
}

} // namespace

// The fake is filled from the same simulated system the real catalogue reads, so the two can
// differ only in how they look things up. Each uid and id must get equal answers, including the
// unknown uid "gone", an id that differs only in case, the prefix "org.mixxx" and the empty
// string.
TEST(ModelFakes, AudioCatalogueAnswersLikeTheSystemOne) {
    SimAudioSystem sim;
    ScopedAudioSystem scope{sim};
    sim.addDevice(
        {"usb", "USB Audio", AudioTransportType::usb, {{2, AudioTerminalType::line}}, {{2}}, 48000, true});
    sim.addDevice({"speakers", "Speakers", AudioTransportType::builtIn, {}, {{2}}, 48000, true});
    sim.addDevice(
        {"mic", "Mic", AudioTransportType::builtIn, {{1, AudioTerminalType::microphone}}, {}, 44100, true});
    // These two processes have ids that differ only in letter case, and only the second has the
    // flag set. The lookup of "ORG.MIXXX.MIXXX" therefore shows which one each catalogue picks.
    sim.addProcess({30, "org.mixxx.Mixxx", "Mixxx", false, {}});
    sim.addProcess({31, "org.mixxx.mixxx", "Mixxx 2", true, {}});
    sim.addProcess({40, "com.spotify.client", "Spotify", false, {}});

    SystemAudioCatalogue system;
    FakeAudioCatalogue fake;
    fake.devices = AudioHardware::devices();
    fake.processList = system.processes();

    EXPECT_EQ(fake.inputDevices(), system.inputDevices());
    for (const char* uid : {"usb", "speakers", "mic", "gone"})
        EXPECT_EQ(fake.device(uid), system.device(uid)) << uid;
    for (const char* id : {"org.mixxx.Mixxx", "ORG.MIXXX.MIXXX", "com.spotify.client", "org.mixxx", ""})
        EXPECT_EQ(fake.process(id), system.process(id)) << id;
}

// b.wav and d.caf share a creation time of 300, so the expected order also fixes how ties fall.
// The excluded path is written with "./", so it must still match mix.caf after normalising. An
// unknown folder gives an empty list, not a refusal.
TEST(ModelFakes, TakesAreListedNewestFirstWithoutTheExcludedFile) {
    FakeTakesLibrary library;
    library.folders["/home/dj/Music/Tolvane"] = {
        take("/home/dj/Music/Tolvane/a.caf", 100), take("/home/dj/Music/Tolvane/b.wav", 300),
        take("/home/dj/Music/Tolvane/c.caf", 200), take("/home/dj/Music/Tolvane/d.caf", 300),
        take("/home/dj/Music/Tolvane/mix.caf", 400)};
    EXPECT_EQ(names(library.list("/home/dj/Music/Tolvane", std::nullopt)),
              (std::vector<std::string>{"mix.caf", "b.wav", "d.caf", "c.caf", "a.caf"}));
    EXPECT_EQ(names(library.list("/home/dj/Music/Tolvane", "/home/dj/Music/Tolvane/./mix.caf")),
              (std::vector<std::string>{"b.wav", "d.caf", "c.caf", "a.caf"}));
    EXPECT_TRUE(library.list("/nowhere", std::nullopt).empty());
}

TEST(ModelFakes, RecorderRefusesAsTheToolDoes) {
    FakeRecorderLink recorder;
    const auto first = recorder.start(SourceRef::device("usb"), std::vector<int>{3, 4}, TakeFormat::wav,
                                      std::filesystem::path("/m/mix.wav"));
    EXPECT_EQ(recorder.running()->path, "/m/mix.wav");
    EXPECT_EQ(refusal([&] {
                  recorder.start(SourceRef::device("usb"), std::nullopt, TakeFormat::caf, std::nullopt);
              }),
              "already recording: /m/mix.wav");

    // The flag makes the fake's stop refuse as a stop that times out does: the message names the
    // pid and the file, and the recording stays running.
    recorder.stillFinalizing = true;
    EXPECT_EQ(refusal([&] { recorder.stop(15); }), "the recorder (pid 4242) is still finalizing /m/mix.wav");
    EXPECT_TRUE(recorder.running()) << "a stop that timed out leaves the tool running";

    recorder.stillFinalizing = false;
    // With the flag cleared, the stop returns the same path the start gave. It also records that
    // take in the last-take file, which read then returns.
    const auto final = recorder.stop(15);
    ASSERT_TRUE(final);
    EXPECT_EQ(final->path, first.path);
    EXPECT_FALSE(recorder.running());
    EXPECT_EQ(recorder.read(TolvanePaths::lastTakeFile())->path, "/m/mix.wav");
    EXPECT_FALSE(recorder.stop(15)) << "nothing runs any more";
}

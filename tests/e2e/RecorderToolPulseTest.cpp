// The recorder tool recording real sound from a private sound server (PulseAudio, or PipeWire): a
// USB mixer's input, and one application while another plays through the same sink, launched and
// stopped through the recorder client.

#include "RecorderToolRun.h"
#include "fixtures/CaptureFailure.h"
#include "fixtures/Eventually.h"
#include "fixtures/PulseTestServer.h"
#include "fixtures/TakeReader.h"
#include "fixtures/TestEnvironment.h"
#include "fixtures/ToneLevel.h"
#include "fixtures/TonePlayer.h"
#include "recorder/RecorderClient.h"
#include "recorder/RecorderStateStore.h"
#include "recorder/TolvanePaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

using namespace tolvane;

namespace {

constexpr double rate = 48000;
constexpr double otherFrequency = 440;
using Tone = test::TonePlayer::Tone;

/**
    A private server that every recorder this test launches reaches (through PULSE_SERVER), with a
    tone playing into the mixer's input, and two applications playing into one sink: "Deck", and
    another at a frequency of its own. That sink's monitor is the default source, so a take that
    carried on from the default source would hold the other application.
*/
class RecorderToolOnPulse : public testing::Test {
protected:
    void SetUp() override {
        if (const auto unavailable = test::PulseTestServer::unavailable())
            GTEST_SKIP() << *unavailable << ": this test needs a private sound server";
        server.emplace();
        mixerTone.emplace("test_mixer_feed", "org.tolvane.test.tone", "Tone", Tone{1000, 0.5f, 60});
        deck.emplace("test_sink_1", "org.tolvane.test.deck", "Deck", Tone{1000, 0.3f, 60});
        other.emplace("test_sink_1", "org.tolvane.test.other", "Other", Tone{otherFrequency, 0.6f, 60});
        server->pactl({"set-default-source", "test_sink_1.monitor"});
        ASSERT_TRUE(test::eventually([&] { return server->streamsPlaying() == 3; }, 10));
    }

    std::optional<test::PulseTestServer> server;
    std::optional<test::TonePlayer> mixerTone, deck, other;
};

struct Source {
    SourceRef ref;
    std::string name;
    float level; ///< of its 1 kHz tone
};

const Source mixer{SourceRef::device("test_usb_mixer"), "Test USB Mixer", 0.5f};
const Source deckApp{SourceRef::app("org.tolvane.test.deck"), "Deck", 0.3f};

/** The take holds its source's tone throughout, and not a moment of the other application's. */
void expectOnlyItsSource(const std::filesystem::path& path, const Source& source) {
    const auto take = test::readTake(path);
    EXPECT_EQ(take.sampleRate, 48000);
    const auto samples = take.channel(0);
    EXPECT_NEAR(test::toneLevel(samples, rate, 1000).typical, source.level, 0.02f);
    EXPECT_LT(test::toneLevel(samples, rate, otherFrequency).loudest, 0.01f);
}

} // namespace

TEST_F(RecorderToolOnPulse, RecordsAWholeTakeFromADeviceAndFromOneApplication) {
    for (const Source& source : {mixer, deckApp}) {
        SCOPED_TRACE(source.name);
        const auto path = test::freshFolder("takes") / "take.caf";
        const RecorderState started = RecorderClient::start(source.ref, std::nullopt, TakeFormat::caf, path);
        EXPECT_EQ(started.deviceName, source.name);
        EXPECT_TRUE(test::eventually(
            [] {
                const auto now = RecorderStateStore::running();
                return now && now->stats && now->stats->frames >= 1.5 * rate;
            },
            15));

        const auto last = RecorderClient::stop(15);
        ASSERT_TRUE(last);
        EXPECT_FALSE(last->endedBecause);
        ASSERT_TRUE(last->stats);
        EXPECT_GE(last->stats->frames, 1.5 * rate);
        EXPECT_EQ(last->stats->fileFrames, last->stats->frames);
        EXPECT_FALSE(last->stats->writeFailed());
        EXPECT_NEAR(last->stats->peak, source.level, 0.01f);
        const auto take = test::readTake(path);
        EXPECT_EQ(take.frames, last->stats->frames);
        EXPECT_NEAR(test::peakOf(take.channel(0)), source.level, 0.01f);
        expectOnlyItsSource(path, source);
    }
}

TEST_F(RecorderToolOnPulse, EndsTheTakeByItselfWhenItsSourceGoes) {
    struct Case {
        Source source;
        std::function<void()> takeAway;
        std::string reason;
    };
    const Case cases[] = {
        {mixer,
         [&] {
             server->pactl({"unload-module", "module-remap-source"});
         },
         "device-lost"},
        {deckApp, [&] { deck.reset(); }, "source-quit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const auto path = test::freshFolder("takes") / "take.caf";
        RecorderClient::start(c.source.ref, std::nullopt, TakeFormat::caf, path);
        // Enough for the take's spectrum to say what it holds.
        ASSERT_TRUE(test::eventually(
            [] {
                const auto now = RecorderStateStore::running();
                return now && now->stats && now->stats->frames >= 0.5 * rate;
            },
            15));
        c.takeAway();
        ASSERT_TRUE(test::eventually([] { return !RecorderStateStore::running(); }, 15));
        const auto last = RecorderStateStore::read(TolvanePaths::lastTakeFile());
        ASSERT_TRUE(last);
        EXPECT_EQ(last->endedBecause, c.reason);
        ASSERT_TRUE(last->stats);
        EXPECT_EQ(test::readTake(path).frames, last->stats->frames) << "what came before is kept";
        expectOnlyItsSource(path, c.source);
    }
}

TEST_F(RecorderToolOnPulse, SaysThatAMonitorIsNoInputAndWhatItCanRecordInstead) {
    const std::string monitor =
        "test_sink_1.monitor is the monitor of the output \"Test_Sink_1\", and an output's monitor is not an "
        "input; --app ID records one application";
    const struct {
        std::vector<std::string> arguments;
        std::string firstLine;
    } cases[] = {
        // The default source is the monitor (see SetUp).
        {{}, "there is no default input device to record: the default source " + monitor},
        {{"--device", "test_sink_1.monitor"}, monitor},
        // The name a sound settings window shows is not the identifier.
        {{"--app", "Deck"}, "Deck is not running"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstLine);
        const auto run = test::runRecorderTool(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        std::istringstream lines(run.err);
        std::string line;
        std::getline(lines, line);
        EXPECT_EQ(line, c.firstLine);
        std::getline(lines, line);
        EXPECT_EQ(line, "connected and playing now:");
        std::map<std::string, std::string> instead; // option → name
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string option, id;
            words >> option >> id >> std::ws;
            std::getline(words, instead[option + " " + id]);
        }
        EXPECT_EQ(instead["--device test_usb_mixer"], "Test USB Mixer");
        EXPECT_EQ(instead["--app org.tolvane.test.deck"], "Deck");
        EXPECT_EQ(instead["--app org.tolvane.test.other"], "Other");
        for (const auto& [option, name] : instead)
            EXPECT_FALSE(option.ends_with(".monitor")) << option << ": a monitor is no input";
    }
}

TEST(RecorderToolWithoutSoundServer, SaysThatNoneCouldBeReached) {
    ::setenv("PULSE_SERVER", ("unix:" + (test::freshFolder() / "no-server").string()).c_str(), 1);
    const auto path = test::freshFolder("takes") / "never.caf";
    EXPECT_EQ(test::captureFailureOf(
                  [&] { RecorderClient::start(mixer.ref, std::nullopt, TakeFormat::caf, path); }),
              "device not connected: test_usb_mixer (no sound server could be reached)");

    // From a terminal, where nothing is made either: no support folder, no lock file, no takes folder.
    std::filesystem::remove_all(TolvanePaths::support());
    const struct {
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        {{}, "there is no default input device to record: no sound server could be reached"},
        {{"--format", "wav"}, "there is no default input device to record: no sound server could be reached"},
        {{"--device", "test_usb_mixer"},
         "device not connected: test_usb_mixer (no sound server could be reached)"},
        {{"--app", "pacat"}, "pacat is not running (no sound server could be reached)"},
    };
    for (const auto& c : cases) {
        const auto run = test::runRecorderTool(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.says;
        EXPECT_EQ(run.err, c.says + "\n");
    }
    EXPECT_FALSE(std::filesystem::exists(TolvanePaths::support()));
    EXPECT_FALSE(std::filesystem::exists(TolvanePaths::takes()));
}

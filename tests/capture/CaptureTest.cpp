/*
 * Tests Capture against the simulated audio system. They cover opening a device and choosing
 * channels, writing the selected channels to a take file, counting clock gaps, dropped callbacks
 * and write errors, tracking peaks and steady tones, and the order of start, stop and teardown.
 * The fixture installs a SimAudioSystem through ScopedAudioSystem and adds the device "deck". Each
 * Capture gets a ManualExecutor, so the reports Capture posts run only when a test calls drain(),
 * while deliveries through sim.deliver run on the test's own thread.
 */
#include "capture/Capture.h"

#include "capture/CaptureError.h"
#include "fixtures/CaptureFailure.h"
#include "fixtures/FileSizeLimit.h"
#include "fixtures/TakeReader.h"
#include "fixtures/TestEnvironment.h"
#include "platform/audio/sim/SimAudioBuffers.h"
#include "platform/audio/sim/SimAudioSystem.h"
#include "platform/files/TakeFileWriter.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace tolvane {
namespace {

/** The 32-bit float nearest to 0.999: the level at which a sample counts as clipped. */
constexpr float clipLevel = 0.999f;

class CaptureTest : public testing::Test {
protected:
    /** Adds the device "deck", in place of the one added before. */
    AudioObjectID addDeck(std::vector<std::uint32_t> streams = {2}) {
        // Removing the previous deck keeps exactly one device with the UID "deck", so a loop over
        // cases can reopen by the same UID.
        if (deck != noAudioObject)
            sim.removeDevice(deck);
        SimAudioDevice device{"deck", "Deck One", AudioTransportType::usb, {}, {}, 48000, true};
        for (const auto channels : streams)
            device.inputStreams.push_back({channels});
        // The new id is stored so that deliver() and the sim calls target this device.
        return deck = sim.addDevice(device);
    }

    std::unique_ptr<Capture> open(std::optional<std::vector<int>> channels = std::nullopt,
                                  std::optional<std::filesystem::path> file = std::nullopt,
                                  TakeFormat format = TakeFormat::caf) {
        return std::make_unique<Capture>("deck", std::move(channels), std::move(file), format, executor);
    }

    void deliver(const AudioBufferList& list, std::optional<double> sampleTime = std::nullopt) {
        AudioTimeStamp stamp;
        // Without a sample time the stamp is marked invalid and its time is left at 0.
        stamp.sampleTimeValid = sampleTime.has_value();
        stamp.sampleTime = sampleTime.value_or(0);
        ASSERT_EQ(sim.deliver(deck, list, stamp), 1u);
    }

    /** Delivers `seconds` of a mono signal in callbacks of 512 frames. */
    void play(std::function<float(long)> signal, double seconds) {
        SimAudioBuffers buffers({1}, 512);
        // Each callback is stamped with its first frame, so the clock never jumps. Three seconds
        // is 144000 frames, sent as 282 callbacks that total 144384 frames.
        for (long at = 0; at < static_cast<long>(seconds * 48000); at += 512) {
            for (std::size_t k = 0; k < 512; ++k)
                buffers.setFrame(k, signal(at + static_cast<long>(k)));
            deliver(buffers.list(), at);
        }
    }

    SimAudioSystem sim;
    ScopedAudioSystem scope{sim};
    ManualExecutor executor;
    AudioObjectID deck = noAudioObject;
};

TEST_F(CaptureTest, OpeningChoosesTheChannelsOrSaysWhyItCannot) {
    struct Case {
        std::vector<std::uint32_t> streams;
        std::optional<std::vector<int>> selection;
        std::vector<int> channels;
        std::string error;
    };
    // In these cases, no selection gives [1] for a mono stream and [1, 2] for one or two stereo
    // streams. Channels are numbered across streams, so 4 is the second stream's second channel,
    // and a selection keeps its order. An out-of-range number, 0 or an empty list fails with the
    // device's channel range.
    const std::vector<Case> cases{
        {{1}, std::nullopt, {1}, ""},
        {{2}, std::nullopt, {1, 2}, ""},
        {{2, 2}, std::nullopt, {1, 2}, ""},
        {{2, 2}, std::vector{4, 1}, {4, 1}, ""},
        {{2}, std::vector{3, 4}, {}, "Deck One has input channels 1 to 2, asked for [3, 4]"},
        {{2}, std::vector{0}, {}, "Deck One has input channels 1 to 2, asked for [0]"},
        {{2}, std::vector<int>{}, {}, "Deck One has input channels 1 to 2, asked for []"},
        {{}, std::nullopt, {}, "Deck One has no input channels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.selection) + " of " + testing::PrintToString(c.streams));
        addDeck(c.streams);
        // An empty expected error means opening must succeed, so the inner checks run.
        EXPECT_EQ(test::captureFailureOf([&] {
                      const auto capture = open(c.selection);
                      EXPECT_EQ(capture->channels(), c.channels);
                      EXPECT_EQ(capture->device().name, "Deck One");
                      EXPECT_EQ(capture->sampleRate(), 48000);
                  }),
                  c.error);
    }
    // A UID the simulator does not know fails already in the constructor.
    EXPECT_EQ(test::captureFailureOf(
                  [&] { Capture("gone", std::nullopt, std::nullopt, TakeFormat::caf, executor); }),
              "device not connected: gone");
}

TEST_F(CaptureTest, OpeningAsksTheDeviceForItsLayoutAndRateOnlyOnce) {
    addDeck({2, 2});
    // Counts are compared as differences, so reads made before opening do not count.
    const std::size_t layouts = sim.readCount(SimCall::streamConfiguration);
    const std::size_t rates = sim.readCount(SimCall::nominalSampleRate);
    const auto capture = open(std::vector{3});
    EXPECT_EQ(sim.readCount(SimCall::streamConfiguration) - layouts, 2u) << "its inputs and its outputs";
    EXPECT_EQ(sim.readCount(SimCall::nominalSampleRate) - rates, 1u);
}

// A rate read that fails does not stop opening; the rate is then 0.
TEST_F(CaptureTest, AnUnreadableSampleRateLeavesZero) {
    sim.fail(SimCall::nominalSampleRate, addDeck());
    EXPECT_EQ(open()->sampleRate(), 0);
}

TEST_F(CaptureTest, ChannelsFromSeveralStreamsAreWrittenInSelectionOrder) {
    addDeck({2, 2});
    const auto path = test::freshFolder() / "take.caf";
    const auto capture = open(std::vector{3, 1}, path);
    capture->start();
    SimAudioBuffers buffers({2, 2}, 100);
    for (std::size_t stream = 0; stream < 2; ++stream)
        for (std::size_t frame = 0; frame < 100; ++frame)
            for (std::size_t channel = 0; channel < 2; ++channel)
                buffers.sample(stream, frame, channel) = 0.1f * (2 * stream + channel + 1) + 1e-3f * frame;
    deliver(buffers.list(), 0);
    const CaptureStats stats = capture->stop();

    EXPECT_EQ(stats.frames, 100);
    EXPECT_EQ(stats.fileFrames, 100);
    EXPECT_EQ(stats.missingFrames(), 0);
    EXPECT_EQ(stats.writeErrors, 0);
    EXPECT_FALSE(stats.writeFailed());
    const auto take = test::readTake(path);
    ASSERT_EQ(take.channels, 2);
    ASSERT_EQ(take.frames, 100);
    const auto first = take.channel(0);
    const auto second = take.channel(1);
    for (std::size_t frame = 0; frame < 100; ++frame) {
        // The selection [3, 1] puts the second stream's first channel first and the first stream's
        // first channel second.
        EXPECT_NEAR(first[frame], buffers.sample(1, frame, 0), 1e-6) << "channel 3 comes first";
        EXPECT_NEAR(second[frame], buffers.sample(0, frame, 0), 1e-6);
    }
}

TEST_F(CaptureTest, ACallbackLargerThanAChunkIsWrittenWhole) {
    addDeck({1});
    const auto path = test::freshFolder() / "take.wav";
    const auto capture = open(std::nullopt, path, TakeFormat::wav);
    capture->start();
    SimAudioBuffers buffers({1}, 20000);
    // A ramp makes every frame's value unique, so a piece lost, repeated or reordered at a chunk
    // boundary fails the comparison.
    for (std::size_t frame = 0; frame < 20000; ++frame)
        buffers.setFrame(frame, static_cast<float>(frame) / 20000);
    deliver(buffers.list(), 0);
    const CaptureStats stats = capture->stop();

    EXPECT_EQ(stats.frames, 20000);
    EXPECT_EQ(stats.fileFrames, 20000);
    const auto take = test::readTake(path);
    ASSERT_EQ(take.channels, 1);
    ASSERT_EQ(take.frames, 20000);
    for (std::size_t frame = 0; frame < 20000; ++frame)
        ASSERT_NEAR(take.samples[frame], static_cast<float>(frame) / 20000, 1e-6) << "frame " << frame;
    // The last frame, 19999/20000, is the largest value delivered.
    EXPECT_FLOAT_EQ(stats.peak, 19999.0f / 20000);
}

TEST_F(CaptureTest, GapsInTheSampleClockAreCountedWithTheFramesLostInThem) {
    struct Callback {
        std::optional<double> sampleTime; // none: not valid
        std::size_t frames;
    };
    struct Case {
        std::string name;
        std::vector<Callback> callbacks;
        bool clockChecked;
        std::int64_t discontinuities;
        std::int64_t lostFrames;
    };
    // Times less than a frame off pass: after 0, the times 512.5 and 1023.6 count no gap. A
    // forward jump by 512 is one discontinuity that loses 512 frames, and a backward jump is one
    // that loses none. With no valid time the clock stays unchecked, and 0, invalid, 512 counts no
    // gap even though 1024 frames came before 512.
    const std::vector<Case> cases{
        {"the first sample time", {{1000.0, 512}}, true, 0, 0},
        {"less than a frame off", {{0.0, 512}, {512.5, 512}, {1023.6, 512}}, true, 0, 0},
        {"a forward jump", {{0.0, 512}, {1024.0, 512}}, true, 1, 512},
        {"a backward jump", {{0.0, 512}, {256.0, 512}}, true, 1, 0},
        {"no valid time", {{std::nullopt, 512}, {std::nullopt, 512}}, false, 0, 0},
        {"an invalid time in between", {{0.0, 512}, {std::nullopt, 512}, {512.0, 512}}, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addDeck({1});
        const auto capture = open();
        capture->start();
        std::int64_t frames = 0;
        std::uint64_t host = 1'000'000;
        for (const Callback& callback : c.callbacks) {
            SimAudioBuffers buffers({1}, callback.frames);
            // Host time grows by 10,000,000 per callback, and hostSpan is expected to be 0.01 s
            // per step.
            sim.setHostTime(host += 10'000'000);
            deliver(buffers.list(), callback.sampleTime);
            frames += static_cast<std::int64_t>(callback.frames);
        }
        const CaptureStats stats = capture->stop();
        EXPECT_EQ(stats.clockChecked, c.clockChecked);
        EXPECT_EQ(stats.discontinuities, c.discontinuities);
        EXPECT_EQ(stats.lostFrames, c.lostFrames);
        EXPECT_EQ(stats.frames, frames) << "frames count whatever the clock says";
        EXPECT_DOUBLE_EQ(stats.hostSpan, 0.01 * static_cast<double>(c.callbacks.size() - 1));
        // The audio span runs from the first callback's start to the last one's start, which is
        // why the last 512 frames are left out.
        EXPECT_DOUBLE_EQ(stats.audioSpan, static_cast<double>(frames - 512) / 48000);
    }
}

TEST_F(CaptureTest, UnusableCallbacksAreCountedAndWriteNothing) {
    struct Case {
        std::string name;
        std::function<void(AudioBufferList&)> spoil;
        std::int64_t dropped;
    };
    // A callback that lacks the selected stream, or its data, is dropped and counted. A list with
    // no buffers, or an empty buffer, is neither counted as dropped nor recorded. The selected
    // channel 3 lies in the second stream, which is why count = 1 removes it.
    const std::vector<Case> cases{
        {"the selected stream is missing", [](AudioBufferList& list) { list.count = 1; }, 1},
        {"the selected stream has no data", [](AudioBufferList& list) { list.buffers[1].data = nullptr; }, 1},
        {"no buffers at all", [](AudioBufferList& list) { list.count = 0; }, 0},
        {"an empty buffer", [](AudioBufferList& list) { list.buffers[1].byteSize = 0; }, 0},
    };
    addDeck({2, 2});
    const auto path = test::freshFolder() / "take.caf";
    const auto capture = open(std::vector{3}, path);
    capture->start();
    std::int64_t dropped = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimAudioBuffers buffers({2, 2}, 256);
        for (std::size_t frame = 0; frame < 256; ++frame)
            buffers.setFrame(frame, 0.5f);
        c.spoil(buffers.list());
        deliver(buffers.list(), 0);
        const CaptureStats stats = capture->stats();
        // Drops are cumulative over the cases, since one capture sees every case.
        EXPECT_EQ(stats.droppedCallbacks, dropped += c.dropped);
        EXPECT_EQ(stats.frames, 0);
        EXPECT_EQ(stats.peak, 0);
        EXPECT_EQ(stats.clockChecked, false);
    }
    const CaptureStats stats = capture->stop();
    EXPECT_EQ(stats.fileFrames, 0);
    EXPECT_TRUE(stats.writeFailed()) << "a dropped callback means the take is not whole";
}

TEST_F(CaptureTest, PeaksAreTakenAndResetWhileTheWholeCapturePeakStays) {
    addDeck({2});
    const auto capture = open();
    capture->start();
    SimAudioBuffers buffers({2}, 64);
    buffers.sample(0, 3, 0) = -0.5f;
    // The NaN at frame 4 must not become the left peak, so the -0.5 at frame 3 stays the left
    // peak.
    buffers.sample(0, 4, 0) = std::nanf("");
    buffers.sample(0, 9, 1) = clipLevel;
    deliver(buffers.list());
    // Delivered only after the peak reads, so this reaches only the whole-capture peak.
    SimAudioBuffers overload({2}, 4);
    overload.sample(0, 2, 0) = -INFINITY;

    // The block peak is the loudest sample across channels and resets to 0 when read. The channel
    // peaks reset separately, so they still hold the values after the block peak was taken.
    EXPECT_EQ(capture->takeBlockPeak(), clipLevel);
    EXPECT_EQ(capture->takeBlockPeak(), 0);
    const Capture::ChannelPeaks peaks = capture->takeChannelPeaks();
    EXPECT_EQ(peaks.left, 0.5f) << "a NaN sample is no peak";
    EXPECT_EQ(peaks.right, clipLevel);
    const Capture::ChannelPeaks again = capture->takeChannelPeaks();
    EXPECT_EQ(again.left, 0);
    EXPECT_EQ(again.right, 0);
    EXPECT_EQ(capture->stats().peak, clipLevel) << "the whole capture's peak is never reset";

    deliver(overload.list());
    const CaptureStats stats = capture->stop();
    EXPECT_EQ(stats.peak, std::numeric_limits<float>::max()) << "an infinite sample is the loudest number";
    // The clamped peak keeps the statistics serialisable, since JSON has no infinity.
    EXPECT_NO_THROW(JsonValue(stats).dump());
}

TEST_F(CaptureTest, OneChannelGivesItsPeakAsBothChannelPeaks) {
    addDeck({2});
    const auto capture = open(std::vector{2});
    capture->start();
    SimAudioBuffers buffers({2}, 8);
    buffers.sample(0, 1, 0) = 0.9f;
    buffers.sample(0, 2, 1) = -0.25f;
    deliver(buffers.list());
    const Capture::ChannelPeaks peaks = capture->takeChannelPeaks();
    // With only channel 2 selected, both sides take its magnitude 0.25 and the 0.9 on channel 1 is
    // ignored.
    EXPECT_EQ(peaks.left, 0.25f);
    EXPECT_EQ(peaks.right, 0.25f);
}

TEST_F(CaptureTest, ASteadyToneOnTheFirstChannelIsRecognised) {
    const auto sine = [](double hertz) {
        return [hertz](long frame) {
            return 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * hertz * frame / 48000));
        };
    };
    unsigned seed = 1;
    struct Case {
        std::string name;
        std::function<float(long)> signal;
        double seconds;
        bool steady;
    };
    // Only the plain 1 kHz sine over 3 seconds counts as steady. Silence, the sine offset by 0.5,
    // the same sine for 0.09 s, and noise do not.
    const std::vector<Case> cases{
        {"a 1 kHz sine", sine(1000), 3, true},
        {"silence", [](long) { return 0.0f; }, 3, false},
        {"a sine that never goes below the band", [&](long f) { return 0.5f + sine(1000)(f); }, 3, false},
        {"too few crossings", sine(1000), 0.09, false},
        {"noise",
         [&](long) {
             // Pseudo-random values from a fixed seed, roughly in -1..1. The seed is captured by
             // reference, so each frame continues the same sequence.
             return static_cast<float>((seed = seed * 1103515245 + 12345) >> 16 & 0x7fff) / 16384 - 1;
         },
         3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addDeck({1});
        const auto capture = open();
        capture->start();
        play(c.signal, c.seconds);
        EXPECT_EQ(capture->stop().steadyTone, c.steady);
    }
}

TEST_F(CaptureTest, OnlyACaptureWithAFileCountsWriteErrors) {
    addDeck();
    // Without a file, both writeErrors and fileFrames stay empty.
    EXPECT_EQ(open()->stop().writeErrors, std::nullopt);
    EXPECT_EQ(open()->stop().fileFrames, std::nullopt);

    const auto path = test::freshFolder() / "take.caf";
    const auto capture = open(std::nullopt, path);
    // With a file, fileFrames stays empty until stop() closes and measures the file; a second
    // stop() returns the same 0.
    EXPECT_EQ(capture->stats().fileFrames, std::nullopt) << "measured only by stop()";
    const CaptureStats stats = capture->stop();
    EXPECT_EQ(stats.writeErrors, 0);
    EXPECT_EQ(stats.fileFrames, 0) << "stop() without start() closes and measures the file";
    EXPECT_EQ(stats.frames, 0);
    EXPECT_EQ(capture->stop().fileFrames, 0);
}

TEST_F(CaptureTest, DiskWritesThatFailCountAsWriteErrors) {
    addDeck();
    // A 64 KiB file size limit, against ten callbacks of 4800 two-channel frames, makes some disk
    // writes fail.
    const test::FileSizeLimit limit(64 * 1024);
    const auto capture = open(std::nullopt, test::freshFolder() / "take.caf");
    capture->start();
    SimAudioBuffers buffers({2}, 4800);
    for (int i = 0; i < 10; ++i)
        deliver(buffers.list());
    const CaptureStats stats = capture->stop();
    EXPECT_GT(stats.writeErrors.value_or(0), 0);
    EXPECT_TRUE(stats.writeFailed());
}

TEST_F(CaptureTest, ATakeFileThatCannotBeCreatedNamesItsPath) {
    addDeck();
    // The missing parent folder is not created; the error carries the path and the system's
    // message.
    const auto path = test::freshFolder() / "missing" / "take.caf";
    EXPECT_EQ(test::captureFailureOf([&] { open(std::nullopt, path); }),
              "cannot create " + path.string() + ": No such file or directory");
}

TEST_F(CaptureTest, StartingTwiceOrFailingToStartLeavesNothingBehind) {
    addDeck();
    const auto capture = open();
    const AudioStatus nope = fourCharStatus("nope");
    // Each call is made to fail on its own; the expected messages show the injected status as its
    // decimal value.
    const std::pair<SimCall, std::string> failures[] = {
        {SimCall::createIOProc, "cannot create the IOProc: " + std::to_string(nope)},
        {SimCall::startDevice, "cannot start Deck One: " + std::to_string(nope)},
    };
    for (const auto& [call, message] : failures) {
        sim.clearFailures();
        sim.fail(call, deck, nope);
        EXPECT_EQ(test::captureFailureOf([&] { capture->start(); }), message);
        // After each failed start, no IOProc and no listener may remain.
        EXPECT_EQ(sim.ioProcCount(), 0u);
        EXPECT_EQ(sim.listenerCount(), 0u);
    }

    sim.clearFailures();
    capture->start();
    // A second start adds nothing: one IOProc and the two listeners, for alive and rate, that the
    // stop journal later removes.
    capture->start();
    EXPECT_EQ(sim.ioProcCount(), 1u);
    EXPECT_EQ(sim.listenerCount(), 2u);
    EXPECT_TRUE(sim.isRunning(deck));
}

TEST_F(CaptureTest, StopTearsDownInOrderAndALaterStartRecordsWithoutTheFile) {
    addDeck();
    const auto path = test::freshFolder() / "take.caf";
    const auto capture = open(std::nullopt, path);
    capture->start();
    SimAudioBuffers buffers({2}, 480);
    deliver(buffers.list());
    sim.clearJournal();
    EXPECT_EQ(capture->stop().fileFrames, 480);

    const std::string id = std::to_string(deck);
    // Stop halts the device before destroying the IOProc, then removes the alive listener and then
    // the rate listener.
    EXPECT_EQ(sim.journal(),
              (std::vector<std::string>{"stopDevice " + id, "destroyIOProc " + id,
                                        "removePropertyListener " + id + " deviceIsAlive",
                                        "removePropertyListener " + id + " nominalSampleRate"}));
    // A restart after stop records again, but the file stays closed: frames grow to 960 while the
    // file keeps 480.
    capture->start();
    deliver(buffers.list());
    const CaptureStats stats = capture->stop();
    EXPECT_EQ(stats.frames, 960);
    EXPECT_EQ(stats.fileFrames, 480) << "the file was measured once, when it was closed";
    EXPECT_EQ(TakeFileWriter::frameCount(path), 480);
}

TEST_F(CaptureTest, ALostDeviceIsReportedOnTheExecutor) {
    addDeck();
    const auto capture = open();
    int lost = 0;
    capture->onDeviceLost = [&] { ++lost; };
    capture->start();
    executor.drain();
    // Marking the device dead only queues the report; it runs when the executor drains.
    sim.setAlive(deck, false);
    EXPECT_EQ(lost, 0) << "not on the thread that noticed";
    executor.drain();
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(capture->stats().deviceLost);
    // Coming back alive reports nothing; removing the device afterwards is reported as a second
    // loss.
    sim.setAlive(deck, true);
    executor.drain();
    EXPECT_EQ(lost, 1);
    sim.removeDevice(deck);
    executor.drain();
    EXPECT_EQ(lost, 2);
}

TEST_F(CaptureTest, ARateChangeIsReportedOnceAlsoWhenItCameBeforeTheStart) {
    addDeck();
    const auto capture = open();
    int changes = 0;
    capture->onRateChanged = [&] { ++changes; };
    // A rate change made before start is reported once the check that start queues runs on the
    // executor.
    sim.setNominalSampleRate(deck, 44100);
    capture->start();
    EXPECT_FALSE(capture->stats().sampleRateChanged);
    executor.drain();
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(capture->stats().sampleRateChanged);
    // Later changes, even a return to 48000, are not reported again.
    sim.setNominalSampleRate(deck, 96000);
    sim.setNominalSampleRate(deck, 48000);
    executor.drain();
    EXPECT_EQ(changes, 1);
}

TEST_F(CaptureTest, ARateChangeOfADeadDeviceIsNotReported) {
    addDeck();
    const auto capture = open();
    capture->start();
    executor.drain();
    sim.setAlive(deck, false);
    // A rate change after the device died is not reported.
    sim.setNominalSampleRate(deck, 44100);
    executor.drain();
    EXPECT_FALSE(capture->stats().sampleRateChanged);
}

// Neither a stopped capture nor a destroyed one reports anything afterwards. That includes checks
// that start queued for changes made before it and that are still waiting in the executor.
TEST_F(CaptureTest, ATornDownCaptureRunsNoChecks) {
    addDeck();
    int callbacks = 0;
    {
        const auto stopped = open();
        stopped->onRateChanged = [&] { ++callbacks; };
        stopped->onDeviceLost = [&] { ++callbacks; };
        sim.setNominalSampleRate(deck, 44100);
        stopped->start();
        stopped->stop();
        executor.drain();
        sim.setAlive(deck, false);
        executor.drain();
        EXPECT_FALSE(stopped->stats().sampleRateChanged);
        EXPECT_FALSE(stopped->stats().deviceLost);
    }
    sim.setAlive(deck, true);
    {
        const auto released = open();
        released->onRateChanged = [&] { ++callbacks; };
        sim.setNominalSampleRate(deck, 48000);
        released->start();
    }
    executor.drain();
    EXPECT_EQ(callbacks, 0);
}

// Destroying a capture without stop() still leaves a file whose frame count includes the 480
// frames written.
TEST_F(CaptureTest, AReleasedCaptureLeavesItsFileOnDisk) {
    addDeck();
    const auto path = test::freshFolder() / "take.wav";
    {
        const auto capture = open(std::nullopt, path, TakeFormat::wav);
        capture->start();
        SimAudioBuffers buffers({2}, 480);
        deliver(buffers.list());
    }
    EXPECT_EQ(TakeFileWriter::frameCount(path), 480);
}

} // namespace
} // namespace tolvane

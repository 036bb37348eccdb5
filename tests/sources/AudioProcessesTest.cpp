/*
 * Tests AudioProcesses against processes added to a SimAudioSystem installed by ScopedAudioSystem.
 * The tests cover sorting, the fallbacks for names and bundle identifiers, dropping processes
 * without a usable pid, choosing one process for a bundle identifier, and listing a process's
 * output devices. Failures injected per call show what each read falls back to.
 */
#include "sources/AudioProcesses.h"
#include "platform/audio/sim/SimAudioSystem.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

class AudioProcessesTest : public testing::Test {
protected:
    SimAudioSystem sim;
    ScopedAudioSystem scope{sim};

    AudioObjectID app(std::int32_t pid, std::string bundleID, std::optional<std::string> name,
                      bool playing = false) {
        // Adds a process with no output devices and returns its object ID.
        return sim.addProcess({pid, std::move(bundleID), std::move(name), playing, {}});
    }

    // Reduces processes to their pids so that orderings can be compared compactly.
    static std::vector<std::int32_t> pids(const std::vector<AudioProcess>& processes) {
        std::vector<std::int32_t> result;
        for (const auto& process : processes)
            result.push_back(process.pid);
        return result;
    }
};

} // namespace

TEST_F(AudioProcessesTest, SortsByNameIgnoringCaseThenByPid) {
    app(50, "com.spotify.client", "spotify", true);
    app(90, "org.mixxx.Mixxx", "Mixxx");
    app(30, "org.mixxx.mixxx-dev", "mixxx", true);
    app(70, "com.ableton.live", "Ableton Live");
    // "Mixxx" and "mixxx" tie when case is ignored, so pid 30 goes before pid 90. "Ableton Live"
    // comes first and "spotify" last.
    EXPECT_EQ(pids(AudioProcesses::all()), (std::vector<std::int32_t>{70, 30, 90, 50}));
    // playing() keeps the same order and keeps only the processes that are playing.
    EXPECT_EQ(pids(AudioProcesses::playing()), (std::vector<std::int32_t>{30, 50}));
}

TEST_F(AudioProcessesTest, NamesAndIdentifiersFallBack) {
    const auto named = app(10, "org.mixxx.Mixxx", "Mixxx", true);
    app(11, "org.videolan.vlc", std::nullopt);
    app(4242, "", std::nullopt);
    const auto unplayable = app(12, "io.unplayable", "Unplayable", true);
    sim.fail(SimCall::processIsRunningOutput, unplayable);

    EXPECT_EQ(AudioProcesses::process(10), (AudioProcess{10, "org.mixxx.Mixxx", "Mixxx", true}));
    // A missing name falls back to the bundle identifier.
    EXPECT_EQ(AudioProcesses::process(11), (AudioProcess{11, "org.videolan.vlc", "org.videolan.vlc", false}));
    // An empty bundle identifier becomes no bundle identifier, and with no name either, the name
    // falls back to the pid as text.
    EXPECT_EQ(AudioProcesses::process(4242), (AudioProcess{4242, std::nullopt, "4242", false}));
    // When the running-output read fails, the process counts as not playing.
    EXPECT_FALSE(AudioProcesses::process(12)->isPlaying);
    EXPECT_FALSE(AudioProcesses::process(std::string())) << "an empty identifier matches nothing";

    sim.fail(SimCall::processBundleID, named);
    // This failure is keyed by the pid 10, not by the object ID.
    sim.fail(SimCall::applicationName, 10);
    // With both the bundle identifier and the application name unreadable, the name is the pid as
    // text.
    EXPECT_EQ(AudioProcesses::process(10)->name, "10");
    // objectID maps a pid to its object ID even when other reads of that process fail.
    EXPECT_EQ(AudioProcesses::objectID(10), named);
    EXPECT_FALSE(AudioProcesses::objectID(99));
}

TEST_F(AudioProcessesTest, ProcessesWithoutAUsablePidAreLeftOut) {
    app(0, "kernel", "Kernel");
    const auto unreadable = app(20, "org.unreadable", "Unreadable");
    app(21, "org.fine", "Fine");
    sim.fail(SimCall::processPID, unreadable);
    // Pid 0 and a pid that cannot be read both leave the process out of the list.
    EXPECT_EQ(pids(AudioProcesses::all()), std::vector<std::int32_t>{21});

    sim.fail(SimCall::processes);
    // A failed process list read gives an empty result.
    EXPECT_TRUE(AudioProcesses::all().empty());
}

TEST_F(AudioProcessesTest, BestProcessOfABundleIdentifier) {
    struct Case {
        const char* what;
        bool firstPlays, secondPlays;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"only the second plays", false, true, 2},
        {"none plays", false, false, 1},
        {"both play", true, true, 1},
    };
    // Pid 2 is added before pid 1 each time. A playing match wins, and otherwise pid 1 wins even
    // though it was added later.
    for (const auto& c : cases) {
        SimAudioSystem local;
        // Each case installs its own fresh system. When the loop ends, the outer sim is in force
        // again.
        ScopedAudioSystem inner(local);
        local.addProcess({2, "org.mixxx.Mixxx", "Mixxx", c.secondPlays, {}});
        local.addProcess({1, "org.mixxx.Mixxx", "Mixxx", c.firstPlays, {}});
        // A playing process that sorts first by name but has another bundle identifier must not be
        // chosen.
        local.addProcess({3, "org.other", "Aaa", true, {}});
        // The lookup by bundle identifier ignores case.
        const auto found = AudioProcesses::process(std::string("ORG.MIXXX.mixxx"));
        ASSERT_TRUE(found) << c.what;
        EXPECT_EQ(found->pid, c.expected) << c.what;
    }
    EXPECT_FALSE(AudioProcesses::process(std::string("org.mixxx.Mixxx"))) << "the outer system has none";
}

TEST_F(AudioProcessesTest, OutputDevicesSkipUnreadableOnes) {
    const auto speakers =
        sim.addDevice({"speakers", "Speakers", AudioTransportType::builtIn, {}, {{2}}, 48000});
    const auto broken = sim.addDevice({"broken", "Broken", AudioTransportType::usb, {}, {{2}}, 48000});
    const auto gone = sim.addDevice({"gone", "Gone", AudioTransportType::usb, {}, {{2}}, 48000});
    const auto hdmi = sim.addDevice({"hdmi", "TV", AudioTransportType::hdmi, {}, {{8}}, 48000});
    sim.removeDevice(gone);
    sim.fail(SimCall::deviceUID, broken);
    const auto process =
        sim.addProcess({5, "org.mixxx.Mixxx", "Mixxx", true, {hdmi, broken, gone, speakers}});

    std::vector<std::string> uids;
    for (const auto& device : AudioProcesses::outputDevices(process))
        uids.push_back(device.uid);
    // The removed device and the device with an unreadable UID are skipped, and the rest keep the
    // process's order.
    EXPECT_EQ(uids, (std::vector<std::string>{"hdmi", "speakers"}));
    sim.fail(SimCall::processOutputDevices, process);
    // A failed read of the process's device list gives an empty list.
    EXPECT_TRUE(AudioProcesses::outputDevices(process).empty());
}

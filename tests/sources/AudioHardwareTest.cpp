/*
 * Tests AudioHardware's static queries against a SimAudioSystem that ScopedAudioSystem installs
 * for each test. Each test adds simulated devices, then checks the UIDs, words, channel counts and
 * rates that AudioHardware reports for them. sim.fail makes one property read fail, either for one
 * device or, with no ID, for all of them, and the tests check the fallback that each failed read
 * takes. clearFailures drops the injected failures so that a later case is tested on its own.
 */
#include "sources/AudioHardware.h"
#include "platform/audio/sim/SimAudioSystem.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

class AudioHardwareTest : public testing::Test {
protected:
    SimAudioSystem sim;
    // Declared after sim, so it is constructed after sim and destroyed before it.
    ScopedAudioSystem scope{sim};

    static SimAudioDevice device(std::string uid, AudioTransportType transport = AudioTransportType::usb,
                                 AudioTerminalType terminal = AudioTerminalType::line) {
        // Fields in order: UID, a name made from the UID, transport, one two-channel input stream
        // with the given terminal, one two-channel output stream, and a 48000 Hz nominal rate. The
        // last flag is left as true.
        return {uid, uid + " name", transport, {{2, terminal}}, {{2}}, 48000, true};
    }
};

} // namespace

// Several transports share one word: DisplayPort and HDMI both give "display", and PCI and unknown
// both give "other".
TEST_F(AudioHardwareTest, TransportWords) {
    const std::pair<AudioTransportType, const char*> cases[] = {
        {AudioTransportType::bluetoothLE, "bluetooth"},
        {AudioTransportType::builtIn, "built-in"},
        {AudioTransportType::continuityCaptureWireless, "continuity"},
        {AudioTransportType::displayPort, "display"},
        {AudioTransportType::hdmi, "display"},
        {AudioTransportType::aggregate, "aggregate"},
        {AudioTransportType::usb, "usb"},
        {AudioTransportType::virtualDevice, "virtual"},
        {AudioTransportType::pci, "other"},
        {AudioTransportType::unknown, "other"},
    };
    for (const auto& [type, word] : cases) {
        // Every case reuses the UID "d", so the device is removed at the end of each pass to keep
        // the UID lookup unambiguous.
        sim.addDevice(device("d", type));
        EXPECT_EQ(AudioHardware::device("d")->transport, word) << word;
        sim.removeDevice(*AudioHardware::deviceID("d"));
    }
    const auto id = sim.addDevice(device("failing", AudioTransportType::usb));
    // A failed transport read reports "other", the same word as an unknown transport.
    sim.fail(SimCall::transportType, id);
    EXPECT_EQ(AudioHardware::device("failing")->transport, "other");
}

TEST_F(AudioHardwareTest, TerminalWordsOfTheFirstInputStream) {
    const std::pair<AudioTerminalType, const char*> cases[] = {
        {AudioTerminalType::microphone, "microphone"},
        {AudioTerminalType::headsetMicrophone, "microphone"},
        {AudioTerminalType::receiverMicrophone, "microphone"},
        {AudioTerminalType::line, "line"},
        {AudioTerminalType::digitalAudioInterface, "digital"},
        {AudioTerminalType::speaker, "unknown"},
        {AudioTerminalType::unknown, "unknown"},
    };
    for (const auto& [type, word] : cases) {
        auto described = device("d", AudioTransportType::usb, type);
        // A second, microphone input stream is added in every case and must not change the word,
        // so only the first input stream's terminal decides it. For example, the line case still
        // reports "line".
        described.inputStreams.push_back({2, AudioTerminalType::microphone});
        const auto id = sim.addDevice(described);
        EXPECT_EQ(AudioHardware::device("d")->inputTerminal, word) << word;
        sim.removeDevice(id);
    }
    const auto id = sim.addDevice(device("failing", AudioTransportType::usb, AudioTerminalType::line));
    // Given no device ID, the failure hits the terminal read of every device.
    sim.fail(SimCall::terminalType);
    EXPECT_EQ(AudioHardware::device("failing")->inputTerminal, "unknown");
    // Failures are cleared so that a failed stream list is shown to give "unknown" on its own.
    sim.clearFailures();
    sim.fail(SimCall::streams, id);
    EXPECT_EQ(AudioHardware::device("failing")->inputTerminal, "unknown");
}

TEST_F(AudioHardwareTest, DescribesEveryFieldAndFallsBackOnFailedReads) {
    auto split = device("split", AudioTransportType::usb, AudioTerminalType::microphone);
    split.inputStreams.push_back({4, AudioTerminalType::line});
    split.outputStreams = {{2}, {6}};
    split.nominalSampleRate = 96000;
    const auto id = sim.addDevice(split);
    // Channels are summed over all streams: inputs 2 + 4 = 6 and outputs 2 + 6 = 8. The terminal
    // comes from the first input stream, which is the microphone.
    EXPECT_EQ(AudioHardware::device("split"),
              (AudioDevice{"split", "split name", "usb", 6, 8, 96000, "microphone"}));
    const auto described = AudioHardware::describeWithStreams(id);
    ASSERT_TRUE(described);
    EXPECT_EQ(described->device, AudioHardware::device("split"));
    EXPECT_EQ(described->inputStreamChannels, (std::vector<std::uint32_t>{2, 4}));

    sim.fail(SimCall::deviceName, id);
    sim.fail(SimCall::streamConfiguration, id);
    sim.fail(SimCall::nominalSampleRate, id);
    // A failed name falls back to the UID, a failed stream configuration gives 0 channels and a
    // failed rate gives 0. The terminal still reads "microphone", so it does not depend on the
    // stream configuration read.
    EXPECT_EQ(AudioHardware::device("split"), (AudioDevice{"split", "split", "usb", 0, 0, 0, "microphone"}));
    EXPECT_EQ(AudioHardware::describeWithStreams(id)->inputStreamChannels, std::vector<std::uint32_t>{});
    sim.fail(SimCall::deviceUID, id);
    // Without a readable UID, describeWithStreams yields nothing at all rather than a partial
    // record.
    EXPECT_FALSE(AudioHardware::describeWithStreams(id));
}

TEST_F(AudioHardwareTest, ListsInSystemOrderAndFiltersInputs) {
    sim.addDevice(device("mic", AudioTransportType::builtIn, AudioTerminalType::microphone));
    auto hdmi = device("hdmi", AudioTransportType::hdmi);
    hdmi.inputStreams.clear();
    sim.addDevice(hdmi);
    const auto hidden = sim.addDevice(device("no-uid"));
    sim.addDevice(device("ddj"));
    sim.fail(SimCall::deviceUID, hidden);

    std::vector<std::string> all, inputs;
    for (const auto& d : AudioHardware::devices())
        all.push_back(d.uid);
    for (const auto& d : AudioHardware::inputDevices())
        inputs.push_back(d.uid);
    // Devices keep the order in which the system holds them. The device whose UID read fails is
    // left out, and the HDMI device appears in the full list even though it has no input streams.
    EXPECT_EQ(all, (std::vector<std::string>{"mic", "hdmi", "ddj"}));
    // inputDevices keeps only devices with input streams, so HDMI drops out here.
    EXPECT_EQ(inputs, (std::vector<std::string>{"mic", "ddj"}));
    EXPECT_EQ(AudioHardware::device("hdmi")->inputTerminal, "unknown");

    sim.fail(SimCall::devices);
    // A failed device list read gives an empty list, not an error.
    EXPECT_TRUE(AudioHardware::devices().empty());
}

TEST_F(AudioHardwareTest, LooksUpByUIDAndDefaultInput) {
    const auto mic = sim.addDevice(device("mic"));
    EXPECT_EQ(AudioHardware::deviceID("mic"), mic);
    EXPECT_FALSE(AudioHardware::deviceID("nobody"));
    EXPECT_FALSE(AudioHardware::device("nobody"));

    // No default input exists until one is set.
    EXPECT_FALSE(AudioHardware::defaultInputUID());
    sim.setDefaultInputDevice(mic);
    EXPECT_EQ(AudioHardware::defaultInputUID(), "mic");
    sim.fail(SimCall::deviceUID, mic);
    // A default device whose UID cannot be read counts as no default.
    EXPECT_FALSE(AudioHardware::defaultInputUID());
    EXPECT_FALSE(AudioHardware::device("mic")) << "a device without a readable UID is not described";
}

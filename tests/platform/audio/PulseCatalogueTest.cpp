// What the sound server reports, turned into the audio layer's objects, without a server.

#include "platform/audio/pulse/PulseCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tolvane {
namespace {

using Notice = PulseCatalogue::Notice;
using Notices = PulseCatalogue::Notices;

// A stereo source record at 48 kHz unless a rate is given; the description is built from the name.
PulseDeviceRecord source(std::uint32_t index, std::string name, double rate = 48000) {
    PulseDeviceRecord record;
    record.index = index;
    record.name = name;
    record.description = "Source " + name;
    record.rate = rate;
    record.channels = 2;
    record.channelMap = {1, 2};
    return record;
}

// A sink is a source record with channels set, a channel map resized to match, and a monitor
// source named after the sink plus '.monitor'.
PulseDeviceRecord sink(std::uint32_t index, std::string name, std::uint32_t channels = 2) {
    PulseDeviceRecord record = source(index, name);
    record.channels = channels;
    record.channelMap.resize(channels, 3);
    record.monitorSource = name + ".monitor";
    return record;
}

// client is nullopt for a stream with no client; own then carries the application's details when
// there are any.
PulseSinkInputRecord stream(std::uint32_t index, std::optional<std::uint32_t> client, std::uint32_t sink,
                            bool corked = false, PulseApplication own = {}) {
    return {index, client, sink, corked, std::move(own)};
}

bool has(const Notices& notices, Notice notice) {
    return std::find(notices.begin(), notices.end(), notice) != notices.end();
}

class PulseCatalogueTest : public testing::Test {
protected:
    // Every test starts with two sinks: speakers (index 0, stereo) and booth (index 1, six
    // channels). The notices from this setup are discarded.
    void SetUp() override {
        catalogue.updateSink(sink(0, "speakers"), notices);
        catalogue.updateSink(sink(1, "booth", 6), notices);
        notices.clear();
    }

    // Returns noAudioObject when the pid has no audio process.
    AudioObjectID process(std::int32_t pid) const {
        return catalogue.processForPID(pid).valueOr(noAudioObject);
    }
    std::string uid(AudioObjectID device) const { return catalogue.deviceUID(device).valueOr("?"); }

    PulseCatalogue catalogue;
    Notices notices;
};

} // namespace

// When the bus is empty, the api (bluez, raop) or the fourth trait ("abstract") decides the
// transport. An internal pci device is builtIn unless its port is hdmi. A usb webcam with no port
// is a microphone, and empty traits give unknown for both.
TEST(PulseDeviceTraits, TheConnectorOrTheBusSaysHowADeviceIsAttached) {
    struct Case {
        PulseDeviceTraits traits;
        AudioTransportType transport;
        AudioTerminalType terminal;
    };
    const std::vector<Case> cases{
        {{"usb", "alsa", "", "sound", "line"}, AudioTransportType::usb, AudioTerminalType::line},
        {{"pci", "alsa", "internal", "sound", "mic"},
         AudioTransportType::builtIn,
         AudioTerminalType::microphone},
        {{"pci", "alsa", "internal", "sound", "hdmi"}, AudioTransportType::hdmi, AudioTerminalType::hdmi},
        {{"pci", "alsa", "", "sound", "spdif"},
         AudioTransportType::pci,
         AudioTerminalType::digitalAudioInterface},
        {{"bluetooth", "bluez", "headset", "sound", "headset"},
         AudioTransportType::bluetooth,
         AudioTerminalType::headsetMicrophone},
        {{"", "bluez", "", "", ""}, AudioTransportType::bluetooth, AudioTerminalType::unknown},
        {{"", "raop", "", "", ""}, AudioTransportType::airPlay, AudioTerminalType::unknown},
        {{"usb", "alsa", "webcam", "sound", ""}, AudioTransportType::usb, AudioTerminalType::microphone},
        {{"firewire", "", "", "", ""}, AudioTransportType::fireWire, AudioTerminalType::unknown},
        {{"", "", "", "abstract", ""}, AudioTransportType::virtualDevice, AudioTerminalType::unknown},
        {{"usb", "", "", "filter", ""}, AudioTransportType::usb, AudioTerminalType::unknown},
        {{}, AudioTransportType::unknown, AudioTerminalType::unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.traits.bus + "/" + c.traits.api + "/" + c.traits.formFactor + "/" + c.traits.port);
        EXPECT_EQ(pulseTransport(c.traits), c.transport);
        EXPECT_EQ(pulseTerminal(c.traits), c.terminal);
    }
}

// The monitor is left out of devices, so the three devices are the two sinks followed by mixer.
// mixer has one input stream of 2 channels and no output streams, while booth has one output
// stream of 6. recordTarget on a plain source records that source with no sink input.
TEST_F(PulseCatalogueTest, MonitorsAreNoInputsAndSourcesAndSinksHaveOneStreamOnTheirSide) {
    PulseDeviceRecord monitor = source(5, "speakers.monitor");
    monitor.isMonitor = true;
    catalogue.updateSource(monitor, notices);
    catalogue.updateSource(source(6, "mixer"), notices);
    const auto devices = catalogue.devices();
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(uid(devices[2]), "mixer");
    EXPECT_FALSE(catalogue.deviceForUID("speakers.monitor"));

    const AudioObjectID mixer = devices[2], booth = devices[1];
    EXPECT_EQ(catalogue.streamConfiguration(mixer, AudioScope::input).value(), std::vector<std::uint32_t>{2});
    EXPECT_TRUE(catalogue.streamConfiguration(mixer, AudioScope::output).value().empty());
    EXPECT_EQ(catalogue.streamConfiguration(booth, AudioScope::output).value(),
              std::vector<std::uint32_t>{6});
    EXPECT_TRUE(catalogue.streams(booth, AudioScope::input).value().empty());
    EXPECT_EQ(catalogue.recordTarget(booth).status(), audioIllegalOperation) << "a sink has no input";
    const auto target = catalogue.recordTarget(mixer);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->source, "mixer");
    EXPECT_FALSE(target->sinkInput);
}

// monitoredOutput answers only for a monitor's name; plain sources, sinks and the empty name get
// audioBadObject. A monitor set as the default source gives no default input device but is
// reported by defaultMonitor; a plain source works the other way round.
TEST_F(PulseCatalogueTest, AMonitorTellsWhichOutputItRepeatsAlsoAsTheDefaultInput) {
    PulseDeviceRecord monitor = source(5, "speakers.monitor");
    monitor.isMonitor = true;
    catalogue.updateSource(monitor, notices);
    catalogue.updateSource(source(6, "mixer"), notices);
    const AudioObjectID speakers = catalogue.devices()[0];
    EXPECT_EQ(catalogue.monitoredOutput("speakers.monitor").valueOr(noAudioObject), speakers);
    for (const std::string notOne : {"mixer", "speakers", ""})
        EXPECT_EQ(catalogue.monitoredOutput(notOne).status(), audioBadObject) << notOne;

    catalogue.setDefaultSource("speakers.monitor", notices);
    EXPECT_FALSE(catalogue.defaultInputDevice());
    EXPECT_EQ(catalogue.defaultMonitor().valueOr(""), "speakers.monitor");
    catalogue.setDefaultSource("mixer", notices);
    EXPECT_EQ(uid(catalogue.defaultInputDevice().valueOr(noAudioObject)), "mixer");
    EXPECT_FALSE(catalogue.defaultMonitor()) << "an input is no monitor";
}

// Adding a source gives one list notice. Changing its description and rate gives one device notice
// for each. Removing it gives deviceIsAlive, then a list notice, and the id is refused afterwards.
TEST_F(PulseCatalogueTest, TheListIsToldOfComingAndGoingAndADeviceOfItsOwnChanges) {
    catalogue.updateSource(source(6, "mixer"), notices);
    const AudioObjectID mixer = *catalogue.deviceForUID("mixer");
    EXPECT_EQ(notices, (Notices{{systemAudioObject, AudioProperty::devices}}));

    notices.clear();
    auto changed = source(6, "mixer", 44100);
    changed.description = "Mixer, renamed";
    catalogue.updateSource(changed, notices);
    EXPECT_EQ(notices,
              (Notices{{mixer, AudioProperty::deviceName}, {mixer, AudioProperty::nominalSampleRate}}));
    EXPECT_EQ(catalogue.nominalSampleRate(mixer).value(), 44100);

    notices.clear();
    catalogue.removeSource(6, notices);
    EXPECT_EQ(notices,
              (Notices{{mixer, AudioProperty::deviceIsAlive}, {systemAudioObject, AudioProperty::devices}}));
    EXPECT_EQ(catalogue.isAlive(mixer).status(), audioBadObject);
}

// IDs come from the catalogue, not from the server's index, so re-adding index 6 gives a new id. A
// process exists only while it has a stream: removing its last sink input drops it, and a new
// stream then makes a new process id.
TEST_F(PulseCatalogueTest, AnIDIsNeverGivenAgainNotEvenWhenTheServerReusesAnIndex) {
    catalogue.updateSource(source(6, "mixer"), notices);
    const AudioObjectID first = *catalogue.deviceForUID("mixer");
    catalogue.removeSource(6, notices);
    catalogue.updateSource(source(6, "mixer"), notices);
    const AudioObjectID second = *catalogue.deviceForUID("mixer");
    EXPECT_NE(second, first);

    catalogue.updateClient({1, {300, "org.mixxx.Mixxx", "mixxx", "Mixxx"}}, notices);
    catalogue.updateSinkInput(stream(10, 1, 0), notices);
    const AudioObjectID mixxx = process(300);
    catalogue.removeSinkInput(10, notices);
    EXPECT_FALSE(catalogue.processForPID(300)) << "no stream left: no longer an audio process";
    catalogue.updateSinkInput(stream(10, 1, 0), notices);
    EXPECT_NE(process(300), mixxx);
    for (const AudioObjectID id : {first, second, mixxx, process(300)})
        EXPECT_NE(id, noAudioObject);
}

TEST_F(PulseCatalogueTest, ApplicationsAreGroupedByProcessWithTheirIdentifierAndWhetherTheyPlay) {
    // Clients 1 and 2 share pid 300 and form one process. The expected values show it keeps the
    // non-empty identifier and reads the name 'Mixxx helper'. pid 400 has no identifier, so it
    // reports 'rekordbox' from its client record.
    catalogue.updateClient({1, {300, "org.mixxx.Mixxx", "mixxx", "Mixxx"}}, notices);
    catalogue.updateClient({2, {300, "", "mixxx", "Mixxx helper"}}, notices);
    catalogue.updateClient({3, {400, "", "rekordbox", ""}}, notices);
    catalogue.updateSinkInput(stream(10, 2, 1, true), notices);
    catalogue.updateSinkInput(stream(11, 1, 0), notices);
    catalogue.updateSinkInput(stream(12, 3, 0, true), notices);
    catalogue.updateSinkInput(stream(13, std::nullopt, 0, false, {500, "org.radio", "", "Radio"}), notices);
    // Stream 14 has neither a client nor application details, so only three processes are formed.
    // A process plays when at least one of its streams is uncorked; pid 400's only stream is
    // corked.
    catalogue.updateSinkInput(stream(14, std::nullopt, 1), notices); // a module's: nobody to name

    const auto ids = catalogue.processes();
    ASSERT_EQ(ids.size(), 3u);
    struct Expected {
        std::int32_t pid;
        std::string bundleID, name;
        bool playing;
        std::vector<std::string> outputs;
    };
    const std::vector<Expected> expected{
        {300, "org.mixxx.Mixxx", "Mixxx helper", true, {"booth", "speakers"}},
        {400, "rekordbox", "", false, {"speakers"}},
        {500, "org.radio", "Radio", true, {"speakers"}},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].pid);
        EXPECT_EQ(catalogue.processPID(ids[i]).value(), expected[i].pid);
        EXPECT_EQ(catalogue.processBundleID(ids[i]).value(), expected[i].bundleID);
        EXPECT_EQ(catalogue.applicationName(expected[i].pid).valueOr(""), expected[i].name);
        EXPECT_EQ(catalogue.processIsRunningOutput(ids[i]).value(), expected[i].playing);
        std::vector<std::string> outputs;
        const auto devices = catalogue.processOutputDevices(ids[i]).value();
        for (const auto device : devices)
            outputs.push_back(uid(device));
        EXPECT_EQ(outputs, expected[i].outputs);
    }

    notices.clear();
    catalogue.updateSinkInput(stream(11, 1, 0, true), notices);
    EXPECT_EQ(notices, (Notices{{ids[0], AudioProperty::processIsRunningOutput}}))
        << "its one playing stream paused";
    notices.clear();
    // Stream 10 was already corked, so removing it changes only the process's devices and gives no
    // running notice.
    catalogue.removeSinkInput(10, notices);
    EXPECT_EQ(notices, (Notices{{ids[0], AudioProperty::processDevices}})) << "it plays to the speakers only";
}

// Mixxx has a corked stream 10 on speakers and a playing stream 11 on booth. The mixdown tap
// follows the playing stream: booth.monitor, limited to sink input 11, with no channel map. The
// deviceStream tap on speakers records speakers.monitor, limited to stream 10, with the sink's map
// {1, 2}.
TEST_F(PulseCatalogueTest, ATapRecordsItsApplicationsPlayingStreamOffItsSinksMonitor) {
    catalogue.updateClient({1, {300, "org.mixxx.Mixxx", "mixxx", "Mixxx"}}, notices);
    catalogue.updateSinkInput(stream(10, 1, 0, true), notices);
    catalogue.updateSinkInput(stream(11, 1, 1), notices);
    ProcessTapDescription mixdown;
    mixdown.processes = {process(300)};
    mixdown.uuid = "TAP-1";
    ProcessTapDescription boothStream = mixdown;
    boothStream.kind = ProcessTapDescription::Kind::deviceStream;
    boothStream.deviceUID = "speakers";
    boothStream.uuid = "TAP-2";

    struct Case {
        ProcessTapDescription tap;
        std::string source;
        std::uint32_t channels;
        std::uint32_t sinkInput;
        std::vector<int> channelMap;
    };
    const std::vector<Case> cases{
        {mixdown, "booth.monitor", 2, 11, {}},
        {boothStream, "speakers.monitor", 2, 10, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tap.uuid);
        const auto tap = catalogue.createTap(c.tap);
        ASSERT_TRUE(tap);
        EXPECT_EQ(catalogue.tapUID(*tap).value(), c.tap.uuid);
        EXPECT_EQ(catalogue.tapFormat(*tap).value(), (AudioStreamFormat{48000, c.channels, true}));
        AggregateDeviceDescription aggregate;
        aggregate.uid = "tolvane-tap-" + c.tap.uuid;
        aggregate.name = "Tolvane: Mixxx";
        aggregate.taps = {{c.tap.uuid, true}};
        notices.clear();
        const auto device = catalogue.createAggregate(aggregate, notices);
        ASSERT_TRUE(device);
        EXPECT_EQ(notices, (Notices{{systemAudioObject, AudioProperty::devices}}));
        EXPECT_EQ(catalogue.deviceForUID(aggregate.uid).valueOr(0), *device);
        EXPECT_EQ(catalogue.transportType(*device).value(), AudioTransportType::aggregate);
        // A second aggregate with the same UID is refused.
        EXPECT_EQ(catalogue.createAggregate(aggregate, notices).status(), audioIllegalOperation)
            << "its UID is taken";
        const auto target = catalogue.recordTarget(*device);
        ASSERT_TRUE(target);
        EXPECT_EQ(target->source, c.source);
        EXPECT_EQ(target->sinkInput, c.sinkInput);
        EXPECT_EQ(target->channels, c.channels);
        EXPECT_EQ(target->channelMap, c.channelMap);
    }
    // An empty description names no process, so it is refused.
    EXPECT_EQ(catalogue.createTap({}).status(), audioBadObject) << "a tap on no process";
}

// An aggregate over a tap dies when its application's last stream goes. It stays dead even when a
// new stream appears, and recordTarget then refuses it. A sink that was marked lost lives again
// after recordingEnded, but the dead aggregate does not. Destroying the aggregate removes it and
// notifies the list.
TEST_F(PulseCatalogueTest, AnAggregateDiesForGoodWhenItsApplicationHasNoStreamLeft) {
    catalogue.updateClient({1, {300, "org.mixxx.Mixxx", "mixxx", "Mixxx"}}, notices);
    catalogue.updateSinkInput(stream(10, 1, 0), notices);
    ProcessTapDescription tap;
    tap.processes = {process(300)};
    tap.uuid = "TAP";
    ASSERT_TRUE(catalogue.createTap(tap));
    AggregateDeviceDescription description;
    description.uid = "tolvane-tap-TAP";
    description.taps = {{"TAP", true}};
    const AudioObjectID aggregate = *catalogue.createAggregate(description, notices);
    EXPECT_TRUE(catalogue.isAlive(aggregate).value());

    notices.clear();
    catalogue.removeSinkInput(10, notices);
    EXPECT_TRUE(has(notices, {aggregate, AudioProperty::deviceIsAlive}));
    EXPECT_FALSE(catalogue.isAlive(aggregate).value());
    catalogue.updateSinkInput(stream(11, 1, 0), notices);
    EXPECT_FALSE(catalogue.isAlive(aggregate).value()) << "a new stream is not the one it recorded";
    EXPECT_EQ(catalogue.recordTarget(aggregate).status(), audioBadObject);

    catalogue.markLost(*catalogue.deviceForUID("speakers"), notices);
    catalogue.recordingEnded(*catalogue.deviceForUID("speakers"), notices);
    EXPECT_TRUE(catalogue.isAlive(*catalogue.deviceForUID("speakers")).value())
        << "a sink whose recording was lost lives again once nothing records it";
    catalogue.recordingEnded(aggregate, notices);
    EXPECT_FALSE(catalogue.isAlive(aggregate).value());

    notices.clear();
    EXPECT_EQ(catalogue.destroyAggregate(aggregate, notices), audioNoError);
    EXPECT_TRUE(has(notices, {systemAudioObject, AudioProperty::devices}));
    EXPECT_FALSE(catalogue.deviceForUID("tolvane-tap-TAP"));
}

} // namespace tolvane

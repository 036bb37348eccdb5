/*
 * Builds AudioDevice records from the shared AudioSystem's property reads. describeWithStreams
 * does every read for one device object and turns failed reads into the defaults AudioDevice
 * names. The other functions find object ids (the whole list, by UID, the default input, a
 * monitor's output) and pass them through describe. Transport and terminal types map to short
 * words through linear tables. Devices without a non-empty UID are dropped.
 */
#include "sources/AudioHardware.h"

#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <numeric>

namespace tolvane {

namespace {

struct TransportWord {
    AudioTransportType type;
    const char* word;
};

// Several types share a word: both Bluetooth kinds give "bluetooth", and DisplayPort and HDMI both
// give "display". A type absent from this table gives "other".
constexpr TransportWord transportWords[] = {
    {AudioTransportType::airPlay, "airplay"},
    {AudioTransportType::bluetooth, "bluetooth"},
    {AudioTransportType::bluetoothLE, "bluetooth"},
    {AudioTransportType::builtIn, "built-in"},
    {AudioTransportType::continuityCaptureWired, "continuity"},
    {AudioTransportType::continuityCaptureWireless, "continuity"},
    {AudioTransportType::displayPort, "display"},
    {AudioTransportType::hdmi, "display"},
    {AudioTransportType::aggregate, "aggregate"},
    {AudioTransportType::thunderbolt, "thunderbolt"},
    {AudioTransportType::usb, "usb"},
    {AudioTransportType::virtualDevice, "virtual"},
};

struct TerminalWord {
    AudioTerminalType type;
    const char* word;
};

// Only microphone, line and digital interface terminals are listed. Any other kind gives
// "unknown".
constexpr TerminalWord terminalWords[] = {
    {AudioTerminalType::microphone, "microphone"},
    {AudioTerminalType::headsetMicrophone, "microphone"},
    {AudioTerminalType::receiverMicrophone, "microphone"},
    {AudioTerminalType::line, "line"},
    {AudioTerminalType::digitalAudioInterface, "digital"},
};

std::string transportWord(const AudioResult<AudioTransportType>& type) {
    // A failed read and an unlisted type both fall through to "other".
    if (type)
        for (const auto& entry : transportWords)
            if (entry.type == *type)
                return entry.word;
    return "other";
}

std::string terminalWord(const AudioResult<AudioTerminalType>& type) {
    if (type)
        for (const auto& entry : terminalWords)
            if (entry.type == *type)
                return entry.word;
    return "unknown";
}

std::int64_t channelTotal(const std::vector<std::uint32_t>& counts) {
    // The int64 start value makes the sum run in 64 bits, so many 32-bit counts cannot wrap. For
    // example, streams of 2 and 8 channels give 10.
    return std::accumulate(counts.begin(), counts.end(), std::int64_t{0});
}

std::string inputTerminal(AudioSystem& system, AudioObjectID device) {
    // A failed stream-list read counts as no streams.
    const auto streams = system.streams(device, AudioScope::input).valueOr({});
    if (streams.empty())
        return "unknown";
    // Only the first input stream's terminal is reported, so a device whose streams differ shows
    // the first one's kind.
    return terminalWord(system.terminalType(streams.front()));
}

// An empty text names nothing, so it counts as no answer.
std::optional<std::string> text(AudioResult<std::string> read) {
    if (!read || read->empty())
        return std::nullopt;
    return std::move(read).value();
}

} // namespace

std::optional<AudioHardware::DeviceDescription> AudioHardware::describeWithStreams(AudioObjectID id) {
    auto& system = AudioSystem::shared();
    auto uid = text(system.deviceUID(id));
    // The UID is the only read that can drop a device. Every other read falls back to a default.
    if (!uid)
        return std::nullopt;
    AudioDevice device;
    // Falls back to the UID, so it must run before the UID is moved out on the next line.
    device.name = text(system.deviceName(id)).value_or(*uid);
    device.uid = std::move(*uid);
    device.transport = transportWord(system.transportType(id));
    // Kept as well as summed. The same list goes into the description, so a capture gets counts
    // that match inputChannels from one read.
    auto inputStreams = system.streamConfiguration(id, AudioScope::input).valueOr({});
    device.inputChannels = channelTotal(inputStreams);
    device.outputChannels = channelTotal(system.streamConfiguration(id, AudioScope::output).valueOr({}));
    device.sampleRate = system.nominalSampleRate(id).valueOr(0);
    // Asks the system for the stream objects again, since inputStreams holds only counts.
    device.inputTerminal = inputTerminal(system, id);
    return DeviceDescription{std::move(device), std::move(inputStreams)};
}

std::optional<AudioDevice> AudioHardware::describe(AudioObjectID id) {
    auto description = describeWithStreams(id);
    if (!description)
        return std::nullopt;
    return std::move(description->device);
}

std::vector<AudioDevice> AudioHardware::devices() {
    std::vector<AudioDevice> result;
    // A failed device-list read gives an empty result, not an error.
    for (const auto id : AudioSystem::shared().devices().valueOr({}))
        if (auto device = describe(id))
            result.push_back(std::move(*device));
    return result;
}

std::vector<AudioDevice> AudioHardware::inputDevices() {
    auto result = devices();
    // Filters after describing, so each device is still read in full; the order is kept.
    std::erase_if(result, [](const AudioDevice& device) { return !device.hasInput(); });
    return result;
}

std::optional<AudioObjectID> AudioHardware::deviceID(const std::string& uid) {
    const auto id = AudioSystem::shared().deviceForUID(uid);
    // A lookup that succeeds but returns noAudioObject is treated like a failed one.
    if (!id || *id == noAudioObject)
        return std::nullopt;
    return *id;
}

std::optional<AudioDevice> AudioHardware::device(const std::string& uid) {
    const auto id = deviceID(uid);
    return id ? describe(*id) : std::nullopt;
}

std::optional<std::string> AudioHardware::defaultInputUID() {
    auto& system = AudioSystem::shared();
    const auto id = system.defaultInputDevice();
    // The UID goes through text, so an empty UID gives none.
    return id ? text(system.deviceUID(*id)) : std::nullopt;
}

std::optional<AudioDevice> AudioHardware::monitoredOutput(const std::string& monitorUID) {
    const auto id = AudioSystem::shared().monitoredOutput(monitorUID);
    return id ? describe(*id) : std::nullopt;
}

std::optional<std::string> AudioHardware::defaultMonitorUID() {
    // optional() turns a failed read into none.
    return AudioSystem::shared().defaultMonitor().optional();
}

} // namespace tolvane

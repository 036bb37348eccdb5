/*
 * Copies what libpulse reports about sources, sinks, clients and sink inputs into plain records,
 * with property() turning a missing list or key into an empty string. Sources and sinks share
 * deviceRecord(), which also gathers the device's bus, API, form factor, class and active port
 * type and lets pulseTransport() and pulseTerminal() classify it by matching those words against
 * ordered tables, where the first table with an exact match decides.
 */
#include "platform/audio/pulse/PulseServerRecords.h"

#include <pulse/introspect.h>
#include <pulse/proplist.h>

#include <charconv>
#include <string_view>

namespace tolvane {
namespace {

// Indexed by pa_device_port_type_t.
constexpr std::string_view portWords[] = {
    "",         "aux",       "speaker", "headphones", "line",  "mic",     "headset", "handset",
    "earpiece", "spdif",     "hdmi",    "tv",         "radio", "video",   "usb",     "bluetooth",
    "portable", "handsfree", "car",     "hifi",       "phone", "network", "analog",
};

template <typename Type>
struct Word {
    std::string_view word;
    Type type;
};

// A port names the connector itself, so it wins over the bus the card hangs on.
constexpr Word<AudioTransportType> transportPorts[] = {
    {"hdmi", AudioTransportType::hdmi},
    {"usb", AudioTransportType::usb},
    {"bluetooth", AudioTransportType::bluetooth},
};
constexpr Word<AudioTransportType> transportAPIs[] = {
    {"bluez", AudioTransportType::bluetooth},
    {"raop", AudioTransportType::airPlay},
};
constexpr Word<AudioTransportType> transportBuses[] = {
    {"usb", AudioTransportType::usb},
    {"bluetooth", AudioTransportType::bluetooth},
    {"firewire", AudioTransportType::fireWire},
    // A system-on-chip's codec is the machine's own.
    {"platform", AudioTransportType::builtIn},
};
// Devices a module makes out of others, or out of nothing.
constexpr Word<AudioTransportType> transportClasses[] = {
    {"abstract", AudioTransportType::virtualDevice},
    {"filter", AudioTransportType::virtualDevice},
};

constexpr Word<AudioTerminalType> terminalPorts[] = {
    {"mic", AudioTerminalType::microphone},
    {"headset", AudioTerminalType::headsetMicrophone},
    {"handset", AudioTerminalType::headsetMicrophone},
    {"handsfree", AudioTerminalType::headsetMicrophone},
    {"line", AudioTerminalType::line},
    {"aux", AudioTerminalType::line},
    {"spdif", AudioTerminalType::digitalAudioInterface},
    {"speaker", AudioTerminalType::speaker},
    {"headphones", AudioTerminalType::headphones},
    {"hdmi", AudioTerminalType::hdmi},
};
constexpr Word<AudioTerminalType> terminalFormFactors[] = {
    {"microphone", AudioTerminalType::microphone},        {"webcam", AudioTerminalType::microphone},
    {"headset", AudioTerminalType::headsetMicrophone},    {"handset", AudioTerminalType::headsetMicrophone},
    {"hands-free", AudioTerminalType::headsetMicrophone}, {"speaker", AudioTerminalType::speaker},
    {"headphone", AudioTerminalType::headphones},
};

// Scans in order for an exact, case-sensitive match; no hit gives nullopt so the caller can try
// its next clue.
template <typename Type, std::size_t N>
std::optional<Type> lookUp(const Word<Type> (&table)[N], std::string_view word) {
    for (const auto& entry : table)
        if (entry.word == word)
            return entry.type;
    return std::nullopt;
}

std::string property(const pa_proplist* properties, const char* key) {
    const char* value = properties ? pa_proplist_gets(properties, key) : nullptr;
    return value ? value : "";
}

// Accepts only the whole text as a positive decimal that fits in 32 bits: "1234" gives 1234, while
// "12ab", "-5", "0" and an overflowing value all give 0.
std::int32_t processID(const std::string& text) {
    std::int32_t pid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    return error == std::errc() && end == text.data() + text.size() && pid > 0 ? pid : 0;
}

PulseApplication application(const pa_proplist* properties) {
    return {processID(property(properties, PA_PROP_APPLICATION_PROCESS_ID)),
            property(properties, PA_PROP_APPLICATION_ID),
            property(properties, PA_PROP_APPLICATION_PROCESS_BINARY),
            property(properties, PA_PROP_APPLICATION_NAME)};
}

// A port type outside portWords, negative or beyond its end, gives an empty word that no table
// matches.
std::string portWord(int type) {
    return type >= 0 && static_cast<std::size_t>(type) < std::size(portWords) ? std::string(portWords[type])
                                                                              : "";
}

// Serves both pa_source_info and pa_sink_info through the fields they share; only the first
// channel_map.channels positions are copied.
template <typename Info>
PulseDeviceRecord deviceRecord(const Info& info) {
    PulseDeviceRecord record;
    record.index = info.index;
    record.name = info.name ? info.name : "";
    record.description = info.description ? info.description : "";
    record.rate = info.sample_spec.rate;
    record.channels = info.sample_spec.channels;
    for (std::uint8_t i = 0; i < info.channel_map.channels; ++i)
        record.channelMap.push_back(info.channel_map.map[i]);
    // A device with no active port gets an empty port word, so classification falls back to the
    // other traits.
    const PulseDeviceTraits traits{
        property(info.proplist, PA_PROP_DEVICE_BUS), property(info.proplist, PA_PROP_DEVICE_API),
        property(info.proplist, PA_PROP_DEVICE_FORM_FACTOR), property(info.proplist, PA_PROP_DEVICE_CLASS),
        info.active_port ? portWord(info.active_port->type) : ""};
    record.transport = pulseTransport(traits);
    record.terminal = pulseTerminal(traits);
    return record;
}

} // namespace

// Tries port, then API, then bus, then form factor, then class: a PCI card whose active port is
// HDMI is hdmi, a device known only by API bluez is bluetooth, and a PCI device is builtIn only
// when its form factor says internal.
AudioTransportType pulseTransport(const PulseDeviceTraits& traits) {
    if (const auto type = lookUp(transportPorts, traits.port))
        return *type;
    if (const auto type = lookUp(transportAPIs, traits.api))
        return *type;
    if (const auto type = lookUp(transportBuses, traits.bus))
        return *type;
    // The machine's own sound chip sits on its PCI bus, and so does a sound card someone put in.
    if (traits.formFactor == "internal")
        return AudioTransportType::builtIn;
    if (traits.bus == "pci")
        return AudioTransportType::pci;
    return lookUp(transportClasses, traits.deviceClass).value_or(AudioTransportType::unknown);
}

// The active port decides first, so a port of type mic is a microphone even on a webcam; otherwise
// the form factor, else unknown.
AudioTerminalType pulseTerminal(const PulseDeviceTraits& traits) {
    if (const auto type = lookUp(terminalPorts, traits.port))
        return *type;
    return lookUp(terminalFormFactors, traits.formFactor).value_or(AudioTerminalType::unknown);
}

PulseDeviceRecord pulseSourceRecord(const pa_source_info& info) {
    auto record = deviceRecord(info);
    // Any valid sink index here makes the source a monitor.
    record.isMonitor = info.monitor_of_sink != PA_INVALID_INDEX;
    return record;
}

PulseDeviceRecord pulseSinkRecord(const pa_sink_info& info) {
    auto record = deviceRecord(info);
    record.monitorSource = info.monitor_source_name ? info.monitor_source_name : "";
    return record;
}

PulseClientRecord pulseClientRecord(const pa_client_info& info) {
    return {info.index, application(info.proplist)};
}

PulseSinkInputRecord pulseSinkInputRecord(const pa_sink_input_info& info) {
    PulseSinkInputRecord record;
    record.index = info.index;
    // PA_INVALID_INDEX, a stream with no client, leaves client empty.
    if (info.client != PA_INVALID_INDEX)
        record.client = info.client;
    record.sink = info.sink;
    record.corked = info.corked != 0;
    record.application = application(info.proplist);
    return record;
}

} // namespace tolvane

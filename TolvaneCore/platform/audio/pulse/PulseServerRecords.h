#pragma once

#include "platform/audio/AudioObject.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct pa_source_info;
struct pa_sink_info;
struct pa_client_info;
struct pa_sink_input_info;

namespace tolvane {

/**
    What the sound server says about one of its objects, copied out of libpulse's callbacks into
    plain records, so the catalogue that keeps them needs no sound-server headers and no server.
*/

/** How a device is attached and what its active port is, in the server's own words. */
struct PulseDeviceTraits {
    std::string bus;         ///< device.bus: "usb", "pci", "bluetooth", ...
    std::string api;         ///< device.api: "alsa", "bluez", "raop", ...
    std::string formFactor;  ///< device.form_factor: "internal", "microphone", "headset", ...
    std::string deviceClass; ///< device.class: "sound", "abstract", "filter", "monitor", ...
    std::string port;        ///< the active port's type: "mic", "line", "hdmi", "usb", ...; empty if none
};

/** Our transport for the traits; AudioTransportType::unknown when nothing tells. */
AudioTransportType pulseTransport(const PulseDeviceTraits& traits);
/** What sits at the far end of the device's stream; AudioTerminalType::unknown when nothing tells. */
AudioTerminalType pulseTerminal(const PulseDeviceTraits& traits);

/** A source or a sink. */
struct PulseDeviceRecord {
    std::uint32_t index = 0;
    std::string name; ///< unique among the server's sources (or sinks): the device's UID
    std::string description;
    double rate = 0;
    std::uint32_t channels = 0;
    /** The server's channel positions, one per channel, so a stream can ask for them unmixed. */
    std::vector<int> channelMap;
    AudioTransportType transport = AudioTransportType::unknown;
    AudioTerminalType terminal = AudioTerminalType::unknown;
    bool isMonitor = false;    ///< sources: the monitor of a sink, which is no input device
    std::string monitorSource; ///< sinks: the name of their monitor source
};

/** The application behind a client or a stream, from its application.* properties. */
struct PulseApplication {
    std::int32_t pid = 0; ///< application.process.id; 0 when absent or not a number
    std::string id;       ///< application.id
    std::string binary;   ///< application.process.binary
    std::string name;     ///< application.name
};

struct PulseClientRecord {
    std::uint32_t index = 0;
    PulseApplication application;
};

/** A stream an application plays into a sink. */
struct PulseSinkInputRecord {
    std::uint32_t index = 0;
    std::optional<std::uint32_t> client; ///< none for streams that modules play
    std::uint32_t sink = 0;
    bool corked = false;
    PulseApplication application; ///< the stream's own properties, for when its client says nothing
};

PulseDeviceRecord pulseSourceRecord(const pa_source_info& info);
PulseDeviceRecord pulseSinkRecord(const pa_sink_info& info);
PulseClientRecord pulseClientRecord(const pa_client_info& info);
PulseSinkInputRecord pulseSinkInputRecord(const pa_sink_input_info& info);

} // namespace tolvane

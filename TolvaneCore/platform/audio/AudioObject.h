#pragma once

#include <cstdint>

namespace tolvane {

/**
    The vocabulary of the audio layer's objects: the system, its devices and their streams, the
    processes that play sound, process taps. Every object has an id that is never 0 and is not
    given to another object while the system runs, so a stale id fails instead of reaching a
    newcomer.
*/
using AudioObjectID = std::uint32_t;

constexpr AudioObjectID noAudioObject = 0;
/** The system as a whole: owner of the device list, the process list and the default input. */
constexpr AudioObjectID systemAudioObject = 1;

/** Which side of a device a stream or property belongs to. */
enum class AudioScope { global, input, output };

/** The properties a listener can watch. */
enum class AudioProperty {
    devices,                ///< system: the device list
    defaultInputDevice,     ///< system
    processes,              ///< system: the audio process list
    deviceIsAlive,          ///< device
    nominalSampleRate,      ///< device
    deviceName,             ///< device
    streamConfiguration,    ///< device: streams or their channel counts
    processIsRunningOutput, ///< process
    processDevices,         ///< process: the devices it plays to
};

/** How a device is attached. Backends map their own bus and form-factor words onto these. */
enum class AudioTransportType {
    unknown,
    builtIn,
    aggregate,
    virtualDevice,
    pci,
    usb,
    fireWire,
    bluetooth,
    bluetoothLE,
    hdmi,
    displayPort,
    airPlay,
    avb,
    thunderbolt,
    continuityCaptureWired,
    continuityCaptureWireless,
};

/** What sits at the far end of a stream. */
enum class AudioTerminalType {
    unknown,
    line,
    microphone,
    headsetMicrophone,
    receiverMicrophone,
    digitalAudioInterface,
    speaker,
    headphones,
    hdmi,
    displayPort,
};

/** The format of a stream the layer delivers: always 32-bit float samples. */
struct AudioStreamFormat {
    double sampleRate = 0;
    std::uint32_t channelsPerFrame = 0;
    bool interleaved = true;

    bool operator==(const AudioStreamFormat&) const = default;
};

} // namespace tolvane

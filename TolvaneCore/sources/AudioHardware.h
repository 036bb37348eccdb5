#pragma once

#include "platform/audio/AudioObject.h"
#include "sources/AudioDevice.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

/**
    The machine's audio devices as plain records, read afresh from the shared AudioSystem on every
    call: nothing is cached or watched here. Nothing throws; what cannot be read takes the
    defaults AudioDevice names. Any thread may call.
*/
namespace AudioHardware {

/** Every device of the system's list, in its order; devices without a readable UID are left out. */
std::vector<AudioDevice> devices();
/** The devices with input channels, in the same order. */
std::vector<AudioDevice> inputDevices();
std::optional<AudioDevice> device(const std::string& uid);
std::optional<AudioObjectID> deviceID(const std::string& uid);
std::optional<std::string> defaultInputUID();
/** The output device whose monitor has this UID; a monitor is no input device, so none of inputDevices(). */
std::optional<AudioDevice> monitoredOutput(const std::string& monitorUID);
/** The UID of the system's default input when that is an output's monitor, which is no input device. */
std::optional<std::string> defaultMonitorUID();
/** One device object as a record; none when its UID cannot be read. */
std::optional<AudioDevice> describe(AudioObjectID device);

/**
    A device record with the channel count of each of its input streams, in stream order, from
    the same reads: what a capture needs to find its channels without asking the device again.
    The record's `inputChannels` is their sum; none read gives an empty list.
*/
struct DeviceDescription {
    AudioDevice device;
    std::vector<std::uint32_t> inputStreamChannels;
};
/** describe() with the input streams' channel counts beside the record. */
std::optional<DeviceDescription> describeWithStreams(AudioObjectID device);

} // namespace AudioHardware
} // namespace tolvane

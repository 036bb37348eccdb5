#pragma once

#include "platform/audio/AggregateDeviceDescription.h"
#include "platform/audio/AudioObject.h"
#include "platform/audio/AudioResult.h"
#include "platform/audio/ProcessTapDescription.h"
#include "platform/audio/pulse/PulseServerRecords.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

/**
    The sound server's objects as the audio layer presents them, kept up to date from what the
    server reports, together with the taps and aggregate devices this process makes.

    Input devices are the sources that are not monitors; sinks are output devices; each device has
    one interleaved stream on its side. Processes are the applications that have streams playing
    into sinks, grouped by process id: their identifier is application.id, else the binary's name;
    one plays while any of its streams is not corked; its output devices are those streams' sinks.
    A tap records one process's sound off its sink's monitor; its aggregate device is listed with
    the others until destroyed, and reports itself dead for good once the process has no stream
    left or the recording of it fails.

    Every object gets an id the first time it is seen. The id stays with that object while it is
    listed and is never given to another, even when the server hands the object's index on to a
    newcomer, so a stale id fails instead of reaching the wrong device.

    Each change says which properties it touched by adding to `notices`: the device list only
    when a device comes or goes, a device's alive state, rate, name and streams, the default
    input, the process list, a process's playing state and its devices. Reads answer from what
    is kept; an unknown object gives audioBadObject.

    Not thread-safe: its owner serialises every call. Not copyable.
*/
class PulseCatalogue {
public:
    struct Notice {
        AudioObjectID object;
        AudioProperty property;
        bool operator==(const Notice&) const = default;
    };
    using Notices = std::vector<Notice>;

    /** What to record for a device's input, and how. */
    struct RecordTarget {
        std::string source; ///< the server's source to record from
        double rate = 0;
        std::uint32_t channels = 0;
        std::vector<int> channelMap; ///< the server's positions; empty: the usual layout for the count
        std::optional<std::uint32_t> sinkInput; ///< record only what this stream plays
    };

    PulseCatalogue() = default;
    PulseCatalogue(const PulseCatalogue&) = delete;
    PulseCatalogue& operator=(const PulseCatalogue&) = delete;

    // What the server reports, in the order it reports it; an update of an unknown index adds.
    void updateSource(const PulseDeviceRecord& source, Notices& notices);
    void removeSource(std::uint32_t index, Notices& notices);
    void updateSink(const PulseDeviceRecord& sink, Notices& notices);
    void removeSink(std::uint32_t index, Notices& notices);
    void updateClient(const PulseClientRecord& client, Notices& notices);
    void removeClient(std::uint32_t index, Notices& notices);
    void updateSinkInput(const PulseSinkInputRecord& input, Notices& notices);
    void removeSinkInput(std::uint32_t index, Notices& notices);
    void setDefaultSource(const std::string& name, Notices& notices);
    /** The server went away: everything it offered goes with it. */
    void clear(Notices& notices);

    // This process's own objects.
    AudioResult<AudioObjectID> createTap(const ProcessTapDescription& description);
    AudioStatus destroyTap(AudioObjectID tap);
    /** An aggregate of one of our taps; audioIllegalOperation for a taken or empty UID or no known tap. */
    AudioResult<AudioObjectID> createAggregate(const AggregateDeviceDescription& description,
                                               Notices& notices);
    AudioStatus destroyAggregate(AudioObjectID device, Notices& notices);
    /** The device's input stopped reaching us while it was recorded: it reports itself dead. */
    void markLost(AudioObjectID device, Notices& notices);
    /** Nothing records the device any more: a source or sink that was lost that way lives again. */
    void recordingEnded(AudioObjectID device, Notices& notices);

    // Reads.
    bool knows(AudioObjectID object) const;
    std::vector<AudioObjectID> devices() const { return deviceOrder_; }
    AudioResult<AudioObjectID> deviceForUID(const std::string& uid) const;
    AudioResult<AudioObjectID> defaultInputDevice() const;
    std::vector<AudioObjectID> processes() const;
    AudioResult<AudioObjectID> processForPID(std::int32_t pid) const;
    AudioResult<std::string> deviceUID(AudioObjectID device) const;
    AudioResult<std::string> deviceName(AudioObjectID device) const;
    AudioResult<AudioTransportType> transportType(AudioObjectID device) const;
    AudioResult<std::vector<std::uint32_t>> streamConfiguration(AudioObjectID device, AudioScope scope) const;
    AudioResult<double> nominalSampleRate(AudioObjectID device) const;
    AudioResult<bool> isAlive(AudioObjectID device) const;
    AudioResult<std::vector<AudioObjectID>> streams(AudioObjectID device, AudioScope scope) const;
    AudioResult<AudioTerminalType> terminalType(AudioObjectID stream) const;
    AudioResult<std::int32_t> processPID(AudioObjectID process) const;
    AudioResult<std::string> processBundleID(AudioObjectID process) const;
    AudioResult<std::string> applicationName(std::int32_t pid) const;
    AudioResult<bool> processIsRunningOutput(AudioObjectID process) const;
    AudioResult<std::vector<AudioObjectID>> processOutputDevices(AudioObjectID process) const;
    /** The sink whose monitor source has this name. */
    AudioResult<AudioObjectID> monitoredOutput(const std::string& monitorUID) const;
    /** The default source's name when it is a sink's monitor. */
    AudioResult<std::string> defaultMonitor() const;
    AudioResult<std::string> tapUID(AudioObjectID tap) const;
    AudioResult<AudioStreamFormat> tapFormat(AudioObjectID tap) const;
    /** audioIllegalOperation for a device without input; audioBadObject for a dead aggregate. */
    AudioResult<RecordTarget> recordTarget(AudioObjectID device) const;

private:
    enum class Kind { source, sink, aggregate };
    struct Device {
        Kind kind;
        PulseDeviceRecord record; ///< an aggregate's is made from its description and its tap
        AudioObjectID stream = noAudioObject;
        AudioObjectID tap = noAudioObject; ///< aggregates
        bool lost = false;
    };
    struct Process {
        AudioObjectID id = noAudioObject;
        std::int32_t pid = 0;
        std::string bundleID;
        std::string binary;
        std::string name;
        bool playing = false;
        std::vector<AudioObjectID> outputs;
        std::vector<std::uint32_t> sinkInputs; ///< in the server's order
    };
    struct Tap {
        ProcessTapDescription description;
        AudioStreamFormat format;
        std::int32_t pid = 0;
    };

    AudioObjectID newID() { return nextID_++; }
    void updateDevice(Kind kind, std::map<std::uint32_t, AudioObjectID>& indices,
                      const PulseDeviceRecord& record, Notices& notices);
    void removeDevice(std::map<std::uint32_t, AudioObjectID>& indices, std::uint32_t index, Notices& notices);
    void forget(AudioObjectID device, Notices& notices);
    /** Groups the streams by process again and tells what changed. */
    void regroup(Notices& notices);
    std::vector<Process> grouped() const;
    const Device* device(AudioObjectID id) const;
    const Process* process(AudioObjectID id) const;
    const Process* processOfPID(std::int32_t pid) const;
    const Device* sinkNamed(const std::string& name) const;

    AudioObjectID nextID_ = systemAudioObject + 1;
    std::map<AudioObjectID, Device> devices_;
    std::vector<AudioObjectID> deviceOrder_;
    std::map<std::uint32_t, AudioObjectID> sources_; ///< server index → device
    std::map<std::uint32_t, AudioObjectID> sinks_;
    std::map<AudioObjectID, AudioObjectID> streams_; ///< stream → device
    std::map<std::uint32_t, PulseClientRecord> clients_;
    std::map<std::uint32_t, PulseSinkInputRecord> sinkInputs_;
    std::vector<Process> processes_; ///< in the order they appeared
    std::map<AudioObjectID, Tap> taps_;
    std::string defaultSource_;
};

} // namespace tolvane

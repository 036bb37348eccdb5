#pragma once

#include "platform/audio/AudioIOProcs.h"
#include "platform/audio/AudioListeners.h"
#include "platform/audio/AudioSystem.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

class SimAudioPlayer;
struct SimAudioScenario;

/** One stream of a simulated device. */
struct SimAudioStream {
    std::uint32_t channels = 2;
    AudioTerminalType terminal = AudioTerminalType::unknown;

    bool operator==(const SimAudioStream&) const = default;
};

/** A simulated device as a test describes it. */
struct SimAudioDevice {
    std::string uid;
    std::string name;
    AudioTransportType transport = AudioTransportType::usb;
    std::vector<SimAudioStream> inputStreams;
    std::vector<SimAudioStream> outputStreams;
    double nominalSampleRate = 48000;
    bool alive = true;

    bool operator==(const SimAudioDevice&) const = default;
};

/** A simulated audio process. */
struct SimAudioProcess {
    std::int32_t pid = 0;
    std::string bundleID;                       ///< may be empty
    std::optional<std::string> applicationName; ///< absent: no running application with this pid
    bool runningOutput = false;
    std::vector<AudioObjectID> outputDevices;

    bool operator==(const SimAudioProcess&) const = default;
};

/** Every call of the AudioSystem interface, for failure injection and the journal. */
enum class SimCall {
    devices,
    deviceForUID,
    defaultInputDevice,
    processes,
    processForPID,
    deviceUID,
    deviceName,
    transportType,
    streamConfiguration,
    nominalSampleRate,
    isAlive,
    streams,
    terminalType,
    processPID,
    processBundleID,
    applicationName,
    processIsRunningOutput,
    processOutputDevices,
    monitoredOutput,
    defaultMonitor,
    createIOProc,
    startDevice,
    stopDevice,
    destroyIOProc,
    addPropertyListener,
    removePropertyListener,
    createProcessTap,
    destroyProcessTap,
    tapUID,
    tapFormat,
    createAggregateDevice,
    destroyAggregateDevice,
};

/** The call's name as the journal writes it, e.g. "stopDevice". */
std::string_view simCallName(SimCall call);

/**
    An audio system for tests, changed by the test while it runs.

    Devices and processes are added, changed and removed at any time; each change runs the
    listeners of the properties it touches (a removed device also reports itself not alive). Any
    call can be made to fail with a chosen status, for one object or for all. The calls that
    change something (I/O procedures, listeners, taps, aggregates) are written to a journal as
    "<call> <object>" — the device for I/O procedures, the object and property name for listeners
    ("addPropertyListener 5 deviceIsAlive"), the destroyed object, or the created tap or aggregate
    (0 when creation failed) — so tests can check the order of a teardown.

    deliver() plays the device's real-time thread: it runs every started I/O procedure of the
    device synchronously, on the caller's thread, with buffers the test built. It neither locks
    nor allocates: the procedures and listeners are kept by AudioIOProcs and AudioListeners, as in
    every backend. The host clock is the test's to set unless useRealHostClock() is on. play()
    instead lets a scenario (SimAudioScenario) drive it in real time, for runs of whole programs.

    Every member may be called from any thread. A process tap's format follows the first output
    device of its first process (a stereo mixdown: 2 channels; a device stream: that stream's
    channels), 48000 Hz and 2 channels without one, unless setTapFormat() says otherwise. An
    aggregate device gets one input stream with the format of its first tap and is listed with
    the other devices until destroyed.
*/
class SimAudioSystem final : public AudioSystem {
public:
    SimAudioSystem();
    ~SimAudioSystem() override;
    SimAudioSystem(const SimAudioSystem&) = delete;
    SimAudioSystem& operator=(const SimAudioSystem&) = delete;

    // Changing the simulated hardware.
    AudioObjectID addDevice(SimAudioDevice device);
    /**
        Takes the device out of the list for good: its reads fail with audioBadObject, its I/O
        procedures can still be stopped and destroyed, its listeners removed.
    */
    void removeDevice(AudioObjectID device);
    /** Replaces the description and runs the listeners of what differs. */
    void changeDevice(AudioObjectID device, SimAudioDevice description);
    /** The device's current description; throws std::out_of_range for an unknown id. */
    SimAudioDevice device(AudioObjectID device) const;
    void setNominalSampleRate(AudioObjectID device, double rate);
    void setAlive(AudioObjectID device, bool alive);
    /** noAudioObject: no default input device. */
    void setDefaultInputDevice(AudioObjectID device);

    AudioObjectID addProcess(SimAudioProcess process);
    /** The process quits: it leaves the list, and every aggregate that taps it reports itself dead. */
    void removeProcess(AudioObjectID process);
    void changeProcess(AudioObjectID process, SimAudioProcess description);

    // Failures.
    /**
        Makes `call` fail with `status` until cleared, for one object or, with noAudioObject, for
        any. The object is the call's first argument: the device, stream, process or tap; the
        pid for applicationName; systemAudioObject for the system's lists and look-ups and for
        creating taps and aggregates.
    */
    void fail(SimCall call, AudioObjectID object = noAudioObject, AudioStatus status = audioUnspecifiedError);
    void clearFailures();

    // Observing.
    std::vector<std::string> journal() const;
    void clearJournal();
    /** How often a reading call was made, failed or not, since the system was made. */
    std::size_t readCount(SimCall call) const;
    std::size_t listenerCount() const;
    std::size_t ioProcCount() const;
    /** True while any I/O procedure of the device is started. */
    bool isRunning(AudioObjectID device) const;
    std::optional<ProcessTapDescription> tapDescription(AudioObjectID tap) const;
    std::optional<AggregateDeviceDescription> aggregateDescription(AudioObjectID device) const;
    /** The tap behind an aggregate device's first tap entry; noAudioObject when none. */
    AudioObjectID tapOfAggregate(AudioObjectID device) const;
    void setTapFormat(std::optional<AudioStreamFormat> format);

    // The real-time side.
    /** Where the test's host clock starts: one second, as a real host clock never reads 0. */
    static constexpr std::uint64_t initialHostTime = 1'000'000'000;
    /** Runs the device's started I/O procedures with these buffers; gives how many ran. */
    std::size_t deliver(AudioObjectID device, const AudioBufferList& buffers,
                        const AudioTimeStamp& timeStamp);
    void setHostTime(std::uint64_t ticks);
    void advanceHostTime(std::uint64_t ticks);
    /** Reads the machine's host clock instead of the test's. */
    void useRealHostClock(bool on);

    // Whole-program runs.
    /**
        Adds the scenario's hardware, switches to the real host clock and starts delivering its
        audio in real time on a thread of the system's own, until the system is destroyed. Once.
    */
    void play(const SimAudioScenario& scenario);
    /** A system playing the scenario file at `path`; throws JsonError or std::runtime_error. */
    static std::unique_ptr<SimAudioSystem> fromScenarioFile(const std::filesystem::path& path);

    // AudioSystem.
    AudioResult<std::vector<AudioObjectID>> devices() override;
    AudioResult<AudioObjectID> deviceForUID(const std::string& uid) override;
    AudioResult<AudioObjectID> defaultInputDevice() override;
    AudioResult<std::vector<AudioObjectID>> processes() override;
    AudioResult<AudioObjectID> processForPID(std::int32_t pid) override;
    AudioResult<std::string> deviceUID(AudioObjectID device) override;
    AudioResult<std::string> deviceName(AudioObjectID device) override;
    AudioResult<AudioTransportType> transportType(AudioObjectID device) override;
    AudioResult<std::vector<std::uint32_t>> streamConfiguration(AudioObjectID device,
                                                                AudioScope scope) override;
    AudioResult<double> nominalSampleRate(AudioObjectID device) override;
    AudioResult<bool> isAlive(AudioObjectID device) override;
    AudioResult<std::vector<AudioObjectID>> streams(AudioObjectID device, AudioScope scope) override;
    AudioResult<AudioTerminalType> terminalType(AudioObjectID stream) override;
    AudioResult<std::int32_t> processPID(AudioObjectID process) override;
    AudioResult<std::string> processBundleID(AudioObjectID process) override;
    AudioResult<std::string> applicationName(std::int32_t pid) override;
    AudioResult<bool> processIsRunningOutput(AudioObjectID process) override;
    AudioResult<std::vector<AudioObjectID>> processOutputDevices(AudioObjectID process) override;
    /** The simulation has no monitors: both fail with audioBadObject. */
    AudioResult<AudioObjectID> monitoredOutput(const std::string& monitorUID) override;
    AudioResult<std::string> defaultMonitor() override;
    /** The simulation delivers whatever the test hands it, so `latency` changes nothing. */
    AudioResult<AudioIOProcID> createIOProc(AudioObjectID device, AudioIOProc proc, void* context,
                                            AudioLatency latency) override;
    AudioStatus startDevice(AudioObjectID device, AudioIOProcID proc) override;
    AudioStatus stopDevice(AudioObjectID device, AudioIOProcID proc) override;
    AudioStatus destroyIOProc(AudioObjectID device, AudioIOProcID proc) override;
    std::uint64_t hostTime() const noexcept override;
    HostTimebase hostTimebase() const noexcept override;
    AudioResult<AudioListenerID> addPropertyListener(AudioObjectID object, AudioProperty property,
                                                     Executor& executor, Listener listener) override;
    AudioStatus removePropertyListener(AudioObjectID object, AudioProperty property,
                                       AudioListenerID listener) override;
    AudioResult<AudioObjectID> createProcessTap(const ProcessTapDescription& description) override;
    AudioStatus destroyProcessTap(AudioObjectID tap) override;
    AudioResult<std::string> tapUID(AudioObjectID tap) override;
    AudioResult<AudioStreamFormat> tapFormat(AudioObjectID tap) override;
    AudioResult<AudioObjectID> createAggregateDevice(const AggregateDeviceDescription& description) override;
    AudioStatus destroyAggregateDevice(AudioObjectID device) override;

private:
    struct Device {
        SimAudioDevice description;
        std::vector<AudioObjectID> inputStreamIDs;
        std::vector<AudioObjectID> outputStreamIDs;
        bool listed = true;
        std::optional<AggregateDeviceDescription> aggregate;
    };
    struct Stream {
        AudioObjectID device;
        AudioScope scope;
        std::size_t index;
    };
    struct Tap {
        ProcessTapDescription description;
        AudioStreamFormat format;
    };
    struct Failure {
        SimCall call;
        AudioObjectID object;
        AudioStatus status;
    };
    /** A property a change touched, told to its listeners once the change is done. */
    struct Notice {
        AudioObjectID object;
        AudioProperty property;
    };

    // Each needs mutex_ held.
    std::optional<AudioStatus> failure(SimCall call, AudioObjectID object) const;
    void record(SimCall call, AudioObjectID object, std::string_view detail = {});
    const Device* listedDevice(AudioObjectID id) const;
    void assignStreams(AudioObjectID id, Device& device);
    AudioStreamFormat formatFor(const ProcessTapDescription& description) const;
    // Each takes mutex_ and applies the failures of `call` before `lookup` sees the object.
    template <typename T, typename Read>
    AudioResult<T> read(SimCall call, AudioObjectID object, Read lookup) const;
    template <typename T, typename Read>
    AudioResult<T> readDevice(SimCall call, AudioObjectID id, Read lookup) const;
    template <typename T, typename Read>
    AudioResult<T> readProcess(SimCall call, AudioObjectID id, Read lookup) const;
    template <typename T, typename Read>
    AudioResult<T> readTap(SimCall call, AudioObjectID id, Read lookup) const;

    /** Journals and checks the call under mutex_; the procedure itself is the table's. */
    AudioStatus checkIOProcCall(SimCall call, AudioObjectID device, bool needsLiveDevice);

    /** Runs `change` under mutex_, then tells the listeners of the properties it noted. */
    template <typename Change>
    auto changing(Change change);

    mutable std::mutex mutex_;
    AudioObjectID nextObject_ = systemAudioObject + 1;
    std::map<AudioObjectID, Device> devices_;
    std::vector<AudioObjectID> deviceOrder_;
    std::map<AudioObjectID, Stream> streams_;
    std::map<AudioObjectID, SimAudioProcess> processes_;
    std::vector<AudioObjectID> processOrder_;
    std::map<AudioObjectID, Tap> taps_;
    AudioObjectID defaultInput_ = noAudioObject;
    std::vector<Failure> failures_;
    std::vector<std::string> journal_;
    mutable std::map<SimCall, std::size_t> readCounts_;
    std::optional<AudioStreamFormat> tapFormat_;

    AudioListeners listeners_;
    AudioIOProcs ioProcs_;

    std::atomic<std::uint64_t> hostTime_{initialHostTime};
    std::atomic<bool> realHostClock_{false};

    std::unique_ptr<SimAudioPlayer> player_;
};

} // namespace tolvane

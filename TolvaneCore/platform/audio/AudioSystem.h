#pragma once

#include "platform/audio/AggregateDeviceDescription.h"
#include "platform/audio/AudioBufferList.h"
#include "platform/audio/AudioObject.h"
#include "platform/audio/AudioResult.h"
#include "platform/audio/HostClock.h"
#include "platform/audio/ProcessTapDescription.h"
#include "support/Executor.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tolvane {

/** Names one registered property listener; never 0. */
using AudioListenerID = std::uint64_t;

/**
    The machine's audio hardware as the capture side needs it: the device and process lists,
    their properties, I/O procedures that deliver input on a real-time thread, property listeners,
    process taps and private aggregate devices, and the host clock.

    Every call may come from any thread except the real-time one; each read asks the system
    afresh. A failed read gives its status and no value; nothing throws. Backends: the sound
    server's (one interleaved stream per device, sample time counted from delivered frames,
    monitors are not input devices) and SimAudioSystem for tests.

    I/O procedures: createIOProc() registers a callback with its context and how soon it needs
    its input (the first started procedure of a device decides for all), startDevice() makes it
    run, stopDevice() and destroyIOProc() return only when no call of it runs any more and none
    will start. Neither may be called from inside the callback. The context must outlive the
    procedure.

    Listeners run on the executor given at registration, never on the caller's thread; once
    removePropertyListener() has returned, a listener that has not started yet does not run and
    its executor is not touched again. The executor must outlive the registration.
*/
class AudioSystem {
public:
    using Listener = std::function<void()>;

    virtual ~AudioSystem() = default;

    // The system object.
    virtual AudioResult<std::vector<AudioObjectID>> devices() = 0;
    virtual AudioResult<AudioObjectID> deviceForUID(const std::string& uid) = 0;
    virtual AudioResult<AudioObjectID> defaultInputDevice() = 0;
    virtual AudioResult<std::vector<AudioObjectID>> processes() = 0;
    virtual AudioResult<AudioObjectID> processForPID(std::int32_t pid) = 0;

    // Devices.
    virtual AudioResult<std::string> deviceUID(AudioObjectID device) = 0;
    virtual AudioResult<std::string> deviceName(AudioObjectID device) = 0;
    virtual AudioResult<AudioTransportType> transportType(AudioObjectID device) = 0;
    /** The channel count of each stream of one side, in stream order. */
    virtual AudioResult<std::vector<std::uint32_t>> streamConfiguration(AudioObjectID device,
                                                                        AudioScope scope) = 0;
    virtual AudioResult<double> nominalSampleRate(AudioObjectID device) = 0;
    virtual AudioResult<bool> isAlive(AudioObjectID device) = 0;
    /** The stream objects of one side, in stream order. */
    virtual AudioResult<std::vector<AudioObjectID>> streams(AudioObjectID device, AudioScope scope) = 0;
    virtual AudioResult<AudioTerminalType> terminalType(AudioObjectID stream) = 0;

    // Processes.
    virtual AudioResult<std::int32_t> processPID(AudioObjectID process) = 0;
    /** The application identifier the process reports; may be empty. */
    virtual AudioResult<std::string> processBundleID(AudioObjectID process) = 0;
    /** The name under which the running application with this pid presents itself. */
    virtual AudioResult<std::string> applicationName(std::int32_t pid) = 0;
    virtual AudioResult<bool> processIsRunningOutput(AudioObjectID process) = 0;
    /** The devices the process plays to. */
    virtual AudioResult<std::vector<AudioObjectID>> processOutputDevices(AudioObjectID process) = 0;

    // Monitors: sources that repeat what an output device plays. They are no input devices (a take
    // of one holds every application's sound and the system's own), but users meet them as the
    // default input or in the sound server's own lists, and need to hear why they are refused.
    /** The output device whose monitor has this UID; audioBadObject when no monitor has it. */
    virtual AudioResult<AudioObjectID> monitoredOutput(const std::string& monitorUID) = 0;
    /** The UID of the system's default input when that is a monitor; audioBadObject otherwise. */
    virtual AudioResult<std::string> defaultMonitor() = 0;

    // I/O procedures.
    virtual AudioResult<AudioIOProcID> createIOProc(AudioObjectID device, AudioIOProc proc, void* context,
                                                    AudioLatency latency) = 0;
    virtual AudioStatus startDevice(AudioObjectID device, AudioIOProcID proc) = 0;
    virtual AudioStatus stopDevice(AudioObjectID device, AudioIOProcID proc) = 0;
    virtual AudioStatus destroyIOProc(AudioObjectID device, AudioIOProcID proc) = 0;

    /** The host clock in ticks; safe on the real-time thread. */
    virtual std::uint64_t hostTime() const noexcept = 0;
    virtual HostTimebase hostTimebase() const noexcept = 0;

    // Property listeners.
    virtual AudioResult<AudioListenerID> addPropertyListener(AudioObjectID object, AudioProperty property,
                                                             Executor& executor, Listener listener) = 0;
    virtual AudioStatus removePropertyListener(AudioObjectID object, AudioProperty property,
                                               AudioListenerID listener) = 0;

    // Process taps and aggregate devices.
    virtual AudioResult<AudioObjectID> createProcessTap(const ProcessTapDescription& description) = 0;
    virtual AudioStatus destroyProcessTap(AudioObjectID tap) = 0;
    virtual AudioResult<std::string> tapUID(AudioObjectID tap) = 0;
    virtual AudioResult<AudioStreamFormat> tapFormat(AudioObjectID tap) = 0;
    virtual AudioResult<AudioObjectID>
    createAggregateDevice(const AggregateDeviceDescription& description) = 0;
    virtual AudioStatus destroyAggregateDevice(AudioObjectID device) = 0;

    /**
        The process's audio system: the one a ScopedAudioSystem put in place, else the simulation
        of the scenario file named by TOLVANE_SIM_AUDIO, else the sound server's. A scenario file
        that cannot be loaded ends the process at the first call, with the reason on standard
        error and exit status 1.
    */
    static AudioSystem& shared();
};

/**
    Puts another audio system in place of the shared one for its lifetime, for tests. Scopes
    nest; each restores what was shared before it. Make and end it on one thread, while nothing
    else uses the shared system.
*/
class ScopedAudioSystem {
public:
    explicit ScopedAudioSystem(AudioSystem& system);
    ~ScopedAudioSystem();
    ScopedAudioSystem(const ScopedAudioSystem&) = delete;
    ScopedAudioSystem& operator=(const ScopedAudioSystem&) = delete;

private:
    AudioSystem* previous_;
};

} // namespace tolvane

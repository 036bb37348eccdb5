#pragma once

#include "platform/audio/AudioIOProcs.h"
#include "platform/audio/AudioListeners.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/pulse/PulseCatalogue.h"
#include "platform/audio/pulse/PulseMainLoop.h"
#include "platform/audio/pulse/PulseRecordStream.h"

#include <pulse/def.h>
#include <pulse/mainloop-api.h>

#include <chrono>
#include <condition_variable>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct pa_context;
struct pa_server_info;
struct pa_sink_input_info;

namespace tolvane {

/**
    The audio system of a PulseAudio sound server, or of PipeWire through its PulseAudio side.

    Construction connects to the server (libpulse's usual choice, or the one named) and waits
    until it has listed its objects; from then on the server's reports of what was added, changed
    or removed keep PulseCatalogue current, and reads answer from it (see PulseCatalogue for what
    the devices and processes are). Those reports reach the listeners through each listener's
    executor; the server's thread never waits for anything.

    An I/O procedure's device is recorded by one PulseRecordStream, opened when its first
    procedure starts, with the latency that procedure asked for, and closed when its last one
    stops. startDevice() waits for the server to run the stream. A stream the server ends, or
    that would record anything but its device (the device unplugged, the tapped application
    stream gone, the stream moved elsewhere), makes the device report itself dead at once.

    When no server answers, nothing throws: every read and every attempt to open a device gives
    audioNoSoundServer, and listeners on the system object are kept. The same holds once a
    connected server goes away, and its devices report themselves dead and leave the lists. Every
    second it tries again; a server that answers then is listed anew, its objects with new ids, and
    the list listeners hear of it. Any thread may call; see AudioSystem. Not copyable.
*/
class PulseAudioSystem final : public AudioSystem {
public:
    /** Longest wait for the server to connect and list its objects, or to start a stream. */
    static constexpr std::chrono::milliseconds answerTime{5000};
    /** How long after losing the server, or finding none, it is looked for again. */
    static constexpr std::chrono::milliseconds retryInterval{1000};

    /** Connects to `server` (a libpulse server string), or to libpulse's own choice when none. */
    explicit PulseAudioSystem(std::optional<std::string> server = std::nullopt);
    ~PulseAudioSystem() override;
    PulseAudioSystem(const PulseAudioSystem&) = delete;
    PulseAudioSystem& operator=(const PulseAudioSystem&) = delete;

    /** True while the server is connected and its objects are known. */
    bool connected() const;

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
    AudioResult<AudioObjectID> monitoredOutput(const std::string& monitorUID) override;
    AudioResult<std::string> defaultMonitor() override;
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
    enum class Phase { connecting, listing, ready, gone };

    /** Runs `read` on the catalogue under the mutex; audioNoSoundServer unless ready. */
    template <typename Read>
    auto read(Read read) const;
    /** Runs `change` on the catalogue under the mutex, then tells the listeners what it touched. */
    template <typename Change>
    auto changing(Change change);
    void tell(const PulseCatalogue::Notices& notices);

    // With the loop's lock held.
    /** Starts connecting with a new context in place of the old one; false when it cannot even begin. */
    bool connect();
    void dropContext();
    void retryLater();
    static void onRetry(pa_mainloop_api* api, pa_time_event* event, const timeval* when, void* self);

    // The loop's thread.
    static void onContextState(pa_context* context, void* self);
    static void onEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index,
                        void* self);
    /** A record of the server's, from a list asked for at connection (`listing`) or after a report. */
    template <typename Info, auto convert, auto update, bool listing>
    static void onInfo(pa_context* context, const Info* info, int last, void* self);
    template <bool listing>
    static void onServerInfo(pa_context* context, const pa_server_info* info, void* self);
    void listEverything();
    void listed();
    /** A tap's recording that the server ended, waiting for the server's word on its stream. */
    struct LostTap {
        PulseAudioSystem* system;
        AudioObjectID device;
        std::uint32_t sinkInput;
    };
    /** The device's recording ended; `followed` is the application stream a tap recorded. */
    void recordingLost(AudioObjectID device, std::optional<std::uint32_t> followed,
                       PulseRecordStream::Loss why);
    static void onLostTapChecked(pa_context* context, const pa_sink_input_info* info, int last, void* check);

    // AudioIOProcs' hooks.
    AudioStatus startRecording(AudioObjectID device, AudioIOProcID proc);
    void stopRecording(AudioObjectID device);

    const std::optional<std::string> server_;
    PulseMainLoop loop_;
    // Replaced on the loop's thread; read only with the loop's lock held.
    pa_context* context_ = nullptr;
    pa_time_event* retry_ = nullptr;
    std::list<LostTap>
        lostTaps_; ///< with the loop's lock held; a list, so each stays where libpulse was told
    /** The streams open or opening, told of the server's removals; with the loop's lock held. */
    std::vector<PulseRecordStream*> streams_;

    mutable std::mutex mutex_;
    std::condition_variable phaseChanged_;
    Phase phase_ = Phase::connecting;
    int listsPending_ = 0;
    PulseCatalogue catalogue_;
    std::map<AudioIOProcID, AudioLatency> latencies_;

    AudioListeners listeners_;
    AudioIOProcs procs_;
    /** Each device's one stream while any of its procedures runs; the hooks and the destructor only. */
    std::map<AudioObjectID, std::unique_ptr<PulseRecordStream>> recordings_;
};

} // namespace tolvane

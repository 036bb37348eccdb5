#pragma once

#include "platform/audio/sim/SimAudioSystem.h"
#include "platform/audio/sim/SimSignal.h"
#include "support/Json.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tolvane {

/**
    A simulated machine for runs of whole programs: its input and output devices, the applications
    that play sound, what each channel carries, timed events and failing calls. Another process
    selects it by naming the file in the environment variable TOLVANE_SIM_AUDIO; its audio then
    plays in real time (SimAudioPlayer).

    The file is one JSON object; every member is optional unless marked:

        {
          "devices": [{
            "uid": "usb-ddj",                  (required; what --device names, like a source's name
                                                on the sound server)
            "name": "DDJ-400",                 (the description users see; default: the uid)
            "transport": "usb",                (how it is attached, a word below; default "usb")
            "inputs": [{"channels": 2, "terminal": "line"}],   (one entry per input stream)
            "outputs": [{"channels": 2}],      (one entry per output stream: a device that plays)
            "sampleRate": 44100,               (default 48000)
            "defaultInput": true,              (the system's default input device)
            "signals": [signal, …]             (one per input channel over all streams; silence after)
          }],
          "processes": [{                      (the applications that play sound)
            "pid": 4242,                       (required; one application per process id)
            "bundleID": "org.mixxx.Mixxx",     (the identifier --app names: its application.id, else
                                                its program's file name)
            "name": "Mixxx",                   (the name users see; absent: none)
            "playing": true,
            "outputs": ["speakers"],           (the uids of the devices it plays to)
            "signals": [signal, …]             (what a recording of its sound alone carries, per channel)
          }],
          "events": [{"at": 2.5, "device": "usb-ddj", "kind": "lost"},       (unplugged)
                     {"at": 3, "device": "usb-ddj", "kind": "rate", "sampleRate": 48000},
                     {"at": 4, "device": "usb-ddj", "kind": "stall", "seconds": 0.5},
                     {"at": 5, "process": 4242, "kind": "quit"}],                      (the app quits)
          "failures": [{"call": "startDevice", "device": "usb-ddj", "status": 1852797029}]
        }

    A signal is {"kind": "silence"}, {"kind": "tone", "frequency": 1000, "level": 0.5},
    {"kind": "clipping", "frequency": 1000, "level": 0.5, "every": 1, "length": 0.05, "peak": 1} or
    {"kind": "music", "tempo": 124, "level": 0.5} (see SimSignal for the meaning and defaults). A
    listening pass takes a tone for DVS timecode, so detection never picks a device that plays one
    by itself; music it takes for a set being played. Event times are seconds from the start of
    play. A stalled device delivers nothing for that span while its sample clock runs on, so the
    gap shows as a jump in sample time. An application that quits leaves the list, and a recording
    of its sound stops and reports its source gone. A failure makes one call of the audio layer
    (named as the AudioSystem member, e.g. "startDevice"; see simCallName) fail, for the device
    with that uid or else for any object, with that status (a number; default "what",
    2003329396).

    Transport words: built-in, usb, bluetooth, bluetooth-le, hdmi, displayport, airplay, pci,
    virtual, aggregate, thunderbolt, firewire, avb, continuity-wired, continuity-wireless, unknown.
    Terminal words (what sits at the far end of an input): line, microphone, headset-microphone,
    receiver-microphone, digital, speaker, headphones, hdmi, displayport, unknown.
    The simulation has no monitors of its outputs.
*/
struct SimAudioScenario {
    struct Device {
        SimAudioDevice description;
        bool defaultInput = false;
        std::vector<SimSignal> signals;
    };
    struct Process {
        SimAudioProcess description; ///< outputDevices filled when applied
        std::vector<std::string> outputs;
        std::vector<SimSignal> signals;
    };
    struct Event {
        enum class Kind { lost, rate, stall, quit };
        double at = 0;
        std::string device;   ///< lost, rate and stall
        std::int32_t pid = 0; ///< quit
        Kind kind = Kind::lost;
        double value = 0; ///< the new rate, or the stall's length in seconds
    };
    struct Failure {
        SimCall call;
        std::string device; ///< empty: any object
        AudioStatus status = audioUnspecifiedError;
    };
    /** The objects a scenario became in one simulation. */
    struct Objects {
        std::map<std::string, AudioObjectID> devices;
        std::map<std::int32_t, AudioObjectID> processes;
    };

    std::vector<Device> devices;
    std::vector<Process> processes;
    std::vector<Event> events; ///< in time order
    std::vector<Failure> failures;

    /** Throws JsonError for a scenario that is malformed or names an unknown device. */
    static SimAudioScenario parse(const JsonValue& json);
    /** Throws JsonError, or std::runtime_error when the file cannot be read. */
    static SimAudioScenario load(const std::filesystem::path& path);

    /** Adds the devices and processes to `system` and sets its failures. */
    Objects applyTo(SimAudioSystem& system) const;
};

} // namespace tolvane

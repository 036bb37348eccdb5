#pragma once

#include "sources/SourceRef.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tolvane {

/**
    What one listening pass learned about one source, as the ranking needs it. The application model
    builds one per input device and per application; the fields that do not apply to the kind keep
    their defaults. A plain value; any thread may use it.
*/
struct SourceObservation {
    SourceRef ref;
    std::string name;            ///< device name or application name
    std::string transport;       ///< the device's transport word ("usb", "virtual", "built-in", …)
    std::int64_t channels = 0;   ///< input channels of a device
    std::optional<float> peakDB; ///< highest level heard, dB full scale; absent when nothing was measured
    bool isKnownDJApp = false;   ///< the application identifier matches a known DJ-app prefix
    bool isPlaying = false;      ///< the application is producing audio
    std::string inputTerminal;   ///< the device's terminal word ("microphone", "line", …)
    bool steadyTone = false;     ///< a steady tone was heard, as DVS timecode makes

    /**
        A device that records the room rather than the mix: a microphone terminal, a transport that
        only built-in, wireless or display inputs use, or a name that says so. Never an application
        or a virtual device.
    */
    bool isMicrophone() const;

    bool operator==(const SourceObservation&) const = default;
};

} // namespace tolvane

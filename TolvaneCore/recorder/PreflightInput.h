#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tolvane {

/**
    The plain facts the checklist before a take is computed from, gathered by the application model.
    Fields with a default may be left out of a designated initializer.
*/
struct PreflightInput {
    std::string sourceName{};               ///< display name, used inside titles and advice
    bool sourcePresent = false;             ///< the device is connected, or the application runs
    bool sourceIsApp = false;               ///< an application rather than an audio device
    double sampleRate = 0;                  ///< the source's current rate in Hz
    std::optional<double> lastSampleRate{}; ///< the rate remembered for the source from an earlier take
    std::optional<float> peakDB{}; ///< recent peak in dB full scale; absent when nothing was measured
    std::optional<std::int64_t> freeBytes{};    ///< free space on the takes folder's volume
    std::int64_t bytesPerSecond = 0;            ///< what one second of the take format uses
    std::optional<std::string> missingVolume{}; ///< the takes folder's volume when it is not mounted

    bool operator==(const PreflightInput&) const = default;
};

} // namespace tolvane

#pragma once

#include <string>
#include <vector>

namespace tolvane {

/** A private device whose input is made of taps (and, in general, other devices). */
struct AggregateDeviceDescription {
    struct Tap {
        std::string uid;
        bool driftCompensation = true;
        bool operator==(const Tap&) const = default;
    };

    std::string name;
    std::string uid;
    bool isPrivate = true;
    bool stacked = false;
    bool tapAutoStart = true;
    std::vector<std::string> subdevices; ///< UIDs of member devices
    std::vector<Tap> taps;

    bool operator==(const AggregateDeviceDescription&) const = default;
};

} // namespace tolvane

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvane {

/**
    One kind of DJ setup the guide offers: the texts the guide shows about it and the signal path
    from the sound source to this computer, stop by stop. `SetupGuide` is the only producer; the
    guide's pages, the setup steps and the diagnosis only read rigs. A rig is identified by `id`, a
    stop within its rig by `name`. A plain value, compared field by field.

    Every catalogue rig has at least one stop, unique stop names, and a last stop that is this
    computer (gear `mac` or `macWithApp`) with no cable: empty `out`, `cable` and `into`, plug `usb`,
    `already` false.
*/
struct Rig {
    /** How the mix reaches this computer. */
    enum class Capture {
        input,  ///< from an audio input device: a USB audio interface or the gear's own USB audio
        app,    ///< from the DJ app's output inside this computer, no cable
        either, ///< either way, depending on what the user records
    };

    /** Which picture stands for a stop. */
    enum class Gear {
        controller,
        tablet,
        standalone,
        players,
        mixer,
        turntable,
        interface,
        synths,
        mac,
        macWithApp
    };

    /** The connector of a cable, for its picture; `trs` is a balanced jack. */
    enum class Plug { usb, rca, trs };

    /** One piece of gear on the path; the connection fields describe the cable to the next stop. */
    struct Stop {
        std::string name; ///< as shown ("Controller"); the stop's identity within its rig
        Gear gear;
        std::string out;   ///< the socket on this gear the cable leaves from
        std::string cable; ///< the cable to use
        Plug plug;
        std::string into; ///< the socket on the next stop the cable goes into
        /** The connection is in place in any working setup and not one the guide asks to plug. */
        bool already = false;

        bool operator==(const Stop&) const = default;
    };

    std::string id; ///< lower case with hyphens; how a rig is chosen from outside
    std::string title;
    std::string shortName;
    std::string note;     ///< one short line naming typical gear
    std::string examples; ///< one sentence describing the gear, with examples
    Capture capture;
    std::vector<Stop> path;  ///< from the sound source to this computer
    std::string alternative; ///< another way to record, or a caveat; may be empty
    std::string knob;        ///< the one control that sets the record level
    std::string levelControl;
    std::string noEffect; ///< what does not change the take
    std::string mistake;  ///< the common mistake with this setup

    /**
        The cables the DJ plugs, as indices into `path` in ascending order: every stop but the last
        whose connection is not `already` in place. Plug steps refer to cables by these indices.
    */
    std::vector<std::int64_t> cableSteps() const;

    bool operator==(const Rig&) const = default;
};

} // namespace tolvane

#pragma once

#include "setup/Rig.h"
#include "ui/guide/Tone.h"

#include <optional>
#include <string>
#include <vector>

namespace tolvane {

/**
    What the plug panel shows for one cable of a rig, or for a rig with no cable to plug: the
    connector, the cable, the socket it leaves and the one it goes into, the key's legend and the
    "Good to know" notes. A plain value made by of(); the panel lays it out.
*/
struct PlugPanelContent {
    /** A socket and, under it, the gear it sits on. */
    struct Socket {
        std::string socket;
        std::string gear;
        bool operator==(const Socket&) const = default;
    };
    /** One row of the notes: a label in its tone and the rig's text. */
    struct Note {
        std::string label;
        Tone labelTone;
        std::string text;
        bool operator==(const Note&) const = default;
    };

    /** The connector to draw; none when there is no cable. */
    std::optional<Rig::Plug> plug;
    /** The cable's name, or "No cable needed". */
    std::string heading;
    /** Under the heading when there is no cable; empty otherwise. */
    std::string detail;
    Socket from;
    Socket to;
    /** "PLUGGED IN" for a cable, "NEXT" without one; the key's lamp is always lime. */
    std::string keyTitle;
    /** The common mistake, what does not change the take, and another way when the rig has one. */
    std::vector<Note> notes;

    /** `stop` is the stop the cable leaves (null for none); `next` the name of the stop it goes into. */
    static PlugPanelContent of(const Rig& rig, const Rig::Stop* stop, const std::string& next);
};

} // namespace tolvane

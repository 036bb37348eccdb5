#pragma once

#include "setup/Rig.h"

#include <span>
#include <string_view>
#include <vector>

namespace tolvane {

/**
    The setup guide's read-only knowledge: the seven rigs it offers, in the order the rig picker
    shows them, and the question-and-answer list of its basics page. The rigs are built once, on
    first use from any thread, and never change; the basics are constants. Nothing writes to either.
*/
struct SetupGuide {
    /** One entry of the basics page. */
    struct Basic {
        std::string_view question;
        std::string_view answer;
    };

    /**
        "controller-mac", "controller-tablet", "club", "standalone", "turntables", "app-only" and
        "producer", in that order; the same values for the life of the process.
    */
    static const std::vector<Rig>& rigs();

    /** The four basics in the order the page lists them. */
    static std::span<const Basic> basics();

    /** The first rig whose `id` is exactly `id` (whole text, letter case counts); null for no rig. */
    static const Rig* findRig(std::string_view id);
};

} // namespace tolvane

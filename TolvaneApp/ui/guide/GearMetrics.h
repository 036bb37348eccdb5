#pragma once

#include "setup/Rig.h"

namespace tolvane {

/**
    The fixed proportions of a gear picture: its aspect (width over height) and its height
    relative to the tallest gear. The picker's row and the rig scene size gear by them.
*/
struct GearMetrics {
    double aspect;
    double heightFactor;

    static const GearMetrics& of(Rig::Gear gear);
};

} // namespace tolvane

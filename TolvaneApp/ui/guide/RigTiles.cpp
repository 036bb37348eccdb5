/*
 * Pure functions for the rig picker: which gear pictures a tile shows, and how many tiles the
 * first row takes.
 */
#include "ui/guide/RigTiles.h"

#include <algorithm>

namespace tolvane {

std::vector<Rig::Gear> RigTiles::shownGear(const Rig& rig) {
    std::vector<Rig::Gear> all;
    std::vector<Rig::Gear> shown;
    for (const auto& stop : rig.path) {
        all.push_back(stop.gear);
        if (stop.gear != Rig::Gear::interface && stop.gear != Rig::Gear::mac)
            shown.push_back(stop.gear);
    }
    // A path made only of interface and mac stops still shows those.
    return shown.empty() ? all : shown;
}

std::size_t RigTiles::firstRowCount(std::size_t count) {
    return std::min<std::size_t>(count, 3);
}

} // namespace tolvane

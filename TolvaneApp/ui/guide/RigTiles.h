#pragma once

#include "setup/Rig.h"

#include <cstddef>
#include <vector>

namespace tolvane {

/**
    What the rig picker's tiles show, apart from their texts: each rig's gear pictures and how the
    tiles split into the picker's two rows. Plain functions of the catalogue.
*/
namespace RigTiles {

/**
    The gear a tile shows: each stop's gear in path order, without the interface and the plain
    computer, which most rigs share; all of it when that leaves nothing. Repeats stay.
*/
std::vector<Rig::Gear> shownGear(const Rig& rig);

/** How many of `count` tiles the first row holds: three, or all when fewer; the rest go below. */
std::size_t firstRowCount(std::size_t count);

} // namespace RigTiles
} // namespace tolvane

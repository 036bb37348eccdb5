#pragma once

#include <cstdint>
#include <vector>

namespace tolvane {

/**
    The application icon as PNG bytes, built into the program from App/tolvane.png (drawn by
    scripts/draw-icon): the cover art of copies and posts, through AppInfo::iconPNG(). Any thread.
*/
namespace ApplicationIcon {

const std::vector<std::uint8_t>& png();

} // namespace ApplicationIcon
} // namespace tolvane

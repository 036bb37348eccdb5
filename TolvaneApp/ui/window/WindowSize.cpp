/*
 * Holds the size table for each layout and two pure helpers: one clamps sizes to the screen's
 * room, the other keeps a resized frame's centre.
 */
#include "ui/window/WindowSize.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

WindowSize WindowSize::of(bool didSetup, bool isAdvanced) {
    if (!didSetup)
        return {940, 980, 600, 620};
    if (isAdvanced)
        return {860, 920, 580, 620};
    return {440, 480, 540, 580};
}

// Negative room counts as zero, so a screen that is too small clamps every limit to 0, never to a
// negative size.
WindowSize WindowSize::within(int roomWidth, int roomHeight) const {
    const int width = std::max(0, roomWidth);
    const int height = std::max(0, roomHeight);
    return {std::min(minimumWidth, width), std::min(idealWidth, width), std::min(minimumHeight, height),
            std::min(idealHeight, height)};
}

WindowSize::Frame WindowSize::resized(const Frame& frame, int width, int height) {
    // Half an odd difference rounds down, as the platform's frames are whole pixels.
    const int x = frame.x + static_cast<int>(std::floor((frame.width - width) * 0.5));
    return {x, frame.y, width, height};
}

} // namespace tolvane

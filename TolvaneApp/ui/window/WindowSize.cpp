#include "ui/window/WindowSize.h"

#include <cmath>

namespace tolvane {

WindowSize WindowSize::of(bool didSetup, bool isAdvanced) {
    if (!didSetup)
        return {940, 980, 600, 620};
    if (isAdvanced)
        return {860, 920, 580, 620};
    return {440, 480, 540, 580};
}

WindowSize::Frame WindowSize::resized(const Frame& frame, int width, int height) {
    // Half an odd difference rounds down, as the platform's frames are whole pixels.
    const int x = frame.x + static_cast<int>(std::floor((frame.width - width) * 0.5));
    return {x, frame.y, width, height};
}

} // namespace tolvane

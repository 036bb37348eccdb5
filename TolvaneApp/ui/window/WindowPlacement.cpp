#include "ui/window/WindowPlacement.h"

#include <algorithm>

namespace tolvane {
namespace {

/** The start of a span of `length` moved as little as possible to lie in [low, low + room). */
int inside(int start, int length, int low, int room) {
    return std::max(low, std::min(start, low + room - length));
}

} // namespace

WindowPlacement::Frame WindowPlacement::frame(const std::optional<Frame>& before, int width, int height,
                                              const Margins& margins, const Frame& screen) {
    const int frameWidth = std::min(width + margins.left + margins.right, screen.width);
    const int frameHeight = std::min(height + margins.top + margins.bottom, screen.height);
    Frame placed = before ? WindowSize::resized(*before, frameWidth, frameHeight)
                          : Frame{screen.x + (screen.width - frameWidth) / 2,
                                  screen.y + (screen.height - frameHeight) / 2, frameWidth, frameHeight};
    // Keeping the top and the centre has no screen of its own: near an edge it would push the
    // frame off, and the desktop lets a window sit there.
    placed.x = inside(placed.x, frameWidth, screen.x, screen.width);
    placed.y = inside(placed.y, frameHeight, screen.y, screen.height);
    return placed;
}

WindowPlacement::Room WindowPlacement::room(const Margins& margins, const Frame& screen) {
    return {screen.width - margins.left - margins.right, screen.height - margins.top - margins.bottom};
}

WindowPlacement::Frame WindowPlacement::content(const Frame& frame, const Margins& margins) {
    return {frame.x + margins.left, frame.y + margins.top, frame.width - margins.left - margins.right,
            frame.height - margins.top - margins.bottom};
}

} // namespace tolvane

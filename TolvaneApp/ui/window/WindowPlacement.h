#pragma once

#include "ui/window/WindowSize.h"

#include <optional>

namespace tolvane {

/**
    Where a window's frame goes, title bar and borders included, when it takes a new content size.
    A window that had a place keeps its top edge and its horizontal centre (WindowSize::resized); a
    window shown for the first time is centred on its screen. Then the whole frame is kept inside
    the screen's available area (the screen less panels and docks), so the title bar and the menu
    bar stay in reach; a frame larger than that area is made as large as the area, no larger
    (room() is the content that fits). Pure; Qt's screen coordinates, the origin top left.
*/
struct WindowPlacement {
    using Frame = WindowSize::Frame;

    /** What the desktop's decoration adds around the content on each side. */
    struct Margins {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        bool operator==(const Margins&) const = default;
    };

    /**
        The frame around content of `width` × `height`. `before`: the frame as it was before the
        content changed, none for a window that has no place yet. `screen`: the available area.
    */
    static Frame frame(const std::optional<Frame>& before, int width, int height, const Margins& margins,
                       const Frame& screen);

    struct Room {
        int width = 0;
        int height = 0;
        bool operator==(const Room&) const = default;
    };
    /** The largest content whose frame the available area `screen` holds. */
    static Room room(const Margins& margins, const Frame& screen);

    /** `frame` less its margins: the content's geometry. */
    static Frame content(const Frame& frame, const Margins& margins);
};

} // namespace tolvane

#pragma once

namespace tolvane {

/**
    The main window's size per layout and the arithmetic of a resize. Sizes are those of the
    content below the menu bar, in device-independent pixels. They follow only whether setup is
    done and which layout is chosen; the takes page keeps the size of the layout it covers. No
    maximum is set.

    On a screen whose free area cannot hold a layout, with the window's title bar and menu bar,
    the layout takes the room there is (within()) and what no longer fits scrolls: the sizes above
    are for a window whose title bar and menu bar lie outside it. Pure.
*/
struct WindowSize {
    int minimumWidth = 0;
    int idealWidth = 0;
    int minimumHeight = 0;
    int idealHeight = 0;

    static WindowSize of(bool didSetup, bool isAdvanced);

    /** These limits with no ideal or minimum beyond `room`, the largest content the screen holds. */
    WindowSize within(int roomWidth, int roomHeight) const;

    /** A window's frame in Qt's screen coordinates: the origin top left, y growing downwards. */
    struct Frame {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool operator==(const Frame&) const = default;
    };

    /**
        `frame` resized to `width` × `height`, keeping its top edge and its horizontal centre, so
        the title bar stays under the pointer and the window grows or shrinks downwards.
    */
    static Frame resized(const Frame& frame, int width, int height);

    bool operator==(const WindowSize&) const = default;
};

} // namespace tolvane

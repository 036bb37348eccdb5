#pragma once

#include "ui/platform/HotkeyService.h"

#include <memory>

class QSocketNotifier;

namespace tolvane {

/**
    The hot key on an X11 desktop (and under XWayland for X11 windows): a passive grab of
    Ctrl+Alt+Super+R on the root window, over a connection of its own so the toolkit's is left
    alone. The X server matches a grab on the exact modifier state, so the key is grabbed once for
    each combination of Caps Lock, Num Lock and Scroll Lock; Alt, Super and the locks are found
    through the server's modifier map, which desktops lay out differently. Auto-repeat is made
    detectable, so a held key sends presses without releases, and only the first press of each hold
    runs the action.

    A grab another client holds fails with BadAccess. Xlib's default handler would end the process
    for it; a handler of our own is in place only around the grabs, and the refusal is a false
    from grab().

    make() gives nothing without an X display. With a Qt application the connection is served by
    its event loop; dispatch() serves it by hand. GUI thread only.
*/
class X11Hotkeys : public HotkeyService {
public:
    /** Connects to `display` (the environment's when empty); nothing when there is none. */
    static std::unique_ptr<X11Hotkeys> make(const char* display = nullptr);
    /** Connects to the display of the application's windows, which Qt's -display may have named. */
    static std::unique_ptr<X11Hotkeys> forApplication();
    ~X11Hotkeys() override;

    bool grab() override;
    void ungrab() override;

    /** Waits until the server has answered everything sent so far, then handles what arrived. */
    void dispatch();

private:
    struct Connection;
    explicit X11Hotkeys(std::unique_ptr<Connection> connection);
    void handlePending();

    std::unique_ptr<Connection> connection_;
    std::unique_ptr<QSocketNotifier> notifier_;
    int grabs_ = 0;
    bool held_ = false;
};

} // namespace tolvane

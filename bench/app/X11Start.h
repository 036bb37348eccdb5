#pragma once

namespace tolvane::bench {

/**
    The application's start as a user sees it on an X server, beside an empty Qt Widgets window
    (bench-app-window): both programs run in turns, `pairs` times each after one warm-up of each,
    each as a new process in the same scratch home on a simulated quiet controller, with Qt's X11
    platform, on the X server DISPLAY names or else on an Xvfb of its own, and with the session bus
    DBUS_SESSION_BUS_ADDRESS names or else a private one, as a desktop session has (without one, Qt
    and GLib try to start one, which no user waits for). For each run it times the
    process's start to its first window mapped on the screen and to the first drawing into it, and
    at that drawing stops the process to read its resident memory and count the shared libraries it
    has loaded. Prints each run, the medians, the ratio of the application to the empty window and
    the load average; asserts nothing. Returns the process's exit status: 1 when no X server could
    be had or a program showed no window.
*/
int x11Start(int pairs);

} // namespace tolvane::bench

#pragma once

#include <string>

namespace tolvane::bench {

/**
    The window's processor time while a take records, beside its cost with the deck ready, as a DJ
    runs it: the program Tolvane (`program`, or the one built beside this benchmark) in a scratch
    home with a private sound server (scripts/pulse-test-server) whose USB mixer stand-in carries
    music played into it, and a private session bus. For each of the simple and the advanced layout,
    with the deck's motion off and on, offscreen and then on an X server (the one DISPLAY names, or an
    Xvfb of its own with openbox): the window warms up with the deck ready, is measured for
    `seconds`, records a take started by a tolvane://record link and is measured again for
    `seconds` during it. Prints for each span the share of one core of the whole process, of its GUI
    thread and of Qt's pooled threads, the GUI thread's wake-ups a second, the take's cost as a
    multiple of the ready deck's, and the recorder tool's share; asserts nothing. Returns 1 when the
    sound server could not start, else 0.
*/
int takeCost(double seconds, const std::string& program);

} // namespace tolvane::bench

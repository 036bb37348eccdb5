#pragma once

#include "ui/platform/InputClock.h"

#include <functional>

namespace tolvane {

/**
    The desktop's service that hands this process one key combination, Ctrl+Alt+Super+R, while
    another application has the keyboard. Each grab() is matched by one ungrab(); the key stays
    taken while any grab is held. onPressed runs on the GUI thread once per press of the whole
    combination, with the press's time where the desktop gives one the application's windows share:
    releases and the keyboard's auto-repeat while it is held run nothing.

    Some desktops decide after grab() has returned (a portal asks the user first) and the user may
    take the key back later: onTakenChanged then says whether the key is this process's now.

    Backends: X11Hotkeys (the X server's passive grab), PortalHotkeys (the desktop portal on
    Wayland), SimulatedHotkeys (tests). GUI thread only; not copyable.
*/
class HotkeyService {
public:
    HotkeyService() = default;
    virtual ~HotkeyService() = default;
    HotkeyService(const HotkeyService&) = delete;
    HotkeyService& operator=(const HotkeyService&) = delete;

    /** Takes the key; false when the desktop refuses it (another program holds it). */
    virtual bool grab() = 0;
    virtual void ungrab() = 0;

    std::function<void(InputMoment)> onPressed;
    std::function<void(bool taken)> onTakenChanged;
};

} // namespace tolvane

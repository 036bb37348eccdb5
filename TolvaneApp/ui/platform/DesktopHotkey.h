#pragma once

#include "ui/platform/HotkeyService.h"

#include <functional>
#include <memory>

namespace tolvane {

/**
    The start/stop hot key as the application holds it: the desktop's own service for it and the
    registration on that service, kept together for as long as the returned object lives.
*/
struct DesktopHotkey {
    /**
        The X server's grab when the application runs on X11, else the desktop portal's global
        shortcuts where the desktop offers them; nothing where no way is known. On a portal the
        first portal call of the process: make it before any other (see PortalHotkeys).
    */
    static std::unique_ptr<HotkeyService> service();

    /**
        Registers `action` on `service` and tells `available` whether the desktop let it have the
        key: at once, and again whenever the desktop changes its answer. No service: unavailable.
    */
    static std::shared_ptr<void> hold(std::unique_ptr<HotkeyService> service,
                                      std::function<void(InputMoment)> action,
                                      std::function<void(bool)> available);
};

} // namespace tolvane

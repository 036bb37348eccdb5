/*
 * Picks a global hotkey service for the running Qt platform, and binds that service and the hotkey
 * registered with it into one shared holder that keeps both alive.
 */
#include "ui/platform/DesktopHotkey.h"

#include "ui/platform/GlobalHotkey.h"
#include "ui/platform/HotkeyService.h"
#include "ui/platform/PortalHotkeys.h"
#include "ui/platform/X11Hotkeys.h"

#include <QDBusConnection>
#include <QGuiApplication>

#include <optional>

namespace tolvane {

std::unique_ptr<HotkeyService> DesktopHotkey::service() {
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        return X11Hotkeys::forApplication();
    // Wayland gives no client the keyboard of another: only the desktop can, through its portal.
    return PortalHotkeys::make(QDBusConnection::sessionBus());
}

std::shared_ptr<void> DesktopHotkey::hold(std::unique_ptr<HotkeyService> service,
                                          std::function<void(InputMoment)> action,
                                          std::function<void(bool)> available) {
    struct Registration {
        std::unique_ptr<HotkeyService> desktop;
        std::optional<GlobalHotkey> hotkey;
    };
    // Handed out as shared_ptr<void>, so holders can only keep it alive. The hotkey is declared
    // after the service it uses, so it is destroyed first.
    auto registration = std::make_shared<Registration>();
    registration->desktop = std::move(service);
    if (!registration->desktop) {
        // With no service, the hotkey is reported unavailable at once, and an empty holder is
        // still returned.
        available(false);
        return registration;
    }
    registration->desktop->onTakenChanged = available;
    registration->hotkey.emplace(*registration->desktop, std::move(action));
    available(registration->hotkey->registered());
    return registration;
}

} // namespace tolvane

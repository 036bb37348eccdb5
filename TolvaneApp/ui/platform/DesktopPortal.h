#pragma once

#include <QString>

namespace tolvane {

/** Where the desktop portal answers on the session bus; its interfaces all live on one object. */
struct DesktopPortal {
    static QString service() { return QStringLiteral("org.freedesktop.portal.Desktop"); }
    static QString path() { return QStringLiteral("/org/freedesktop/portal/desktop"); }
};

} // namespace tolvane

#pragma once

#include "ui/platform/DesktopPortal.h"
#include "ui/platform/MotionPreference.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>

namespace tolvane {

/**
    Reads "enable-animations" of "org.gnome.desktop.interface" from the desktop portal's Settings
    interface on `bus` and follows its SettingChanged signal. The first reading is made at once,
    blocking for at most half a second for each of the portal's two ways to read; without a portal, or without
   the key, motion is not reduced. GUI thread only.
*/
class PortalMotionPreference final : public QObject, public MotionPreference {
    Q_OBJECT

public:
    explicit PortalMotionPreference(QDBusConnection bus, const QString& service = DesktopPortal::service());

    /** "enable-animations" off reduces motion; any other value, or none, does not. */
    static bool reducesMotion(const QVariant& enableAnimations);

private Q_SLOTS:
    void settingChanged(const QDBusMessage& message);
};

} // namespace tolvane

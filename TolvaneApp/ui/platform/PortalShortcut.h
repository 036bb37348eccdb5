#pragma once

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace tolvane {

/**
    One shortcut as the desktop portal's GlobalShortcuts lists them on the bus (an entry of
    a(sa{sv})): the application's id for it and its properties, such as "description" and
    "preferred_trigger" going out, "trigger_description" coming back.
*/
struct PortalShortcut {
    QString id;
    QVariantMap properties;

    /** Lets QtDBus carry PortalShortcut and lists of them; once per process is enough. */
    static void registerType() {
        static const bool registered = [] {
            qDBusRegisterMetaType<PortalShortcut>();
            qDBusRegisterMetaType<QList<PortalShortcut>>();
            return true;
        }();
        (void)registered;
    }
};

inline QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace tolvane

/*
 * Reads the desktop's animation switch once, when constructed, and then follows its change signal,
 * publishing whether motion should be reduced. The constructor subscribes to SettingChanged before
 * the blocking reads, tries ReadOne and then Read, and publishes the first usable reply. Both the
 * first reading and later changes go through reducesMotion, which first strips any variant layers.
 */
#include "ui/platform/PortalMotionPreference.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

namespace tolvane {
namespace {

const QString path = DesktopPortal::path();
const QString settings = QStringLiteral("org.freedesktop.portal.Settings");
const QString interfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");
constexpr int firstReadingMilliseconds = 500;

/** Values come wrapped in one or two variants, depending on the portal's version and method. */
QVariant unwrapped(QVariant value) {
    // Strips one QDBusVariant layer per pass; the exact type check skips values that only convert
    // to one. Read's doubly wrapped reply takes two passes.
    while (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    // A variant that is still marshalled is read out, then unwrapped again in case it holds more
    // layers.
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        if (argument.currentType() == QDBusArgument::VariantType) {
            QDBusVariant inner;
            argument >> inner;
            return unwrapped(inner.variant());
        }
    }
    return value;
}

} // namespace

PortalMotionPreference::PortalMotionPreference(QDBusConnection bus, const QString& service) {
    // Without a connection nothing is subscribed, read or published.
    if (!bus.isConnected())
        return;
    // Only the portal itself may say the setting changed.
    bus.connect(service, path, settings, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QDBusMessage)));
    // ReadOne is the newer method; older portals only have Read, which wraps the value twice.
    for (const QString& method : {QStringLiteral("ReadOne"), QStringLiteral("Read")}) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, settings, method);
        call << interfaceNamespace << animationsKey;
        // Each try blocks for up to 500 ms, so the constructor can block about a second when both
        // methods fail.
        const QDBusMessage reply = bus.call(call, QDBus::Block, firstReadingMilliseconds);
        // An error reply or an empty reply falls through to the next method; if both fail, nothing
        // is published.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            publish(reducesMotion(unwrapped(reply.arguments().constFirst())));
            return;
        }
    }
}

bool PortalMotionPreference::reducesMotion(const QVariant& enableAnimations) {
    const QVariant value = unwrapped(enableAnimations);
    // Only a real bool false reduces motion: an int 0 or a string "false" does not.
    return value.metaType() == QMetaType::fromType<bool>() && !value.toBool();
}

void PortalMotionPreference::settingChanged(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    // Expects namespace, key and value; other keys, even in the same namespace, are ignored.
    if (arguments.size() == 3 && arguments[0] == interfaceNamespace && arguments[1] == animationsKey)
        publish(reducesMotion(arguments[2]));
}

} // namespace tolvane

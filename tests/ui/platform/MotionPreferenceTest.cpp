#include "ui/platform/MotionPreference.h"
#include "ui/platform/PortalMotionPreference.h"

#include "fixtures/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace tolvane {
namespace {

const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settings = QStringLiteral("org.freedesktop.portal.Settings");

/** A desktop portal that knows one setting, answering ReadOne as new portals do or only Read as old ones. */
class FakePortal final : public QDBusVirtualObject {
public:
    FakePortal(bool hasReadOne, std::optional<bool> enableAnimations)
        : hasReadOne_(hasReadOne), value_(enableAnimations) {}

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != settings)
            return false;
        const bool readOne = message.member() == QStringLiteral("ReadOne") && hasReadOne_;
        const bool read = message.member() == QStringLiteral("Read");
        const QVariantList arguments = message.arguments();
        const bool known = arguments.size() == 2 &&
                           arguments[0] == QStringLiteral("org.gnome.desktop.interface") &&
                           arguments[1] == QStringLiteral("enable-animations") && value_;
        if (!(readOne || read)) {
            connection.send(
                message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no such method")));
        } else if (!known) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                     QStringLiteral("Requested setting not found")));
        } else {
            // Read wraps the value in a second variant.
            const QVariant value = QVariant::fromValue(QDBusVariant(*value_));
            connection.send(message.createReply(read ? QVariant::fromValue(QDBusVariant(value)) : value));
        }
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

private:
    bool hasReadOne_;
    std::optional<bool> value_;
};

/** Runs the event loop until `done` holds, for at most ten seconds. */
template <class Done>
bool waitFor(Done done) {
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

TEST(MotionPreference, TheSimulatedOneTellsItsListenerOfEachChange) {
    SimulatedMotionPreference preference;
    std::vector<bool> heard;
    preference.setListener([&](bool reduce) { heard.push_back(reduce); });
    preference.set(true);
    preference.set(true);
    preference.set(false);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST(MotionPreference, AnimationsOffOnTheDesktopReduceMotion) {
    const struct {
        bool hasReadOne;
        std::optional<bool> enableAnimations;
        bool reduce;
    } cases[] = {
        {true, false, true},
        {true, true, false},
        {false, false, true}, // an older portal: only Read
        {true, std::nullopt, false},
    };
    for (const auto& c : cases) {
        PRIVATE_BUS_OR_SKIP(bus, test::PrivateBus::Kind::session);
        QDBusConnection desktop =
            QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "desktop");
        ASSERT_TRUE(desktop.isConnected());
        FakePortal portal(c.hasReadOne, c.enableAnimations);
        ASSERT_TRUE(desktop.registerVirtualObject(path, &portal));
        ASSERT_TRUE(desktop.registerService(PortalMotionPreference::portalService()));
        {
            QDBusConnection app = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "app");
            // The portal answers from this thread's event loop while the preference waits for it.
            std::optional<bool> reduce;
            std::thread reader([&] {
                PortalMotionPreference preference(app);
                reduce = preference.reduceMotion();
            });
            waitFor([&] { return reduce.has_value(); });
            reader.join();
            EXPECT_EQ(reduce, c.reduce) << c.hasReadOne << " " << c.enableAnimations.value_or(-1);
        }
        QDBusConnection::disconnectFromBus("app");
        desktop.unregisterObject(path);
        QDBusConnection::disconnectFromBus("desktop");
    }
}

TEST(MotionPreference, ADesktopThatTurnsAnimationsOffIsHeardAtOnce) {
    PRIVATE_BUS_OR_SKIP(bus, test::PrivateBus::Kind::session);
    QDBusConnection desktop = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "desktop");
    ASSERT_TRUE(desktop.registerService(PortalMotionPreference::portalService()));
    QDBusConnection app = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "app");
    PortalMotionPreference preference(app); // no Settings object: off, and listening
    EXPECT_FALSE(preference.reduceMotion());
    std::vector<bool> heard;
    preference.setListener([&](bool reduce) { heard.push_back(reduce); });

    const auto changed = [&](const char* nameSpace, const char* key, bool value) {
        QDBusMessage signal = QDBusMessage::createSignal(path, settings, QStringLiteral("SettingChanged"));
        signal << QString::fromLatin1(nameSpace) << QString::fromLatin1(key)
               << QVariant::fromValue(QDBusVariant(value));
        desktop.send(signal);
    };
    changed("org.gnome.desktop.interface", "gtk-theme", false); // another setting: nothing
    changed("org.gnome.desktop.interface", "enable-animations", false);
    ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<bool>{true});
    EXPECT_TRUE(preference.reduceMotion());
    changed("org.gnome.desktop.interface", "enable-animations", true);
    ASSERT_TRUE(waitFor([&] { return heard.size() == 2; }));
    EXPECT_FALSE(preference.reduceMotion());
    QDBusConnection::disconnectFromBus("app");
    QDBusConnection::disconnectFromBus("desktop");
}

TEST(MotionPreference, WithoutABusMotionIsNotReduced) {
    PortalMotionPreference preference(QDBusConnection(QStringLiteral("never connected")));
    EXPECT_FALSE(preference.reduceMotion());
}

} // namespace
} // namespace tolvane

/*
 * Tests three motion preferences. SimulatedMotionPreference is set directly.
 * FollowingMotionPreference mirrors whatever source it is given. PortalMotionPreference reads the
 * desktop's enable-animations setting over D-Bus. FakePortal answers the Settings interface on a
 * private session bus hosted by PortalHost, replying to ReadOne or, as older portals do, only to
 * Read. The tests read the first value, listen for SettingChanged signals, and check that a
 * missing setting or bus leaves motion unreduced.
 */
#include "ui/platform/MotionPreference.h"
#include "ui/platform/PortalMotionPreference.h"

#include "fixtures/PrivateBus.h"
#include "ui/fixtures/PortalHost.h"
#include "ui/fixtures/WhileRunning.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

#include <optional>

namespace tolvane {
namespace {

// The fake answers this interface, and the change signals are sent on it.
const QString settings = QStringLiteral("org.freedesktop.portal.Settings");

/** A desktop portal that knows one setting, answering ReadOne as new portals do or only Read as old ones. */
class FakePortal final : public QDBusVirtualObject {
public:
    FakePortal(bool hasReadOne, std::optional<bool> enableAnimations)
        : hasReadOne_(hasReadOne), value_(enableAnimations) {}

    // Messages for other interfaces return false, so they are not handled here. For this interface
    // the fake always replies and returns true.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != settings)
            return false;
        // ReadOne counts only when the fake was built with it. Otherwise it falls through to
        // UnknownMethod like any other member.
        const bool readOne = message.member() == QStringLiteral("ReadOne") && hasReadOne_;
        const bool read = message.member() == QStringLiteral("Read");
        const QVariantList arguments = message.arguments();
        // A value is known only for exactly this namespace and key, and only when the fake holds
        // one.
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
            // ReadOne's reply is the single QDBusVariant holding the bool.
            connection.send(message.createReply(read ? QVariant::fromValue(QDBusVariant(value)) : value));
        }
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

private:
    // False makes ReadOne answer UnknownMethod, as a portal with only Read would.
    bool hasReadOne_;
    // Empty makes every read of the setting answer NotFound.
    std::optional<bool> value_;
};

TEST(MotionPreference, TheSimulatedOneTellsItsListenerOfEachChange) {
    SimulatedMotionPreference preference;
    std::vector<bool> heard;
    preference.setListener([&](bool reduce) { heard.push_back(reduce); });
    // The second set(true) repeats the current value, so the listener hears only the changes:
    // true, then false.
    preference.set(true);
    preference.set(true);
    preference.set(false);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST(MotionPreference, AFollowingOneSaysOffUntilItFollowsThenTakesEachAnswer) {
    FollowingMotionPreference preference;
    std::vector<bool> heard;
    preference.setListener([&](bool reduce) { heard.push_back(reduce); });
    EXPECT_FALSE(preference.reduceMotion());
    // desktop keeps a raw pointer, so the source can still be changed after ownership moves into
    // preference.
    auto source = std::make_unique<SimulatedMotionPreference>(true);
    auto* desktop = source.get();
    preference.follow(std::move(source));
    // Following takes over the source's current answer and tells the listener, which is why heard
    // starts with true.
    EXPECT_TRUE(preference.reduceMotion()) << "the answer the source already had";
    desktop->set(false);
    EXPECT_FALSE(preference.reduceMotion());
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    preference.follow(nullptr); // nothing to follow: the last answer stands
    EXPECT_FALSE(preference.reduceMotion());
}

TEST(MotionPreference, AnimationsOffOnTheDesktopReduceMotion) {
    const struct {
        bool hasReadOne;
        std::optional<bool> enableAnimations;
        // When the setting exists, reduce is the inverse of enableAnimations. When it is absent,
        // motion is not reduced.
        bool reduce;
    } cases[] = {
        {true, false, true},
        {true, true, false},
        {false, false, true}, // an older portal: only Read
        {true, std::nullopt, false},
    };
    for (const auto& c : cases) {
        // Each case gets its own bus and its own host.
        PRIVATE_BUS_OR_SKIP(bus, test::PrivateBus::Kind::session);
        const test::PortalHost host(bus, std::make_unique<FakePortal>(c.hasReadOne, c.enableAnimations));
        {
            // The app connects under the name app. The inner scope ends the preference and this
            // connection object before disconnectFromBus frees that name for the next case.
            QDBusConnection app = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "app");
            const PortalMotionPreference preference(app);
            EXPECT_EQ(preference.reduceMotion(), c.reduce)
                << c.hasReadOne << " " << c.enableAnimations.value_or(-1);
        }
        QDBusConnection::disconnectFromBus("app");
    }
}

TEST(MotionPreference, ADesktopThatTurnsAnimationsOffIsHeardAtOnce) {
    PRIVATE_BUS_OR_SKIP(bus, test::PrivateBus::Kind::session);
    const test::PortalHost host(bus, std::make_unique<FakePortal>(true, std::nullopt));
    QDBusConnection app = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "app");
    PortalMotionPreference preference(app); // the setting not found: off, and listening
    EXPECT_FALSE(preference.reduceMotion());
    std::vector<bool> heard;
    preference.setListener([&](bool reduce) { heard.push_back(reduce); });

    // Sends SettingChanged from the host's side, carrying the namespace, the key, and the bool
    // wrapped in a variant.
    const auto changed = [&](const char* nameSpace, const char* key, bool value) {
        QDBusMessage signal = QDBusMessage::createSignal(test::PortalHost::desktopPath(), settings,
                                                         QStringLiteral("SettingChanged"));
        signal << QString::fromLatin1(nameSpace) << QString::fromLatin1(key)
               << QVariant::fromValue(QDBusVariant(value));
        host.connection().send(signal);
    };
    changed("org.gnome.desktop.interface", "gtk-theme", false); // another setting: nothing
    changed("org.gnome.desktop.interface", "enable-animations", false);
    ASSERT_TRUE(test::whileRunning([&] { return !heard.empty(); }));
    // Animations off means reduce is true. Only this change is heard, not the gtk-theme one.
    EXPECT_EQ(heard, std::vector<bool>{true});
    EXPECT_TRUE(preference.reduceMotion());
    changed("org.gnome.desktop.interface", "enable-animations", true);
    // Turning animations back on is the second change heard, and it clears reduceMotion.
    ASSERT_TRUE(test::whileRunning([&] { return heard.size() == 2; }));
    EXPECT_FALSE(preference.reduceMotion());
    QDBusConnection::disconnectFromBus("app");
}

TEST(MotionPreference, WithoutABusMotionIsNotReduced) {
    // A connection that was never made must still give a preference, and it must answer false.
    PortalMotionPreference preference(QDBusConnection(QStringLiteral("never connected")));
    EXPECT_FALSE(preference.reduceMotion());
}

} // namespace
} // namespace tolvane

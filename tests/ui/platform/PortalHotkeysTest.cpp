/*
 * Tests PortalHotkeys against a fake GlobalShortcuts portal on a private session bus. PortalHost
 * serves FakeShortcutsPortal on its own connection and thread; the portal records each call under
 * a mutex and answers requests through Request Response signals. Rig makes the hotkeys on a second
 * connection named "app" and counts presses and changes of the taken state. It uses Probe pings to
 * wait until the app has handled everything a given sender sent. The tests cover binding and key
 * presses, refusals, the user revoking and restoring the key, sessions the desktop closes, signals
 * from the wrong sender or session, closing on ungrab, and a bus with no portal.
 */
#include "ui/platform/PortalHotkeys.h"
#include "ui/platform/PortalShortcut.h"

#include "fixtures/PrivateBus.h"
#include "ui/fixtures/PortalHost.h"
#include "ui/fixtures/WhileRunning.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

namespace tolvane {
namespace {

// Used both as the interface name Get must be asked about and as the interface of every Activated,
// Deactivated and ShortcutsChanged signal the tests send.
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

/**
    The desktop portal's global shortcuts as a desktop offers them, with the answers a test gives
    in the user's place. It answers each request before the call's own reply has left, as a quick
    portal may. Runs on the host's thread; the test reads what it saw under its lock.
*/
class FakeShortcutsPortal final : public QDBusVirtualObject {
public:
    // Scripted portal behaviour. When offersShortcuts is false, Get fails, so the interface looks
    // absent. A nonzero sessionResponse or bindResponse is a refusal; the tests use 2 for a failed
    // session and 1 for the user saying no. When bindsRecord is false, the bind result lists no
    // shortcuts.
    struct Answers {
        bool offersShortcuts = true;
        uint sessionResponse = 0;
        uint bindResponse = 0;
        bool bindsRecord = true;
    };

    // The PortalShortcut D-Bus type is registered before any message carrying it is marshalled or
    // cast.
    explicit FakeShortcutsPortal(Answers answers) : answers_(answers) { PortalShortcut::registerType(); }

    // Runs wholly under the lock, since tests read the recorded state from their own thread. A
    // call whose signature differs from the table gets InvalidArgs before anything is recorded.
    // Returning true claims every message, so none goes unanswered.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const std::lock_guard lock(mutex_);
        const QString member = message.member();
        const QVariantList arguments = message.arguments();
        if (!asDocumented(message)) {
            connection.send(message.createErrorReply(QDBusError::InvalidArgs, message.signature()));
        } else if (member == QStringLiteral("Get")) {
            // Answers version 1 only when shortcuts are offered and the first argument names the
            // GlobalShortcuts interface; anything else looks like a missing interface.
            if (answers_.offersShortcuts && arguments.value(0) == shortcutsInterface)
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
            else
                connection.send(
                    message.createErrorReply(QDBusError::UnknownInterface, QStringLiteral("none")));
        } else if (member == QStringLiteral("Register")) {
            calls_.push_back(QStringLiteral("Register ") + arguments.value(0).toString());
            connection.send(message.createReply());
        } else if (member == QStringLiteral("CreateSession")) {
            const auto options = qdbus_cast<QVariantMap>(arguments.value(0));
            // The session path is built the way a portal builds one: desktop path, "/session/",
            // the caller's sender part, then the session_handle_token from the options. A client
            // can therefore know the path before any reply.
            session_ = test::PortalHost::desktopPath() + QStringLiteral("/session/") + senderPart(message) +
                       QLatin1Char('/') + options.value(QStringLiteral("session_handle_token")).toString();
            calls_.push_back(member);
            answer(message, connection, answers_.sessionResponse,
                   {{QStringLiteral("session_handle"), session_}});
        } else if (member == QStringLiteral("BindShortcuts")) {
            calls_.push_back(member + QLatin1Char(' ') +
                             qdbus_cast<QDBusObjectPath>(arguments.value(0)).path());
            // Stores the offered list and the parent window argument, so tests can check what the
            // app asked to bind.
            offered_ = qdbus_cast<QList<PortalShortcut>>(arguments.value(1));
            parentWindow_ = arguments.value(2).toString();
            // With bindsRecord false the response carries an empty list, as if the user bound
            // nothing.
            answer(message, connection, answers_.bindResponse,
                   {{QStringLiteral("shortcuts"),
                     QVariant::fromValue(answers_.bindsRecord ? offered_ : QList<PortalShortcut>())}});
        } else if (member == QStringLiteral("Close")) {
            calls_.push_back(QStringLiteral("Close ") + message.path());
            connection.send(message.createReply());
        } else {
            // Any member not handled above, including Get, Register and the rest passing
            // asDocumented, ends up here only if unnamed in the chain; it gets UnknownMethod.
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, member));
        }
        return true;
    }
    // No introspection data is offered; handleMessage answers all calls directly.
    QString introspect(const QString&) const override { return {}; }

    std::vector<QString> calls() const {
        const std::lock_guard lock(mutex_);
        return calls_;
    }
    QString session() const {
        const std::lock_guard lock(mutex_);
        return session_;
    }
    QList<PortalShortcut> offered() const {
        const std::lock_guard lock(mutex_);
        return offered_;
    }
    QString parentWindow() const {
        const std::lock_guard lock(mutex_);
        return parentWindow_;
    }

private:
    // Only members in the table are checked; an unlisted member passes and falls through to
    // UnknownMethod. Close takes no arguments, so its expected signature is empty.
    static bool asDocumented(const QDBusMessage& message) {
        static const std::map<QString, QString> signatures{
            {QStringLiteral("Get"), QStringLiteral("ss")},
            {QStringLiteral("Register"), QStringLiteral("sa{sv}")},
            {QStringLiteral("CreateSession"), QStringLiteral("a{sv}")},
            {QStringLiteral("BindShortcuts"), QStringLiteral("oa(sa{sv})sa{sv}")},
            {QStringLiteral("Close"), QString()},
        };
        const auto found = signatures.find(message.member());
        return found == signatures.end() || found->second == message.signature();
    }
    // Turns a unique bus name such as ":1.42" into "1_42": the leading character is dropped and
    // dots become underscores.
    static QString senderPart(const QDBusMessage& message) {
        return message.service().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    }

    // The request path comes from the caller's sender part and the handle_token in its last
    // argument, the options map. The Response signal goes out before the reply that names the
    // path. The app must therefore be watching the predicted path already, or it misses the
    // answer.
    void answer(const QDBusMessage& call, const QDBusConnection& connection, uint response,
                const QVariantMap& results) {
        const QString request = test::PortalHost::desktopPath() + QStringLiteral("/request/") +
                                senderPart(call) + QLatin1Char('/') +
                                qdbus_cast<QVariantMap>(call.arguments().constLast())
                                    .value(QStringLiteral("handle_token"))
                                    .toString();
        QDBusMessage signal = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << response << results;
        connection.send(signal);
        connection.send(call.createReply(QVariant::fromValue(QDBusObjectPath(request))));
    }

    const Answers answers_;
    // Mutable so that the const getters can lock it.
    mutable std::mutex mutex_;
    std::vector<QString> calls_;
    QString session_;
    QList<PortalShortcut> offered_;
    QString parentWindow_;
};

/** Counts pings: one that arrives shows that everything its sender sent before has been handled. */
class Probe final : public QDBusVirtualObject {
public:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Counts every call, whatever its member, and replies so the caller's async call
        // completes.
        ++pings;
        connection.send(message.createReply());
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

    // Atomic, as settle's wait loop reads it while calls to the probe are being handled.
    std::atomic<int> pings{0};
};

/** The application's side of the bus: its hot keys on the portal and what they reported. */
struct Rig {
    // Members start in order: portal is created before host, which takes ownership of it through
    // the unique_ptr, while portal keeps a raw pointer for reading. The probe is registered before
    // make so settle works at once. hotkeys may be null when the portal is missing, so the
    // callbacks are only attached when it was made.
    explicit Rig(const test::PrivateBus& bus, FakeShortcutsPortal::Answers answers = {})
        : portal(new FakeShortcutsPortal(answers)), host(bus, std::unique_ptr<QDBusVirtualObject>(portal)),
          app(QDBusConnection::connectToBus(QString::fromStdString(bus.address()), QStringLiteral("app"))) {
        app.registerVirtualObject(QStringLiteral("/probe"), &probe);
        hotkeys = PortalHotkeys::make(app);
        if (hotkeys) {
            hotkeys->onPressed = [this](InputMoment) { ++presses; };
            hotkeys->onTakenChanged = [this](bool answer) { taken.push_back(answer); };
        }
    }
    // The hotkeys are destroyed first, while the app connection still exists, because their end
    // sends Close to the portal. Only then are the probe and the connection removed.
    ~Rig() {
        hotkeys.reset();
        app.unregisterObject(QStringLiteral("/probe"));
        QDBusConnection::disconnectFromBus(QStringLiteral("app"));
    }

    /** The portal, or `from`, sends a GlobalShortcuts signal. */
    void send(const char* member, const QString& session, const QString& id = QStringLiteral("record"),
              qulonglong milliseconds = 0) {
        send(host.connection(), member, session, id, {}, milliseconds);
    }
    /** `to` addresses the signal to one client: the bus delivers it whatever that client asked to hear. */
    static void send(QDBusConnection from, const char* member, const QString& session, const QString& id,
                     const QString& to = {}, qulonglong milliseconds = 0) {
        // An empty `to` sends a broadcast signal, which the app hears only through its own match
        // rules; otherwise the signal is addressed straight to that client.
        QDBusMessage signal =
            to.isEmpty()
                ? QDBusMessage::createSignal(test::PortalHost::desktopPath(), shortcutsInterface,
                                             QString::fromLatin1(member))
                : QDBusMessage::createTargetedSignal(to, test::PortalHost::desktopPath(), shortcutsInterface,
                                                     QString::fromLatin1(member));
        // Activated and Deactivated carry the session handle, the shortcut id, a timestamp in
        // milliseconds and an empty options map.
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << milliseconds << QVariantMap();
        from.send(signal);
    }
    void shortcutsChanged(const QList<PortalShortcut>& shortcuts) {
        QDBusMessage signal = QDBusMessage::createSignal(test::PortalHost::desktopPath(), shortcutsInterface,
                                                         QStringLiteral("ShortcutsChanged"));
        // ShortcutsChanged carries the current session and the list of shortcuts still bound.
        signal << QVariant::fromValue(QDBusObjectPath(portal->session())) << QVariant::fromValue(shortcuts);
        host.connection().send(signal);
    }
    /** Waits until the application has handled everything `from` (the portal) sent so far. */
    bool settle(QDBusConnection from) {
        // The target is taken before the ping is sent, so the wait ends only when this ping, which
        // follows everything `from` sent earlier, has been counted.
        const int expected = probe.pings + 1;
        from.asyncCall(QDBusMessage::createMethodCall(app.baseService(), QStringLiteral("/probe"),
                                                      QStringLiteral("org.tolvane.Probe"),
                                                      QStringLiteral("Ping")));
        return test::whileRunning([&] { return probe.pings >= expected; });
    }
    bool settle() { return settle(host.connection()); }
    // Waits until the portal's answer to a grab has reached onTakenChanged at least once.
    bool answered() {
        return test::whileRunning([&] { return !taken.empty(); });
    }
    // Polls the portal's recorded calls, for checks on calls such as Close that the app sends
    // without waiting for a reply.
    bool saw(const QString& call) {
        return test::whileRunning([&] {
            const auto calls = portal->calls();
            return std::find(calls.begin(), calls.end(), call) != calls.end();
        });
    }

    // Owned by host; valid as long as the rig is.
    FakeShortcutsPortal* portal;
    test::PortalHost host;
    QDBusConnection app;
    Probe probe;
    std::unique_ptr<PortalHotkeys> hotkeys;
    int presses = 0;
    std::vector<bool> taken;
};

// A successful grab registers the app, opens a session and binds a single "record" shortcut. After
// that, repeated Activated signals without a Deactivated count as one press.
TEST(PortalHotkeys, BindsTheKeyThroughASessionAndRunsOncePerPress) {
    PRIVATE_BUS_OR_SKIP(bus, test::PrivateBus::Kind::session);
    Rig rig(bus);
    ASSERT_TRUE(rig.hotkeys);
    ASSERT_TRUE(rig.hotkeys->grab());
    ASSERT_TRUE(rig.answered());
    EXPECT_EQ(rig.taken, std::vector<bool>{true});
    const QString session = rig.portal->session();
    EXPECT_EQ(rig.portal->calls(),
              (std::vector<QString>{QStringLiteral("Register tolvane"), QStringLiteral("CreateSession"),
                                    QStringLiteral("BindShortcuts ") + session}))
        << "the application names itself before any other call";
    const auto offered = rig.portal->offered();
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0].id, QStringLiteral("record"));
    EXPECT_EQ(offered[0].properties.value(QStringLiteral("description")),
              QStringLiteral("Start or stop a take"));
    EXPECT_EQ(offered[0].properties.value(QStringLiteral("preferred_trigger")),
              QStringLiteral("CTRL+ALT+LOGO+r"));
    EXPECT_EQ(rig.portal->parentWindow(), QString());

    rig.send("Activated", session);
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.presses, 1);
    rig.send("Activated", session); // a desktop that repeats while the keys are held
    rig.send("Deactivated", session);
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.presses, 1);
    rig.send("Activated", session);
    rig.send("Deactivated", session);
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.presses, 2);

    // Timestamps decide repeats. 10000, 10500 and 11400 are 500 and 900 ms apart and count as the
    // single press that brings the total to 3. 15000 comes 3600 ms after the last one and counts
    // again without a release, bringing it to 4.
    const QString record = QStringLiteral("record");
    rig.send("Activated", session, record, 10000);
    rig.send("Activated", session, record, 10500); // repeats while held
    rig.send("Activated", session, record, 11400);
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.presses, 3);
    rig.send("Activated", session, record, 15000); // the desktop never sent the release
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.presses, 4) << "a lost release does not silence the key";
}

// Each case refuses at a different step and must end with taken {false} and no presses.
TEST(PortalHotkeys, ARefusalLeavesTheKeyUntakenAndSilent) {
    const struct {
        const char* what;
        FakeShortcutsPortal::Answers answers;
    } cases[] = {
        {"no session", {.sessionResponse = 2}},
        {"the user says no", {.bindResponse = 1}},
        {"bound without our shortcut", {.bindsRecord = false}},
    };
    for (const auto& c : cases) {
        // Inside the loop, so each case gets a fresh private bus and portal.
        PRIVATE_BUS_OR_SKIP(bus, test::PrivateBus::Kind::session);
        Rig rig(bus, c.answers);
        ASSERT_TRUE(rig.hotkeys);
        ASSERT_TRUE(rig.hotkeys->grab()) << "the answer comes later";
        ASSERT_TRUE(rig.answered()) << c.what;
        EXPECT_EQ(rig.taken, std::vector<bool>{false}) << c.what;
        rig.send("Activated", rig.portal->session());
        ASSERT_TRUE(rig.settle());
        EXPECT_EQ(rig.presses, 0) << c.what;
    }
}

// An empty ShortcutsChanged list marks the key untaken, and a list containing "record" marks it
// taken again.
TEST(PortalHotkeys, FollowsTheUserTakingTheShortcutBackAndGivingItAgain) {
    PRIVATE_BUS_OR_SKIP(bus, test::PrivateBus::Kind::session);
    Rig rig(bus);
    ASSERT_TRUE(rig.hotkeys && rig.hotkeys->grab() && rig.answered());
    rig.shortcutsChanged({});
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.taken, (std::vector<bool>{true, false}));
    rig.shortcutsChanged({{QStringLiteral("record"), {}}});
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.taken, (std::vector<bool>{true, false, true}));
}

// The desktop closes the session through the Session Closed signal on the session path; after it,
// an Activated for that session counts nothing.
TEST(PortalHotkeys, ASessionTheDesktopEndsLeavesTheKeyUntaken) {
    PRIVATE_BUS_OR_SKIP(bus, test::PrivateBus::Kind::session);
    Rig rig(bus);
    ASSERT_TRUE(rig.hotkeys && rig.hotkeys->grab() && rig.answered());
    const QString session = rig.portal->session();
    QDBusMessage closed = QDBusMessage::createSignal(
        session, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Closed"));
    closed << QVariantMap();
    rig.host.connection().send(closed);
    rig.send("Activated", session);
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.taken, (std::vector<bool>{true, false}));
    EXPECT_EQ(rig.presses, 0);
}

// The intruder sends both a broadcast and a signal addressed to the app, with the right session
// and id. settle(intruder) waits until the app has handled both. Then the portal's own signals for
// another session or another id must be ignored too.
TEST(PortalHotkeys, SignalsFromAnotherClientOrForAnotherSessionRunNothing) {
    PRIVATE_BUS_OR_SKIP(bus, test::PrivateBus::Kind::session);
    Rig rig(bus);
    ASSERT_TRUE(rig.hotkeys && rig.hotkeys->grab() && rig.answered());
    const QString session = rig.portal->session();
    {
        QDBusConnection intruder =
            QDBusConnection::connectToBus(QString::fromStdString(bus.address()), QStringLiteral("intruder"));
        Rig::send(intruder, "Activated", session, QStringLiteral("record"));
        Rig::send(intruder, "Activated", session, QStringLiteral("record"), rig.app.baseService());
        EXPECT_TRUE(rig.settle(intruder));
    }
    // Runs after the block, once the intruder's QDBusConnection object has gone.
    QDBusConnection::disconnectFromBus(QStringLiteral("intruder"));
    rig.send("Activated", test::PortalHost::desktopPath() + QStringLiteral("/session/other/tolvane1"));
    rig.send("Activated", session, QStringLiteral("another"));
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.presses, 0);

    rig.send("Activated", session);
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.presses, 1) << "the portal itself is heard";
}

// Grabs are counted, so the first of two ungrabs keeps the session and the second sends Close.
// Activations on a closed session count nothing. A new grab opens a different session, and
// destroying the hotkeys closes that one too.
TEST(PortalHotkeys, TheLastUngrabAndTheEndCloseTheSession) {
    PRIVATE_BUS_OR_SKIP(bus, test::PrivateBus::Kind::session);
    Rig rig(bus);
    ASSERT_TRUE(rig.hotkeys && rig.hotkeys->grab() && rig.answered());
    ASSERT_TRUE(rig.hotkeys->grab());
    const QString first = rig.portal->session();
    rig.hotkeys->ungrab();
    rig.send("Activated", first);
    rig.send("Deactivated", first);
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.presses, 1) << "a grab is still held";
    rig.hotkeys->ungrab();
    EXPECT_TRUE(rig.saw(QStringLiteral("Close ") + first));
    rig.send("Activated", first);
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.presses, 1);

    rig.taken.clear();
    ASSERT_TRUE(rig.hotkeys->grab() && rig.answered()) << "a new grab opens a new session";
    const QString second = rig.portal->session();
    EXPECT_NE(second, first);
    rig.hotkeys.reset();
    EXPECT_TRUE(rig.saw(QStringLiteral("Close ") + second));
}

// make gives null when the portal refuses the GlobalShortcuts interface, when the named portal
// service has no owner, and on a connection that never connected.
TEST(PortalHotkeys, GivesNothingWhereThePortalOffersNoGlobalShortcuts) {
    PRIVATE_BUS_OR_SKIP(bus, test::PrivateBus::Kind::session);
    {
        Rig rig(bus, {.offersShortcuts = false});
        EXPECT_FALSE(rig.hotkeys);
    }
    QDBusConnection app = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "no portal");
    EXPECT_FALSE(PortalHotkeys::make(app, QStringLiteral("org.freedesktop.portal.Nobody")));
    EXPECT_FALSE(PortalHotkeys::make(QDBusConnection(QStringLiteral("never connected"))));
    QDBusConnection::disconnectFromBus("no portal");
}

} // namespace
} // namespace tolvane

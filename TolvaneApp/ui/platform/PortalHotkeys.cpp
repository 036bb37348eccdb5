/*
 * Holds the start/stop key through the desktop portal's global shortcuts over D-Bus. make()
 * registers the application and checks that the portal answers. grab() sends CreateSession; its
 * Response leads to BindShortcuts, whose Response says whether the key is ours. stage_ tracks
 * which request is pending, request_ the one request path listened to, and session_ the session
 * once made. Grabs are counted. The last ungrab, the destructor, a refusal, a closed session and a
 * change of the portal's owner all go through close(), and tell() reports each outcome through
 * onTakenChanged.
 */
#include "ui/platform/PortalHotkeys.h"

#include "ui/platform/PortalShortcut.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QList>
#include <QRandomGenerator>
#include <QVariantMap>

#include <algorithm>

namespace tolvane {
namespace {

const QString portalPath = DesktopPortal::path();
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");
const QString registryInterface = QStringLiteral("org.freedesktop.host.portal.Registry");
// The desktop entry's name: the portal shows the application by it and keeps its grants under it.
const QString applicationId = QStringLiteral("tolvane");
const QString shortcutId = QStringLiteral("record");
// Bounds each of make()'s two blocking calls, so a portal that never replies delays the start by
// at most that long per call.
constexpr int startupMilliseconds = 500;

// True only when the portal's list names our shortcut id. A value of any other type, or a list
// without it, means the key is not ours.
bool bindsOurs(const QVariant& shortcuts) {
    if (shortcuts.metaType() != QMetaType::fromType<QDBusArgument>())
        return false;
    const auto list = qdbus_cast<QList<PortalShortcut>>(shortcuts);
    return std::any_of(list.begin(), list.end(), [](const PortalShortcut& s) { return s.id == shortcutId; });
}

/** Object paths arrive as "o", or as "s" where the portal's documentation fixed that type by mistake. */
QString pathOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    if (value.metaType() == QMetaType::fromType<QString>())
        return value.toString();
    return {};
}

// Tokens carry a random number so each request and session gets a handle path of its own.
QString newToken() {
    return QStringLiteral("tolvane%1").arg(QRandomGenerator::global()->generate());
}

} // namespace

std::unique_ptr<PortalHotkeys> PortalHotkeys::make(QDBusConnection bus, const QString& service) {
    if (!bus.isConnected())
        return nullptr;
    PortalShortcut::registerType();
    // Absent on older portals, which then know the application without it.
    QDBusMessage registration =
        QDBusMessage::createMethodCall(service, portalPath, registryInterface, QStringLiteral("Register"));
    registration << applicationId << QVariantMap();
    // The reply is not checked; a failure here does not stop the portal from being used.
    bus.call(registration, QDBus::Block, startupMilliseconds);

    QDBusMessage version = QDBusMessage::createMethodCall(
        service, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    version << shortcutsInterface << QStringLiteral("version");
    const QDBusMessage reply = bus.call(version, QDBus::Block, startupMilliseconds);
    // A failed or unattributed reply to the version query means no usable GlobalShortcuts portal,
    // so no service is made.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.service().isEmpty())
        return nullptr;
    // The reply comes from the portal's unique name, the only sender whose signals count.
    return std::unique_ptr<PortalHotkeys>(new PortalHotkeys(std::move(bus), service, reply.service()));
}

PortalHotkeys::PortalHotkeys(QDBusConnection bus, QString service, QString owner)
    : bus_(std::move(bus)), service_(std::move(service)), owner_(std::move(owner)) {
    // Watching the portal's name sends its exit or restart to ownerChanged.
    auto* watcher = new QDBusServiceWatcher(service_, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &PortalHotkeys::ownerChanged);
}

PortalHotkeys::~PortalHotkeys() {
    close();
}

bool PortalHotkeys::grab() {
    // Only the first grab talks to the portal; later ones just count. true means the request went
    // out, not that the key is taken; that answer comes through onTakenChanged.
    if (grabs_ > 0) {
        ++grabs_;
        return true;
    }
    const QString token = newToken();
    QDBusMessage call = QDBusMessage::createMethodCall(service_, portalPath, shortcutsInterface,
                                                       QStringLiteral("CreateSession"));
    call << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("session_handle_token"), newToken()}};
    stage_ = Stage::creating;
    // A call that fails at once leaves nothing pending, so the stage goes back to idle and the
    // grab is not counted.
    if (!request(call, token)) {
        stage_ = Stage::idle;
        return false;
    }
    ++grabs_;
    return true;
}

void PortalHotkeys::ungrab() {
    // Unmatched ungrabs are ignored so the count never goes below zero.
    if (grabs_ == 0)
        return;
    if (--grabs_ == 0)
        close();
}

bool PortalHotkeys::request(QDBusMessage call, const QString& token) {
    // The portal names the request after our unique name and the token. Listening before calling
    // hears an answer that comes before the call's own reply.
    QString sender = bus_.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString predicted = portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    listenToRequest(predicted);
    const QDBusPendingCall pending = bus_.asyncCall(call);
    // Only an error already known is handled here; a later one arrives through the watcher as a
    // non-reply message.
    if (pending.isFinished() && pending.isError()) {
        stopListeningToRequest();
        return false;
    }
    auto* watcher = new QDBusPendingCallWatcher(pending, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, predicted](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                if (request_ != predicted)
                    return; // answered already, or given up
                const QDBusMessage reply = call->reply();
                if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                    refused();
                    return;
                }
                // Portals older than the predictable names choose a path of their own.
                const QString handle = pathOf(reply.arguments().constFirst());
                // Listening to the returned handle replaces the listener on the predicted path.
                if (!handle.isEmpty() && handle != predicted)
                    listenToRequest(handle);
            });
    return true;
}

void PortalHotkeys::listenToRequest(const QString& path) {
    stopListeningToRequest();
    bus_.connect(service_, path, requestInterface, QStringLiteral("Response"), this,
                 SLOT(requestAnswered(QDBusMessage)));
    request_ = path;
}

void PortalHotkeys::stopListeningToRequest() {
    if (request_.isEmpty())
        return;
    bus_.disconnect(service_, request_, requestInterface, QStringLiteral("Response"), this,
                    SLOT(requestAnswered(QDBusMessage)));
    request_.clear();
}

void PortalHotkeys::requestAnswered(const QDBusMessage& message) {
    // A Response from another sender, or for a request no longer followed, is dropped.
    if (!fromPortal(message) || message.path() != request_)
        return;
    stopListeningToRequest();
    const QVariantList arguments = message.arguments();
    // A Response carries a code and a results map; a nonzero code or any other shape ends the
    // attempt.
    if (arguments.size() != 2 || arguments[0].toUInt() != 0) {
        refused(); // 1: the user said no; 2: the desktop ended it
        return;
    }
    const auto results = qdbus_cast<QVariantMap>(arguments[1]);
    // The stage tells which request this Response answers.
    if (stage_ == Stage::creating)
        sessionCreated(results);
    else if (stage_ == Stage::binding)
        shortcutsBound(results);
}

void PortalHotkeys::sessionCreated(const QVariantMap& results) {
    session_ = pathOf(results.value(QStringLiteral("session_handle")));
    if (session_.isEmpty()) {
        refused();
        return;
    }
    // The session's signals are hooked before binding, so an activation or a close right after it
    // is heard.
    listenToSession(true);
    stage_ = Stage::binding;
    const QString token = newToken();
    QDBusMessage call = QDBusMessage::createMethodCall(service_, portalPath, shortcutsInterface,
                                                       QStringLiteral("BindShortcuts"));
    const QList<PortalShortcut> shortcuts{
        {shortcutId,
         {{QStringLiteral("description"), QStringLiteral("Start or stop a take")},
          {QStringLiteral("preferred_trigger"), QStringLiteral("CTRL+ALT+LOGO+r")}}}};
    // The empty string is BindShortcuts' parent window, here none.
    call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariant::fromValue(shortcuts) << QString()
         << QVariantMap{{QStringLiteral("handle_token"), token}};
    // Failing to send BindShortcuts closes the new session and reports the key as not taken.
    if (!request(call, token))
        refused();
}

void PortalHotkeys::shortcutsBound(const QVariantMap& results) {
    stage_ = Stage::bound;
    // The key counts as taken only when the bound list includes our id; the portal may bind none.
    tell(bindsOurs(results.value(QStringLiteral("shortcuts"))));
}

void PortalHotkeys::listenToSession(bool listen) {
    // Connecting and disconnecting walk one table, so both stay in step. session_ must still be
    // set when disconnecting, since the Closed hook is keyed by that path.
    const struct {
        const QString& path;
        const QString& interface;
        const char* name;
        const char* slot;
    } hooks[] = {
        {portalPath, shortcutsInterface, "Activated", SLOT(activated(QDBusMessage))},
        {portalPath, shortcutsInterface, "Deactivated", SLOT(deactivated(QDBusMessage))},
        {portalPath, shortcutsInterface, "ShortcutsChanged", SLOT(shortcutsChanged(QDBusMessage))},
        {session_, sessionInterface, "Closed", SLOT(sessionClosed(QDBusMessage))},
    };
    for (const auto& s : hooks) {
        const QString name = QString::fromLatin1(s.name);
        if (listen)
            bus_.connect(service_, s.path, s.interface, name, this, s.slot);
        else
            bus_.disconnect(service_, s.path, s.interface, name, this, s.slot);
    }
}

bool PortalHotkeys::fromPortal(const QDBusMessage& message) const {
    return !owner_.isEmpty() && message.service() == owner_;
}

bool PortalHotkeys::ourShortcut(const QDBusMessage& message) const {
    const QVariantList arguments = message.arguments();
    // Presses count only once the key is taken, and only for this session and our id.
    return taken_ && fromPortal(message) && arguments.size() >= 2 && pathOf(arguments[0]) == session_ &&
           arguments[1].toString() == shortcutId;
}

void PortalHotkeys::activated(const QDBusMessage& message) {
    if (!ourShortcut(message))
        return;
    // While held, a press is the keyboard repeating, many times a second; one long after the
    // last is a new press whose release the desktop never sent, and must not silence the key.
    const qulonglong at = message.arguments().value(2).toULongLong();
    const bool repeat = held_ && at >= lastPress_ && at - lastPress_ < repeatWindowMs;
    held_ = true;
    lastPress_ = at;
    // The portal's time is the desktop's own, on no clock the application's windows are known to share.
    if (!repeat && onPressed)
        onPressed({});
}

void PortalHotkeys::deactivated(const QDBusMessage& message) {
    if (ourShortcut(message))
        held_ = false;
}

void PortalHotkeys::shortcutsChanged(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if (session_.isEmpty() || !fromPortal(message) || arguments.size() != 2 ||
        pathOf(arguments[0]) != session_)
        return;
    // A rebinding in the desktop is reported the same way as the first bind.
    tell(bindsOurs(arguments[1]));
}

void PortalHotkeys::sessionClosed(const QDBusMessage& message) {
    if (!session_.isEmpty() && fromPortal(message) && message.path() == session_)
        lost();
}

void PortalHotkeys::ownerChanged(const QString&, const QString&, const QString& newOwner) {
    // An empty new owner means the portal left; fromPortal then drops every message until a new
    // owner appears.
    owner_ = newOwner;
    // The portal's sessions end with the process that made them.
    if (stage_ != Stage::idle)
        lost();
}

void PortalHotkeys::close() {
    if (!request_.isEmpty()) {
        // A request still waiting might yet make a session that nobody would close.
        bus_.send(
            QDBusMessage::createMethodCall(service_, request_, requestInterface, QStringLiteral("Close")));
        stopListeningToRequest();
    }
    if (!session_.isEmpty()) {
        listenToSession(false);
        bus_.send(
            QDBusMessage::createMethodCall(service_, session_, sessionInterface, QStringLiteral("Close")));
        session_.clear();
    }
    stage_ = Stage::idle;
    // close() reports nothing. Callers that must report the outcome call tell() after it, as
    // refused() does.
    taken_ = false;
    held_ = false;
}

void PortalHotkeys::refused() {
    close();
    tell(false);
}

void PortalHotkeys::lost() {
    // Closed already: nothing to close but the request.
    listenToSession(false);
    // Clearing the session first keeps close() from disconnecting it or sending Close to it again.
    session_.clear();
    refused();
}

// The only place taken_ turns true. Every report reaches onTakenChanged, even one that repeats the
// last.
void PortalHotkeys::tell(bool taken) {
    taken_ = taken;
    if (!taken)
        held_ = false;
    if (onTakenChanged)
        onTakenChanged(taken);
}

} // namespace tolvane

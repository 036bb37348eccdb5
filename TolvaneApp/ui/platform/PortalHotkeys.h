#pragma once

#include "ui/platform/DesktopPortal.h"
#include "ui/platform/HotkeyService.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <memory>

namespace tolvane {

/**
    The hot key on a Wayland desktop, through the desktop portal's GlobalShortcuts interface on
    `bus`. grab() opens a shortcuts session and binds one shortcut, "record", asking for
    Ctrl+Alt+Super+R; the desktop usually asks the user first, so the answer comes later through
    onTakenChanged, and again whenever the user changes the shortcut's binding in the desktop's
    settings. The last ungrab() closes the session.

    The portal reports a press and a release of the whole combination; a desktop that repeats the
    press while it is held runs nothing more, and one that drops a release still gets the next
    press, a second or more later by the portal's own times. Signals count only from the portal's current
   owner and only for this object's own session: any client on the bus may send a signal of that name.

    make() registers the application's id with the portal's host registry where it has one (it
    must come before any other portal call of the process to count) and checks, blocking for at most
    half a second per call, that the portal offers GlobalShortcuts; nothing when it does not.
    Everything after that is asynchronous. GUI thread only.
*/
class PortalHotkeys final : public QObject, public HotkeyService {
    Q_OBJECT

public:
    static std::unique_ptr<PortalHotkeys> make(QDBusConnection bus,
                                               const QString& service = DesktopPortal::service());
    ~PortalHotkeys() override;

    bool grab() override;
    void ungrab() override;

private Q_SLOTS:
    void requestAnswered(const QDBusMessage& message);
    void activated(const QDBusMessage& message);
    void deactivated(const QDBusMessage& message);
    void shortcutsChanged(const QDBusMessage& message);
    void sessionClosed(const QDBusMessage& message);
    void ownerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    enum class Stage { idle, creating, binding, bound };

    PortalHotkeys(QDBusConnection bus, QString service, QString owner);
    bool fromPortal(const QDBusMessage& message) const;
    bool ourShortcut(const QDBusMessage& message) const;
    /** Sends a request whose answer comes as a Response signal; false when the bus refuses it. */
    bool request(QDBusMessage call, const QString& token);
    void listenToRequest(const QString& path);
    void stopListeningToRequest();
    void sessionCreated(const QVariantMap& results);
    void shortcutsBound(const QVariantMap& results);
    void listenToSession(bool listen);
    void tell(bool taken);
    /** The key is not ours: the desktop said no, or a call failed. */
    void refused();
    /** The session ended on the portal's side. */
    void lost();
    /** Ends the session, or the request still making it, and everything heard about it. */
    void close();

    QDBusConnection bus_;
    QString service_;
    QString owner_;
    int grabs_ = 0;
    Stage stage_ = Stage::idle;
    QString request_; ///< the Request object whose Response is awaited
    QString session_;
    bool taken_ = false;
    bool held_ = false;
    qulonglong lastPress_ = 0; ///< the portal's time of the last press, in milliseconds
    static constexpr qulonglong repeatWindowMs = 1000;
};

} // namespace tolvane

#pragma once

#include "ui/paint/Symbols.h"
#include "ui/tray/MenuBarPanel.h"

#include <QObject>

#include <memory>
#include <optional>

class QSystemTrayIcon;

namespace tolvane {

/**
    The application's item in the desktop's tray: a symbol for the deck (recording, a pending
    message, else ready to record), a tooltip that carries the elapsed time of a take, and the
    popup panel, which a click on the icon shows beside it and a click elsewhere hides. The icon
    is shown while the "show in the tray" setting is on; on a desktop without a tray host the
    setting stays and nothing shows.

    GUI thread only; the bridge and the clock must outlive it. Not copyable.
*/
class TrayIcon : public QObject {
public:
    TrayIcon(ModelBridge& bridge, const Clock& clock, MenuBarPanel::Actions actions);
    ~TrayIcon() override;

    QSystemTrayIcon& icon() const { return *icon_; }
    /** The popup panel, made the first time it is needed: a start that shows no panel never pays for it. */
    MenuBarPanel& panel() const;

    /** Shows the panel by the icon, or hides it when it is shown. */
    void togglePanel();

private:
    void update();

    ModelBridge& bridge_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    const Clock& clock_;
    MenuBarPanel::Actions actions_;
    mutable std::unique_ptr<MenuBarPanel> panel_;
    std::optional<Symbol> symbol_; ///< the one the icon shows
};

} // namespace tolvane

/*
 * Owns the system tray icon and a popup panel that is made only when first needed. A watch on the
 * recorder, the elapsed time, the error message and the tray setting re-runs update(). update()
 * asks PanelLogic for the symbol and tooltip, redraws the icon only when the symbol changes, and
 * shows or hides the icon, also hiding the panel when the setting is off. A left or right click on
 * the icon toggles the panel, which is sized first and then placed beside the icon's geometry, or
 * beside the cursor when the tray reports none.
 */
#include "ui/tray/TrayIcon.h"

#include "model/AppModel.h"
#include "ui/bridge/ModelBridge.h"
#include "ui/tray/PanelLogic.h"
#include "ui/tray/TrayIconArt.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>

#include <algorithm>

namespace tolvane {
namespace {

// One pixmap for each size in TrayIconArt::sizes, so each size a tray asks for has its own
// drawing.
QIcon iconOf(Symbol symbol) {
    QIcon icon;
    for (const int size : TrayIconArt::sizes)
        icon.addPixmap(QPixmap::fromImage(TrayIconArt::image(symbol, size)));
    return icon;
}

/** Below the icon when it sits at the top of the screen, above it otherwise; kept on screen. */
QPoint placeBeside(const QRect& anchor, const QSize& size) {
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, an area of 1920×1080 is assumed.
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    // Example: for an icon at QRect(1000, 0, 22, 22) and a 300×200 panel, x = 1010 − 150 = 860 and
    // y = 21 + 4 = 25.
    QPoint at(anchor.center().x() - size.width() / 2, anchor.bottom() + 4);
    if (at.y() + size.height() > area.bottom())
        at.setY(anchor.top() - size.height() - 4);
    // The max keeps the upper bound at least the lower one, as std::clamp requires; a panel wider
    // or taller than the area is pinned to its left or top edge.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    return at;
}

} // namespace

TrayIcon::TrayIcon(ModelBridge& bridge, const Clock& clock, MenuBarPanel::Actions actions)
    : bridge_(bridge), icon_(std::make_unique<QSystemTrayIcon>()), clock_(clock),
      actions_(std::move(actions)) {
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A double click or a middle click does nothing.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
            togglePanel();
    });
    bridge_.watch(this,
                  {AppModel::Field::recorder, AppModel::Field::menuBarElapsed, AppModel::Field::errorMessage,
                   AppModel::Field::showsMenuBarItem},
                  [this] { update(); });
    update();
}

TrayIcon::~TrayIcon() = default;

MenuBarPanel& TrayIcon::panel() const {
    if (!panel_) {
        // Made on first use with the actions the icon was given; the member is mutable so that
        // this const accessor can create it.
        panel_ = std::make_unique<MenuBarPanel>(bridge_, clock_, actions_);
        panel_->setWindowFlags(Qt::Popup);
        panel_->setWindowTitle(QStringLiteral("Tolvane"));
    }
    return *panel_;
}

void TrayIcon::togglePanel() {
    MenuBarPanel& shown = panel();
    if (shown.isVisible()) {
        shown.hide();
        return;
    }
    // Sized before it is placed, because placeBeside needs its final height.
    shown.adjustSize();
    // When the tray reports no valid geometry, a 1×1 rectangle at the cursor stands as the anchor.
    const QRect anchor = icon_->geometry().isValid() ? icon_->geometry() : QRect(QCursor::pos(), QSize(1, 1));
    shown.move(placeBeside(anchor, shown.size()));
    shown.show();
    shown.activateWindow();
}

void TrayIcon::update() {
    const AppModel& model = bridge_.model();
    const auto look =
        PanelLogic::trayLook(model.recorder().has_value(), model.menuBarElapsed(), model.errorMessage());
    // The tooltip's time moves every second; the icon is drawn and sent to the tray only when it changes.
    if (look.symbol != symbol_) {
        symbol_ = look.symbol;
        icon_->setIcon(iconOf(look.symbol));
    }
    icon_->setToolTip(QString::fromStdString(look.tooltip));
    icon_->setVisible(model.showsMenuBarItem());
    // Turning the setting off also hides an open panel, since the hidden icon can no longer toggle
    // it.
    if (!model.showsMenuBarItem() && panel_)
        panel_->hide();
}

} // namespace tolvane

/*
 * Builds the takes page: a header with the takes' summary and a key that shows the takes folder,
 * then either the scrolling column of take cards or an empty-state message. The bridge calls
 * refresh when the model's takes change; refresh rewrites the summary and shows one of the scroll
 * area and the empty panel, hiding the other. Each time the page is shown it asks the model to
 * reload the takes, and if they change the bridge's watch calls refresh.
 */
#include "ui/takes/TakesPage.h"

#include "ui/bridge/ModelBridge.h"
#include "ui/controls/PageScroll.h"
#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"
#include "ui/takes/TakeTexts.h"
#include "ui/takes/TakesColumn.h"
#include "ui/takes/TextKey.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvane {
namespace {

void colour(QWidget& widget, const QColor& colour) {
    // Sets the window, button and text roles, so labels and keys alike take the colour.
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::Text, colour);
    widget.setPalette(palette);
}

QLabel* label(const QString& text, const FontSpec& font, const QColor& textColour, QWidget* parent) {
    auto* made = new QLabel(text, parent);
    made->setFont(Fonts::font(font));
    colour(*made, textColour);
    return made;
}

} // namespace

TakesPage::TakesPage(ModelBridge& bridge, std::shared_ptr<DesktopServices> desktop, DateStyle dates,
                     QWidget* parent)
    : QWidget(parent), model_(bridge.model().shared_from_this()),
      summary_(label({}, {FontFace::alternate, 11, FontWeight::bold, 1.0}, Palette::grey(), this)),
      fileManagerKey_(new TextKey(QStringLiteral("FILE MANAGER"),
                                  {FontFace::alternate, 11, FontWeight::bold, 1.2}, Palette::grey(), this)),
      scroll_(new PageScroll(this)), column_(new TakesColumn(bridge, std::move(desktop), std::move(dates))),
      empty_(new QWidget(this)) {
    fileManagerKey_->setToolTip(QStringLiteral("Show the takes folder in the file manager"));
    QObject::connect(fileManagerKey_, &QAbstractButton::clicked, this, [this] { model_->showTakesFolder(); });

    // The key's frame holds the room for its focus ring; the margins leave its text where it belongs.
    const QMarginsF room = TextKey::ringRoom();
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    // The key's frame includes room for its focus ring, so the right margin is 22 minus that room
    // to keep the key's text 22 from the edge; the bottom margin is kept from going below 0.
    header->setContentsMargins(22, 0, static_cast<int>(22 - room.right()),
                               std::max(0, static_cast<int>(12 - room.bottom())));
    // Baseline alignment lines up the summary's text with the key's.
    header->addWidget(summary_, 0, Qt::AlignBaseline);
    header->addStretch(1);
    header->addWidget(fileManagerKey_, 0, Qt::AlignBaseline);

    // Tab goes from the header's key straight to the cards' keys, which the column scrolls into view.
    scroll_->setPage(column_);

    auto* emptyLayout = new QVBoxLayout(empty_);
    emptyLayout->setContentsMargins(22, 22, 22, 22);
    emptyLayout->setSpacing(12);
    emptyLayout->addWidget(
        label(QStringLiteral("No takes yet."), {FontFace::system, 20}, Palette::chalk(), empty_));
    auto* advice =
        label(QStringLiteral("Press Record below, play your mix, then press Stop. The take appears here."),
              {FontFace::system, 13}, Palette::grey(), empty_);
    advice->setWordWrap(true);
    emptyLayout->addWidget(advice);
    emptyLayout->addStretch(1);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addLayout(header);
    page->addWidget(scroll_, 1);
    // Both share the space with stretch 1; refresh hides one of them, so the visible one fills it.
    page->addWidget(empty_, 1);
    // Only the takes decide the summary and which panel shows.
    bridge.watch(this, {AppModel::Field::takes}, [this] { refresh(); });
    refresh();
}

void TakesPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Takes added or removed in the file manager show when the user comes back.
    model_->reloadTakes();
}

void TakesPage::refresh() {
    const auto& takes = model_->takes();
    summary_->setText(TakeTexts::summary(takes));
    // The two visibilities are opposite, so one of the panels shows at a time.
    scroll_->setVisible(!takes.empty());
    empty_->setVisible(takes.empty());
}

} // namespace tolvane

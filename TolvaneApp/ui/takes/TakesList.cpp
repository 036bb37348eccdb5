/*
 * Paints the compact takes list row by row from the model and turns clicks, Tab presses and
 * secondary clicks into model actions and menus. Each row's texts and flags come from
 * TakesListRow::of and its geometry from TakesListRowLayout::of, and both are rebuilt on every
 * paint, hit test and accessibility query, so nothing about a row is kept between calls. Mouse
 * press and release both go through press_, and a row part acts only when press_.up accepts the
 * release. When the bridge reports a change, refresh resizes the list to fit its rows and tells
 * KeyedView the keys changed.
 */
#include "ui/takes/TakesList.h"

#include "ui/bridge/ModelBridge.h"
#include "ui/takes/TakeMenuView.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace tolvane {
namespace {

// Distance from one row's top to the next: 36 + 10 = 46 pixels.
constexpr double pitch = TakesListRowLayout::height + TakesListRowLayout::spacing;

} // namespace

TakesList::TakesList(ModelBridge& bridge, std::shared_ptr<DesktopServices> desktop, DateStyle dates,
                     QWidget* parent)
    : KeyedView(parent), bridge_(bridge), model_(bridge.model().shared_from_this()),
      desktop_(std::move(desktop)), dates_(std::move(dates)) {
    // These fields decide the row count, the play and pause keys, the export bars and which keys
    // are enabled, so any of them changing reruns refresh.
    bridge.watch(this,
                 {AppModel::Field::takes, AppModel::Field::playing, AppModel::Field::playbackPaused,
                  AppModel::Field::recorder, AppModel::Field::exporting},
                 [this] { refresh(); });
    // Only the width follows the parent; the height is set by refresh through setFixedHeight.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Takes"));
    refresh();
}

double TakesList::listHeight() const {
    const auto count = static_cast<double>(model_->takes().size());
    // Rows without the spacing after the last: three takes give 3 × 46 − 10 = 128. With no takes
    // the height is the advice's, which depends on the width.
    return count == 0 ? TakesListDrawing::emptyHeight(width()) : count * pitch - TakesListRowLayout::spacing;
}

QSize TakesList::sizeHint() const {
    return {280, static_cast<int>(std::ceil(listHeight()))};
}

QRectF TakesList::rowRect(int index) const {
    return {0, index * pitch, static_cast<double>(width()), TakesListRowLayout::height};
}

// Rows are 36 high at any width, so a list with takes needs no new height here.
void TakesList::resizeEvent(QResizeEvent*) {
    // The empty advice takes a second line when the column is narrow.
    if (model_->takes().empty())
        refresh();
}

void TakesList::refresh() {
    // Rounded up so a fractional height never cuts off the last row; keysChanged makes KeyedView
    // fetch the items again for Tab and the screen reader.
    setFixedHeight(static_cast<int>(std::ceil(listHeight())));
    keysChanged();
    update();
}

void TakesList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto& takes = model_->takes();
    if (takes.empty()) {
        TakesListDrawing::empty(width()).paint(painter);
        return;
    }
    for (std::size_t index = 0; index < takes.size(); ++index) {
        const QRectF rect = rowRect(static_cast<int>(index));
        const auto row = TakesListRow::of(*model_, takes[index], dates_);
        painter.save();
        // The row's layout is in row-local coordinates starting at 0, so the painter moves to the
        // row's top-left first.
        painter.translate(rect.topLeft());
        TakesListDrawing::row(row, TakesListRowLayout::of(row, rect.width())).paint(painter);
        painter.restore();
    }
    // Drawn after the rows so the focus ring lies on top of them.
    paintFocus(painter);
}

// Expects an index within the takes; callers check it first.
TakesList::Hit TakesList::hitOn(int index) const {
    Hit hit;
    hit.index = index;
    hit.row = TakesListRow::of(*model_, model_->takes()[static_cast<std::size_t>(index)], dates_);
    hit.layout = TakesListRowLayout::of(hit.row, width());
    return hit;
}

TakesList::Hit TakesList::hitAt(QPointF point) const {
    // The cast below truncates toward zero, so without this check y = −5 would land in row 0.
    if (point.y() < 0)
        return {};
    // y = 50 gives 50 / 46 = 1, inside row 1 (46 to 82); y = 40 gives row 0, but row 0 ends at 36,
    // so the point is in the gap and hits nothing.
    const auto index = static_cast<int>(point.y() / pitch);
    if (index >= itemCount() || !rowRect(index).contains(point))
        return {};
    Hit hit = hitOn(index);
    // partAt works in row-local coordinates.
    hit.part = hit.layout.partAt(point - rowRect(index).topLeft());
    return hit;
}

int TakesList::itemCount() const {
    return static_cast<int>(model_->takes().size());
}

std::string TakesList::itemId(int index) const {
    return model_->takes()[static_cast<std::size_t>(index)].url.string();
}

PaintedItem TakesList::item(int index) const {
    const Hit hit = hitOn(index);
    const auto& row = hit.row;
    const auto& layout = hit.layout;
    const QPointF at = rowRect(index).topLeft();
    PaintedItem item{
        itemId(index), row.title, row.detail + QStringLiteral(", ") + row.duration, rowRect(index), {}};
    const auto add = [&](RowPart part, const QRectF& rect, QString name, QAccessible::Role role,
                         bool enabled) {
        // The key's part id is the RowPart as an int; press casts it back.
        item.keys.push_back({static_cast<int>(part), rect.translated(at),
                             KeyRow::symbolOutline(rect).translated(at), KeyRow::outlineRadius,
                             std::move(name), TakesListDrawing::help(row, part), role, enabled});
    };
    add(RowPart::play, layout.play, row.pauses ? QStringLiteral("Pause") : QStringLiteral("Play"),
        QAccessible::Button, row.playEnabled);
    add(RowPart::exportMenu, layout.exportMenu, QStringLiteral("Export"), QAccessible::ButtonMenu,
        row.exportEnabled);
    add(RowPart::showInFileManager, layout.showInFileManager, QStringLiteral("Show in File Manager"),
        QAccessible::Button, true);
    return item;
}

void TakesList::press(int index, int part) {
    // The index comes from KeyedView, so it is checked before the take is read.
    if (index < 0 || index >= itemCount())
        return;
    Hit hit = hitOn(index);
    hit.part = static_cast<RowPart>(part);
    act(hit);
}

void TakesList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const Hit hit = hitAt(event->position());
    // Only recorded here; the action waits for the release.
    press_.down(hit.index, hit.part);
}

void TakesList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const Hit hit = hitAt(event->position());
    if (press_.up(hit.index, hit.part))
        act(hit);
}

void TakesList::act(const Hit& hit) {
    // Copied, since the menu callbacks below hold the take after this hit is gone.
    const Take take = hit.row.take;
    switch (hit.part) {
    case RowPart::play:
        if (hit.row.playEnabled)
            model_->play(take);
        break;
    case RowPart::exportMenu:
        // The export entries are rebuilt while the exporting field changes, offered as enabled
        // only while this take has no export running; the menu opens at the key's bottom-left.
        if (hit.row.exportEnabled)
            TakeMenuView::popUpFollowing(
                this, bridge_, {AppModel::Field::exporting},
                [model = model_, take] {
                    return TakeMenu::exportEntries({}, !model->exporting().contains(take.url));
                },
                [this, take](const TakeAction& action) {
                    TakeActions::perform(action, take, *model_, *desktop_);
                },
                mapToGlobal(rowRect(hit.index).topLeft() + hit.layout.exportMenu.bottomLeft()).toPoint());
        break;
    case RowPart::showInFileManager:
        desktop_->reveal({take.url});
        break;
    // The progress bar only carries a tooltip.
    case RowPart::progress:
    case RowPart::none:
        break;
    }
}

void TakesList::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard, the menu belongs to the row the focus is in.
    if (const auto key = focusedOutline(); key && event->reason() == QContextMenuEvent::Keyboard) {
        openMenu(focusedIndex(), mapToGlobal(key->bottomLeft()).toPoint());
        return;
    }
    // A pointer between rows or below the last opens no menu.
    const Hit hit = hitAt(event->pos());
    if (hit.index >= 0)
        openMenu(hit.index, event->globalPos());
}

void TakesList::openMenu(int index, QPoint globalPosition) {
    const Take take = model_->takes()[static_cast<std::size_t>(index)];
    // The entries are rebuilt from the model whenever one of TakeMenu::observedFields changes
    // while the menu is open.
    TakeMenuView::popUpFollowing(
        this, bridge_, TakeMenu::observedFields,
        [model = model_, take] { return TakeMenu::build(*model, take); },
        [this, take](const TakeAction& action) { TakeActions::perform(action, take, *model_, *desktop_); },
        globalPosition);
}

bool TakesList::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return KeyedView::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const Hit hit = hitAt(help->pos());
    // Outside every row the text is empty; KeyRow::showHelp decides what to show then.
    const QString text = hit.index >= 0 ? TakesListDrawing::help(hit.row, hit.part) : QString();
    return KeyRow::showHelp(*this, *help, text);
}

} // namespace tolvane

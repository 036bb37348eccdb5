/*
 * A custom-painted column of take cards, one per take in model order, stacked at a fixed pitch of
 * card height plus spacing. Watched model fields trigger a full refresh, while the playback
 * position repaints only the card on the deck. Each paint, hit test and key press rebuilds
 * TakeCardState and TakeCardLayout from the model. Between events it keeps only the set of urls on
 * screen, used to ask for overviews as cards appear, and a small pixmap cache of set shapes. Mouse
 * presses, key presses and context menus all end in act() or openMenu().
 */
#include "ui/takes/TakesColumn.h"

#include "ui/bridge/ModelBridge.h"
#include "ui/takes/SetShapeDrawing.h"
#include "ui/takes/TakeMenuView.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace tolvane {
namespace {

// This is the distance from one card's top to the next: card i starts at i * pitch.
constexpr double pitch = TakeCardLayout::height + TakesColumn::spacing;
constexpr std::size_t maxCachedShapes = 24;

} // namespace

TakesColumn::TakesColumn(ModelBridge& bridge, std::shared_ptr<DesktopServices> desktop, DateStyle dates,
                         QWidget* parent)
    : KeyedView(parent), bridge_(bridge), model_(bridge.model().shared_from_this()),
      desktop_(std::move(desktop)), dates_(std::move(dates)) {
    using Field = AppModel::Field;
    // These fields can change any card's content or the number of cards. playbackPosition is
    // watched on its own so its frequent ticks do not refresh the whole column.
    bridge.watch(this,
                 {Field::takes, Field::playing, Field::playbackLength, Field::playbackPaused, Field::recorder,
                  Field::exporting, Field::mixcloudUser, Field::mixcloudPages, Field::overviews,
                  Field::isSample},
                 [this] { refresh(); });
    bridge.watch(this, {Field::playbackPosition}, [this] { updateCardOnDeck(); });
    setAccessibleName(QStringLiteral("Takes"));
    // The minimum height follows the take count, so the widget is never shorter than its cards.
    setMinimumHeight(static_cast<int>(std::ceil(columnHeight())));
    keysChanged();
}

double TakesColumn::columnHeight() const {
    const auto count = static_cast<double>(model_->takes().size());
    // The last card drops its trailing spacing and takes bottomMargin instead; with no takes the
    // height is zero.
    return count == 0 ? 0 : count * pitch - spacing + bottomMargin;
}

QSize TakesColumn::sizeHint() const {
    return {480, static_cast<int>(std::ceil(columnHeight()))};
}

QRectF TakesColumn::cardRect(int index) const {
    // A card's width is the widget's width less both side margins, held at zero when the widget is
    // narrower.
    return {sideMargin, index * pitch, std::max(0.0, width() - 2 * sideMargin), TakeCardLayout::height};
}

int TakesColumn::cardAt(QPointF point) const {
    // A negative y is rejected first because the int cast truncates toward zero, which would put y
    // = -0.5 in row 0.
    if (point.y() < 0)
        return -1;
    const auto index = static_cast<int>(point.y() / pitch);
    // Dividing by pitch gives the candidate row; the containment test then rejects the gaps
    // between cards and the side margins.
    if (index >= static_cast<int>(model_->takes().size()) || !cardRect(index).contains(point))
        return -1;
    return index;
}

// Resets the height, the keys, the paint and the visible set after any watched change, since the
// number and order of takes may have changed.
void TakesColumn::refresh() {
    setMinimumHeight(static_cast<int>(std::ceil(columnHeight())));
    keysChanged();
    update();
    checkVisible();
}

void TakesColumn::updateCardOnDeck() {
    // The playback tick moves only the card on the deck, 30 times a second.
    const auto& takes = model_->takes();
    // Repaints only the rectangle of a card whose take is playing; when nothing plays, nothing is
    // repainted.
    for (std::size_t index = 0; index < takes.size(); ++index)
        if (model_->playing() && takes[index].url == model_->playing()->url)
            update(cardRect(static_cast<int>(index)).toAlignedRect());
}

// Finds the rows that touch the visible region, compares them with onScreen_, and asks for
// overviews of the newly visible ones only. Rows scrolled away leave onScreen_, so they ask again
// when they return.
void TakesColumn::checkVisible() {
    if (!isVisible())
        return;
    const QRect visible = visibleRegion().boundingRect();
    const auto& takes = model_->takes();
    std::set<std::filesystem::path> now;
    std::vector<Take> arrived;
    if (!visible.isEmpty() && !takes.empty()) {
        const auto first = std::max(0, static_cast<int>(visible.top() / pitch));
        const auto last =
            std::min(static_cast<int>(takes.size()) - 1, static_cast<int>(visible.bottom() / pitch));
        for (int index = first; index <= last; ++index) {
            const Take& take = takes[static_cast<std::size_t>(index)];
            now.insert(take.url);
            if (!onScreen_.contains(take.url))
                arrived.push_back(take);
        }
    }
    onScreen_ = std::move(now);
    // Each card asks as it comes on screen; the model ignores a take it holds or reads already.
    for (const Take& take : arrived)
        model_->loadOverview(take);
}

// A move or a resize can change which cards are visible.
void TakesColumn::moveEvent(QMoveEvent*) {
    checkVisible();
}

void TakesColumn::resizeEvent(QResizeEvent*) {
    checkVisible();
}

void TakesColumn::hideEvent(QHideEvent*) {
    // After clearing, every card counts as arriving when the column shows again.
    onScreen_.clear();
}

void TakesColumn::paintEvent(QPaintEvent* event) {
    const auto& takes = model_->takes();
    if (takes.empty())
        return;
    QPainter painter(this);
    const QRect dirty = event->rect();
    // Only the rows the dirty rectangle touches are built and painted, so a playback tick costs a
    // single card.
    const auto first = std::max(0, static_cast<int>(dirty.top() / pitch));
    const auto last = std::min(static_cast<int>(takes.size()) - 1, static_cast<int>(dirty.bottom() / pitch));
    bool unseen = false;
    for (int index = first; index <= last; ++index) {
        const QRectF card = cardRect(index);
        const Take& take = takes[static_cast<std::size_t>(index)];
        unseen = unseen || !onScreen_.contains(take.url);
        const auto state = TakeCardState::of(*model_, take, dates_);
        painter.save();
        // Translating to the card's corner lets the drawing work in card pixels, as the layout
        // does.
        painter.translate(card.topLeft());
        const auto layout = TakeCardLayout::of(state, card.width());
        TakeCardDrawing::drawAroundShape(state, layout).paint(painter);
        paintShape(painter, state, layout);
        painter.restore();
    }
    paintFocus(painter);
    // Painting a card not yet counted on screen may be the first sign of it (a first show, a
    // scroll); repainting counted ones, as the playback tick does, has nothing to find.
    if (unseen)
        QTimer::singleShot(0, this, [this] { checkVisible(); });
}

void TakesColumn::paintShape(QPainter& painter, const TakeCardState& state, const TakeCardLayout& layout) {
    // The card on the deck draws its shape live because its played fraction changes every tick,
    // and a card without an overview has nothing to cache.
    if (state.played || !state.overview) {
        TakeCardDrawing::drawShape(state, layout).paint(painter);
        return;
    }
    auto found = shapes_.find(state.take.url);
    // An entry is remade when its size or overview differs from the cached one, as after a resize
    // or a new overview.
    if (found == shapes_.end() || found->second.size != layout.shape.size() ||
        found->second.overview != *state.overview) {
        // A screenful or two of shapes is all scrolling needs; older ones are made again.
        if (shapes_.size() >= maxCachedShapes)
            shapes_.clear();
        // The pixmap is made in device pixels and tagged with the ratio, so it stays sharp on
        // dense screens while drawPixmap places it in logical pixels.
        const double ratio = devicePixelRatioF();
        QPixmap pixmap((layout.shape.size() * ratio).toSize());
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter shapePainter(&pixmap);
        // Drawn with no played fraction, since only shapes off the deck are cached.
        SetShapeDrawing::draw(&*state.overview, std::nullopt, layout.shape.width(), layout.shape.height())
            .paint(shapePainter);
        found =
            shapes_
                .insert_or_assign(state.take.url, CachedShape{*state.overview, layout.shape.size(), pixmap})
                .first;
    }
    painter.drawPixmap(layout.shape.topLeft(), found->second.pixmap);
}

// Builds state and layout exactly as paint does, so hits land on what was drawn.
TakesColumn::Hit TakesColumn::hitOn(int index) const {
    Hit hit;
    hit.index = index;
    hit.state = TakeCardState::of(*model_, model_->takes()[static_cast<std::size_t>(index)], dates_);
    hit.layout = TakeCardLayout::of(hit.state, cardRect(index).width());
    return hit;
}

TakesColumn::Hit TakesColumn::hitAt(QPointF point) const {
    const int index = cardAt(point);
    if (index < 0)
        return {};
    Hit hit = hitOn(index);
    hit.local = point - cardRect(index).topLeft();
    hit.part = hit.layout.partAt(hit.local);
    return hit;
}

int TakesColumn::itemCount() const {
    return static_cast<int>(model_->takes().size());
}

std::string TakesColumn::itemId(int index) const {
    return model_->takes()[static_cast<std::size_t>(index)].url.string();
}

// Describes a card for KeyedView: its name from the date and time, its description from the length
// and clip text, and one key per shown part in footer order. Key rectangles are moved from card to
// widget coordinates. Parts the layout leaves empty add no key, so key positions vary by card
// while part ids stay fixed.
PaintedItem TakesColumn::item(int index) const {
    const Hit hit = hitOn(index);
    const auto& state = hit.state;
    const auto& layout = hit.layout;
    const QPointF card = cardRect(index).topLeft();
    PaintedItem item{itemId(index),
                     state.date + QStringLiteral(", ") + state.time,
                     state.length + QStringLiteral(", ") + state.clip.text,
                     cardRect(index),
                     {}};
    const auto add = [&](CardPart part, const QRectF& rect, const QRectF& outline, QString name, QString help,
                         QAccessible::Role role, bool enabled) {
        // The part, cast to int, identifies the key; press() casts it back.
        item.keys.push_back({static_cast<int>(part), rect.translated(card), outline.translated(card),
                             KeyRow::outlineRadius, std::move(name), std::move(help), role, enabled});
    };
    if (!layout.mixcloudLink.isEmpty())
        add(CardPart::mixcloudLink, layout.mixcloudLink, KeyRow::textOutline(layout.mixcloudLink),
            QStringLiteral("ON MIXCLOUD"), {}, QAccessible::Link, true);
    add(CardPart::play, layout.play, KeyRow::symbolOutline(layout.play),
        state.pauses ? QStringLiteral("Pause") : QStringLiteral("Play"), state.playHelp, QAccessible::Button,
        state.playEnabled);
    if (!layout.mixcloudKey.isEmpty())
        add(CardPart::mixcloudKey, layout.mixcloudKey, KeyRow::textOutline(layout.mixcloudKey),
            QStringLiteral("MIXCLOUD"), state.mixcloudHelp, QAccessible::Button, state.mixcloudEnabled);
    add(CardPart::share, layout.share, KeyRow::symbolOutline(layout.share), QStringLiteral("Share"),
        TakeCardDrawing::help(state, CardPart::share), QAccessible::ButtonMenu, true);
    add(CardPart::menu, layout.menu, KeyRow::symbolOutline(layout.menu), QStringLiteral("More"), {},
        QAccessible::ButtonMenu, true);
    return item;
}

void TakesColumn::press(int index, int part) {
    // Indices outside the current list are ignored, since the list may have changed since the keys
    // were made.
    if (index < 0 || index >= itemCount())
        return;
    Hit hit = hitOn(index);
    hit.part = static_cast<CardPart>(part);
    act(hit);
}

void TakesColumn::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const Hit hit = hitAt(event->position());
    // press_ records the card and part under the press, and on release up() decides from the card
    // and part there whether act() runs.
    press_.down(hit.index, hit.part);
}

void TakesColumn::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const Hit hit = hitAt(event->position());
    if (press_.up(hit.index, hit.part))
        act(hit);
}

// Each part's enabled flag is checked here too, so a disabled key pressed from the keyboard does
// nothing.
void TakesColumn::act(const Hit& hit) {
    const Take& take = hit.state.take;
    const auto below = [&](const QRectF& key) {
        // Menus open at the key's bottom-left corner, mapped from card to global coordinates.
        return mapToGlobal(cardRect(hit.index).topLeft() + key.bottomLeft()).toPoint();
    };
    switch (hit.part) {
    case CardPart::shape:
        // Plays from the fraction under the click, measured from the shape's left edge.
        TakeActions::playFrom(
            *model_, take,
            SetShapeDrawing::fractionAt(hit.local.x() - hit.layout.shape.left(), hit.layout.shape.width()));
        break;
    case CardPart::play:
        if (hit.state.playEnabled)
            model_->play(take);
        break;
    case CardPart::mixcloudKey:
        if (hit.state.mixcloudEnabled)
            model_->postToMixcloud(take);
        break;
    case CardPart::mixcloudLink:
        if (hit.state.mixcloudPage)
            desktop_->openURL(*hit.state.mixcloudPage);
        break;
    case CardPart::share:
        // The copy is looked up when asked for, not at every paint.
        TakeMenuView::popUp(
            this, TakeMenu::shareEntries(model_->existingCopy(take.url)),
            [this, take](const TakeAction& action) { performMenu(take, action); }, below(hit.layout.share));
        break;
    case CardPart::menu:
        openMenu(hit.index, below(hit.layout.menu));
        break;
    case CardPart::clipReading:
    case CardPart::none:
        break;
    }
}

void TakesColumn::performMenu(const Take& take, const TakeAction& action) {
    TakeActions::perform(action, take, *model_, *desktop_);
}

void TakesColumn::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard, the menu belongs to the card the focus is in.
    if (const auto key = focusedOutline(); key && event->reason() == QContextMenuEvent::Keyboard) {
        openMenu(focusedIndex(), mapToGlobal(key->bottomLeft()).toPoint());
        return;
    }
    // A mouse-driven context menu opens only over a card, at the pointer; the gaps and margins
    // open none.
    const int index = cardAt(event->pos());
    if (index >= 0)
        openMenu(index, event->globalPos());
}

void TakesColumn::openMenu(int index, QPoint globalPosition) {
    // The take is copied so the menu's lambdas keep it if the model's list changes. The model's
    // shared pointer is captured, so build() reads the model as it is then.
    const Take take = model_->takes()[static_cast<std::size_t>(index)];
    TakeMenuView::popUpFollowing(
        this, bridge_, TakeMenu::observedFields,
        [model = model_, take] { return TakeMenu::build(*model, take); },
        [this, take](const TakeAction& action) { performMenu(take, action); }, globalPosition);
}

bool TakesColumn::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return KeyedView::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    // The tooltip is looked up for the hovered part each time; outside every card the text is
    // empty.
    const Hit hit = hitAt(help->pos());
    const QString text = hit.index >= 0 ? TakeCardDrawing::help(hit.state, hit.part) : QString();
    return KeyRow::showHelp(*this, *help, text);
}

} // namespace tolvane

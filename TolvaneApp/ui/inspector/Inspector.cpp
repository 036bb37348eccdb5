/*
 * Builds the advanced layout's side panel and keeps it in step with the model. The constructor
 * lays out the mode keys and a scroll page holding the deck face and the settings pane. It then
 * watches the fields from inspectorFields through the bridge, so each change runs refresh. refresh
 * switches the shown face, moves the keyboard off a face that hides, and then updates the sources,
 * the channel pair, the preflight list and the statistics in turn. The source and channel steps
 * compare the new content with what they last built and rebuild widgets only when it differs, so
 * unchanged refreshes keep the same buttons and their focus.
 */
#include "ui/inspector/Inspector.h"

#include "ui/bridge/ModelBridge.h"
#include "ui/bridge/ViewFields.h"
#include "ui/controls/FocusHandoff.h"
#include "ui/controls/FocusPlace.h"
#include "ui/controls/FocusStop.h"
#include "ui/controls/PageScroll.h"
#include "ui/paint/FocusRing.h"
#include "ui/preflight/PreflightList.h"
#include "ui/settings/SettingsPane.h"
#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"
#include "ui/takes/TakesList.h"
#include "ui/window/ModeKey.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvane {
namespace {

using InspectorContent::SourceRow;

/** The faces' inset at the sides and the bottom. */
constexpr int inset = 18;

// Sets both WindowText and ButtonText, so a label or a button drawn from this palette takes the
// colour.
void setTextColour(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget.setPalette(palette);
}

// Plain text, so names and reasons from the model show literally and are never read as rich text.
QLabel* label(const QString& text, const FontSpec& font, const QColor& colour, QWidget* parent) {
    auto* shown = new QLabel(text, parent);
    shown->setTextFormat(Qt::PlainText);
    shown->setFont(Fonts::font(font));
    setTextColour(*shown, colour);
    return shown;
}

/** A section: its heading, then its items 9 pixels apart. */
QVBoxLayout* section(const QString& title, QWidget* box) {
    // The layout is installed on box and returned, so callers append their items under the
    // heading.
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);
    column->addWidget(label(title, {FontFace::system, 11, FontWeight::semibold}, Palette::grey(), box));
    return column;
}

/**
    One detected source as a frameless button as wide as the panel: the name line (lime and
    semibold when chosen), the reasons under it in grey; the whole rectangle takes the click.
*/
class SourceRowButton : public QAbstractButton {
public:
    // The checked state comes only from row.selected at construction; a click does not toggle it,
    // and a changed choice arrives as a rebuilt row.
    SourceRowButton(const SourceRow& row, QWidget* parent) : QAbstractButton(parent), row_(row) {
        setText(row.name);
        setAccessibleName(row.name);
        setCheckable(true);
        setChecked(row.selected);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The words fill the row: the ring keeps the room every text control leaves around them.
        FocusStop::install(*this, [this] {
            // The shape is computed from rect() on every call, so the ring follows the row's
            // current width, textRoom beyond it on every side.
            const double room = FocusRing::textRoom;
            return FocusStop::Shape{QRectF(rect()).adjusted(-room, -room, room, room), 4};
        });
    }

    // Width 200 is only a hint that the Expanding policy lets the layout stretch. The height is
    // the name line plus, when there are reasons, a 2-pixel gap and a reasons line, the same
    // layout paintEvent uses.
    QSize sizeHint() const override {
        int height = QFontMetrics(nameFont()).height();
        if (!row_.reasons.isEmpty())
            height += 2 + QFontMetrics(reasonsFont()).height();
        return {200, height};
    }

protected:
    // Left empty so a click never flips the check itself; rememberChoice reaches the model, and
    // showSources rebuilds the rows.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QFont name = nameFont();
        painter.setFont(name);
        painter.setPen(row_.selected ? Palette::lime() : Palette::chalk());
        const int nameHeight = QFontMetrics(name).height();
        // The name is elided to the row's width, so a long name ends in an ellipsis instead of
        // being cut off.
        painter.drawText(QRect(0, 0, width(), nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(name).elidedText(row_.name, Qt::ElideRight, width()));
        if (row_.reasons.isEmpty())
            return;
        const QFont reasons = reasonsFont();
        painter.setFont(reasons);
        painter.setPen(Palette::grey());
        // The reasons line starts 2 pixels below the name line, the gap sizeHint also counts.
        painter.drawText(QRect(0, nameHeight + 2, width(), QFontMetrics(reasons).height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(reasons).elidedText(row_.reasons, Qt::ElideRight, width()));
    }

private:
    // Derived from row_.selected on each call, so sizeHint and paintEvent always agree on the
    // weight.
    QFont nameFont() const {
        return Fonts::font(
            {FontFace::system, 13, row_.selected ? FontWeight::semibold : FontWeight::regular});
    }
    static QFont reasonsFont() { return Fonts::font({FontFace::system, 11}); }

    SourceRow row_;
};

// The fields whose change reruns refresh, together with ViewFields' source channel count and
// selected first channel, which showChannels reads.
std::vector<AppModel::Field> inspectorFields() {
    using Field = AppModel::Field;
    return ViewFields::joined({Field::sources, Field::selected, Field::detecting, Field::recorder,
                               Field::findings, Field::showsSettings, Field::selectionIsManual},
                              ViewFields::sourceChannelCount, ViewFields::selectedFirstChannel);
}

} // namespace

Inspector::Inspector(const WindowHost& host, QWidget* parent) : QWidget(parent), model_(host.model) {
    // With 18-pixel insets on both sides, the faces get 340 − 36 = 304 pixels.
    setFixedWidth(340);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);

    auto* keyRow = new QWidget(this);
    keyRow->setFixedHeight(44);
    auto* keysLayout = new QHBoxLayout(keyRow);
    keysLayout->setContentsMargins(18, 0, 18, 0);
    keysLayout->setSpacing(16);
    // The keys' faces depend on showsSettings at this moment. refresh later replaces them by
    // index, so the order here fixes which key each index names.
    for (const auto& face : ModeKeys::inspector(model_->showsSettings())) {
        auto* key = new ModeKey(face, keyRow);
        connect(key, &QAbstractButton::clicked, this,
                [this, key] { model_->setShowsSettings(key->face().press == ModeKeyFace::Press::settings); });
        keysLayout->addWidget(key, 0, Qt::AlignVCenter);
        keys_.push_back(key);
    }
    keysLayout->addStretch(1);
    frame->addWidget(keyRow);

    auto* scroll = new PageScroll(this);
    // The bar keeps its strip, drawn only while the face is longer than the card, so the faces
    // keep their width whether it shows or not.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget;
    auto* faces = new QVBoxLayout(content);
    // The scroll bar lies in the right inset, as an overlaid one would: beside it the faces would
    // get less than the 304 pixels the settings pane is laid out for.
    const int scrollBar = scroll->verticalScrollBar()->sizeHint().width();
    // For example, a 15-pixel bar gives a right margin of 3, so the faces get 340 − 15 − 18 − 3 =
    // 304 pixels; a bar wider than 18 gives a margin of 0.
    faces->setContentsMargins(inset, 0, std::max(0, inset - scrollBar), inset);
    faces->setSpacing(0);
    // makeDeckFace also sets detect_, channels_ and the other members the connections below use,
    // so it must run before them.
    deckFace_ = makeDeckFace(host);
    deckFace_->setParent(content);
    faces->addWidget(deckFace_);
    settingsFace_ =
        new SettingsPane(*host.bridge, SettingsHost{host.desktop, host.openWindow}, host.version, content);
    // When the host offers no hotkeyAvailable, the pane is left as it was made.
    if (host.hotkeyAvailable)
        settingsFace_->setHotkeyAvailable(host.hotkeyAvailable());
    faces->addWidget(settingsFace_);
    faces->addStretch(1);
    scroll->setPage(content);
    frame->addWidget(scroll, 1);

    // Every change to the watched fields reruns refresh; the call at the end fills the panel once
    // before any change arrives.
    host.bridge->watch(this, inspectorFields(), [this] { refresh(); });
    connect(detect_, &QPushButton::clicked, this, [this] { model_->detectSources(true); });
    // activated fires only on a user's choice, not on the setCurrentIndex in showChannels, so
    // syncing the box never writes back to the model; the index is checked against shownChannels_
    // before use.
    connect(channels_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(shownChannels_.size()))
            model_->setFirstChannel(shownChannels_[static_cast<std::size_t>(index)].first);
    });
    refresh();
}

// Builds the four sections in order and stores their widgets in members. The face has no parent
// here; the constructor reparents it into the scroll content.
QWidget* Inspector::makeDeckFace(const WindowHost& host) {
    auto* face = new QWidget;
    auto* sections = new QVBoxLayout(face);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(22);

    auto* source = new QWidget(face);
    auto* sourceColumn = section(QStringLiteral("Source"), source);
    // Left empty here: showSources fills it with row buttons and replaces them whenever the rows
    // change.
    rows_ = new QVBoxLayout;
    rows_->setSpacing(9);
    sourceColumn->addLayout(rows_);
    emptyNote_ = label(QStringLiteral("Nothing found yet"), {FontFace::system, 13}, Palette::grey(), source);
    sourceColumn->addWidget(emptyNote_);
    auto* buttons = new QHBoxLayout;
    detect_ = new QPushButton(source);
    FocusStop::install(*detect_, 4);
    buttons->addWidget(detect_);
    channelBox_ = new QWidget(source);
    auto* picker = new QHBoxLayout(channelBox_);
    picker->setContentsMargins(0, 0, 0, 0);
    picker->addWidget(
        label(QStringLiteral("Channels"), {FontFace::system, 13}, Palette::chalk(), channelBox_));
    channels_ = new QComboBox(channelBox_);
    channels_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    FocusStop::installRing(*channels_, 4);
    picker->addWidget(channels_);
    buttons->addWidget(channelBox_);
    buttons->addStretch(1);
    sourceColumn->addLayout(buttons);
    sections->addWidget(source);

    auto* check = new QWidget(face);
    checks_ = new PreflightList(check);
    section(QStringLiteral("Check"), check)->addWidget(checks_);
    sections->addWidget(check);

    thisTake_ = new QWidget(face);
    auto* statsColumn = section(QStringLiteral("This take"), thisTake_);
    // A default CaptureStats is passed only for the labels and the row count; showStats later
    // fills the values by index.
    for (const auto& row : InspectorContent::statsRows({})) {
        auto* line = new QHBoxLayout;
        auto* name = label(row.label, {FontFace::system, 12}, Palette::grey(), thisTake_);
        auto* value = label({}, {FontFace::system, 12}, Palette::chalk(), thisTake_);
        line->addWidget(name, 0, Qt::AlignBaseline);
        line->addStretch(1);
        line->addWidget(value, 0, Qt::AlignBaseline);
        statsColumn->addLayout(line);
        stats_.emplace_back(name, value);
    }
    sections->addWidget(thisTake_);

    auto* takes = new QWidget(face);
    takesList_ = new TakesList(*host.bridge, host.desktop, TimeZone::current(), takes);
    section(QStringLiteral("Takes"), takes)->addWidget(takesList_);
    sections->addWidget(takes);
    return face;
}

// Reads the label texts back, so it gives what showStats last wrote, including old values while
// the section is hidden.
std::vector<InspectorContent::StatsRow> Inspector::shownStats() const {
    std::vector<InspectorContent::StatsRow> shown;
    for (const auto& [name, value] : stats_)
        shown.push_back({name->text(), value->text()});
    return shown;
}

// Only the rounded card with radius 12 is painted here; the child widgets draw over it.
void Inspector::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(card, Palette::ink());
}

void Inspector::refresh() {
    const bool settings = model_->showsSettings();
    const auto faces = ModeKeys::inspector(settings);
    // Bounded by both sizes, so if the lists differ in length, the extra keys or faces are left
    // alone.
    for (std::size_t index = 0; index < faces.size() && index < keys_.size(); ++index)
        keys_[index]->setFace(faces[index]);
    // The face about to hide is the one opposite the new state. Focus is checked before the
    // visibility changes, because hiding a widget that holds focus passes it elsewhere.
    QWidget* leaving = settings ? deckFace_ : static_cast<QWidget*>(settingsFace_);
    const QWidget* focus = window()->focusWidget();
    const bool focusLeaves = leaving->isVisible() && focus && leaving->isAncestorOf(focus);
    deckFace_->setVisible(!settings);
    settingsFace_->setVisible(settings);
    // A face that goes takes the keyboard's place with it: the key of the face shown now has it.
    if (focusLeaves) {
        FocusHandoff::handOver();
        // Key 1 when the settings pane shows, key 0 otherwise, in the order the constructor added
        // them.
        keys_[settings ? 1 : 0]->setFocus(Qt::TabFocusReason);
    }
    // The deck face's contents are updated even while it is hidden, so they are current when it
    // returns.
    showSources();
    showChannels();
    checks_->setFindings(model_->findings());
    showStats();
}

void Inspector::showSources() {
    // Any recorder value counts as a running take, whether or not it has stats yet.
    const bool recording = model_->recorder().has_value();
    auto rows = InspectorContent::sourceRows(model_->sources(), model_->selected());
    // Rows compare by value, so the same sources and choice leave the buttons, and the focus on
    // them, untouched.
    if (rows != shownRows_) {
        // The source the keyboard is on, or whose place holds it, keeps it in its new row.
        QWidget* focused = FocusPlace::keyboardOn();
        std::optional<SourceRef> kept;
        // rowButtons_ and shownRows_ were built together, so the focused button's index is its
        // row's index.
        for (std::size_t index = 0; index < rowButtons_.size(); ++index)
            if (rowButtons_[index] == focused)
                kept = shownRows_[index].ref;
        // Hidden before they go, so the focus waits on its place instead of passing to the next row.
        for (auto* button : rowButtons_)
            button->hide();
        // Deleting a widget also removes it from rows_.
        for (auto* button : rowButtons_)
            delete button;
        rowButtons_.clear();
        for (const auto& row : rows) {
            auto* button = new SourceRowButton(row, deckFace_);
            connect(button, &QAbstractButton::clicked, this,
                    [this, ref = row.ref] { model_->rememberChoice(ref); });
            rows_->addWidget(button);
            // Made after the rest of the inspector: the keyboard still meets them where they are read.
            QWidget::setTabOrder(rowButtons_.empty() ? keys_.back() : rowButtons_.back(), button);
            rowButtons_.push_back(button);
            // kept is empty when no old row had the keyboard, and an empty optional equals no ref,
            // so no row is held then.
            if (kept == row.ref)
                FocusPlace::hold(*button);
        }
        shownRows_ = std::move(rows);
    }
    // A row whose place holds the focus takes it as it is shown or enabled.
    for (auto* button : rowButtons_)
        button->setEnabled(!recording);
    // The note shows only when there are no rows at all.
    emptyNote_->setVisible(shownRows_.empty());
    detect_->setText(InspectorContent::detectTitle(model_->detecting()));
    // Disabled while listening as well as while recording, so detection cannot be started again
    // until the current one ends.
    detect_->setEnabled(!model_->detecting() && !recording);
}

void Inspector::showChannels() {
    // For example, 4 channels gives the pairs 1 and 2, 3 and 4; fewer than 3 gives none and hides
    // the box.
    auto options = InspectorContent::channelOptions(model_->sourceChannelCount());
    if (options != shownChannels_) {
        // Rebuilt only on change; the loop below then selects the model's first channel.
        channels_->clear();
        for (const auto& option : options)
            channels_->addItem(option.label);
        shownChannels_ = std::move(options);
    }
    channelBox_->setVisible(!shownChannels_.empty());
    const auto first = model_->selectedFirstChannel();
    // When no option starts at the model's first channel, the box keeps its current index.
    for (std::size_t index = 0; index < shownChannels_.size(); ++index)
        if (shownChannels_[index].first == first)
            channels_->setCurrentIndex(static_cast<int>(index));
}

void Inspector::showStats() {
    const auto& take = model_->recorder();
    // Shown only while a recorder exists and has reported stats.
    const bool shown = take && take->stats;
    thisTake_->setVisible(shown);
    if (!shown)
        return;
    const auto rows = InspectorContent::statsRows(*take->stats);
    // Writes by index into the value labels from makeDeckFace, whose count came from the same
    // statsRows.
    for (std::size_t index = 0; index < rows.size() && index < stats_.size(); ++index)
        stats_[index].second->setText(rows[index].value);
}

} // namespace tolvane
